#include "lista_wirsaki_form.h"

#include "hostapi/host_messages.h"
#include "hostapi/module_exports.h"
#include "vcl/design.h"
#include "wirsaki_names.h"

namespace {

HWND HostMainWindow() { return Application->MainForm() ? Application->MainForm()->Handle() : nullptr; }

WPARAM WindowParam(TForm* form) { return reinterpret_cast<WPARAM>(form->Handle()); }

}  // namespace

Tlista_wirsaki_form::Tlista_wirsaki_form(TComponent* owner) : TForm(owner)
{
    CreateFormResource();
    // Queued: the host hears of the window after the creation handler has run.
    PostMessageW(HostMainWindow(), WM_HOST_CHILD_CREATED, WindowParam(this), 0);
}

void Tlista_wirsaki_form::CreateFormResource()
{
    SetName(wirsaki::kListFormName);
    SetCaption("lista_wirsaki_form");
    SetClientWidth(716);
    SetClientHeight(580);
    SetColor(clBtnFace);
    Font()->SetName("Segoe UI");
    Font()->SetHeight(-11);
    SetShowHint(false);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };

    Design(PageControl1, "PageControl1", this, this, [](TPageControl* p) { p->SetAlign(alClient); });
    Design(TabSheet1, "TabSheet1", this, nullptr, [this](TTabSheet* t) {
        t->SetPageControl(PageControl1);
        t->SetCaption("TabSheet1");
    });
    PageControl1->SetActivePage(TabSheet1);
    Design(frame_list, "frame_list", this, TabSheet1, [](Tlista_wirsaki_frame* f) {
        f->SetAlign(alClient);
        f->SetParentColor(false);
        f->SetParentBackground(false);
        f->SetColor(clWindow);
        f->SetParentFont(false);
        f->Font()->SetName("Segoe UI");
        f->Font()->SetHeight(-11);
    });

    SetFormStyle(fsMDIChild);
    SetWindowState(wsMaximized);
    SetVisible(true);
}

Tlista_wirsaki_form::~Tlista_wirsaki_form()
{
    HWND main = HostMainWindow();
    SendMessageW(main, WM_HOST_CHILD_DESTROYING, WindowParam(this), 0);
    PostMessageW(main, WM_HOST_RELEASE_MODULE, static_cast<WPARAM>(hostValue), 0);
    // The exports must never reach a freed window.
    if (_lista_wirsaki_form == this)
        _lista_wirsaki_form = nullptr;
}

void Tlista_wirsaki_form::FormCreate(TObject*)
{
    AttachDataComponents(this);
    SetCaption(GetResourceText(wirsaki::kRightKey));
    TabSheet1->SetCaption(Caption());
    frame_list->SetUpList(wirsaki::kModuleFileName, false, Caption(), Name(), false);
    SendMessageW(HostMainWindow(), WM_HOST_FORM_READY, WindowParam(this), 0);
}

void Tlista_wirsaki_form::FormShow(TObject*) {}

void Tlista_wirsaki_form::FormCloseQuery(TObject*, bool& canClose) { frame_list->QueryCloseEditors(canClose); }

void Tlista_wirsaki_form::FormClose(TObject*, TCloseAction& action)
{
    action = caFree;
    Application->ProcessMessages();
}
