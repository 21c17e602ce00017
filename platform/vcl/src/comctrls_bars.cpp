// Status bar, tool bar with its buttons, header control.
#include <algorithm>

#include "vcl/comctrls.h"
#include "vcl/forms.h"

namespace {

[[noreturn]] void IndexError(int index)
{
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

// Text in a rectangle by its alignment, vertically centred.
void AlignedText(TCanvas* c, const TRect& r, TAlignment alignment, const String& text, int margin)
{
    int w = c->TextWidth(text);
    int x = r.Left + margin;
    if (alignment == taRightJustify)
        x = r.Right - margin - w;
    else if (alignment == taCenter)
        x = r.Left + (r.Width() - w) / 2;
    c->TextOut(x, r.Top + (r.Height() - c->TextHeight(text)) / 2, text);
}

}  // namespace

// ---- TStatusPanel, TStatusPanels ----

void TStatusPanel::Changed()
{
    if (collection_)
        collection_->Changed();
}

void TStatusPanel::SetText(const String& text)
{
    // Setting the text it already has repaints nothing.
    if (text == text_)
        return;
    text_ = text;
    Changed();
}

void TStatusPanel::SetWidth(int width)
{
    if (width == width_)
        return;
    width_ = width;
    Changed();
}

void TStatusPanel::SetStyle(TStatusPanelStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    Changed();
}

void TStatusPanel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Changed();
}

void TStatusPanel::SetBevel(TStatusPanelBevel bevel)
{
    bevel_ = bevel;
    Changed();
}

int TStatusPanel::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

void TStatusPanel::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TStatusPanel*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    text_ = other->text_;
    width_ = other->width_;
    style_ = other->style_;
    alignment_ = other->alignment_;
    bevel_ = other->bevel_;
    Changed();
}

TStatusPanels::~TStatusPanels() = default;







void TStatusPanels::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0 && changed_)
        Changed();
}

void TStatusPanels::Changed()
{
    if (updateCount_ > 0) {
        changed_ = true;
        return;
    }
    changed_ = false;
    if (statusBar_)
        statusBar_->Invalidate();
}

// ---- TCustomStatusBar, TStatusBar ----

TCustomStatusBar::TCustomStatusBar(TComponent* owner)
    : TWinControl(owner), panels_(std::make_unique<TStatusPanels>(this)), canvas_(std::make_unique<TCanvas>())
{
    SetBounds(0, 0, 150, 19);
    SetAlign(alBottom);
}

TCustomStatusBar::~TCustomStatusBar() = default;

void TCustomStatusBar::SetSimplePanel(bool on)
{
    if (on == simplePanel_)
        return;
    simplePanel_ = on;
    Invalidate();
}

void TCustomStatusBar::SetSimpleText(const String& text)
{
    if (text == simpleText_)
        return;
    simpleText_ = text;
    if (simplePanel_)
        Invalidate();
}

TRect TCustomStatusBar::PanelRect(int index) const
{
    int count = panels_->Count();
    if (index < 0 || index >= count)
        return TRect{};
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += panels_->Items(i)->Width();
    int right = index == count - 1 ? std::max(ClientWidth(), left) : left + panels_->Items(index)->Width();
    return ::Rect(left, 2, right, Height());
}

void TCustomStatusBar::Repaint()
{
    // A drawing handler that changes a panel's text must not start another paint inside this one.
    if (painting_)
        return;
    painting_ = true;
    TCanvas* c = canvas_.get();
    c->ClearOperations();
    c->Font()->Assign(Font());
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(::Rect(0, 0, Width(), Height()));
    try {
        if (simplePanel_) {
            AlignedText(c, ::Rect(0, 2, ClientWidth(), Height()), taLeftJustify, simpleText_, 2);
        } else {
            for (int i = 0; i < panels_->Count(); ++i) {
                TStatusPanel* panel = panels_->Items(i);
                TRect r = PanelRect(i);
                c->Font()->Assign(Font());
                if (panel->Style() == psOwnerDraw) {
                    c->Brush()->SetColor(clBtnFace);
                    c->Brush()->SetStyle(bsSolid);
                    DrawPanel(panel, r);
                } else {
                    AlignedText(c, r, panel->Alignment(), panel->Text(), 2);
                }
            }
        }
    } catch (const std::exception& e) {
        // As a paint message would: the error goes to the application's handling.
        painting_ = false;
        if (Application)
            Application->HandleException(this, e);
        return;
    }
    painting_ = false;
}

