#include "vcl/controls.h"

#include <algorithm>

#include "vcl/forms.h"
#include "vcl/menus.h"

// Shows a control's popup menu at a screen point; menus.cpp provides it.
void PopupMenuFor(TPopupMenu* menu, TControl* control, TPoint screenPoint);
// The popup-menu shortcut that handles a key for the focused control; menus.cpp provides it.
bool DispatchPopupShortCut(TControl* control, WORD key, TShiftState shift);

constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

TShiftState KeyboardShiftState()
{
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

namespace {
TShiftState MouseShift(WPARAM w)
{
    TShiftState s = 0;
    if (w & MK_SHIFT)
        s |= ssShift;
    if (w & MK_CONTROL)
        s |= ssCtrl;
    if (w & MK_LBUTTON)
        s |= ssLeft;
    if (w & MK_RBUTTON)
        s |= ssRight;
    if (w & MK_MBUTTON)
        s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

// Offers a dialog key to the controls under `parent`, depth first, until one takes it.
bool OfferDialogKey(TWinControl* parent, TControl* skip, WORD key)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c != skip && c->Perform(CM_DIALOGKEY, key, 0) != 0)
            return true;
        if (auto* w = dynamic_cast<TWinControl*>(c); w && OfferDialogKey(w, skip, key))
            return true;
    }
    return false;
}
}  // namespace

// ---- TControl ----

TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>())
{
    WindowProc = [this](TMessage& m) { WndProc(m); };
    font_->OnChange = [this](TObject*) {
        parentFont_ = false;
        ParentFontChanged();
    };
}

TControl::~TControl()
{
    font_->OnChange = nullptr;
    if (popupMenu_)
        popupMenu_->RemoveFreeNotification(this);
    if (parent_)
        parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    TWinControl* old = parent_;
    parent_ = nullptr;
    if (old)
        old->RemoveControl(this);
    parent_ = parent;
    if (parent) {
        parent->InsertControl(this);
        if (parentFont_) {
            TNotifyEvent keep = std::move(font_->OnChange);
            font_->Assign(parent->Font());
            font_->OnChange = std::move(keep);
            ParentFontChanged();
        }
        if (parentColor_) {
            color_ = parent->Color();
            ParentColorChanged();
        }
    }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    bool resized = width != width_ || height != height_;
    bool moved = left != left_ || top != top_;
    left_ = left;
    top_ = top;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    if ((resized || moved) && align_ != alNone)
        RequestAlign();
    if (resized)
        Resize();
}

TPoint TControl::ClientOrigin() const
{
    TPoint p{left_, top_};
    if (parent_) {
        TPoint o = parent_->ClientOrigin();
        p.X += o.X;
        p.Y += o.Y;
    }
    TPoint offset = ClientOffset();
    p.X += offset.X;
    p.Y += offset.Y;
    return p;
}

