// The batch deletion worker.
#include "ramka/usuwanie_watek.h"

#include <vector>

#include "ado/adodb.h"
#include "shared/scope_exit.h"

namespace {

// A worker connection on the host's server, or null when none could be made.
TADOConnection* ConnectWorker(TADOConnection* host)
{
    if (!host)
        return nullptr;
    for (int attempt = 1; attempt <= kWorkerConnectAttempts; ++attempt) {
        TOwned<TADOConnection> connection(New<TADOConnection>(nullptr));
        connection->SetLoginPrompt(false);
        connection->SetConnectionString(host->ConnectionString());
        try {
            connection->SetConnected(true);
            if (connection->Connected())
                return connection.release();
        } catch (...) {
            WriteDebugLog(__FILE__, "doSmth", __LINE__, "CATCH");
        }
        if (attempt < kWorkerConnectAttempts)
            Sleep(kWorkerConnectRetryMs);
    }
    return nullptr;
}

}  // namespace

void doSmth(Tramka_lista_frame* frame, progress_handle progress)
{
    CoInitialize(nullptr);
    TScopeExit uninitialize([] { CoUninitialize(); });

    // The list, its marks and its grid belong to the GUI thread: they are read there. Collecting
    // marks clears busy when it ends, and the whole run must stay busy.
    std::vector<SCheck> keys;
    TThread::Synchronize(nullptr, [frame, &keys] {
        const bool wasBusy = frame->busy;
        TScopeExit keep([frame, wasBusy] { frame->busy = wasBusy; });
        frame->CollectSelectedKeys(keys);
    });
    const int count = static_cast<int>(keys.size());

    TADOConnection* host = GetHostConnection();
    TOwned<TADOConnection> connection(ConnectWorker(host));
    if (!connection) {
        // Nothing can be deleted; the user must not take the silence for success.
        AppMessageBox(DeleteFailedText(), MB_OK);
        return;
    }
    TADOConnection* checkConnection = frame->usuwanie->Connection();
    TADOConnection* deleteConnection = frame->usun_rekord->Connection();
    frame->usuwanie->SetConnection(connection.get());
    frame->usun_rekord->SetConnection(connection.get());
    // Bound back before the worker's connection goes, however the run ends.
    TScopeExit rebind([&] {
        frame->usuwanie->SetConnection(checkConnection);
        frame->usun_rekord->SetConnection(deleteConnection);
        connection.reset();
    });

    progress.SetPosition(0);
    progress.SetMaximum(count);
    for (int i = 0; i < count; ++i) {
        SendMessageW(progress.Window(), WM_PROGRESS_STEP, static_cast<WPARAM>(i), 0);
        if (i == 0)
            TThread::Synchronize(nullptr, [frame, &keys] { frame->TakeReturnPosition(keys[0], "doSmth"); });
        if (frame->Usuwanie_rekordu(keys[static_cast<std::size_t>(i)].id))
            frame->anyDeleted = true;
        if (progress.Cancelled())
            break;
    }
}
