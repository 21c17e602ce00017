// Controls: TControl with its parent, bounds and state, TWinControl with its window handle in the
// Windows layer's table and its replaceable window procedure.
#pragma once

#include <functional>
#include <vector>

#include "vcl/classes.h"
#include "win/messages.h"

class TWinControl;

// A window message as the class library hands it to a window procedure.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

using TWndMethod = std::function<void(TMessage& message)>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

class TControl : public TComponent {
    KYV_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align) { align_ = align; }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    const String& Caption() const { return caption_; }
    virtual void SetCaption(const String& caption);
    const String& Text() const { return caption_; }
    void SetText(const String& text) { SetCaption(text); }
    const String& Hint() const { return hint_; }
    void SetHint(const String& hint) { hint_ = hint; }

    // Hands a message to the control's window procedure, as Perform does.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
    // The control's window procedure; replace it to see every message first, and call the value
    // it had to let the control handle the message.
    TWndMethod WindowProc;

protected:
    // The control's own message handling, where WindowProc leads by default.
    virtual void WndProc(TMessage& message);

private:
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    String caption_;
    String hint_;
};

class TWinControl : public TControl {
    KYV_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner);
    // Frees the child controls, then the window.
    ~TWinControl() override;

    // The control's window, made on first use.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    void DestroyHandle();

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<std::size_t>(index)); }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;

protected:
    void WndProc(TMessage& message) override;
    virtual String WindowClassName() const { return ClassName(); }

private:
    HWND handle_ = nullptr;
    std::vector<TControl*> controls_;
};

// Runs one message through a control's WindowProc as the window's procedure does: an exception
// escaping a handler goes to the application's default error handling.
LRESULT DispatchToControl(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam);
// The control behind a window made by the class library, null for other windows.
TWinControl* FindControl(HWND hwnd);
