#include "vcl/forms.h"

#include <algorithm>
#include <mutex>

#include "vcl/driver.h"
#include "win/modules.h"
#include "win/msgbox.h"
#include "win/process.h"
#include "win/strings.h"
#include "win/sync.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// The class library's own initialisation: the application and the screen exist before any module
// code runs.
struct FormsInit {
    FormsInit()
    {
        Application = new TApplication(nullptr);
        Screen = new TScreen(Application);
    }
} formsInit;
}  // namespace

// ---- interaction driver ----

namespace {
std::mutex driverMutex;
std::shared_ptr<TInteractionDriver>& InstalledDriver()
{
    static std::shared_ptr<TInteractionDriver> driver;
    return driver;
}
}  // namespace

int TNoUserDriver::ShowMessageBox(const win::MessageBoxRequest& request)
{
    return win::MessageBoxButtons(request.flags).front();
}

bool TNoUserDriver::ModalIdle(TCustomForm* form)
{
    form->SetModalResult(mrCancel);
    return true;
}

bool TNoUserDriver::ExecuteDialog(TCommonDialog*) { return false; }

void SetInteractionDriver(std::shared_ptr<TInteractionDriver> driver)
{
    std::lock_guard g(driverMutex);
    InstalledDriver() = driver ? std::move(driver) : std::make_shared<TNoUserDriver>();
    win::SetMessageBoxDriver(InstalledDriver());
}

std::shared_ptr<TInteractionDriver> GetInteractionDriver()
{
    std::lock_guard g(driverMutex);
    if (!InstalledDriver())
        InstalledDriver() = std::make_shared<TNoUserDriver>();
    return InstalledDriver();
}

// ---- TScrollBox, frames ----

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner)
{
    SetBounds(0, 0, 185, 41);
}

TCustomFrame::TCustomFrame(TComponent* owner) : TScrollingWinControl(owner)
{
    SetBounds(0, 0, 320, 240);
}

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner)
{
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    if (Screen)
        Screen->AddForm(this);
}

TCustomForm::~TCustomForm()
{
    if (Screen)
        Screen->RemoveForm(this);
}

void TCustomForm::AfterConstruction()
{
    TScrollingWinControl::AfterConstruction();
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::BeforeDestruction()
{
    TScrollingWinControl::BeforeDestruction();
    if (OnDestroy)
        OnDestroy(this);
}

int TCustomForm::BorderSize() const
{
    switch (borderStyle_) {
    case bsNone: return 0;
    case bsSizeable:
    case bsSizeToolWin: return 8;
    default: return GetSystemMetrics(SM_CXDLGFRAME);
    }
}

int TCustomForm::CaptionHeight() const
{
    switch (borderStyle_) {
    case bsNone: return 0;
    case bsToolWindow:
    case bsSizeToolWin: return 20;
    default: return GetSystemMetrics(SM_CYCAPTION);
    }
}

TRect TCustomForm::ClientRect() const
{
    int b = BorderSize();
    int c = CaptionHeight();
    return ::Rect(0, 0, std::max(Width() - 2 * b, 0), std::max(Height() - 2 * b - c, 0));
}

TPoint TCustomForm::ClientOffset() const
{
    int b = BorderSize();
    return TPoint{b, b + CaptionHeight()};
}

void TCustomForm::SetFormStyle(TFormStyle style)
{
    formStyle_ = style;
    if (style == fsMDIChild)
        SetVisible(true);
    FillMDIClientArea();
}

void TCustomForm::SetWindowState(TWindowState state)
{
    windowState_ = state;
    FillMDIClientArea();
}

void TCustomForm::FillMDIClientArea()
{
    if (formStyle_ != fsMDIChild || windowState_ != wsMaximized || !Application)
        return;
    TForm* mainForm = Application->MainForm();
    if (!mainForm || mainForm == this || mainForm->FormStyle() != fsMDIForm)
        return;
    const TRect area = mainForm->ClientRect();
    SetBounds(0, 0, area.Right - area.Left, area.Bottom - area.Top);
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::SetVisible(bool visible)
{
    bool was = Visible();
    TScrollingWinControl::SetVisible(visible);
    if (visible == was)
        return;
    if (visible) {
        if (Screen)
            Screen->SetActiveForm(this);
        // Every shown form has its window.
        SetForegroundWindow(Handle());
        DoShow();
    } else {
        if (Screen && Screen->ActiveForm() == this) {
            Screen->SetActiveForm(nullptr);
            for (int i = Screen->FormCount() - 1; i >= 0; --i)
                if (Screen->Forms(i) != this && Screen->Forms(i)->Visible()) {
                    Screen->SetActiveForm(Screen->Forms(i));
                    break;
                }
        }
        DoHide();
    }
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
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    if (formStyle_ == fsMDIChild)
        action = (borderIcons_ & biMinimize) ? caMinimize : caNone;
    if (OnClose)
        OnClose(this, action);
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: windowState_ = wsMinimized; break;
    case caFree: Release(); break;
    default: break;
    }
}

bool TCustomForm::CloseModal()
{
    if (!CloseQuery()) {
        modalResult_ = mrNone;
        return false;
    }
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone) {
        modalResult_ = mrNone;
        return false;
    }
    if (action == caFree)
        releasing_ = true;
    return true;
}

