// Asynchronous loading and the completion steps that end every load.
//
// In the asynchronous mode the list fetches over a private connection of its own while the user
// already sees the first rows; status panel 0 then shows an animated busy mark, and every sixth
// animation step refreshes the record count.
#include "ramka/ramka_lista_fr.h"
#include "shared/scope_exit.h"

namespace {

constexpr int kBusyPanel = 0;
// Below this many fetched rows the count is measured by walking to the last row; beyond it the
// walk costs more than the count is worth while rows keep arriving.
constexpr int kMeasuredRowLimit = 50;
// The record count is refreshed on every sixth animation step.
constexpr std::uint16_t kCountRefreshStep = 5;
constexpr int kCancelMarkSize = 16;

// The private connection's application name tells the server's session list which connection
// is the list's background fetch.
String AsyncConnectionString(const String& connectionString)
{
    static const String from = "APP=Marvex";
    String result = connectionString;
    if (const std::size_t at = result.find(from); at != String::npos)
        result.replace(at, from.size(), "APP=Marvex AsynchList");
    return result;
}

}  // namespace

void Tramka_lista_frame::SetAsyncLoading(bool on)
{
    asyncLoading = on;
    if (dllName.empty() || !on)
        return;

    Lista->SetExecuteOptions(Lista->ExecuteOptions() | eoAsyncFetchNonBlocking);
    Lista->SetCursorType(ctKeyset);
    // Without these the data set's completion never reaches the frame and the list would stay
    // "loading" for good.
    Lista->OnFetchProgress = [this](TDataSet* ds) { ListaFetchProgress(ds); };
    Lista->OnFetchComplete = [this](TDataSet* ds) { ListaFetchComplete(ds); };

    // A frame without a connection yet (its owner attaches one later) keeps fetching over it.
    if (TADOConnection* current = Lista->Connection(); current && !asyncConnection) {
        asyncConnection.reset(New<TADOConnection>(nullptr));
        asyncConnection->SetConnectionString(AsyncConnectionString(current->ConnectionString()));
        asyncConnection->SetLoginPrompt(false);
        Lista->SetConnection(asyncConnection.get());
    }

    try {
        TResourceStream* resource = nullptr;
        TMemoryStream* stream = nullptr;
        TScopeExit freeStreams([&] {
            if (stream)
                stream->Free();
            if (resource)
                resource->Free();
        });
        resource = New<TResourceStream>(nullptr, "THE_GIF", RT_RCDATA);
        stream = New<TMemoryStream>();
        stream->CopyFrom(resource, 0);
        stream->SetPosition(0);
        busyRenderer.reset();
        busyImage.reset(New<TGIFImage>());
        busyImage->LoadFromStream(stream);
        busyRenderer.reset(New<TGIFRenderer>(busyImage.get()));
        StartBusyAnimation();
    } catch (...) {
        // No animation: the list still loads asynchronously.
    }
}

void Tramka_lista_frame::StartBusyAnimation()
{
    if (!busyImage || !busyRenderer)
        return;
    busyRenderer->SetAnimate(true);
    StatusBar->Panels()->Items(kBusyPanel)->SetStyle(psOwnerDraw);
    busyImage->OnChange = [this](TObject*) { DrawBusyFrame(); };
    DrawBusyFrame();
}

void Tramka_lista_frame::StopBusyAnimation() { StatusBar->Panels()->Items(kBusyPanel)->SetStyle(psText); }

void Tramka_lista_frame::DrawBusyFrame()
{
    const int x = GetSystemMetrics(SM_CXDLGFRAME);
    const int y = GetSystemMetrics(SM_CYDLGFRAME);
    TCanvas* canvas = StatusBar->Canvas();

    if (cancelling) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clRed);
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetColor(clWhite);
        canvas->Pen()->SetWidth(2);
        canvas->Ellipse(x, y, x + kCancelMarkSize, y + kCancelMarkSize);
        return;
    }

    if (fullyLoaded) {
        StopBusyAnimation();
    } else {
        if (fetchProgressSeen && fetchedRowCount < kMeasuredRowLimit && Lista->Active()) {
            Lista->DisableControls();
            TScopeExit enable([this] { Lista->EnableControls(); });
            const TBookmark position = Lista->GetBookmark();
            Lista->Last();
            fetchedRowCount = Lista->RecNo();
            Lista->GotoBookmark(position);
        }
        if (busyRenderer)
            busyRenderer->Draw(canvas, Rect(x, y, x + busyImage->Width(), y + busyImage->Height()));
    }

    if (frameCounter == kCountRefreshStep) {
        ShowRecordCount();
        frameCounter = 0;
    } else {
        ++frameCounter;
    }
}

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
