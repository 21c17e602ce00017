// Controls: TControl with its parent, bounds, alignment, state, font and colour, mouse and key
// events; TWinControl with its window in the Windows layer's table, its replaceable window
// procedure, focus and the layout of its children; TGraphicControl and TCustomControl with a
// canvas.
//
// Input arrives as window messages (WM_LBUTTONDOWN, WM_KEYDOWN, ...), sent by the interaction
// driver or by the program; the control's window procedure turns them into its events. A control
// that is disabled, or whose parent is, takes no input.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vcl/classes.h"
#include "vcl/graphics.h"
#include "win/input.h"
#include "win/messages.h"

class TWinControl;
class TCustomForm;
class TPopupMenu;

// A window message as the class library hands it to a window procedure.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

using TWndMethod = std::function<void(TMessage& message)>;

// The class library's own messages.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_RELEASE = CM_BASE + 33;
// Enter and Esc that the focused control does not want (it answers CM_WANTSPECIALKEY with 0) go
// to the controls of its form as CM_DIALOGKEY (wParam = the key), the focused control first; a
// control that acts on the key (a default or cancel button) answers 1.
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 62;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Modifier keys and mouse buttons held during an input event.
enum TShiftStateFlag { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = int;
// The modifier keys held now, from the keyboard state.
TShiftState KeyboardShiftState();

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;
using TMouseWheelEvent =
    std::function<void(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
using TKeyEvent = std::function<void(TObject* sender, WORD& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char16_t& key)>;

// Dragging with the mouse (the controls that support it start and end drags themselves).
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TDragOverEvent =
    std::function<void(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int x, int y)>;

// Margins kept around a control aligned with AlignWithMargins.
struct TMargins {
    int Left = 3;
    int Top = 3;
    int Right = 3;
    int Bottom = 3;
};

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
    TRect BoundsRect() const { return ::Rect(left_, top_, left_ + width_, top_ + height_); }

    // The client area, (0, 0) at its top left corner: the whole control unless a class keeps a
    // border or a caption around it.
    virtual TRect ClientRect() const { return ::Rect(0, 0, width_, height_); }
    // Where the client area's top left corner lies inside the control's bounds.
    virtual TPoint ClientOffset() const { return TPoint{0, 0}; }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int v) { SetWidth(v + (width_ - ClientWidth())); }
    void SetClientHeight(int v) { SetHeight(v + (height_ - ClientHeight())); }
    // Position of the client area's top left corner on the screen.
    TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    bool AlignWithMargins() const { return alignWithMargins_; }
    void SetAlignWithMargins(bool on);
    TMargins& Margins() { return margins_; }
    bool AutoSize() const { return autoSize_; }
    virtual void SetAutoSize(bool on) { autoSize_ = on; }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    // Shows the control and brings it to the front (a shown form becomes the active one).
    void Show()
    {
        SetVisible(true);
        BringToFront();
    }
    void Hide() { SetVisible(false); }
    // Visible, and every parent visible.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    // Enabled, and every parent enabled.
    bool EnabledInParents() const;

    const String& Caption() const { return caption_; }
    virtual void SetCaption(const String& caption);
    const String& Text() const { return caption_; }
    void SetText(const String& text) { SetCaption(text); }
    const String& Hint() const { return hint_; }
    void SetHint(const String& hint) { hint_ = hint; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on) { showHint_ = on; }

    TColor Color() const { return color_; }
    virtual void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool on);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* font) { font_->Assign(font); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool on);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);

    virtual void Invalidate();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void Update() {}
    void BringToFront();
    void SendToBack();

    // What the control does when clicked; fires OnClick.
    virtual void Click();

    // Hands a message to the control's window procedure, as Perform does.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
    // The control's window procedure; replace it to see every message first, and call the value
    // it had to let the control handle the message.
    TWndMethod WindowProc;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;

protected:
    // The control's own message handling, where WindowProc leads by default.
    virtual void WndProc(TMessage& message);
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void DblClick();
    // A left button press and release on the control: Click() by default. Controls whose click
    // means something else (a check box toggles, a list box selected on the press) override it.
    virtual void MouseClick() { Click(); }
    virtual void Resize();
    // Where the client area lies inside the control's bounds, and how large it is.
    virtual void AdjustClientRect(TRect& rect) const { (void)rect; }
    // A font or colour inherited from the parent changed.
    virtual void ParentFontChanged();
    virtual void ParentColorChanged();
    void Notification(TComponent* component, TOperation operation) override;
    // The parent's layout is out of date.
    void RequestAlign();

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    bool alignWithMargins_ = false;
    TMargins margins_;
    bool autoSize_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    String caption_;
    String hint_;
    bool showHint_ = false;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    TCursor cursor_ = crDefault;
    TPopupMenu* popupMenu_ = nullptr;
    bool pressed_ = false;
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
    // The direct child with that name, or null.
    TControl* FindChildControl(const String& name) const;

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool on) { tabStop_ = on; }
    // Visible and enabled here and in every parent, and not being loaded.
    virtual bool CanFocus() const;
    bool Focused() const;
    // Makes this control the focused one of its form; raises EInvalidOperation when it cannot
    // take the focus.
    virtual void SetFocus();

    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }
    bool ParentBackground() const { return parentBackground_; }
    void SetParentBackground(bool on) { parentBackground_ = on; }

    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
    void SetCaption(const String& caption) override;
    void SetBounds(int left, int top, int width, int height) override;

    // Lays out the aligned children inside the client area.
    virtual void AlignControls();
    // Lays out once the current change is complete (a layout that depends on several settings).
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseWheelEvent OnMouseWheel;

protected:
    void WndProc(TMessage& message) override;
    virtual String WindowClassName() const { return ClassName(); }
    // Key handling; the default fires the events. A handler that sets the key to 0 consumes it.
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void KeyPress(char16_t& key);
    virtual bool DoMouseWheel(TShiftState shift, int delta, TPoint mousePos);
    virtual void DoEnter();
    virtual void DoExit();
    void ParentFontChanged() override;
    void ParentColorChanged() override;

private:
    friend class TCustomForm;
    friend class TControl;
    HWND handle_ = nullptr;
    std::vector<TControl*> controls_;
    int tabOrder_ = 0;
    bool tabStop_ = false;
    bool doubleBuffered_ = false;
    bool parentBackground_ = true;
    int alignDisabled_ = 0;
    bool alignPending_ = false;
};

// A control that draws itself on a canvas of its own.
class TGraphicControl : public TControl {
    KYV_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* Canvas() const { return canvas_.get(); }
    void Repaint() override;

protected:
    virtual void Paint() {}

private:
    std::unique_ptr<TCanvas> canvas_;
};

class TCustomControl : public TWinControl {
    KYV_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return canvas_.get(); }
    // Paints at once: the canvas's record is replaced by what Paint draws now.
    void Repaint() override;

protected:
    virtual void Paint() {}
    void WndProc(TMessage& message) override;

private:
    std::unique_ptr<TCanvas> canvas_;
};

// Runs one message through a control's WindowProc as the window's procedure does: an exception
// escaping a handler goes to the application's default error handling.
LRESULT DispatchToControl(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam);
// The control behind a window made by the class library, null for other windows.
TWinControl* FindControl(HWND hwnd);
// The form a control sits on: the top-most parent when it is a form (topForm), or the nearest
// form among the control and its parents; null when there is none.
TCustomForm* GetParentForm(TControl* control, bool topForm = true);

// Mouse messages carry the point in lParam.
inline LPARAM PointToLParam(int x, int y)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
}
inline TPoint LParamToPoint(LPARAM l)
{
    return TPoint{static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF)};
}