TPoint TControl::ClientToScreen(TPoint p) const
{
    TPoint o = ClientOrigin();
    return TPoint{p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    TPoint o = ClientOrigin();
    return TPoint{p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign align)
{
    if (align == align_)
        return;
    align_ = align;
    RequestAlign();
}

void TControl::SetAlignWithMargins(bool on)
{
    alignWithMargins_ = on;
    RequestAlign();
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    RequestAlign();
}

bool TControl::Showing() const { return visible_ && (!parent_ || parent_->Showing()); }

void TControl::SetEnabled(bool enabled) { enabled_ = enabled; }

bool TControl::EnabledInParents() const { return enabled_ && (!parent_ || parent_->EnabledInParents()); }

void TControl::SetCaption(const String& caption) { caption_ = caption; }

void TControl::SetColor(TColor color)
{
    color_ = color;
    parentColor_ = false;
    ParentColorChanged();
}

void TControl::SetParentColor(bool on)
{
    parentColor_ = on;
    if (on && parent_) {
        color_ = parent_->Color();
        ParentColorChanged();
    }
}

void TControl::SetParentFont(bool on)
{
    if (on && parent_) {
        TNotifyEvent keep = std::move(font_->OnChange);
        font_->Assign(parent_->Font());
        font_->OnChange = std::move(keep);
        ParentFontChanged();
    }
    parentFont_ = on;
}

void TControl::SetPopupMenu(TPopupMenu* menu)
{
    if (popupMenu_)
        popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = menu;
    if (menu)
        menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == popupMenu_)
        popupMenu_ = nullptr;
}

void TControl::Invalidate() { Repaint(); }

void TControl::Repaint() {}

void TControl::BringToFront()
{
    if (parent_) {
        auto& list = parent_->controls_;
        std::erase(list, this);
        list.push_back(this);
    }
    if (auto* form = dynamic_cast<TCustomForm*>(this)) {
        // A top-level form in front is the active one.
        if (!parent_ && Screen && form->Visible())
            Screen->SetActiveForm(form);
        if (form->HandleAllocated())
            SetForegroundWindow(form->Handle());
    }
}

void TControl::SendToBack()
{
    if (!parent_)
        return;
    auto& list = parent_->controls_;
    std::erase(list, this);
    list.insert(list.begin(), this);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage m{msg, wParam, lParam, 0};
    WindowProc(m);
    return m.Result;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::ParentFontChanged() {}

void TControl::ParentColorChanged() {}

void TControl::RequestAlign()
{
    if (parent_)
        parent_->AlignControls();
}

void TControl::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE: {
        if (!EnabledInParents())
            return;
        TPoint p = LParamToPoint(message.LParam);
        TShiftState shift = MouseShift(message.WParam);
        switch (message.Msg) {
        case WM_LBUTTONDOWN:
            pressed_ = true;
            MouseDown(mbLeft, shift | ssLeft, p.X, p.Y);
            break;
        case WM_RBUTTONDOWN: MouseDown(mbRight, shift | ssRight, p.X, p.Y); break;
        case WM_LBUTTONUP: {
            bool wasPressed = pressed_;
            pressed_ = false;
            MouseUp(mbLeft, shift, p.X, p.Y);
            // The point is in client coordinates.
            if (wasPressed && ::Rect(0, 0, ClientWidth(), ClientHeight()).Contains(p))
                MouseClick();
            break;
        }
        case WM_RBUTTONUP:
            MouseUp(mbRight, shift, p.X, p.Y);
            if (popupMenu_)
                PopupMenuFor(popupMenu_, this, ClientToScreen(p));
            break;
        case WM_LBUTTONDBLCLK:
            pressed_ = true;
            DblClick();
            MouseDown(mbLeft, shift | ssLeft | ssDouble, p.X, p.Y);
            break;
        default: MouseMove(shift, p.X, p.Y); break;
        }
        message.Result = 0;
        return;
    }
    case CM_MOUSEENTER:
        if (OnMouseEnter)
            OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        if (OnMouseLeave)
            OnMouseLeave(this);
        return;
    default: message.Result = 0;
    }
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl()
{
    if (handle_ && GetFocus() == handle_)
        ::SetFocus(nullptr);
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        RemoveControl(c);
        c->Free();
    }
    DestroyHandle();
}

HWND TWinControl::Handle()
{
    if (!handle_) {
        HWND parentHandle = Parent() ? Parent()->Handle() : nullptr;
        handle_ = win::CreateWindowHandle(
            [this](HWND, UINT msg, WPARAM w, LPARAM l) { return DispatchToControl(this, msg, w, l); }, parentHandle,
            WindowClassName(), Caption());
        SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        EnableWindow(handle_, Enabled() ? TRUE : FALSE);
        ShowWindow(handle_, Visible() ? SW_SHOW : SW_HIDE);
    }
    return handle_;
}

void TWinControl::DestroyHandle()
{
    if (!handle_)
        return;
    HWND h = handle_;
    handle_ = nullptr;
    // The window is being forgotten: WM_DESTROY reaches nobody.
    win::SetWindowProcedure(h, nullptr);
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    ::DestroyWindow(h);
}

void TWinControl::InsertControl(TControl* control)
{
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end())
        controls_.push_back(control);
    if (control->Parent() != this)
        control->SetParent(this);
    if (auto* w = dynamic_cast<TWinControl*>(control); w && w->handle_ && handle_)
        ::SetParent(w->handle_, handle_);
    if (control->Align() != alNone)
        AlignControls();
}