void TCustomStatusBar::WndProc(TMessage& message)
{
    if (message.Msg == WM_PAINT) {
        Repaint();
        return;
    }
    TWinControl::WndProc(message);
}

void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect)
{
    if (OnDrawPanel)
        OnDrawPanel(this, panel, rect);
}

// ---- TToolButton ----

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) { TGraphicControl::SetBounds(0, 0, 23, 22); }

TToolButton::~TToolButton()
{
    if (dropdownMenu_)
        dropdownMenu_->RemoveFreeNotification(this);
    if (toolBar_) {
        // Off the bar first, so that the bar's layout does not take the button in again.
        TToolBar* bar = toolBar_;
        toolBar_ = nullptr;
        TGraphicControl::SetParent(nullptr);
        bar->RemoveButton(this);
    }
}

void TToolButton::SetParent(TWinControl* parent)
{
    TToolBar* old = toolBar_;
    TGraphicControl::SetParent(parent);
    toolBar_ = dynamic_cast<TToolBar*>(parent);
    if (old && old != toolBar_)
        old->RemoveButton(this);
    if (toolBar_)
        toolBar_->ArrangeButtons();
}

void TToolButton::Rearrange()
{
    if (toolBar_)
        toolBar_->ArrangeButtons();
    else
        Repaint();
}

void TToolButton::SetBounds(int left, int top, int width, int height)
{
    TGraphicControl::SetBounds(left, top, width, height);
    if (toolBar_ && !placing_ && !toolBar_->arranging_)
        toolBar_->ArrangeButtons();
}

void TToolButton::SetVisible(bool visible)
{
    TGraphicControl::SetVisible(visible);
    Rearrange();
}

void TToolButton::SetCaption(const String& caption)
{
    TGraphicControl::SetCaption(caption);
    Rearrange();
}

void TToolButton::SetEnabled(bool enabled)
{
    TGraphicControl::SetEnabled(enabled);
    Repaint();
}

void TToolButton::SetAutoSize(bool on)
{
    TGraphicControl::SetAutoSize(on);
    Rearrange();
}

void TToolButton::SetImageIndex(int index)
{
    imageIndex_ = index;
    Rearrange();
}

void TToolButton::SetStyle(TToolButtonStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    // Separators are narrow unless given a width of their own.
    if ((style == tbsSeparator || style == tbsDivider) && (!toolBar_ || Width() == toolBar_->ButtonWidth())) {
        placing_ = true;
        TGraphicControl::SetBounds(Left(), Top(), 8, Height());
        placing_ = false;
    }
    Rearrange();
}

void TToolButton::SetDropdownMenu(TPopupMenu* menu)
{
    if (dropdownMenu_)
        dropdownMenu_->RemoveFreeNotification(this);
    dropdownMenu_ = menu;
    if (menu)
        menu->FreeNotification(this);
}

void TToolButton::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == dropdownMenu_)
        dropdownMenu_ = nullptr;
}

void TToolButton::SetDownState(bool down)
{
    if (down && grouped_ && toolBar_) {
        // The other buttons of its group (adjacent grouped check buttons) go up.
        toolBar_->SyncButtons();
        auto& list = toolBar_->buttons_;
        auto self = std::find(list.begin(), list.end(), this);
        auto inGroup = [](TControl* c) {
            auto* b = dynamic_cast<TToolButton*>(c);
            return b && b->grouped_ && b->style_ == tbsCheck ? b : nullptr;
        };
        for (auto it = self; it != list.begin();) {
            TToolButton* b = inGroup(*--it);
            if (!b)
                break;
            b->down_ = false;
            b->Repaint();
        }
        for (auto it = self + 1; it != list.end(); ++it) {
            TToolButton* b = inGroup(*it);
            if (!b)
                break;
            b->down_ = false;
            b->Repaint();
        }
    }
    down_ = down;
    Repaint();
}

void TToolButton::SetDown(bool down)
{
    if (down != down_)
        SetDownState(down);
}

int TToolButton::Index() const
{
    if (!toolBar_)
        return -1;
    for (int i = 0; i < toolBar_->ButtonCount(); ++i)
        if (toolBar_->Buttons(i) == this)
            return i;
    return -1;
}

