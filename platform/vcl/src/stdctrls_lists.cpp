// Combo boxes and list boxes.
#include <algorithm>

#include "stdctrls_internal.h"
#include "win/clock.h"

using namespace vcl::detail;

namespace {
// Typed characters within this time extend the search text of a list.
constexpr std::uint64_t kSearchDelayMs = 500;
// Rows a wheel notch scrolls a list.
constexpr int kWheelRows = 3;
// Pixels the mouse moves with the button held before a drag starts.
constexpr int kDragThreshold = 5;
constexpr WORD kVkF4 = VK_F1 + 3;

short WheelDelta(WPARAM w) { return static_cast<short>(HIWORD(w)); }

// The first item after `from` (cyclic) whose text begins with `prefix`, -1 when there is none.
int FindPrefix(const TStrings* items, const String& prefix, int from)
{
    int n = items->Count();
    int len = Length(prefix);
    from = std::max(from, -1);
    for (int k = 1; k <= n; ++k) {
        int i = (from + k + n) % n;
        if (AnsiSameText(Copy(items->Get(i), 1, len), prefix))
            return i;
    }
    return -1;
}

// The next search text of a list and the item it finds: typed characters within the search delay
// extend the text; a repeated single character steps through the items that begin with it.
int SearchItems(const TStrings* items, String& search, std::uint64_t& lastTick, char16_t ch, int current)
{
    std::uint64_t now = GetTickCount64();
    if (now - lastTick > kSearchDelayMs)
        search.clear();
    lastTick = now;
    search += Narrow(std::u16string(1, ch));
    // A longer search text may still fit the current item; a new one looks after it.
    int found = FindPrefix(items, search, Length(search) > 1 ? current - 1 : current);
    std::u16string w = Wide(search);
    if (found < 0 && w.size() > 1 && std::all_of(w.begin(), w.end(), [&](char16_t c) { return c == w[0]; })) {
        found = FindPrefix(items, Narrow(std::u16string(1, ch)), current);
        search = Narrow(std::u16string(1, ch));
    }
    return found;
}
}  // namespace

// ---- TCustomComboBox ----

