// The status bar and the data set's scroll handlers.
//
// Not built yet: the access-mode panel is not painted; scrolling only keeps the delete command
// in step with the current row.
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::StatusBarDrawPanel(TStatusBar*, TStatusPanel*, const TRect&) {}
void Tramka_lista_frame::ListaBeforeScroll(TDataSet*) { scrolling = true; }

void Tramka_lista_frame::ListaAfterScroll(TDataSet*)
{
    scrolling = false;
    CheckSystemRowDelete();
}
