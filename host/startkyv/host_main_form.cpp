#include "host_main_form.h"

#include "vcl/graphics.h"
#include "win/strings.h"

namespace host {

namespace {

// The tool-bar pictures every module's windows take from the host, by the position the modules
// know them by.
const char* const kToolBarImages[] = {
    "nowy", "edytuj", "kopiuj", "usun", "odswiez", "szukaj", "filtr", "drukuj", "podglad", "eksport",
    "kolumny", "zapisz", "zamknij", "pomoc", "ustawienia", "import", "w_gore", "w_dol", "pierwszy",
    "ostatni", "dodaj_plik", "skanuj", "poczta", "kalendarz", "zaznacz", "odznacz"};

void AddImageList(TComponent* owner, const char* name, int size, std::initializer_list<const char*> images)
{
    TImageList* list = New<TImageList>(owner);
    list->SetName(name);
    list->SetWidth(size);
    list->SetHeight(size);
    for (const char* image : images)
        list->Add(image);
}

void AddToolBarList(TComponent* owner, const char* name, const char* variant, int size)
{
    TImageList* list = New<TImageList>(owner);
    list->SetName(name);
    list->SetWidth(size);
    list->SetHeight(size);
    for (const char* image : kToolBarImages)
        list->Add(String(image) + variant);
}

}  // namespace

THostMainForm::THostMainForm(TComponent* owner) : TForm(owner)
{
    SetName("MainForm");
    SetCaption("Marvex");
    // Maximised on a 1280 x 800 screen; the module's maximised windows fill its client area.
    SetFormStyle(fsMDIForm);
    SetBounds(0, 0, 1280, 800);
    for (const char* family : {"ilToBaGlowny", "ilToBaDodatk", "ilToBaFiltr", "ilToBaSzEdycjiNew"}) {
        AddToolBarList(this, (String(family) + "Std").c_str(), "", 24);
        AddToolBarList(this, (String(family) + "Szare").c_str(), "_szary", 24);
        AddToolBarList(this, (String(family) + "Aktyw").c_str(), "_aktywny", 24);
    }
    AddImageList(this, "ilObrazkiDoLejkow", 16, {"lejek_pusty", "lejek_zaznaczony", "lejek_czesciowy"});
    AddToolBarList(this, "SmallButtonsImageList", "_maly", 16);
    AddToolBarList(this, "ilBlueSpeedButtons", "_niebieski", 16);
}

std::vector<ReceivedMessage> THostMainForm::Received() const
{
    std::lock_guard g(mutex_);
    return received_;
}

std::vector<ReceivedMessage> THostMainForm::Received(UINT message) const
{
    std::lock_guard g(mutex_);
    std::vector<ReceivedMessage> r;
    for (const ReceivedMessage& m : received_)
        if (m.message == message)
            r.push_back(m);
    return r;
}

void THostMainForm::ClearReceived()
{
    std::lock_guard g(mutex_);
    received_.clear();
}

void THostMainForm::WndProc(TMessage& message)
{
    bool fromModule = (message.Msg >= WM_HOST_LIST_EDITING && message.Msg <= WM_HOST_CHILD_RESIZED) ||
                      message.Msg == WM_HOST_RELEASE_MODULE || message.Msg == WM_COPYDATA;
    if (!fromModule) {
        TForm::WndProc(message);
        return;
    }
    ReceivedMessage r;
    r.message = message.Msg;
    r.wParam = message.WParam;
    r.lParam = message.LParam;
    if (message.Msg == WM_COPYDATA && message.LParam) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
        r.copyDataId = data->dwData;
        if (data->lpData && data->cbData >= sizeof(char16_t))
            r.copyDataText = win::Utf16ToUtf8(
                std::u16string_view(static_cast<const char16_t*>(data->lpData), data->cbData / sizeof(char16_t) - 1));
    }
    {
        std::lock_guard g(mutex_);
        received_.push_back(r);
    }
    if (message.Msg == WM_HOST_CLOSE_CONTAINER) {
        // The docked editor's container asks to be closed.
        if (auto* form = dynamic_cast<TCustomForm*>(FindControl(reinterpret_cast<HWND>(message.WParam))))
            form->Close();
    }
    // WM_HOST_RELEASE_MODULE: the host keeps its modules loaded for the process, so the release
    // is only recorded.
    message.Result = message.Msg == WM_COPYDATA ? 1 : 0;
}

}  // namespace host