bool TToolButton::CheckMenuDropdown()
{
    if (!dropdownMenu_)
        return false;
    TPoint p = ClientToScreen(Point(0, Height()));
    dropdownMenu_->SetPopupComponent(this);
    dropdownMenu_->Popup(p.X, p.Y);
    return true;
}

void TToolButton::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!EnabledInParents())
            return;
        TPoint p = LParamToPoint(message.LParam);
        if (style_ == tbsDropDown && p.X >= Width() - DropDownArrowWidth) {
            // The arrow part opens the menu; the button part is not clicked.
            buttonPressed_ = false;
            MouseDown(mbLeft, ssLeft, p.X, p.Y);
            CheckMenuDropdown();
            return;
        }
        buttonPressed_ = true;
        break;
    }
    case WM_LBUTTONUP: {
        TPoint p = LParamToPoint(message.LParam);
        bool inside = ClientRect().Contains(p);
        if (buttonPressed_ && inside && style_ == tbsCheck && EnabledInParents()) {
            if (!down_)
                SetDownState(true);
            else if (!grouped_ || allowAllUp_)
                SetDownState(false);
        }
        buttonPressed_ = false;
        break;
    }
    default: break;
    }
    TGraphicControl::WndProc(message);
}

void TToolButton::Paint()
{
    if (style_ == tbsSeparator || style_ == tbsDivider)
        return;
    TCanvas* c = Canvas();
    TCustomImageList* images = toolBar_ ? toolBar_->Images() : nullptr;
    bool enabled = EnabledInParents();
    if (!enabled && toolBar_ && toolBar_->DisabledImages()) {
        images = toolBar_->DisabledImages();
        enabled = true;
    }
    int face = Width() - (style_ == tbsDropDown ? DropDownArrowWidth : 0);
    bool list = toolBar_ && toolBar_->List();
    bool captions = toolBar_ && toolBar_->ShowCaptions() && !Caption().empty();
    int imageWidth = 0;
    if (images && imageIndex_ >= 0) {
        imageWidth = images->Width();
        int x = list || !captions ? (list ? 4 : (face - imageWidth) / 2) : (face - imageWidth) / 2;
        int y = list || !captions ? (Height() - images->Height()) / 2 : 3;
        images->Draw(c, x, y, imageIndex_, enabled);
    }
    if (captions) {
        if (list)
            c->TextOut(4 + (imageWidth ? imageWidth + 4 : 0), (Height() - c->TextHeight(Caption())) / 2, Caption());
        else
            c->TextOut((face - c->TextWidth(Caption())) / 2, Height() - c->TextHeight(Caption()) - 3, Caption());
    }
}

// ---- TToolBar ----

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

TToolBar::~TToolBar()
{
    for (TControl* c : buttons_)
        if (auto* b = dynamic_cast<TToolButton*>(c))
            b->toolBar_ = nullptr;
    buttons_.clear();
    mouseTarget_ = nullptr;
    for (TCustomImageList* list : {images_, disabledImages_, hotImages_})
        if (list)
            list->RemoveFreeNotification(this);
}

bool TToolBar::HasChild(const TControl* control) const
{
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i) == control)
            return true;
    return false;
}

void TToolBar::SyncButtons() const
{
    // Compared by address only: a control freed since the last layout is no longer a child.
    std::erase_if(buttons_, [this](TControl* c) { return !HasChild(c); });
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (std::find(buttons_.begin(), buttons_.end(), c) == buttons_.end())
            buttons_.push_back(c);
    }
}

void TToolBar::RemoveButton(TControl* control)
{
    std::erase(buttons_, control);
    if (mouseTarget_ == control)
        mouseTarget_ = nullptr;
    if (!Destroying())
        ArrangeButtons();
}

int TToolBar::FitWidth(const TToolButton* b) const
{
    int image = images_ && b->imageIndex_ >= 0 ? images_->Width() : 0;
    int text = showCaptions_ && !b->Caption().empty() ? TextWidthOf(*Font(), b->Caption()) : 0;
    return list_ ? image + text + (image && text ? 4 : 0) + 8 : std::max(image, text) + 8;
}

int TToolBar::WidthOf(TControl* control) const
{
    auto* b = dynamic_cast<TToolButton*>(control);
    if (!b)
        return control->Width();
    if (b->style_ == tbsSeparator || b->style_ == tbsDivider)
        return b->Width();
    int w = b->AutoSize() ? FitWidth(b) : sharedWidth_;
    if (b->style_ == tbsDropDown)
        w += TToolButton::DropDownArrowWidth;
    return w;
}

