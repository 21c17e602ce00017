// vorne.dll stand-in: the host's data access module. Texts and settings come from the host's
// settings files; the connections and procedure templates come with the host's database.
#include <map>
#include <mutex>

#include "host_settings.h"
#include "hostapi/siblings.h"
#include "hostdb.h"
#include "win/modules.h"

namespace {

// What the module hands out lives as long as the process: the module is never unloaded and
// callers keep the connection after they "free" the library.
std::mutex dataMutex;
TADOConnection* mainConnection = nullptr;
TADOConnection* speedConnection = nullptr;
std::map<String, TADOStoredProc*> templates;

// The database file that host.ini names ([Baza] plik, relative to the host folder).
String DatabaseFile()
{
    return hostdb::DatabasePath(win::ExecutableFolder(),
                                host::HostSettings::Load().Text("Baza", "plik", hostdb::kDefaultDatabaseFile));
}

TADOConnection* MainConnection()
{
    if (!mainConnection) {
        // The procedures live in the layer's registry; they are there before the connection can
        // reach them, also when it first opens later (after a lost file came back).
        hostdb::RegisterProcedures();
        mainConnection = hostdb::NewHostConnection(DatabaseFile());
    }
    return mainConnection;
}

}  // namespace

extern "C" {

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

TADOConnection* _Baza()
{
    std::lock_guard g(dataMutex);
    return MainConnection();
}

TADOConnection* _BazaSpeed()
{
    std::lock_guard g(dataMutex);
    if (!speedConnection) {
        hostdb::RegisterProcedures();
        speedConnection = hostdb::NewHostConnection(DatabaseFile());
    }
    return speedConnection;
}

TADOStoredProc* _Procedura(const UnicodeString& templateName)
{
    std::lock_guard g(dataMutex);
    String key = LowerCase(templateName.ToString());
    auto it = templates.find(key);
    if (it != templates.end())
        return it->second;
    TADOStoredProc* proc = hostdb::CreateProcedureTemplate(key, MainConnection());
    if (proc)
        templates[key] = proc;
    return proc;
}

void _DajRess(UnicodeString& text, const UnicodeString& key)
{
    std::string found = host::LookupText(key.ToString());
    if (!found.empty())
        text = UnicodeString(found);
}

void _PobierzUstawIdU(Variant& value, const UnicodeString& key, const UnicodeString& moduleCode, int userId, int)
{
    value = host::HostSettings::Load().Value("Ustawienia." + moduleCode.ToString() + "." + std::to_string(userId),
                                             key.ToString());
}

void _PobierzUstaw(Variant& value, const UnicodeString& key, const UnicodeString& moduleCode, int)
{
    value = host::HostSettings::Load().Value("Ustawienia." + moduleCode.ToString(), key.ToString());
}

}  // extern "C"
