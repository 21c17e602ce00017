// How a list stops: cancelling a load, the owner form's chained close handler, destruction.
//
// Not built yet: cancelling a running asynchronous fetch, and the destructor's session clean-up
// and settings save.
#include "ramka/ramka_lista_fr.h"

void Tramka_lista_frame::CancelLoad(bool closeAlways)
{
    if (externalData)
        return;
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

Tramka_lista_frame::~Tramka_lista_frame()
{
    asyncConnection.reset();
    busyRenderer.reset();
    busyImage.reset();
    measureBox.reset();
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
