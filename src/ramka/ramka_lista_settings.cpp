// Saving and reading the list settings (columns, sort order, date range) per user and window.
//
// Not built yet: no settings are read or saved; reset changes nothing.
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::SaveExtraSettings(TADOStoredProc*) {}
void Tramka_lista_frame::LoadExtraSettings(TDataSet*) {}
void Tramka_lista_frame::OdczytUstawienListyPoczatek() {}
void Tramka_lista_frame::ZapisUstawienListy(bool) {}
void Tramka_lista_frame::resetClick(TObject*) {}
void Tramka_lista_frame::bZapiszFiltryListyClick(TObject*) { ZapisUstawienListy(true); }
