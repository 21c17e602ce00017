// Sessions: the records a user had open in editors, reopened once after the first load.
//
// Not built yet: the one-shot timer only stops itself.
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::Timer1Timer(TObject*) { Timer1->SetEnabled(false); }
