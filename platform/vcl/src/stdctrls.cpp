// Labels, edits and memos, the helpers the standard controls share, and the User* input helpers.
#include "vcl/stdctrls.h"

#include <algorithm>
#include <climits>

#include "stdctrls_internal.h"
#include "win/process.h"

using namespace vcl::detail;

// ---- shared helpers ----

namespace vcl::detail {

TShiftState MouseShift(WPARAM keys)
{
    TShiftState s = 0;
    if (keys & kMkShift)
        s |= ssShift;
    if (keys & kMkControl)
        s |= ssCtrl;
    if (keys & kMkLButton)
        s |= ssLeft;
    if (keys & kMkRButton)
        s |= ssRight;
    if (keys & kMkMButton)
        s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

namespace {
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Breaks one paragraph [from, to) of the text into lines of at most `width` pixels.
void BreakParagraph(const TFont& font, const std::u16string& text, int from, int to, int width, bool breakWords,
                    std::vector<TextSpan>& lines)
{
    auto widthOf = [&](int a, int b) {
        return TextWidthOf(font, Narrow(text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a))));
    };
    int start = from;
    while (start < to) {
        int lastBreak = -1;
        int stop = to;
        for (int j = start; j < to; ++j) {
            // Blanks hang at the end of their line; a line may break after them.
            if (IsBlank(text[static_cast<std::size_t>(j)])) {
                lastBreak = j + 1;
                continue;
            }
            if (widthOf(start, j + 1) <= width)
                continue;
            if (lastBreak > start) {
                stop = lastBreak;
            } else if (breakWords) {
                stop = std::max(j, start + 1);
            } else {
                int k = j;
                while (k < to && !IsBlank(text[static_cast<std::size_t>(k)]))
                    ++k;
                while (k < to && IsBlank(text[static_cast<std::size_t>(k)]))
                    ++k;
                stop = k;
            }
            break;
        }
        lines.push_back({start, stop - start});
        start = stop;
    }
}
}  // namespace

std::vector<TextSpan> BreakLines(const TFont& font, const std::u16string& text, int width, bool breakWords)
{
    std::vector<TextSpan> lines;
    int n = static_cast<int>(text.size());
    int pos = 0;
    for (;;) {
        int end = pos;
        while (end < n && text[static_cast<std::size_t>(end)] != u'\r' && text[static_cast<std::size_t>(end)] != u'\n')
            ++end;
        if (width <= 0 || end == pos)
            lines.push_back({pos, end - pos});
        else
            BreakParagraph(font, text, pos, end, width, breakWords, lines);
        if (end >= n)
            break;
        bool crlf = text[static_cast<std::size_t>(end)] == u'\r' && end + 1 < n &&
                    text[static_cast<std::size_t>(end + 1)] == u'\n';
        pos = end + (crlf ? 2 : 1);
        if (pos >= n) {
            lines.push_back({pos, 0});
            break;
        }
    }
    return lines;
}

String StripAccelChars(const String& caption)
{
    std::u16string w = Wide(caption);
    std::u16string out;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == u'&') {
            if (i + 1 < w.size() && w[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += w[i];
    }
    return Narrow(out);
}

void PrepareCanvas(TCanvas* canvas, const TControl* control)
{
    canvas->Font()->Assign(control->Font());
    canvas->Brush()->SetColor(control->Color());
    canvas->Brush()->SetStyle(bsSolid);
}

}  // namespace vcl::detail

// ---- TItemStrings ----

void TItemStrings::Check(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError(Format("List index out of bounds (%d)", index));
}

void TItemStrings::Notify(ChangeKind kind, int index)
{
    if (onChange_)
        onChange_(kind, index);
}

String TItemStrings::Get(int index) const
{
    Check(index);
    return items_[static_cast<std::size_t>(index)].text;
}

void TItemStrings::Put(int index, const String& s)
{
    Check(index);
    items_[static_cast<std::size_t>(index)].text = s;
    Notify(Replaced, index);
}

TObject* TItemStrings::GetObject(int index) const
{
    Check(index);
    return items_[static_cast<std::size_t>(index)].object;
}

void TItemStrings::PutObject(int index, TObject* object)
{
    Check(index);
    items_[static_cast<std::size_t>(index)].object = object;
}