TCustomComboBox::TCustomComboBox(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TCanvas>())
{
    items_ =
        std::make_unique<TItemStrings>([this](TItemStrings::ChangeKind kind, int index) { ItemsChanged(kind, index); });
    SetBounds(0, 0, 145, 21);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::ItemsChanged(int kind, int index)
{
    switch (kind) {
    case TItemStrings::Inserted:
        if (itemIndex_ >= 0 && index <= itemIndex_)
            ++itemIndex_;
        break;
    case TItemStrings::Deleted:
        if (index == itemIndex_) {
            itemIndex_ = -1;
            if (IsListStyle())
                TWinControl::SetCaption("");
        } else if (index < itemIndex_) {
            --itemIndex_;
        }
        break;
    case TItemStrings::Replaced:
        if (index == itemIndex_)
            TWinControl::SetCaption(items_->Get(index));
        break;
    case TItemStrings::Cleared:
        itemIndex_ = -1;
        listTop_ = 0;
        TWinControl::SetCaption("");
        break;
    case TItemStrings::Reordered:
        if (itemIndex_ >= 0)
            itemIndex_ = items_->IndexOf(Text());
        break;
    default: break;
    }
    int rows = std::min(std::max(items_->Count(), 1), dropDownCount_);
    listTop_ = std::clamp(listTop_, 0, std::max(items_->Count() - rows, 0));
    // Filling a list item by item paints nothing; the next paint shows the items.
}

void TCustomComboBox::SetItemIndex(int index)
{
    if (index < 0 || index >= items_->Count())
        index = -1;
    itemIndex_ = index;
    TWinControl::SetCaption(index >= 0 ? items_->Get(index) : String());
    Invalidate();
}

void TCustomComboBox::SetCaption(const String& text)
{
    int index = items_->IndexOf(text);
    itemIndex_ = index;
    if (IsListStyle())
        TWinControl::SetCaption(index >= 0 ? items_->Get(index) : String());
    else
        TWinControl::SetCaption(text);
    Invalidate();
}

void TCustomComboBox::SetStyle(TComboBoxStyle style)
{
    style_ = style;
    if (IsListStyle())
        SetItemIndex(itemIndex_);
}

void TCustomComboBox::SetSorted(bool on)
{
    sorted_ = on;
    static_cast<TItemStrings*>(items_.get())->SetSorted(on);
}

int TCustomComboBox::DroppedWidth() const { return std::max(droppedWidth_, Width()); }

int TCustomComboBox::ItemHeight() const
{
    if (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable)
        return itemHeight_;
    return TextHeightOf(*Font());
}

TRect TCustomComboBox::ListRect() const
{
    int rows = std::min(std::max(items_->Count(), 1), dropDownCount_);
    return ::Rect(0, Height(), DroppedWidth(), Height() + rows * ItemHeight() + 2);
}

TRect TCustomComboBox::ListItemRect(int index) const
{
    int rows = std::min(items_->Count(), dropDownCount_);
    if (!droppedDown_ || index < listTop_ || index >= listTop_ + rows || index >= items_->Count())
        return TRect{};
    int top = Height() + 1 + (index - listTop_) * ItemHeight();
    return ::Rect(1, top, DroppedWidth() - 1, top + ItemHeight());
}

void TCustomComboBox::Clear() { items_->Clear(); }

void TCustomComboBox::SetDroppedDown(bool on) { ShowList(on, true); }

void TCustomComboBox::ShowList(bool on, bool notify)
{
    if (on == droppedDown_)
        return;
    if (on) {
        // OnDropDown comes first, so that a handler may still fill or widen the list.
        if (notify)
            DropDown();
        droppedDown_ = true;
        int rows = std::min(std::max(items_->Count(), 1), dropDownCount_);
        listTop_ = itemIndex_ >= rows ? itemIndex_ - rows + 1 : 0;
    } else {
        droppedDown_ = false;
        if (notify)
            CloseUp();
    }
    Invalidate();
}

void TCustomComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomComboBox::Select()
{
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TCustomComboBox::DropDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

void TCustomComboBox::CloseUp()
{
    if (OnCloseUp)
        OnCloseUp(this);
}

void TCustomComboBox::UserChoose(int index, bool always)
{
    if (index < 0 || index >= items_->Count())
        return;
    if (index == itemIndex_ && !always)
        return;
    SetItemIndex(index);
    if (droppedDown_) {
        int rows = std::min(items_->Count(), dropDownCount_);
        if (index < listTop_)
            listTop_ = index;
        else if (index >= listTop_ + rows)
            listTop_ = index - rows + 1;
    }
    Click();
    Select();
}

void TCustomComboBox::KeyDownDefault(WORD key, TShiftState shift)
{
    if (key == kVkF4 || ((shift & ssAlt) && (key == VK_DOWN || key == VK_UP))) {
        ShowList(!droppedDown_, true);
        return;
    }
    if (droppedDown_ && (key == VK_RETURN || key == VK_ESCAPE)) {
        ShowList(false, true);
        return;
    }
    int n = items_->Count();
    if (n == 0)
        return;
    int rows = std::min(n, dropDownCount_);
    int target;
    switch (key) {
    case VK_UP: target = itemIndex_ < 0 ? 0 : itemIndex_ - 1; break;
    case VK_DOWN: target = itemIndex_ + 1; break;
    case VK_PRIOR: target = itemIndex_ - std::max(rows - 1, 1); break;
    case VK_NEXT: target = itemIndex_ < 0 ? rows - 1 : itemIndex_ + std::max(rows - 1, 1); break;
    case VK_HOME:
    case VK_END:
        // In an edit part these move the caret.
        if (!IsListStyle() && !droppedDown_)
            return;
        target = key == VK_HOME ? 0 : n - 1;
        break;
    default: return;
    }
    UserChoose(std::clamp(target, 0, n - 1), false);
}

void TCustomComboBox::CharDefault(char16_t ch)
{
    if (IsListStyle()) {
        if (ch < 32)
            return;
        if (autoDropDown_ && !droppedDown_)
            ShowList(true, true);
        int found = SearchItems(items_.get(), search_, searchTick_, ch, itemIndex_);
        if (found >= 0)
            UserChoose(found, false);
        return;
    }
    // The edit part; its caret stays at the end of the text.
    std::u16string w = Wide(Text());
    if (ch == 8) {
        if (w.empty())
            return;
        w.pop_back();
    } else if (ch >= 32) {
        w += ch;
    } else {
        return;
    }
    if (autoDropDown_ && !droppedDown_)
        ShowList(true, true);
    String text = Narrow(w);
    TWinControl::SetCaption(text);
    itemIndex_ = items_->IndexOf(text);
    Invalidate();
    Change();
}

void TCustomComboBox::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN: {
        if (!EnabledInParents())
            return;
        TPoint p = LParamToPoint(message.LParam);
        if (droppedDown_ && ListRect().Contains(p))
            return;  // the list's own window; the choice comes with the release
        if (droppedDown_ && !::Rect(0, 0, Width(), Height()).Contains(p)) {
            ShowList(false, true);
            return;
        }
        if (CanFocus() && !Focused())
            SetFocus();
        // A drop-down list opens wherever it is pressed, an edit part on its button.
        if (IsListStyle() || p.X >= Width() - 17)
            ShowList(!droppedDown_, true);
        TWinControl::WndProc(message);
        return;
    }
    case WM_LBUTTONUP: {
        if (!EnabledInParents())
            return;
        TPoint p = LParamToPoint(message.LParam);
        if (droppedDown_ && ListRect().Contains(p)) {
            for (int i = listTop_; i < items_->Count(); ++i)
                if (ListItemRect(i).Contains(p)) {
                    ShowList(false, true);
                    UserChoose(i, true);
                    break;
                }
            return;
        }
        TWinControl::WndProc(message);
        return;
    }
    case WM_MOUSEWHEEL: {
        if (!EnabledInParents())
            return;
        int notches = WheelDelta(message.WParam) / 120;
        if (droppedDown_) {
            int rows = std::min(items_->Count(), dropDownCount_);
            listTop_ = std::clamp(listTop_ - notches * kWheelRows, 0, std::max(items_->Count() - rows, 0));
            message.Result = 1;
            Invalidate();
            return;
        }
        TWinControl::WndProc(message);
        if (message.Result == 0 && notches != 0 && items_->Count() > 0) {
            int target = itemIndex_ < 0 ? 0 : itemIndex_ - notches;
            UserChoose(std::clamp(target, 0, items_->Count() - 1), false);
            message.Result = 1;
        }
        return;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!EnabledInParents())
            return;
        TWinControl::WndProc(message);
        if (message.WParam)
            KeyDownDefault(static_cast<WORD>(message.WParam),
                           KeyboardShiftState() | (message.Msg == WM_SYSKEYDOWN ? ssAlt : 0));
        return;
    case WM_CHAR:
        if (!EnabledInParents())
            return;
        TWinControl::WndProc(message);
        if (message.WParam)
            CharDefault(static_cast<char16_t>(message.WParam));
        return;
    case CM_WANTSPECIALKEY:
        message.Result = droppedDown_ && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) ? 1 : 0;
        return;
    case CB_SETDROPPEDWIDTH:
        droppedWidth_ = static_cast<int>(message.WParam);
        message.Result = DroppedWidth();
        return;
    case CB_GETDROPPEDWIDTH: message.Result = DroppedWidth(); return;
    case CB_GETCOUNT: message.Result = items_->Count(); return;
    case CB_GETCURSEL: message.Result = itemIndex_; return;
    case CB_SETCURSEL:
        SetItemIndex(static_cast<int>(static_cast<std::intptr_t>(message.WParam)));
        message.Result = itemIndex_;
        return;
    case CB_SHOWDROPDOWN:
        ShowList(message.WParam != 0, true);
        message.Result = 1;
        return;
    case CB_GETDROPPEDSTATE: message.Result = droppedDown_ ? 1 : 0; return;
    case WM_PAINT: Repaint(); return;
    default: TWinControl::WndProc(message);
    }
}

