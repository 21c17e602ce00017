// Forms, frames, the scroll box, the application object and the screen.
//
// One TApplication and one TScreen exist per process (made when the class library loads); modules
// loaded into the host share them, as they share the host's.
//
// Modal forms, message boxes and the common dialogs ask the interaction driver (vcl/driver.h):
// ShowModal runs a message loop that drains the queue, fires due timers, serves messages sent from
// other threads, and lets the driver act on the form when the queue is empty.
#pragma once

#include <vector>

#include "vcl/controls.h"

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = int;
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

class TScrollingWinControl : public TWinControl {
    KYV_CLASS(TScrollingWinControl, TWinControl)
public:
    using TWinControl::TWinControl;
};

// A scroll bar of a scrolling control: only its position and visibility are kept.
struct TControlScrollBar {
    bool Visible = true;
    int Position = 0;
    int Range = 0;
};

class TScrollBox : public TScrollingWinControl {
    KYV_CLASS(TScrollBox, TScrollingWinControl)
public:
    explicit TScrollBox(TComponent* owner);
    TControlScrollBar& VertScrollBar() { return vert_; }
    TControlScrollBar& HorzScrollBar() { return horz_; }

private:
    TControlScrollBar vert_;
    TControlScrollBar horz_;
};

class TCustomFrame : public TScrollingWinControl {
    KYV_CLASS(TCustomFrame, TScrollingWinControl)
public:
    explicit TCustomFrame(TComponent* owner);
};

class TFrame : public TCustomFrame {
    KYV_CLASS(TFrame, TCustomFrame)
public:
    using TCustomFrame::TCustomFrame;
};

class TCustomForm : public TScrollingWinControl {
    KYV_CLASS(TCustomForm, TScrollingWinControl)
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    // OnCreate runs here, after every constructor, so that it reaches derived classes.
    void AfterConstruction() override;
    // OnDestroy runs here, before any destructor.
    void BeforeDestruction() override;

    // Shows the form (OnShow on the change to visible) and brings it to the front.
    void SetVisible(bool visible) override;
    // Runs the form modally and answers its ModalResult: the loop ends when ModalResult becomes
    // non-zero (the close box gives mrCancel) and the close protocol allows it.
    virtual int ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    bool Modal() const { return modal_; }

    // Asks OnCloseQuery, then OnClose with the close action (caHide by default, caMinimize for an
    // MDI child, caFree when the form was freed on close): caHide hides the form, caFree frees
    // it later through the message queue. A modal form ends its loop with mrCancel.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages already queued for it have been handled.
    void Release();

    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons) { borderIcons_ = icons; }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TWindowState WindowState() const { return windowState_; }
    // A maximised MDI child fills its main form's client area.
    void SetWindowState(TWindowState state);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool on) { keyPreview_ = on; }

    // The client area inside the border and the caption bar.
    TRect ClientRect() const override;
    TPoint ClientOffset() const override;

    // The control of this form that has the focus, or null.
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    // Moves the focus to a control of this form (OnExit of the old one, OnEnter of the new).
    void SetFocusedControl(TWinControl* control);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    void WndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual void DoShow();
    virtual void DoHide();

private:
    friend class TWinControl;
    int BorderSize() const;
    int CaptionHeight() const;
    // The close protocol of a modal form: answers whether the loop may end.
    bool CloseModal();
    void FillMDIClientArea();

    TFormStyle formStyle_ = fsNormal;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    bool keyPreview_ = false;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool releasing_ = false;
    TWinControl* activeControl_ = nullptr;
};

class TForm : public TCustomForm {
    KYV_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

class TScreen : public TComponent {
    KYV_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* owner) : TComponent(owner) {}

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }
    int Width() const;
    int Height() const;
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const { return forms_.at(static_cast<std::size_t>(index)); }
    TCustomForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const { return activeForm_ ? activeForm_->ActiveControl() : nullptr; }

    // Kept by the forms themselves.
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void SetActiveForm(TCustomForm* form) { activeForm_ = form; }

private:
    TCursor cursor_ = crDefault;
    std::vector<TCustomForm*> forms_;
    TCustomForm* activeForm_ = nullptr;
};

class TApplication : public TComponent {
    KYV_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    const String& Title() const { return title_; }
    void SetTitle(const String& title) { title_ = title; }
    // The application's own hidden window, the default owner of message boxes.
    HWND Handle();
    // The executable's full path (the Windows layer's executable path setting).
    String ExeName() const;
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form);
    bool ShowHint = true;

    // Handles every message waiting in the calling thread's queue, then returns.
    void ProcessMessages();
    // Handles one message, waiting for one when the queue is empty.
    void HandleMessage();
    // Runs the message loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The class library's default error handling: the exception's message in an error box titled
    // with the application's title; the silent abort shows nothing.
    void ShowException(const std::exception& e);
    std::function<void(TObject* sender, const std::exception& e)> OnException;
    void HandleException(TObject* sender, const std::exception& e);

    // True on the thread that runs the application's windows.
    bool IsGuiThread() const;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Answers false when the queue was empty or the message was WM_QUIT.
    bool ProcessMessage();

    String title_;
    HWND handle_ = nullptr;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    DWORD guiThread_ = 0;
};

extern TApplication* Application;
extern TScreen* Screen;
