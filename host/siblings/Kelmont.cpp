// Kelmont.dll stand-in: the logged-in user's shared data, the host's loader of kept modules, help,
// the editor windows of a list and the one connection-lost window of the process.
#include <map>
#include <mutex>

#include "host_settings.h"
#include "hostapi/siblings.h"
#include "hostdb.h"
#include "vcl/forms.h"
#include "win/modules.h"

namespace {

std::mutex recordMutex;
THostSharedRecord sharedRecord;
NativeInt connErrWindow = 0;

// The rights query runs on the host's shared connection, which vorne.dll beside this library
// hands out. Without vorne.dll the record carries no query.
TADOQuery* RightsQuery()
{
    if (sharedRecord.RightsQuery)
        return sharedRecord.RightsQuery;
    HMODULE vorne = LoadLibraryW(UnicodeString(win::ExecutableFolder() + "vorne.dll").c_str());
    if (!vorne)
        return nullptr;
    auto baza = win::GetProc<decltype(&_Baza)>(vorne, "_Baza");
    TADOConnection* connection = baza ? baza() : nullptr;
    FreeLibrary(vorne);  // what it handed out stays valid
    if (connection)
        sharedRecord.RightsQuery = hostdb::CreateRightsQuery(connection);
    return sharedRecord.RightsQuery;
}

std::mutex keptMutex;
std::map<std::string, HMODULE> kept;

// The host keeps every module it hands out loaded for the life of the process.
HMODULE KeptModule(const UnicodeString& fullPath)
{
    std::string path = fullPath.ToString();
    std::lock_guard g(keptMutex);
    auto it = kept.find(path);
    if (it != kept.end())
        return it->second;
    HMODULE h = LoadLibraryW(fullPath.c_str());
    if (h)
        kept[path] = h;
    return h;
}

void OpenHelp(int topic) { host::LogHostAction("help " + std::to_string(topic)); }

// The editor windows of a list carry the list's window in their Tag.
void SubordinateForms(TControl* listControl, std::vector<TForm*>* forms)
{
    if (!forms || !listControl || !Application)
        return;
    for (int i = 0; i < Application->ComponentCount(); ++i) {
        auto* form = dynamic_cast<TForm*>(Application->Components(i));
        if (form && form != listControl && form->Tag == reinterpret_cast<NativeInt>(listControl))
            forms->push_back(form);
    }
}

}  // namespace

extern "C" {

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

int GetIdu() { return host::HostSettings::Load().Int("Uzytkownik", "id", 0); }

int GetLanguageId() { return host::HostSettings::Load().Int("Jezyk", "id", 2); }

void GetKeyLanguage(UnicodeString& languageCode)
{
    languageCode = UnicodeString(host::HostSettings::Load().Text("Jezyk", "kod", "pl"));
}

THostSharedRecord* GetDane()
{
    std::lock_guard g(recordMutex);
    RightsQuery();
    return &sharedRecord;
}

THostLoaderFunc _Get_Funk_GetDLL() { return &KeptModule; }

THostHelpFunc _Get_Funk_OtworzPomocMain() { return &OpenHelp; }

THostSubordinateFormsFunc _Get_Funk_ZnajdzPodrzedneFormularzeDlaListy() { return &SubordinateForms; }

NativeInt GetConnErrWindow() { return connErrWindow; }

void SetConnErrWindow(NativeInt window) { connErrWindow = window; }

int getGdiLimitInfo() { return host::HostSettings::Load().Int("Limity", "gdi", 10000); }

int getUserObjectsLimitInfo() { return host::HostSettings::Load().Int("Limity", "user", 10000); }

}  // extern "C"
