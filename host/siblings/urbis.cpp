// urbis.dll stand-in: the cities module. Adding a city asks nothing of the user: it inserts a
// visible Polish demo city on the host's shared connection (from vorne.dll beside this library).
#include "host_settings.h"
#include "hostapi/siblings.h"
#include "hostdb.h"
#include "win/modules.h"

extern "C" {

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

int _NewRecord(TApplication*, HMODULE)
{
    int id = 0;
    HMODULE vorne = LoadLibraryW(UnicodeString(win::ExecutableFolder() + "vorne.dll").c_str());
    auto baza = vorne ? win::GetProc<decltype(&_Baza)>(vorne, "_Baza") : nullptr;
    try {
        if (TADOConnection* connection = baza ? baza() : nullptr)
            id = hostdb::AddDemoCity(connection);
    } catch (const Exception&) {
        id = 0;  // no city was added
    }
    if (vorne)
        FreeLibrary(vorne);
    host::LogHostAction("new city " + std::to_string(id));
    return id;
}

}  // extern "C"
