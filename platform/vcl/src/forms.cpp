#include "vcl/forms.h"

#include "win/modules.h"
#include "win/msgbox.h"
#include "win/strings.h"

TApplication* Application = nullptr;

namespace {
// The class library's own initialisation: the application object exists before any module code.
struct ApplicationInit {
    ApplicationInit() { Application = new TApplication(nullptr); }
} applicationInit;
}  // namespace

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {}

void TCustomForm::AfterConstruction()
{
    TWinControl::AfterConstruction();
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::BeforeDestruction()
{
    TWinControl::BeforeDestruction();
    if (OnDestroy)
        OnDestroy(this);
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    if (!CloseQuery())
        return;
    TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
    if (OnClose)
        OnClose(this, action);
    switch (action) {
    case caHide: Hide(); break;
    case caFree: Release(); break;
    default: break;
    }
}

void TCustomForm::Release() { PostMessageW(Handle(), CM_RELEASE, 0, 0); }

void TCustomForm::WndProc(TMessage& message)
{
    if (message.Msg == CM_RELEASE) {
        Free();
        return;
    }
    TWinControl::WndProc(message);
}

// ---- TApplication ----

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication()
{
    if (handle_)
        ::DestroyWindow(handle_);
}

HWND TApplication::Handle()
{
    if (!handle_)
        handle_ = win::CreateWindowHandle(DefWindowProcW, nullptr, "TApplication", title_);
    return handle_;
}

String TApplication::ExeName() const { return win::ExecutablePath(); }

bool TApplication::ProcessMessage()
{
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

void TApplication::ProcessMessages()
{
    while (ProcessMessage()) {
    }
}

void TApplication::HandleMessage()
{
    if (!ProcessMessage() && !terminated_)
        WaitMessage();
}

void TApplication::Run()
{
    while (!terminated_)
        HandleMessage();
}

void TApplication::Terminate()
{
    if (!terminated_)
        PostQuitMessage(0);
}

void TApplication::ShowException(const std::exception& e)
{
    String message = e.what();
    if (!message.empty() && message.back() != '.')
        message += '.';
    MessageBoxW(Handle(), win::Utf8ToUtf16(message).c_str(), win::Utf8ToUtf16(title_).c_str(),
                MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException(TObject* sender, const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    if (OnException)
        OnException(sender, e);
    else
        ShowException(e);
}
