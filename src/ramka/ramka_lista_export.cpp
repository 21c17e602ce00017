// Saving the list to a CSV or HTML file.
//
// Not built yet: the command writes no file.
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::zapiszClick(TObject*) {}