void TToolBar::ArrangeButtons()
{
    if (arranging_)
        return;
    arranging_ = true;
    SyncButtons();
    bool sideways = AutoSize() && (Align() == alLeft || Align() == alRight);
    // With captions the buttons that do not size themselves share the width the longest needs.
    sharedWidth_ = buttonWidth_;
    if (showCaptions_)
        for (TControl* c : buttons_)
            if (auto* b = dynamic_cast<TToolButton*>(c);
                b && b->Visible() && !b->AutoSize() && b->style_ != tbsSeparator && b->style_ != tbsDivider)
                sharedWidth_ = std::max(sharedWidth_, FitWidth(b));
    int x = indent_, y = 0, right = indent_, bottom = 0;
    for (TControl* c : buttons_) {
        if (!c->Visible())
            continue;
        auto* b = dynamic_cast<TToolButton*>(c);
        int w = WidthOf(c);
        int h = b ? buttonHeight_ : c->Height();
        if (wrapable_ && !sideways && x > indent_ && x + w > ClientWidth()) {
            x = indent_;
            y += buttonHeight_;
        }
        if (b)
            b->placing_ = true;
        c->SetBounds(x, y, w, h);
        if (b)
            b->placing_ = false;
        x += w;
        right = std::max(right, x);
        bottom = std::max(bottom, y + h);
    }
    if (AutoSize()) {
        if (sideways)
            SetWidth(right);
        else
            SetHeight(std::max(bottom, buttonHeight_));
    }
    arranging_ = false;
    Repaint();
}

void TToolBar::AlignControls() { ArrangeButtons(); }

int TToolBar::ButtonCount() const
{
    SyncButtons();
    return static_cast<int>(std::count_if(buttons_.begin(), buttons_.end(),
                                          [](TControl* c) { return dynamic_cast<TToolButton*>(c) != nullptr; }));
}

TToolButton* TToolBar::Buttons(int index) const
{
    SyncButtons();
    int n = 0;
    for (TControl* c : buttons_)
        if (auto* b = dynamic_cast<TToolButton*>(c))
            if (n++ == index)
                return b;
    IndexError(index);
}

void TToolBar::SetButtonHeight(int height)
{
    buttonHeight_ = std::max(height, 0);
    ArrangeButtons();
}

void TToolBar::SetButtonWidth(int width)
{
    buttonWidth_ = std::max(width, 0);
    ArrangeButtons();
}

void TToolBar::SetIndent(int indent)
{
    indent_ = std::max(indent, 0);
    ArrangeButtons();
}

void TToolBar::SetList(bool on)
{
    list_ = on;
    ArrangeButtons();
}

void TToolBar::SetWrapable(bool on)
{
    wrapable_ = on;
    ArrangeButtons();
}

void TToolBar::SetShowCaptions(bool on)
{
    showCaptions_ = on;
    ArrangeButtons();
}

void TToolBar::SetAutoSize(bool on)
{
    TWinControl::SetAutoSize(on);
    ArrangeButtons();
}

void TToolBar::SetImageList(TCustomImageList*& slot, TCustomImageList* images)
{
    if (slot == images)
        return;
    TCustomImageList* old = slot;
    slot = images;
    // One notification covers a list that serves in several slots.
    if (old && old != images_ && old != disabledImages_ && old != hotImages_)
        old->RemoveFreeNotification(this);
    if (images)
        images->FreeNotification(this);
    ArrangeButtons();
}

void TToolBar::SetImages(TCustomImageList* images) { SetImageList(images_, images); }

void TToolBar::SetDisabledImages(TCustomImageList* images) { SetImageList(disabledImages_, images); }

void TToolBar::SetHotImages(TCustomImageList* images) { SetImageList(hotImages_, images); }

void TToolBar::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    bool changed = false;
    for (TCustomImageList** slot : {&images_, &disabledImages_, &hotImages_})
        if (*slot == component) {
            *slot = nullptr;
            changed = true;
        }
    if (changed && !Destroying())
        ArrangeButtons();
}

void TToolBar::Repaint()
{
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(Controls(i)))
            b->Repaint();
}