int TItemStrings::Add(const String& s)
{
    int index = Count();
    if (sorted_) {
        auto it = std::upper_bound(items_.begin(), items_.end(), s,
                                   [](const String& v, const Item& item) { return AnsiCompareText(v, item.text) < 0; });
        index = static_cast<int>(it - items_.begin());
    }
    items_.insert(items_.begin() + index, Item{s, nullptr, false});
    Notify(Inserted, index);
    return index;
}

void TItemStrings::Insert(int index, const String& s)
{
    if (index < 0 || index > Count())
        throw EStringListError(Format("List index out of bounds (%d)", index));
    items_.insert(items_.begin() + index, Item{s, nullptr, false});
    Notify(Inserted, index);
}

void TItemStrings::Delete(int index)
{
    Check(index);
    items_.erase(items_.begin() + index);
    Notify(Deleted, index);
}

void TItemStrings::Clear()
{
    items_.clear();
    Notify(Cleared, -1);
}

void TItemStrings::SetSorted(bool on)
{
    if (on == sorted_)
        return;
    sorted_ = on;
    if (!on)
        return;
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return AnsiCompareText(a.text, b.text) < 0; });
    Notify(Reordered, -1);
}

// ---- TCustomLabel ----

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner)
{
    TGraphicControl::SetBounds(0, 0, 65, 17);
    TControl::SetAutoSize(true);
    AdjustBounds();
}

TCustomLabel::~TCustomLabel()
{
    if (focusControl_)
        focusControl_->RemoveFreeNotification(this);
}

String TCustomLabel::ShownText() const { return showAccelChar_ ? StripAccelChars(Caption()) : Caption(); }

std::vector<String> TCustomLabel::DisplayLines() const
{
    std::u16string w = Wide(ShownText());
    std::vector<String> lines;
    for (const TextSpan& s : BreakLines(*Font(), w, wordWrap_ ? std::max(Width(), 1) : 0, false))
        lines.push_back(Narrow(w.substr(static_cast<std::size_t>(s.start), static_cast<std::size_t>(s.length))));
    return lines;
}

void TCustomLabel::AdjustBounds()
{
    if (!AutoSize() || adjusting_)
        return;
    std::vector<String> lines = DisplayLines();
    int h = static_cast<int>(lines.size()) * TextHeightOf(*Font());
    int w = Width();
    if (!wordWrap_) {
        w = 0;
        for (const String& l : lines)
            w = std::max(w, TextWidthOf(*Font(), l));
    }
    // A right-aligned label keeps its right edge.
    int left = alignment_ == taRightJustify ? Left() + Width() - w : Left();
    adjusting_ = true;
    try {
        SetBounds(left, Top(), w, h);
    } catch (...) {
        adjusting_ = false;
        throw;
    }
    adjusting_ = false;
}

void TCustomLabel::SetCaption(const String& caption)
{
    if (caption == Caption())
        return;
    TGraphicControl::SetCaption(caption);
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout layout)
{
    layout_ = layout;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool on)
{
    if (on == wordWrap_)
        return;
    wordWrap_ = on;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool on)
{
    TGraphicControl::SetAutoSize(on);
    AdjustBounds();
}

void TCustomLabel::SetTransparent(bool on)
{
    transparent_ = on;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool on)
{
    showAccelChar_ = on;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* control)
{
    if (focusControl_)
        focusControl_->RemoveFreeNotification(this);
    focusControl_ = control;
    if (control)
        control->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == focusControl_)
        focusControl_ = nullptr;
}

void TCustomLabel::SetBounds(int left, int top, int width, int height)
{
    bool widthChanged = width != Width();
    TGraphicControl::SetBounds(left, top, width, height);
    if (widthChanged && wordWrap_)
        AdjustBounds();
}

void TCustomLabel::ParentFontChanged()
{
    TGraphicControl::ParentFontChanged();
    AdjustBounds();
}

void TCustomLabel::Paint()
{
    TCanvas* c = Canvas();
    PrepareCanvas(c, this);
    if (!transparent_)
        c->FillRect(::Rect(0, 0, Width(), Height()));
    c->Brush()->SetStyle(bsClear);
    if (!EnabledInParents())
        c->Font()->SetColor(clGrayText);
    std::vector<String> lines = DisplayLines();
    int lh = TextHeightOf(*c->Font());
    int total = lh * static_cast<int>(lines.size());
    int y = layout_ == tlCenter ? (Height() - total) / 2 : layout_ == tlBottom ? Height() - total : 0;
    UINT align = alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
    for (const String& line : lines) {
        std::u16string w = Wide(line);
        RECT r{0, y, Width(), y + lh};
        DrawTextW(c->Handle(), w.c_str(), static_cast<int>(w.size()), &r, align | DT_SINGLELINE | DT_NOPREFIX);
        y += lh;
    }
}

