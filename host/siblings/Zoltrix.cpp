// Zoltrix.dll stand-in: module switches by key and module code, from "host.ini" sections
// "[Zmienne.<module code>]".
#include "host_settings.h"
#include "hostapi/siblings.h"

extern "C" {

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

void _GetZm(Variant& value, const UnicodeString& key, const UnicodeString& moduleCode)
{
    value = host::HostSettings::Load().Value("Zmienne." + moduleCode.ToString(), key.ToString());
}

}  // extern "C"
