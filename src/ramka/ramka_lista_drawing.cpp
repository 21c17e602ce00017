// Painting the grid's cells and titles.
//
// Not built yet: the grid's own drawing is off, so cells and titles stay unpainted.
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::RysujCheckBox(const TRect&, TColumn*, TQVRDBGrid*) {}
void Tramka_lista_frame::DrawColorCell(const TRect&, TColumn*, TQVRDBGrid*) {}
void Tramka_lista_frame::ListaGridDrawColumnCell(TObject*, const TRect&, int, TColumn*, TGridDrawState) {}
void Tramka_lista_frame::ListaGridDrawColumnTitle(TObject*, const TRect&, int, TColumn*) {}
