// The grid's mouse: clicks, marks, column selection and sorting.
//
// Not built yet: clicks and moves change nothing; a double-click opens the current record.
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::OpenCurrentRecord() { edycja->Click(); }
void Tramka_lista_frame::ListaGridCellClick(TColumn*) {}
void Tramka_lista_frame::ListaGridColumnMoved(TObject*, int, int) {}
void Tramka_lista_frame::ListaGridDblClick(TObject*) { OpenCurrentRecord(); }
void Tramka_lista_frame::ListaGridMouseLeave(TObject*) {}
void Tramka_lista_frame::ListaGridMouseMove(TObject*, TShiftState, int, int) {}
void Tramka_lista_frame::ListaGridMouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
void Tramka_lista_frame::ListaGridTitleClick(TColumn*) {}
