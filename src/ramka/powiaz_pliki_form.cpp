// The attached-documents dialog and its form resource, "TPOWIAZ_PLIKI_FORM".
#include "ramka/powiaz_pliki_form.h"

#include "vcl/design.h"

// The order matters: the form resource sets a fixed caption, which the translated one then
// replaces, and the style is applied once the controls exist.
Tpowiaz_pliki_form::Tpowiaz_pliki_form(TComponent* owner) : TForm(owner)
{
    CreateFormResource();
    SetCaption(GetResourceText("Resstrings_IDS_papiro__ramka_dokumenty_frame_unit__tsPliki"));
    ApplyFormStyle(this);
}

void Tpowiaz_pliki_form::CreateFormResource()
{
    SetName("powiaz_pliki_form");
    SetCaption("Powiązane pliki");
    SetBorderIcons(biSystemMenu);
    SetPosition(poDesigned);
    SetLeft(0);
    SetTop(0);
    SetClientWidth(997);
    SetClientHeight(766);
    Font()->SetName("Segoe UI");
    Font()->SetHeight(-11);

    // The lambda adjusts a frame that brings its own controls, so only sizes and positions that
    // differ in this window are set.
    Design(ramka_powiaz_pliki_frame1, "ramka_powiaz_pliki_frame1", this, this,
           [](Tramka_powiaz_pliki_frame* f) {
               f->SetAlign(alClient);
               // The inherited parts, enlarged to the window.
               f->Panel1->SetWidth(997);
               f->ControlBar1->SetWidth(997);
               f->Panel2->SetWidth(997);
               f->GroupBox2->SetBounds(f->GroupBox2->Left(), f->GroupBox2->Top(), 991, 704);
               f->lbListaPlikow->SetWidth(951);
               f->ScrollBox1->SetBounds(f->ScrollBox1->Left(), f->ScrollBox1->Top(), 951, 490);
               // Each side is 4 pixels shorter than ScrollBox1, 947 by 486 against 951 by 490.
               f->RE->SetBounds(0, 0, 947, 486);
               f->ZPanel->SetLeft(840);
           });
}

// The frame is given its record before the window opens, because ShowModal does not return until
// the dialog is closed.
void Tpowiaz_pliki_form::ShowForRecord(const String& tableDisplayName, int recordId, int rights)
{
    ramka_powiaz_pliki_frame1->SetUpFrame(tableDisplayName, recordId, rights);
    ShowModal();
}