TControl* TToolBar::ControlAt(TPoint p) const
{
    for (int i = ControlCount() - 1; i >= 0; --i) {
        TControl* c = Controls(i);
        if (c->Visible() && !dynamic_cast<TWinControl*>(c) && c->BoundsRect().Contains(p))
            return c;
    }
    return nullptr;
}

void TToolBar::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE: {
        TPoint p = LParamToPoint(message.LParam);
        bool down = message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK || message.Msg == WM_RBUTTONDOWN;
        bool up = message.Msg == WM_LBUTTONUP || message.Msg == WM_RBUTTONUP;
        if (mouseTarget_ && !HasChild(mouseTarget_))
            mouseTarget_ = nullptr;
        // The button pressed keeps the mouse until it is released, as with a captured mouse.
        TControl* target = !down && mouseTarget_ ? mouseTarget_ : ControlAt(p);
        if (!target)
            break;
        if (down)
            mouseTarget_ = target;
        else if (up)
            mouseTarget_ = nullptr;
        message.Result =
            target->Perform(message.Msg, message.WParam, PointToLParam(p.X - target->Left(), p.Y - target->Top()));
        return;
    }
    default: break;
    }
    TWinControl::WndProc(message);
}

// ---- THeaderSection, THeaderSections, header control ----

void THeaderSection::Changed()
{
    if (collection_)
        collection_->Changed();
}

void THeaderSection::SetText(const String& text)
{
    text_ = text;
    Changed();
}

void THeaderSection::SetWidth(int width)
{
    width_ = std::clamp(width, minWidth_, std::max(minWidth_, maxWidth_));
    Changed();
}

void THeaderSection::SetMinWidth(int width)
{
    minWidth_ = std::max(width, 0);
    SetWidth(width_);
}

void THeaderSection::SetMaxWidth(int width)
{
    maxWidth_ = std::max(width, 0);
    SetWidth(width_);
}

int THeaderSection::Left() const
{
    int left = 0;
    if (!collection_)
        return left;
    for (int i = 0; i < collection_->Count(); ++i) {
        THeaderSection* s = collection_->Items(i);
        if (s == this)
            break;
        left += s->Width();
    }
    return left;
}

void THeaderSection::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Changed();
}

int THeaderSection::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

THeaderSections::~THeaderSections() = default;







void THeaderSections::Changed()
{
    if (header_)
        header_->Invalidate();
}

TCustomHeaderControl::TCustomHeaderControl(TComponent* owner)
    : TWinControl(owner), sections_(std::make_unique<THeaderSections>(this)), canvas_(std::make_unique<TCanvas>())
{
    SetBounds(0, 0, 150, 17);
    SetAlign(alTop);
}

TCustomHeaderControl::~TCustomHeaderControl() = default;

void TCustomHeaderControl::SetBorderWidth(int width)
{
    borderWidth_ = std::max(width, 0);
    AlignControls();
    Invalidate();
}

void TCustomHeaderControl::AdjustClientRect(TRect& rect) const
{
    rect = ::Rect(rect.Left + borderWidth_, rect.Top + borderWidth_, std::max(rect.Right - borderWidth_, 0),
                  std::max(rect.Bottom - borderWidth_, 0));
}

THeaderSection* TCustomHeaderControl::SectionAt(int x) const
{
    for (int i = 0; i < sections_->Count(); ++i) {
        THeaderSection* s = sections_->Items(i);
        if (x >= s->Left() && x < s->Right())
            return s;
    }
    return nullptr;
}

void TCustomHeaderControl::Repaint()
{
    // The sections are made before the canvas while the control is built.
    if (!canvas_ || !sections_)
        return;
    TCanvas* c = canvas_.get();
    c->ClearOperations();
    c->Font()->Assign(Font());
    c->Brush()->SetColor(Color());
    c->FillRect(::Rect(0, 0, Width(), Height()));
    for (int i = 0; i < sections_->Count(); ++i) {
        THeaderSection* s = sections_->Items(i);
        TRect r = ::Rect(s->Left(), 0, s->Right(), Height());
        c->FrameRect(r);
        AlignedText(c, r, s->Alignment(), s->Text(), 4);
    }
}

void TCustomHeaderControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TWinControl::MouseUp(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (THeaderSection* s = SectionAt(x); s && s->AllowClick())
        SectionClick(s);
}

void THeaderControl::SectionClick(THeaderSection* section)
{
    if (OnSectionClick)
        OnSectionClick(this, section);
}
