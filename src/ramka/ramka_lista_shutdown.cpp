// How a list stops: cancelling a load, the owner form's chained close handler, destruction.
//
// The list's settings are saved while the frame is being freed, after its session rows are
// cleared and before anything the save needs (grid, filter collector, data-module handle, the
// user id function) is released.
#include "ramka/ramka_lista_fr.h"

namespace {

constexpr int kStatusPanel = 0;

// The first steps of destruction: the private loading objects go, the session rows are cleared
// (failures swallowed inside), then the settings are saved while everything they read exists.
void ReleaseAndSave(Tramka_lista_frame* frame)
{
    frame->asyncConnection.reset();
    frame->busyRenderer.reset();
    frame->busyImage.reset();
    frame->measureBox.reset();
    frame->DeleteSessionRows();
    if (!frame->settingsKey.empty())
        frame->ZapisUstawienListy(false);
}

}  // namespace

void Tramka_lista_frame::CancelLoad(bool closeAlways)
{
    if (externalData)
        return;
    if (asyncLoading && !fullyLoaded) {
        cancelling = true;
        Screen->SetCursor(crHourGlass);
        TStatusPanel* panel = StatusBar->Panels()->Items(kStatusPanel);
        panel->SetText(GetResourceText("Resstrings_IDS_ramka_Anulowanie") + "...");
        StatusBar->Repaint();
        // The data-access layer holds every row once the open returns and has no recordset
        // whose fetch could be told to cancel: closing the data set ends the load.
        panel->SetText("");
        Lista->Close();
    }
    if (closeAlways)
        Lista->Close();
    if (asyncLoading)
        UpdateCommandState();
    Screen->SetCursor(crDefault);
    cancelling = false;
}

void Tramka_lista_frame::OwnerFormClose(TObject* sender, TCloseAction& action)
{
    CancelLoad(false);
    if (previousOwnerClose)
        previousOwnerClose(sender, action);
}

void Tramka_lista_frame::BeforeDestruction()
{
    ReleaseAndSave(this);
    TFrame::BeforeDestruction();
}

Tramka_lista_frame::~Tramka_lista_frame()
{
    // A frame deleted without Free still saves, though a derived frame's overrides are gone.
    if (!Destroying())
        ReleaseAndSave(this);
    dataModuleHandle = nullptr;
    if (sharedDataHandle) {
        FreeLibrary(sharedDataHandle);
        sharedDataHandle = nullptr;
        userIdFunction = nullptr;
    }
    if (setUpColumns) {
        FreeDefaultColumns();
        setUpColumns.reset();
    }
    ListaGrid->WindowProc = gridWindowProc;
    filterCollector.reset();
}