int TCustomForm::ShowModal()
{
    if (Visible() || modal_)
        throw EInvalidOperation("Cannot make a visible window modal");
    std::shared_ptr<TInteractionDriver> driver = GetInteractionDriver();
    // The other windows take no input while the form is up.
    std::vector<HWND> disabled;
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* f = Screen->Forms(i);
            if (f != this && f->Visible() && f->HandleAllocated() && IsWindowEnabled(f->Handle())) {
                EnableWindow(f->Handle(), FALSE);
                disabled.push_back(f->Handle());
            }
        }
    auto restore = [&] {
        for (HWND h : disabled)
            if (IsWindow(h))
                EnableWindow(h, TRUE);
    };
    modal_ = true;
    modalResult_ = mrNone;
    try {
        Show();
        driver->ModalShown(this);
        for (;;) {
            Application->ProcessMessages();
            if (Application->Terminated())
                modalResult_ = mrCancel;
            if (modalResult_ != mrNone && CloseModal())
                break;
            if (win::HasPendingMessages())
                continue;
            if (!driver->ModalIdle(this))
                WaitMessage();
        }
    } catch (...) {
        modal_ = false;
        restore();
        Hide();
        throw;
    }
    modal_ = false;
    restore();
    Hide();
    TModalResult result = modalResult_;
    driver->ModalEnded(this, result);
    if (releasing_)
        Release();
    return result;
}

void TCustomForm::Release() { PostMessageW(Handle(), CM_RELEASE, 0, 0); }

void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control && control->CanFocus())
        SetFocusedControl(control);
    else
        activeControl_ = control;
}

void TCustomForm::SetFocusedControl(TWinControl* control)
{
    if (control == activeControl_) {
        if (control)
            ::SetFocus(control->Handle());
        return;
    }
    TWinControl* old = activeControl_;
    activeControl_ = control;
    if (control)
        control->FreeNotification(this);
    if (old)
        old->DoExit();
    if (control) {
        ::SetFocus(control->Handle());
        control->DoEnter();
    }
    if (Screen && Visible())
        Screen->SetActiveForm(this);
}

void TCustomForm::Notification(TComponent* component, TOperation operation)
{
    TScrollingWinControl::Notification(component, operation);
    if (operation == opRemove && component == activeControl_)
        activeControl_ = nullptr;
}

void TCustomForm::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case CM_RELEASE: Free(); return;
    case WM_CLOSE:
        if (modal_)
            modalResult_ = mrCancel;
        else
            Close();
        return;
    default: TScrollingWinControl::WndProc(message);
    }
}

// ---- TScreen ----

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

void TScreen::AddForm(TCustomForm* form)
{
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end())
        forms_.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form)
{
    std::erase(forms_, form);
    if (activeForm_ == form)
        activeForm_ = nullptr;
}

// ---- TApplication ----

TApplication::TApplication(TComponent* owner) : TComponent(owner), guiThread_(GetCurrentThreadId()) {}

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

void TApplication::SetMainForm(TForm* form)
{
    mainForm_ = form;
    if (form)
        form->FreeNotification(this);
}

bool TApplication::IsGuiThread() const { return GetCurrentThreadId() == guiThread_; }

void TApplication::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == mainForm_)
        mainForm_ = nullptr;
}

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
    MessageBoxW(Handle(), win::Utf8ToUtf16(message).c_str(), win::Utf8ToUtf16(title_).c_str(), MB_OK | MB_ICONSTOP);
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
