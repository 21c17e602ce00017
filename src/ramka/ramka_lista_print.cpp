// Printing the list through the report runner.
//
// Not built yet: the preview command prints nothing.
#include "ramka/ramka_lista_fr.h"

String Tramka_lista_frame::FormatPrintValue(const String&, const String& value) { return value; }
String Tramka_lista_frame::GetPrintSummary() { return String(); }
void Tramka_lista_frame::podgladClick(TObject*) {}
