#include "vcl/controls.h"

#include <algorithm>

#include "vcl/forms.h"

// ---- TControl ----

TControl::TControl(TComponent* owner) : TComponent(owner)
{
    WindowProc = [this](TMessage& m) { WndProc(m); };
}

TControl::~TControl()
{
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
    if (parent)
        parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void TControl::SetVisible(bool visible) { visible_ = visible; }

void TControl::SetEnabled(bool enabled) { enabled_ = enabled; }

void TControl::SetCaption(const String& caption) { caption_ = caption; }

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage m{msg, wParam, lParam, 0};
    WindowProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& message)
{
    message.Result = 0;
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl()
{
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
    }
    return handle_;
}

void TWinControl::DestroyHandle()
{
    if (!handle_)
        return;
    HWND h = handle_;
    handle_ = nullptr;
    // The window is already being forgotten: WM_DESTROY reaches nobody.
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
}

void TWinControl::RemoveControl(TControl* control)
{
    std::erase(controls_, control);
    if (control->Parent() == this)
        control->SetParent(nullptr);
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

void TWinControl::WndProc(TMessage& message) { TControl::WndProc(message); }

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
