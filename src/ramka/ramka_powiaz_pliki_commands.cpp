// The attached-documents frame's file commands: add, drop, scan, delete, open, copy, e-mail.
#include "ramka/ramka_powiaz_pliki_fr.h"

// Not built yet: adding, dropping, scanning, deleting, opening, copying and mailing documents.
void Tramka_powiaz_pliki_frame::bNowyClick(TObject*) {}
void Tramka_powiaz_pliki_frame::bEdycjaClick(TObject*) {}
void Tramka_powiaz_pliki_frame::bUsunClick(TObject*) {}
void Tramka_powiaz_pliki_frame::bSkanujClick(TObject*) {}
void Tramka_powiaz_pliki_frame::bKopiujDoClick(TObject*) {}
void Tramka_powiaz_pliki_frame::bWyslijPlikPrzezMailClick(TObject*) {}
void Tramka_powiaz_pliki_frame::WyslijPlikPrzezMailClick(TObject* sender) { bWyslijPlikPrzezMailClick(sender); }
void Tramka_powiaz_pliki_frame::Otwrzzapomoc1Click(TObject*) {}
void Tramka_powiaz_pliki_frame::lbListaPlikowKeyUp(TObject*, WORD&, TShiftState) {}
// Not built yet: dropped files are not added.
void Tramka_powiaz_pliki_frame::DropFiles(TMessage&) {}
