// The editor container window.
#include "ramka/pustak_child.h"

#include "hostapi/host_messages.h"

namespace {

HWND HostWindow()
{
    TForm* main = Application ? Application->MainForm() : nullptr;
    return main ? main->Handle() : nullptr;
}

}  // namespace

Tpustak_child_form::Tpustak_child_form(TComponent* owner) : TForm(owner)
{
    CreateFormResource();
    notificationId = 0;
    if (HWND host = HostWindow())
        PostMessageW(host, WM_HOST_CHILD_CREATED, reinterpret_cast<WPARAM>(Handle()), 0);
}

Tpustak_child_form::~Tpustak_child_form()
{
    if (HWND host = HostWindow()) {
        SendMessageW(host, WM_HOST_CHILD_DESTROYING, reinterpret_cast<WPARAM>(Handle()), 0);
        if (notificationId != 0)
            PostMessageW(host, WM_HOST_RELEASE_MODULE, static_cast<WPARAM>(notificationId), 0);
    }
}

void Tpustak_child_form::CreateFormResource()
{
    // Every container is a component of the application: each further one takes the designed
    // name with a number, as further instances of a form do.
    const String designed = "pustak_child_form";
    String name = designed;
    for (int n = 1; Owner() && Owner()->FindComponent(name); ++n)
        name = designed + "_" + IntToStr(n);
    SetName(name);
    SetClientWidth(635);
    SetClientHeight(300);
    SetColor(clBtnFace);
    Font()->SetName("Segoe UI");
    Font()->SetHeight(-11);
    // An MDI child is shown as soon as it is one; maximised it fills the main form's client area.
    SetFormStyle(fsMDIChild);
    SetVisible(true);
    SetWindowState(wsMaximized);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnResize = [this](TObject* s) { FormResize(s); };
}

TCustomForm* Tpustak_child_form::Editor() const
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TCustomForm*>(Components(i)))
            return form;
    return nullptr;
}

void Tpustak_child_form::FormCloseQuery(TObject*, bool& canClose)
{
    if (TCustomForm* editor = Editor())
        canClose = editor->CloseQuery();
}

void Tpustak_child_form::FormClose(TObject*, TCloseAction& action)
{
    // The editor runs its own close handling (pending list refresh, session row) while it is
    // still docked here.
    if (TCustomForm* editor = Editor())
        editor->Close();
    action = caFree;
}

void Tpustak_child_form::FormResize(TObject*)
{
    if (HWND host = HostWindow())
        SendMessageW(host, WM_HOST_CHILD_RESIZED, reinterpret_cast<WPARAM>(Handle()), 0);
}
