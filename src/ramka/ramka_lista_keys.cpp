// The grid's keys, type-ahead search, cell hints and window procedure; the frame's resize and
// the column chooser.
//
// Not built yet: the frame's window procedure passes every message but its own posted reload to
// the grid's own; keys reach the grid unchanged.
#include "ramka/ramka_lista_fr.h"

bool Tramka_lista_frame::HandleGridKeyDown(WORD&, TShiftState) { return false; }
bool Tramka_lista_frame::SkipIncrementalSearch() { return false; }
String Tramka_lista_frame::GetCellHint(int, int) { return String(); }
void Tramka_lista_frame::GridWindowProc(TMessage& message)
{
    if (message.Msg == kLocatePendingRecordMessage) {
        odswiezClick(nullptr);
        LocateById(Lista, static_cast<int>(message.WParam), "id");
        return;
    }
    gridWindowProc(message);
}
void Tramka_lista_frame::ListaGridKeyDown(TObject*, WORD&, TShiftState) {}
void Tramka_lista_frame::ListaGridKeyPress(TObject*, char16_t&) {}
void Tramka_lista_frame::ListaGridKeyUp(TObject*, WORD&, TShiftState) {}
void Tramka_lista_frame::FrameResize(TObject*) {}
void Tramka_lista_frame::ListaCalcFields(TDataSet*) {}
void Tramka_lista_frame::widoczneClick(TObject*) {}
