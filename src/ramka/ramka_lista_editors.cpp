// Record editor windows: new, edit and copy, modally, in a tab sheet or in a container window.
//
// Not built yet: the commands open no editor, so no editor can refuse a close.
#include "ramka/pustak_child.h"
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::NewRecordModal() {}
void Tramka_lista_frame::NewRecordInTab(TTabSheet*) {}
void Tramka_lista_frame::NewRecordInWindow(TForm*) {}
void Tramka_lista_frame::EditRecordModal(bool) {}
void Tramka_lista_frame::EditRecordInTab(TTabSheet*, bool) {}
void Tramka_lista_frame::EditRecordInWindow(TForm*, bool) {}
void Tramka_lista_frame::EditSelectedRecords(bool) {}
TForm* Tramka_lista_frame::CreateEditorWindow() { return New<Tpustak_child_form>(Application); }
void Tramka_lista_frame::PrepareEditorWindow(TForm*) {}
void Tramka_lista_frame::SetEditorCaption(TControl*) {}
String Tramka_lista_frame::GetRecordCaption(TDataSet*) { return editorCaptionTemplate; }
void Tramka_lista_frame::nowyClick(TObject*) {}
void Tramka_lista_frame::edycjaClick(TObject*) {}
void Tramka_lista_frame::nkopiowanieClick(TObject*) {}
void Tramka_lista_frame::pKopiowanieClick(TObject*)
{
    if (nkopiowanie->Enabled())
        nkopiowanie->Click();
}

void Tramka_lista_frame::QueryCloseEditors(bool& mayClose)
{
    if (busy)
        mayClose = false;
}
