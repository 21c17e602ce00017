// The attached-documents frame's preview of the current document and its command states.
#include "ramka/ramka_powiaz_pliki_fr.h"

void Tramka_powiaz_pliki_frame::lbListaPlikowClick(TObject*)
{
    BrakPodgladu->SetVisible(false);
    ZPanel->SetVisible(false);
    RE->SetVisible(false);
    BrakPodgladu->SetCaption("");
    // Several documents have no one preview; the commands keep their states.
    if (lbListaPlikow->SelCount() > 1)
        return;

    // Not built yet: the preview of the current document (picture, text, PDF, "no preview").

    const bool current = lbListaPlikow->ItemIndex() >= 0;
    const bool mayChange = rights != 0;
    bNowy->SetEnabled(mayChange);
    bSkanuj->SetEnabled(mayChange);
    bUsun->SetEnabled(current && mayChange);
    bEdycja->SetEnabled(current && mayChange);
    bKopiujDo->SetEnabled(current);
    bWyslijPlikPrzezMail->SetEnabled(current);
}

// Not built yet: the zoom controls and the popup menu's states.
void Tramka_powiaz_pliki_frame::bZInClick(TObject*) {}
void Tramka_powiaz_pliki_frame::bZOutClick(TObject*) {}
void Tramka_powiaz_pliki_frame::cbScaleSelect(TObject*) {}
void Tramka_powiaz_pliki_frame::PoP1Popup(TObject*) {}
