#include "Conn_err_unit.h"

#include "hostapi/siblings.h"
#include "shared/funkcje.h"

Tconn_err_form::Tconn_err_form(TComponent* owner, TADOConnection* connection_)
    : TForm(owner), connection(connection_)
{
    SetName("conn_err_form");
    SetCaption("Błąd połączenia z bazą");
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetPosition(poMainFormCenter);
    SetClientWidth(377);
    SetClientHeight(111);
    SetColor(clWhite);
    Font()->SetName("Segoe UI");
    Font()->SetSize(8);
    OnShow = [this](TObject* s) { FormShow(s); };

    Label1 = New<TLabel>(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    Label1->SetBounds(4, 8, Label1->Width(), Label1->Height());
    Label1->Font()->SetName("Segoe UI");
    Label1->Font()->SetHeight(-16);
    Label1->SetCaption("Połączenie z serwerem Marvex zostało przerwane.");

    Label2 = New<TLabel>(this);
    Label2->SetName("Label2");
    Label2->SetParent(this);
    Label2->SetBounds(46, 40, Label2->Width(), Label2->Height());
    Label2->Font()->SetName("Segoe UI");
    Label2->Font()->SetHeight(-16);
    Label2->SetCaption("Proszę czekać na ponowne połączenie.");
    Label2->SetVisible(false);

    mxFlatButton1 = New<TButton>(this);
    mxFlatButton1->SetName("mxFlatButton1");
    mxFlatButton1->SetParent(this);
    mxFlatButton1->SetBounds(207, 73, 137, 25);
    mxFlatButton1->SetCaption("Zamknij program");
    mxFlatButton1->SetTabOrder(0);
    mxFlatButton1->OnClick = [this](TObject* s) { mxFlatButton1Click(s); };

    uruchom = New<TButton>(this);
    uruchom->SetName("uruchom");
    uruchom->SetParent(this);
    uruchom->SetBounds(36, 73, 137, 25);
    uruchom->SetCaption("Uruchom ponownie");
    uruchom->SetEnabled(false);
    uruchom->SetTabOrder(1);
    uruchom->OnClick = [this](TObject* s) { uruchomClick(s); };

    check_con_timer = New<TTimer>(this);
    check_con_timer->SetName("check_con_timer");
    check_con_timer->SetEnabled(false);
    check_con_timer->SetInterval(5000);
    check_con_timer->SetOnTimer([this](TObject* s) { check_con_timerTimer(s); });
    Tag = 0;
}

void Tconn_err_form::FormShow(TObject*)
{
    check_con_timer->SetEnabled(true);
    Tag = 1;
    uruchom->SetEnabled(false);
}

void Tconn_err_form::check_con_timerTimer(TObject*)
{
    if (!Showing())
        return;
    TOwned<TADOConnection> probe(NewProbeConnection(connection));
    try {
        probe->Open();
    } catch (...) {
    }
    if (!probe->Connected())
        return;
    check_con_timer->SetEnabled(false);
    probe->Close();
    try {
        connection->Close();
        connection->Open();
        Sleep(3000);
        connection->Execute("use [MarvexMDF]");
    } catch (...) {
    }
    if (connection->Connected() && connection->Errors()->Count() == 0) {
        Tag = 0;
        uruchom->SetEnabled(true);
        Repaint();
        Application->ProcessMessages();
    }
}

void Tconn_err_form::mxFlatButton1Click(TObject*) { SetModalResult(2); }

void Tconn_err_form::uruchomClick(TObject*)
{
    RelaunchHost();
    KillHostProcess();
}

TForm* GetHostConnErrWindow()
{
    TSiblingModule kelmont("Kelmont.dll");
    auto get = kelmont.Find<decltype(&GetConnErrWindow)>("GetConnErrWindow");
    return get ? reinterpret_cast<TForm*>(get()) : nullptr;
}

void SetHostConnErrWindow(TForm* window)
{
    TSiblingModule kelmont("Kelmont.dll");
    if (auto set = kelmont.Find<decltype(&SetConnErrWindow)>("SetConnErrWindow"))
        set(reinterpret_cast<NativeInt>(window));
}

void RelaunchHost()
{
    String launcher = HostPath("launcherKYV.exe");
    if (!FileExists(launcher))
        return;
    std::u16string commandLine = win::Utf8ToUtf16("\"" + launcher + "\" -relogin");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}