void TWinControl::RemoveControl(TControl* control)
{
    auto before = controls_.size();
    std::erase(controls_, control);
    if (control->Parent() == this)
        control->SetParent(nullptr);
    if (before != controls_.size() && control->Align() != alNone && !Destroying())
        AlignControls();
}

TControl* TWinControl::FindChildControl(const String& name) const
{
    for (TControl* c : controls_)
        if (SameText(c->Name(), name))
            return c;
    return nullptr;
}

bool TWinControl::CanFocus() const
{
    if (ComponentState() & csLoading)
        return false;
    for (const TWinControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    TCustomForm* form = GetParentForm(this);
    if (form)
        form->SetFocusedControl(this);
    else
        ::SetFocus(Handle());
}

void TWinControl::SetEnabled(bool enabled)
{
    TControl::SetEnabled(enabled);
    if (handle_)
        EnableWindow(handle_, enabled ? TRUE : FALSE);
}

void TWinControl::SetVisible(bool visible)
{
    TControl::SetVisible(visible);
    if (handle_)
        ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE);
}

void TWinControl::SetCaption(const String& caption)
{
    TControl::SetCaption(caption);
    if (handle_)
        SetWindowTextW(handle_, win::Utf8ToUtf16(caption).c_str());
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    bool resized = width != Width() || height != Height();
    TControl::SetBounds(left, top, width, height);
    if (resized)
        AlignControls();
}

void TWinControl::EnableAlign()
{
    if (alignDisabled_ > 0 && --alignDisabled_ == 0 && alignPending_)
        AlignControls();
}

void TWinControl::AlignControls()
{
    if (alignDisabled_ > 0) {
        alignPending_ = true;
        return;
    }
    alignPending_ = false;
    TRect area = ClientRect();
    AdjustClientRect(area);
    // Children are placed in align order, and within one kind in the order of their position.
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> aligned;
        for (TControl* c : controls_)
            if (c->Align() == kind && c->Visible())
                aligned.push_back(c);
        std::stable_sort(aligned.begin(), aligned.end(), [kind](TControl* a, TControl* b) {
            switch (kind) {
            case alTop: return a->Top() < b->Top();
            case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
            case alLeft: return a->Left() < b->Left();
            case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
            default: return false;
            }
        });
        for (TControl* c : aligned) {
            TMargins m = c->AlignWithMargins() ? c->margins_ : TMargins{0, 0, 0, 0};
            int w = c->Width(), h = c->Height();
            int availableW = std::max(area.Width() - m.Left - m.Right, 0);
            int availableH = std::max(area.Height() - m.Top - m.Bottom, 0);
            int l = 0, t = 0;
            switch (kind) {
            case alTop:
                l = area.Left + m.Left;
                t = area.Top + m.Top;
                w = availableW;
                break;
            case alBottom:
                l = area.Left + m.Left;
                t = area.Bottom - h - m.Bottom;
                w = availableW;
                break;
            case alLeft:
                l = area.Left + m.Left;
                t = area.Top + m.Top;
                h = availableH;
                break;
            case alRight:
                l = area.Right - w - m.Right;
                t = area.Top + m.Top;
                h = availableH;
                break;
            default:
                l = area.Left + m.Left;
                t = area.Top + m.Top;
                w = availableW;
                h = availableH;
                break;
            }
            // Placing a child must not ask for another layout of this control.
            TAlign keep = c->align_;
            c->align_ = alNone;
            c->SetBounds(l, t, w, h);
            // A child may size itself while it is placed (an auto-sized label or panel): the
            // remaining area follows the size it took.
            switch (kind) {
            case alTop: area.Top = c->Top() + c->Height() + m.Bottom; break;
            case alBottom:
                if (c->Height() != h)
                    c->SetBounds(l, area.Bottom - c->Height() - m.Bottom, c->Width(), c->Height());
                area.Bottom = c->Top() - m.Top;
                break;
            case alLeft: area.Left = c->Left() + c->Width() + m.Right; break;
            case alRight:
                if (c->Width() != w)
                    c->SetBounds(area.Right - c->Width() - m.Right, t, c->Width(), c->Height());
                area.Right = c->Left() - m.Left;
                break;
            default: break;
            }
            c->align_ = keep;
        }
    }
}

