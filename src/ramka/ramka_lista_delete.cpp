// Deleting records: the question, one record through "PUsunW;1", the batch.
//
// Not built yet: the delete command deletes nothing.
#include "ramka/ramka_lista_fr.h"

String Tramka_lista_frame::GetDeleteQuestion() { return GetResourceText("Resstrings_IDS_Czy_usunac_zaznaczone_pozycje"); }
bool Tramka_lista_frame::Usuwanie_rekordu(int) { return false; }
bool Tramka_lista_frame::BeforeDeleteRecord(int) { return true; }
bool Tramka_lista_frame::AfterDeleteRecord(int) { return true; }
void Tramka_lista_frame::AfterDeleteBatch() {}
void Tramka_lista_frame::usunClick(TObject*) {}
