// Asynchronous loading and the completion steps that end every load.
//
// Not built yet: switching the mode on (the private connection, the busy animation); the mode
// is only stored. The completion steps are complete, as every synchronous open runs them.
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::SetAsyncLoading(bool on) { asyncLoading = on; }

void Tramka_lista_frame::StartBusyAnimation() {}

void Tramka_lista_frame::StopBusyAnimation() { StatusBar->Panels()->Items(0)->SetStyle(psText); }

void Tramka_lista_frame::ListaFetchProgress(TDataSet*) { fetchProgressSeen = true; }

void Tramka_lista_frame::ListaFetchComplete(TDataSet*)
{
    completing = true;
    fullyLoaded = true;
    rowMarks.listLoaded = true;
    if (summariesSuspended) {
        summariesSuspended = false;
        CalculateSummaries();
    }
    ShowRecordCount();
    if (UsesClientSummaries())
        CalculateSummaries();
    if (asyncLoading)
        StopBusyAnimation();
    UpdateCommandState();
    if (busy) {
        busy = false;
        ListaGrid->Repaint();
    }
    completing = false;
}
