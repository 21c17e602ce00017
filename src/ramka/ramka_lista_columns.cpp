// Fitting the columns to their contents, and the import and export buttons.
//
// Not built yet: no fit runs; the widths stay as designed or set.
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::FitColumnWidths(const String&) {}
int Tramka_lista_frame::GetMinColumnWidth(TColumn*) { return 50; }
bool Tramka_lista_frame::IsColumnExcluded(int) { return false; }
void Tramka_lista_frame::FitColumnWidthsOnce() {}
void Tramka_lista_frame::dostosuj_szerokoscClick(TObject*) { FitColumnWidths(String()); }
void Tramka_lista_frame::tbImportZPlikuClick(TObject*) {}
void Tramka_lista_frame::tbExportDoPlikuClick(TObject*) {}
