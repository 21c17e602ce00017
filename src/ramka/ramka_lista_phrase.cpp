// Phrase search: a text looked for in the chosen columns of the loaded rows.
//
// Not built yet: no phrase condition is applied.
#include "ramka/ramka_lista_fr.h"

String Tramka_lista_frame::GetExtraSearchCondition(const String&) { return String(); }
void Tramka_lista_frame::ApplyPhraseSearch() {}
void Tramka_lista_frame::RebuildSearchColumns() { searchColumns.Clear(); }
void Tramka_lista_frame::bWyszWgFrazyZastosujClick(TObject*) { ApplyPhraseSearch(); }
void Tramka_lista_frame::btnSzukajWszystkieClick(TObject*) {}
void Tramka_lista_frame::szukany_tekstKeyDown(TObject*, WORD&, TShiftState) {}