// ---- TCustomEdit ----

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TCanvas>())
{
    SetBounds(0, 0, 121, 21);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomEdit::~TCustomEdit() = default;

std::u16string TCustomEdit::WideText() const { return Wide(Text()); }

void TCustomEdit::SetCaption(const String& text) { ChangeText(Wide(text), 0, false); }

void TCustomEdit::ChangeText(const std::u16string& text, int selStart, bool byUser)
{
    bool changed = text != WideText();
    if (changed)
        TWinControl::SetCaption(Narrow(text));
    selStart_ = std::clamp(selStart, 0, static_cast<int>(text.size()));
    selLength_ = 0;
    anchor_ = selStart_;
    if (!changed)
        return;
    modified_ = byUser;
    Change();
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::SetMaxLength(int length) { maxLength_ = std::max(length, 0); }

void TCustomEdit::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    RequestAlign();
}

TRect TCustomEdit::ClientRect() const
{
    if (borderStyle_ == bsNone)
        return TWinControl::ClientRect();
    return ::Rect(0, 0, std::max(Width() - 4, 0), std::max(Height() - 4, 0));
}

TPoint TCustomEdit::ClientOffset() const { return borderStyle_ == bsNone ? TPoint{0, 0} : TPoint{2, 2}; }

void TCustomEdit::SetSelection(int start, int length)
{
    int len = static_cast<int>(WideText().size());
    selStart_ = std::clamp(start, 0, len);
    selLength_ = std::clamp(length, 0, len - selStart_);
    anchor_ = selStart_;
}

void TCustomEdit::SetSelStart(int start) { SetSelection(start, 0); }

void TCustomEdit::SetSelLength(int length) { SetSelection(selStart_, length); }

String TCustomEdit::SelText() const
{
    std::u16string w = WideText();
    return Narrow(w.substr(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_)));
}

void TCustomEdit::SetSelText(const String& text) { ReplaceSelection(Wide(text), false); }

void TCustomEdit::SelectAll() { SetSelection(0, static_cast<int>(WideText().size())); }

void TCustomEdit::ClearSelection()
{
    if (selLength_ > 0)
        ReplaceSelection(std::u16string(), false);
}

bool TCustomEdit::ReplaceSelection(const std::u16string& text, bool byUser)
{
    std::u16string w = WideText();
    int len = static_cast<int>(w.size());
    selStart_ = std::clamp(selStart_, 0, len);
    selLength_ = std::clamp(selLength_, 0, len - selStart_);
    std::u16string insert = text;
    if (maxLength_ > 0) {
        int room = std::max(maxLength_ - (len - selLength_), 0);
        if (static_cast<int>(insert.size()) > room)
            insert.resize(static_cast<std::size_t>(room));
    }
    if (insert.empty() && !text.empty())
        return false;
    int start = selStart_;
    w.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(selLength_), insert);
    ChangeText(w, start + static_cast<int>(insert.size()), byUser);
    return true;
}