void TWinControl::KeyDown(WORD& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char16_t& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

bool TWinControl::DoMouseWheel(TShiftState shift, int delta, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, delta, mousePos, handled);
    return handled;
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::ParentFontChanged()
{
    for (TControl* c : controls_) {
        if (!c->parentFont_)
            continue;
        TNotifyEvent keep = std::move(c->font_->OnChange);
        c->font_->Assign(Font());
        c->font_->OnChange = std::move(keep);
        c->ParentFontChanged();
    }
}

void TWinControl::ParentColorChanged()
{
    for (TControl* c : controls_) {
        if (!c->parentColor_)
            continue;
        c->color_ = Color();
        c->ParentColorChanged();
    }
}

void TWinControl::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
        if (!EnabledInParents())
            return;
        TCustomForm* form = GetParentForm(this);
        if (message.Msg == WM_CHAR) {
            char16_t ch = static_cast<char16_t>(message.WParam);
            if (form && form != this && form->KeyPreview())
                static_cast<TWinControl*>(form)->KeyPress(ch);
            if (ch)
                KeyPress(ch);
            message.WParam = ch;
            return;
        }
        WORD key = static_cast<WORD>(message.WParam);
        TShiftState shift = KeyboardShiftState();
        if (message.Msg == WM_KEYUP) {
            if (form && form != this && form->KeyPreview())
                static_cast<TWinControl*>(form)->KeyUp(key, shift);
            if (key)
                KeyUp(key, shift);
            return;
        }
        if (form && form != this && form->KeyPreview())
            static_cast<TWinControl*>(form)->KeyDown(key, shift);
        if (key && DispatchPopupShortCut(this, key, shift))
            key = 0;
        if (key)
            KeyDown(key, shift);
        if (message.Msg == WM_KEYDOWN && (key == VK_RETURN || key == VK_ESCAPE) &&
            Perform(CM_WANTSPECIALKEY, key, 0) == 0) {
            if (Perform(CM_DIALOGKEY, key, 0) != 0 || (form && OfferDialogKey(form, this, key)))
                key = 0;
        }
        message.WParam = key;
        return;
    }
    case WM_MOUSEWHEEL: {
        short delta = static_cast<short>(HIWORD(message.WParam));
        TPoint p = LParamToPoint(message.LParam);
        // Result 1 tells the sender that a handler took the wheel.
        if (DoMouseWheel(KeyboardShiftState(), delta, p))
            message.Result = 1;
        else if (Parent())
            message.Result = Parent()->Perform(message.Msg, message.WParam, message.LParam);
        return;
    }
    default: TControl::WndProc(message);
    }
}

// ---- TGraphicControl, TCustomControl ----

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Repaint()
{
    canvas_->ClearOperations();
    canvas_->Font()->Assign(Font());
    Paint();
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Repaint()
{
    canvas_->ClearOperations();
    canvas_->Font()->Assign(Font());
    Paint();
}

void TCustomControl::WndProc(TMessage& message)
{
    if (message.Msg == WM_PAINT) {
        Repaint();
        return;
    }
    TWinControl::WndProc(message);
}

// ---- free functions ----

LRESULT DispatchToControl(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage m{msg, wParam, lParam, 0};
    try {
        control->WindowProc(m);
    } catch (const std::exception& e) {
        if (Application)
            Application->HandleException(control, e);
    }
    return m.Result;
}

TWinControl* FindControl(HWND hwnd)
{
    return hwnd ? reinterpret_cast<TWinControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

TCustomForm* GetParentForm(TControl* control, bool topForm)
{
    if (!topForm) {
        for (TControl* c = control; c; c = c->Parent())
            if (auto* f = dynamic_cast<TCustomForm*>(c))
                return f;
        return nullptr;
    }
    TControl* c = control;
    while (c && c->Parent())
        c = c->Parent();
    return dynamic_cast<TCustomForm*>(c);
}
