// vorne.dll stand-in: the host's data access module. Texts and settings come from the host's
// settings files; the connections and procedure templates come with the host's database.
#include "host_settings.h"
#include "hostapi/siblings.h"

extern "C" {

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

TADOConnection* _Baza() { return nullptr; }

TADOConnection* _BazaSpeed() { return nullptr; }

TADOStoredProc* _Procedura(const UnicodeString&) { return nullptr; }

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
