// The list's colour scheme.
//
// Not built yet: the list keeps the built-in colours of TListColours and the grid its own.
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::ApplyColourScheme() {}