void TCustomComboBox::DoExit()
{
    // Leaving the control closes its list.
    ShowList(false, true);
    TWinControl::DoExit();
}

void TCustomComboBox::Repaint()
{
    canvas_->ClearOperations();
    PrepareCanvas(canvas_.get(), this);
    Paint();
}

void TCustomComboBox::Paint()
{
    canvas_->FillRect(::Rect(0, 0, Width(), Height()));
    bool ownerDraw = style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable;
    if (ownerDraw) {
        if (itemIndex_ >= 0)
            DrawItem(itemIndex_, ::Rect(3, 3, Width() - 20, Height() - 3),
                     odComboBoxEdit | (Focused() ? odSelected | odFocused : 0));
    } else {
        canvas_->Brush()->SetStyle(bsClear);
        if (!EnabledInParents())
            canvas_->Font()->SetColor(clGrayText);
        canvas_->TextOut(3, 3, Text());
    }
    if (droppedDown_)
        for (int i = listTop_; i < items_->Count() && ListItemRect(i).Height() > 0; ++i)
            DrawItem(i, ListItemRect(i), i == itemIndex_ ? odSelected : 0);
}

void TCustomComboBox::DrawItem(int index, TRect rect, TOwnerDrawState state)
{
    PrepareCanvas(canvas_.get(), this);
    if (state & odSelected) {
        canvas_->Brush()->SetColor(clHighlight);
        canvas_->Font()->SetColor(clHighlightText);
    }
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    canvas_->FillRect(rect);
    canvas_->TextOut(rect.Left + 2, rect.Top, items_->Get(index));
}