int TCustomEdit::CharIndexAt(int x) const
{
    std::u16string w = Wide(DisplayText());
    int best = 0;
    int bestDistance = INT_MAX;
    for (std::size_t i = 0; i <= w.size(); ++i) {
        int d = std::abs(1 + TextWidthOf(*Font(), Narrow(w.substr(0, i))) - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void TCustomEdit::TypeChar(char16_t ch)
{
    if (ch == 1) {  // Ctrl+A
        SelectAll();
        return;
    }
    if (readOnly_)
        return;
    if (ch == 8) {
        if (selLength_ > 0) {
            ReplaceSelection(std::u16string(), true);
        } else if (selStart_ > 0) {
            std::u16string w = WideText();
            int from = selStart_ - 1;
            // A character beyond the 16-bit range goes as a whole.
            if (from > 0 && w[static_cast<std::size_t>(from)] >= 0xDC00 && w[static_cast<std::size_t>(from)] <= 0xDFFF)
                --from;
            w.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(selStart_ - from));
            ChangeText(w, from, true);
        }
        return;
    }
    if (ch < 32)
        return;
    ReplaceSelection(std::u16string(1, ch), true);
}

void TCustomEdit::EditKey(WORD key, TShiftState shift)
{
    int len = static_cast<int>(WideText().size());
    int caret = anchor_ == selStart_ ? selStart_ + selLength_ : selStart_;
    int target = caret;
    switch (key) {
    case VK_DELETE:
        if (readOnly_)
            return;
        if (selLength_ > 0) {
            ReplaceSelection(std::u16string(), true);
        } else if (selStart_ < len) {
            std::u16string w = WideText();
            w.erase(static_cast<std::size_t>(selStart_), 1);
            ChangeText(w, selStart_, true);
        }
        return;
    case VK_LEFT: target = (!(shift & ssShift) && selLength_ > 0) ? selStart_ : caret - 1; break;
    case VK_RIGHT: target = (!(shift & ssShift) && selLength_ > 0) ? selStart_ + selLength_ : caret + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = len; break;
    default: return;
    }
    target = std::clamp(target, 0, len);
    if (shift & ssShift) {
        int anchor = anchor_;
        selStart_ = std::min(anchor, target);
        selLength_ = std::abs(target - anchor);
        anchor_ = anchor;
    } else {
        SetSelection(target, 0);
    }
}

void TCustomEdit::DoEnter()
{
    if (autoSelect_ && !pressFocus_)
        SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::Repaint()
{
    canvas_->ClearOperations();
    PrepareCanvas(canvas_.get(), this);
    Paint();
}

void TCustomEdit::Paint()
{
    canvas_->FillRect(::Rect(0, 0, Width(), Height()));
    canvas_->Brush()->SetStyle(bsClear);
    if (!EnabledInParents())
        canvas_->Font()->SetColor(clGrayText);
    TPoint client = ClientOffset();
    canvas_->TextOut(client.X + 1, client.Y + 1, DisplayText());
}

void TCustomEdit::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_CHAR:
        if (!EnabledInParents())
            return;
        TWinControl::WndProc(message);
        if (message.WParam)
            TypeChar(static_cast<char16_t>(message.WParam));
        return;
    case WM_KEYDOWN:
        if (!EnabledInParents())
            return;
        TWinControl::WndProc(message);
        if (message.WParam)
            EditKey(static_cast<WORD>(message.WParam), KeyboardShiftState());
        return;
    case WM_LBUTTONDOWN:
        if (!EnabledInParents())
            return;
        if (CanFocus() && !Focused()) {
            pressFocus_ = true;
            try {
                SetFocus();
            } catch (...) {
                pressFocus_ = false;
                throw;
            }
            pressFocus_ = false;
        }
        SetSelection(CharIndexAt(LParamToPoint(message.LParam).X), 0);
        TWinControl::WndProc(message);
        return;
    case EM_GETSEL: {
        DWORD start = static_cast<DWORD>(selStart_), end = static_cast<DWORD>(selStart_ + selLength_);
        if (message.WParam)
            *reinterpret_cast<DWORD*>(message.WParam) = start;
        if (message.LParam)
            *reinterpret_cast<DWORD*>(message.LParam) = end;
        message.Result = static_cast<LRESULT>((end << 16) | (start & 0xFFFF));
        return;
    }
    case EM_SETSEL: {
        int start = static_cast<int>(static_cast<std::intptr_t>(message.WParam));
        int end = static_cast<int>(message.LParam);
        int len = static_cast<int>(WideText().size());
        if (start < 0) {
            SetSelection(selStart_ + selLength_, 0);
            return;
        }
        if (end < 0)
            end = len;
        SetSelection(std::min(start, end), std::abs(end - start));
        return;
    }
    case EM_REPLACESEL:
        if (message.LParam)
            ReplaceSelection(std::u16string(reinterpret_cast<const char16_t*>(message.LParam)), false);
        return;
    case EM_LIMITTEXT: SetMaxLength(static_cast<int>(message.WParam)); return;
    case WM_PAINT: Repaint(); return;
    default: TWinControl::WndProc(message);
    }
}

// ---- TCustomMemo ----

// The memo's lines as the list the program reads and changes: every change edits the text, as
// the class library's memo lines do.
class TMemoStrings : public TStrings {
    KYV_CLASS(TMemoStrings, TStrings)
public:
    explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}

    int Count() const override
    {
        std::vector<TCustomMemo::LineSpan> spans = memo_->LineSpans();
        int n = static_cast<int>(spans.size());
        return (n > 0 && spans.back().length == 0) ? n - 1 : n;
    }
    String Get(int index) const override
    {
        Check(index);
        TCustomMemo::LineSpan s = memo_->LineSpans()[static_cast<std::size_t>(index)];
        return Narrow(memo_->WideText().substr(static_cast<std::size_t>(s.start), static_cast<std::size_t>(s.length)));
    }
    void Put(int index, const String& s) override
    {
        Check(index);
        TCustomMemo::LineSpan span = memo_->LineSpans()[static_cast<std::size_t>(index)];
        std::u16string w = memo_->WideText();
        std::u16string line = Wide(s);
        w.replace(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.length), line);
        memo_->ChangeText(w, span.start + static_cast<int>(line.size()), false);
    }
    TObject* GetObject(int index) const override
    {
        Check(index);
        return nullptr;
    }
    void PutObject(int index, TObject*) override { Check(index); }
    void Insert(int index, const String& s) override
    {
        if (index < 0 || index > Count())
            throw EStringListError(Format("List index out of bounds (%d)", index));
        std::vector<TCustomMemo::LineSpan> spans = memo_->LineSpans();
        std::u16string w = memo_->WideText();
        std::u16string line = Wide(s);
        int at;
        if (index < static_cast<int>(spans.size())) {
            at = spans[static_cast<std::size_t>(index)].start;
            line += u"\r\n";
        } else {
            // After a last line that has no line break.
            at = static_cast<int>(w.size());
            line = u"\r\n" + line;
        }
        w.insert(static_cast<std::size_t>(at), line);
        memo_->ChangeText(w, at + static_cast<int>(line.size()), false);
    }
    void Delete(int index) override
    {
        Check(index);
        std::vector<TCustomMemo::LineSpan> spans = memo_->LineSpans();
        const TCustomMemo::LineSpan& s = spans[static_cast<std::size_t>(index)];
        int end = static_cast<std::size_t>(index) + 1 < spans.size() ? spans[static_cast<std::size_t>(index) + 1].start
                                                                      : s.start + s.length;
        std::u16string w = memo_->WideText();
        w.erase(static_cast<std::size_t>(s.start), static_cast<std::size_t>(end - s.start));
        memo_->ChangeText(w, s.start, false);
    }
    void Clear() override { memo_->ChangeText(std::u16string(), 0, false); }

