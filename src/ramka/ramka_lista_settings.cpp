// Saving and reading the list settings (columns, sort order, date range) per user and window.
//
// Not built yet: nothing is saved, so reading finds no saved row: the default sort column is
// chosen and the captions are translated, as after a read that found nothing. Reset changes
// nothing.
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::SaveExtraSettings(TADOStoredProc*) {}
void Tramka_lista_frame::LoadExtraSettings(TDataSet*) {}

void Tramka_lista_frame::OdczytUstawienListyPoczatek()
{
    if (!settingsKey.empty() && dataModuleHandle && userIdFunction) {
        std::fill(selectedColumns.begin(), selectedColumns.end(), 0);
        SetDefaultSortColumn();
    }
    if (HasCustomColumnSetup())
        return;
    TDBGridColumns* columns = ListaGrid->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TColumnTitle* title = columns->Items(i)->Title();
        if (StartsStr("Resstrings_IDS_", title->Caption()))
            title->SetCaption(GetResourceText(title->Caption()));
    }
}

void Tramka_lista_frame::ZapisUstawienListy(bool) {}
void Tramka_lista_frame::resetClick(TObject*) {}
void Tramka_lista_frame::bZapiszFiltryListyClick(TObject*) { ZapisUstawienListy(true); }