// ---- TCustomListBox ----

TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TCanvas>())
{
    items_ =
        std::make_unique<TItemStrings>([this](TItemStrings::ChangeKind kind, int index) { ItemsChanged(kind, index); });
    SetBounds(0, 0, 121, 97);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomListBox::~TCustomListBox() = default;

namespace {
TItemStrings* ItemsOf(const std::unique_ptr<TStrings>& items) { return static_cast<TItemStrings*>(items.get()); }
}  // namespace

void TCustomListBox::ItemsChanged(int kind, int index)
{
    int n = items_->Count();
    switch (kind) {
    case TItemStrings::Inserted:
        if (itemIndex_ >= 0 && index <= itemIndex_)
            ++itemIndex_;
        if (anchor_ >= 0 && index <= anchor_)
            ++anchor_;
        break;
    case TItemStrings::Deleted:
        if (index == itemIndex_)
            itemIndex_ = multiSelect_ ? std::min(itemIndex_, n - 1) : -1;
        else if (index < itemIndex_)
            --itemIndex_;
        if (index < anchor_)
            --anchor_;
        else if (index == anchor_)
            anchor_ = -1;
        break;
    case TItemStrings::Cleared:
        itemIndex_ = -1;
        anchor_ = -1;
        topIndex_ = 0;
        break;
    case TItemStrings::Reordered:
        if (!multiSelect_) {
            itemIndex_ = -1;
            for (int i = 0; i < n; ++i)
                if (ItemsOf(items_)->Flag(i))
                    itemIndex_ = i;
        }
        break;
    default: break;
    }
    int rows = std::max(ClientHeight() / ItemHeight(), 1);
    topIndex_ = std::clamp(topIndex_, 0, std::max(n - rows, 0));
}

int TCustomListBox::ItemIndex() const { return items_->Count() == 0 ? -1 : itemIndex_; }

void TCustomListBox::SelectOnly(int index)
{
    TItemStrings* items = ItemsOf(items_);
    for (int i = 0; i < items->Count(); ++i)
        items->SetFlag(i, i == index);
    itemIndex_ = index;
    anchor_ = index;
}

void TCustomListBox::SetItemIndex(int index)
{
    if (index < 0 || index >= items_->Count())
        index = -1;
    if (multiSelect_) {
        itemIndex_ = index;
        anchor_ = index;
    } else {
        SelectOnly(index);
    }
    if (index >= 0) {
        int rows = std::max(ClientHeight() / ItemHeight(), 1);
        if (index < topIndex_)
            SetTopIndex(index);
        else if (index >= topIndex_ + rows)
            SetTopIndex(index - rows + 1);
    }
    Invalidate();
}

void TCustomListBox::SetMultiSelect(bool on)
{
    if (on == multiSelect_)
        return;
    multiSelect_ = on;
    if (!on)
        SelectOnly(itemIndex_ >= 0 && Selected(itemIndex_) ? itemIndex_ : -1);
}

bool TCustomListBox::Selected(int index) const
{
    if (index < 0 || index >= items_->Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    return ItemsOf(items_)->Flag(index);
}

void TCustomListBox::SetSelected(int index, bool on)
{
    if (index < 0 || index >= items_->Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    if (multiSelect_)
        ItemsOf(items_)->SetFlag(index, on);
    else if (on)
        SelectOnly(index);
    else if (index == itemIndex_)
        SelectOnly(-1);
    Invalidate();
}

int TCustomListBox::SelCount() const
{
    if (!multiSelect_)
        return -1;
    int n = 0;
    for (int i = 0; i < items_->Count(); ++i)
        n += ItemsOf(items_)->Flag(i) ? 1 : 0;
    return n;
}

void TCustomListBox::ClearSelection()
{
    if (!multiSelect_) {
        SetItemIndex(-1);
        return;
    }
    for (int i = 0; i < items_->Count(); ++i)
        ItemsOf(items_)->SetFlag(i, false);
    Invalidate();
}

void TCustomListBox::SelectAll()
{
    if (!multiSelect_)
        return;
    for (int i = 0; i < items_->Count(); ++i)
        ItemsOf(items_)->SetFlag(i, true);
    Invalidate();
}

void TCustomListBox::DeleteSelected()
{
    for (int i = items_->Count() - 1; i >= 0; --i)
        if (ItemsOf(items_)->Flag(i))
            items_->Delete(i);
}

void TCustomListBox::SetSorted(bool on)
{
    sorted_ = on;
    ItemsOf(items_)->SetSorted(on);
}

int TCustomListBox::ItemHeight() const
{
    return style_ == lbStandard ? TextHeightOf(*Font()) : std::max(itemHeight_, 1);
}

TRect TCustomListBox::ClientRect() const { return ::Rect(0, 0, std::max(Width() - 4, 0), std::max(Height() - 4, 0)); }

void TCustomListBox::SetTopIndex(int index)
{
    int rows = std::max(ClientHeight() / ItemHeight(), 1);
    topIndex_ = std::clamp(index, 0, std::max(items_->Count() - rows, 0));
    Invalidate();
}

int TCustomListBox::ItemAtPos(TPoint pos, bool existing) const
{
    int n = items_->Count();
    if (pos.X >= 0 && pos.X < ClientWidth() && pos.Y >= 0 && pos.Y < ClientHeight()) {
        int index = topIndex_ + pos.Y / ItemHeight();
        if (index < n)
            return index;
    }
    return existing ? -1 : n;
}

TRect TCustomListBox::ItemRect(int index) const
{
    int top = (index - topIndex_) * ItemHeight();
    return ::Rect(0, top, ClientWidth(), top + ItemHeight());
}

void TCustomListBox::PressItem(int index, WPARAM keys)
{
    TShiftState shift = MouseShift(keys);
    TItemStrings* items = ItemsOf(items_);
    if (!multiSelect_) {
        SelectOnly(index);
    } else if (!extendedSelect_) {
        items->SetFlag(index, !items->Flag(index));
        itemIndex_ = index;
    } else if ((shift & ssShift) && anchor_ >= 0) {
        for (int i = 0; i < items->Count(); ++i) {
            bool inRange = i >= std::min(anchor_, index) && i <= std::max(anchor_, index);
            if (inRange || !(shift & ssCtrl))
                items->SetFlag(i, inRange);
        }
        itemIndex_ = index;
    } else if (shift & ssCtrl) {
        items->SetFlag(index, !items->Flag(index));
        itemIndex_ = index;
        anchor_ = index;
    } else {
        SelectOnly(index);
    }
    Invalidate();
    Click();
}

void TCustomListBox::MoveCaret(int index, TShiftState shift)
{
    TItemStrings* items = ItemsOf(items_);
    int rows = std::max(ClientHeight() / ItemHeight(), 1);
    if (index < topIndex_)
        SetTopIndex(index);
    else if (index >= topIndex_ + rows)
        SetTopIndex(index - rows + 1);
    if (!multiSelect_) {
        if (index == itemIndex_)
            return;
        SelectOnly(index);
    } else if (!extendedSelect_) {
        // Simple multi-selection: the focus rectangle moves, Space selects.
        itemIndex_ = index;
        Invalidate();
        return;
    } else if ((shift & ssShift) && anchor_ >= 0) {
        for (int i = 0; i < items->Count(); ++i)
            items->SetFlag(i, i >= std::min(anchor_, index) && i <= std::max(anchor_, index));
        itemIndex_ = index;
    } else {
        SelectOnly(index);
    }
    Invalidate();
    Click();
}

void TCustomListBox::EndDrag(bool drop, TPoint p)
{
    dragging_ = false;
    bool inside = ::Rect(0, 0, ClientWidth(), ClientHeight()).Contains(p);
    if (drop && inside && OnDragDrop)
        OnDragDrop(this, this, p.X, p.Y);
}

void TCustomListBox::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN: {
        if (!EnabledInParents())
            return;
        if (CanFocus() && !Focused())
            SetFocus();
        TPoint p = LParamToPoint(message.LParam);
        int index = ItemAtPos(p, true);
        if (index >= 0) {
            PressItem(index, message.WParam);
            if (dragMode_ == dmAutomatic) {
                dragCandidate_ = true;
                dragStart_ = p;
            }
        }
        TWinControl::WndProc(message);
        return;
    }
    case WM_MOUSEMOVE: {
        if (!EnabledInParents())
            return;
        TPoint p = LParamToPoint(message.LParam);
        bool held = (message.WParam & kMkLButton) != 0;
        TDragState state = dsDragMove;
        bool over = dragging_;
        if (dragCandidate_ && held && !dragging_ &&
            (std::abs(p.X - dragStart_.X) >= kDragThreshold || std::abs(p.Y - dragStart_.Y) >= kDragThreshold)) {
            dragCandidate_ = false;
            dragging_ = true;
            state = dsDragEnter;
            over = true;
        }
        if (over) {
            bool accept = false;
            if (OnDragOver) {
                accept = true;
                OnDragOver(this, this, p.X, p.Y, state, accept);
            }
            dragAccepted_ = accept;
        }
        TWinControl::WndProc(message);
        return;
    }
    case WM_LBUTTONUP:
        if (!EnabledInParents())
            return;
        dragCandidate_ = false;
        if (dragging_)
            EndDrag(dragAccepted_, LParamToPoint(message.LParam));
        TWinControl::WndProc(message);
        return;
    case WM_LBUTTONDBLCLK:
        if (!EnabledInParents() || ItemAtPos(LParamToPoint(message.LParam), true) < 0)
            return;
        TWinControl::WndProc(message);
        return;
    case WM_KEYDOWN: {
        if (!EnabledInParents())
            return;
        TWinControl::WndProc(message);
        WORD key = static_cast<WORD>(message.WParam);
        int n = items_->Count();
        if (!key || n == 0)
            return;
        int rows = std::max(ClientHeight() / ItemHeight(), 1);
        int cur = itemIndex_;
        int target;
        switch (key) {
        case VK_UP: target = cur < 0 ? 0 : cur - 1; break;
        case VK_DOWN: target = cur + 1; break;
        case VK_HOME: target = 0; break;
        case VK_END: target = n - 1; break;
        case VK_PRIOR: target = cur - std::max(rows - 1, 1); break;
        case VK_NEXT: target = cur < 0 ? 0 : cur + std::max(rows - 1, 1); break;
        case VK_SPACE:
            if (multiSelect_ && cur >= 0) {
                ItemsOf(items_)->SetFlag(cur, !ItemsOf(items_)->Flag(cur));
                anchor_ = cur;
                Invalidate();
                Click();
            }
            return;
        default: return;
        }
        MoveCaret(std::clamp(target, 0, n - 1), KeyboardShiftState());
        return;
    }
    case WM_CHAR: {
        if (!EnabledInParents())
            return;
        TWinControl::WndProc(message);
        char16_t ch = static_cast<char16_t>(message.WParam);
        if (ch >= 32 && ch != u' ' && items_->Count() > 0) {
            String search;
            std::uint64_t tick = 0;
            int found = SearchItems(items_.get(), search, tick, ch, itemIndex_);
            if (found >= 0)
                MoveCaret(found, 0);
        }
        return;
    }
    case WM_MOUSEWHEEL:
        if (!EnabledInParents())
            return;
        TWinControl::WndProc(message);
        if (message.Result == 0) {
            SetTopIndex(topIndex_ - WheelDelta(message.WParam) / 120 * kWheelRows);
            message.Result = 1;
        }
        return;
    case LB_GETCOUNT: message.Result = items_->Count(); return;
    case LB_GETCURSEL: message.Result = ItemIndex(); return;
    case LB_SETCURSEL:
        if (!multiSelect_)
            SetItemIndex(static_cast<int>(static_cast<std::intptr_t>(message.WParam)));
        message.Result = multiSelect_ ? -1 : ItemIndex();
        return;
    case LB_GETSEL: {
        int i = static_cast<int>(static_cast<std::intptr_t>(message.WParam));
        message.Result = (i < 0 || i >= items_->Count()) ? -1 : ItemsOf(items_)->Flag(i) ? 1 : 0;
        return;
    }
    case LB_SETSEL: {
        int i = static_cast<int>(message.LParam);
        if (!multiSelect_) {
            message.Result = -1;
            return;
        }
        for (int k = 0; k < items_->Count(); ++k)
            if (i < 0 || k == i)
                ItemsOf(items_)->SetFlag(k, message.WParam != 0);
        Invalidate();
        return;
    }
    case LB_GETSELCOUNT: message.Result = SelCount(); return;
    case LB_GETTOPINDEX: message.Result = topIndex_; return;
    case LB_SETTOPINDEX: SetTopIndex(static_cast<int>(message.WParam)); return;
    case LB_ITEMFROMPOINT: {
        TPoint p = LParamToPoint(message.LParam);
        int i = ItemAtPos(p, true);
        message.Result = i >= 0 ? i : (1 << 16) | std::max(items_->Count() - 1, 0);
        return;
    }
    case WM_PAINT: Repaint(); return;
    default: TWinControl::WndProc(message);
    }
}

void TCustomListBox::Repaint()
{
    canvas_->ClearOperations();
    PrepareCanvas(canvas_.get(), this);
    Paint();
}

void TCustomListBox::Paint()
{
    canvas_->FillRect(::Rect(0, 0, ClientWidth(), ClientHeight()));
    for (int i = topIndex_; i < items_->Count(); ++i) {
        TRect r = ItemRect(i);
        if (r.Top >= ClientHeight())
            break;
        TOwnerDrawState state =
            (ItemsOf(items_)->Flag(i) ? odSelected : 0) | (i == itemIndex_ && Focused() ? odFocused : 0);
        DrawItem(i, r, state);
    }
}

void TCustomListBox::DrawItem(int index, TRect rect, TOwnerDrawState state)
{
    PrepareCanvas(canvas_.get(), this);
    if (state & odSelected) {
        canvas_->Brush()->SetColor(clHighlight);
        canvas_->Font()->SetColor(clHighlightText);
    }
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    canvas_->FillRect(rect);
    canvas_->TextOut(rect.Left + 2, rect.Top, items_->Get(index));
}