private:
    void Check(int index) const
    {
        if (index < 0 || index >= Count())
            throw EStringListError(Format("List index out of bounds (%d)", index));
    }
    TCustomMemo* memo_;
};

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TMemoStrings>(this))
{
    SetBounds(0, 0, 185, 89);
    SetAutoSelect(false);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::SetCaption(const String& text)
{
    std::u16string w = Wide(text);
    std::u16string out;
    out.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == u'\r' || w[i] == u'\n') {
            out += u"\r\n";
            if (w[i] == u'\r' && i + 1 < w.size() && w[i + 1] == u'\n')
                ++i;
        } else {
            out += w[i];
        }
    }
    ChangeText(out, 0, false);
}

int TCustomMemo::WrapWidth() const
{
    bool vertical = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    return ClientWidth() - (vertical ? GetSystemMetrics(SM_CXVSCROLL) : 0);
}

std::vector<TCustomMemo::LineSpan> TCustomMemo::LineSpans() const
{
    // A horizontal scroll bar means the lines are not wrapped.
    bool wrap = wordWrap_ && scrollBars_ != ssHorizontal && scrollBars_ != ssBoth;
    std::vector<LineSpan> spans;
    for (const TextSpan& s : BreakLines(*Font(), WideText(), wrap ? std::max(WrapWidth(), 1) : 0, true))
        spans.push_back({s.start, s.length});
    return spans;
}

void TCustomMemo::TypeChar(char16_t ch)
{
    if (ch == u'\r') {
        if (wantReturns_ && !ReadOnly())
            ReplaceSelection(u"\r\n", true);
        return;
    }
    TCustomEdit::TypeChar(ch);
}

