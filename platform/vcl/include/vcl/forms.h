// Forms and the application object. One TApplication exists per process (created when the class
// library loads); modules loaded into the host share it, as they share the host's.
#pragma once

#include "vcl/controls.h"

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The class library's own messages.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_RELEASE = CM_BASE + 33;

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

class TCustomForm : public TWinControl {
    KYV_CLASS(TCustomForm, TWinControl)
public:
    explicit TCustomForm(TComponent* owner);

    // OnCreate runs here, after every constructor, so that it reaches derived classes.
    void AfterConstruction() override;
    // OnDestroy runs here, before any destructor.
    void BeforeDestruction() override;

    // Asks OnCloseQuery, then OnClose with the close action (caHide by default, caMinimize for an
    // MDI child): caHide hides the form, caFree frees it later through the message queue.
    void Close();
    bool CloseQuery();
    // Frees the form once the messages already queued for it have been handled.
    void Release();

    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style) { formStyle_ = style; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    void WndProc(TMessage& message) override;

private:
    TFormStyle formStyle_ = fsNormal;
};

class TForm : public TCustomForm {
    KYV_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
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
    void SetMainForm(TForm* form) { mainForm_ = form; }

    // Handles every message waiting in the calling thread's queue, then returns.
    void ProcessMessages();
    // Handles one message, waiting for one when the queue is empty.
    void HandleMessage();
    // Runs the message loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The class library's default error handling: the exception's message in an error box.
    void ShowException(const std::exception& e);
    std::function<void(TObject* sender, const std::exception& e)> OnException;
    void HandleException(TObject* sender, const std::exception& e);

private:
    // Answers false when the message was WM_QUIT.
    bool ProcessMessage();

    String title_;
    HWND handle_ = nullptr;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

extern TApplication* Application;