void TCustomMemo::WndProc(TMessage& message)
{
    if (message.Msg == CM_WANTSPECIALKEY) {
        message.Result = (wantReturns_ && message.WParam == VK_RETURN) ? 1 : 0;
        return;
    }
    TCustomEdit::WndProc(message);
}

void TCustomMemo::Paint()
{
    TCanvas* c = Canvas();
    c->FillRect(::Rect(0, 0, Width(), Height()));
    c->Brush()->SetStyle(bsClear);
    if (!EnabledInParents())
        c->Font()->SetColor(clGrayText);
    TPoint client = ClientOffset();
    int lh = TextHeightOf(*c->Font());
    int y = client.Y + 1;
    int bottom = client.Y + ClientHeight();
    std::u16string w = WideText();
    for (const LineSpan& s : LineSpans()) {
        if (y >= bottom)
            break;
        c->TextOut(client.X + 1, y,
                   Narrow(w.substr(static_cast<std::size_t>(s.start), static_cast<std::size_t>(s.length))));
        y += lh;
    }
}

// ---- acting as the user ----

namespace {
LRESULT SendTo(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (auto* w = dynamic_cast<TWinControl*>(control))
        return SendMessageW(w->Handle(), msg, wParam, lParam);
    return control->Perform(msg, wParam, lParam);
}

WPARAM WheelWParam(int delta) { return static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16; }
}  // namespace

void UserClickAt(TControl* control, int x, int y)
{
    SendTo(control, WM_LBUTTONDOWN, kMkLButton, PointToLParam(x, y));
    SendTo(control, WM_LBUTTONUP, 0, PointToLParam(x, y));
}

void UserClick(TControl* control) { UserClickAt(control, control->ClientWidth() / 2, control->ClientHeight() / 2); }

void UserDoubleClickAt(TControl* control, int x, int y)
{
    UserClickAt(control, x, y);
    SendTo(control, WM_LBUTTONDBLCLK, kMkLButton, PointToLParam(x, y));
    SendTo(control, WM_LBUTTONUP, 0, PointToLParam(x, y));
}

void UserType(TWinControl* control, const String& text)
{
    for (char16_t c : Wide(text))
        SendMessageW(control->Handle(), WM_CHAR, c, 0);
}

void UserPressKey(TWinControl* control, WORD key)
{
    HWND h = control->Handle();
    SendMessageW(h, WM_KEYDOWN, key, 0);
    if (char16_t c = win::CharacterOfKey(key))
        SendMessageW(h, WM_CHAR, c, 0);
    if (IsWindow(h))
        SendMessageW(h, WM_KEYUP, key, 0);
}

bool UserChooseItem(TCustomComboBox* combo, int index)
{
    if (index < 0 || index >= combo->Items()->Count())
        return false;
    if (!combo->DroppedDown())
        UserClick(combo);
    if (!combo->DroppedDown())
        return false;
    for (int guard = combo->Items()->Count(); guard >= 0 && combo->ListItemRect(index).Height() == 0; --guard)
        SendTo(combo, WM_MOUSEWHEEL, WheelWParam(index < combo->ListTopIndex() ? 120 : -120), 0);
    TRect r = combo->ListItemRect(index);
    if (r.Height() == 0)
        return false;
    UserClickAt(combo, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    return true;
}

bool UserClickItem(TCustomListBox* list, int index, TShiftState shift)
{
    if (index < 0 || index >= list->Count())
        return false;
    auto shown = [list](int i) {
        TRect r = list->ItemRect(i);
        return r.Top >= 0 && (r.Bottom <= list->ClientHeight() || r.Top == 0);
    };
    for (int guard = list->Count(); guard >= 0 && !shown(index); --guard)
        SendTo(list, WM_MOUSEWHEEL, WheelWParam(index < list->TopIndex() ? 120 : -120), 0);
    if (!shown(index))
        return false;
    TRect r = list->ItemRect(index);
    WPARAM keys = kMkLButton | ((shift & ssCtrl) ? kMkControl : 0) | ((shift & ssShift) ? kMkShift : 0);
    LPARAM at = PointToLParam((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    SendTo(list, WM_LBUTTONDOWN, keys, at);
    SendTo(list, WM_LBUTTONUP, keys & ~kMkLButton, at);
    return true;
}
