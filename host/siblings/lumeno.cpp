// vorne\Brevolink\lumeno.dll stand-in: document scanning. No scanner is attached: nothing is scanned.
#include "host_settings.h"
#include "hostapi/siblings.h"

extern "C" {

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

int _SkanujDokumenty(const UnicodeString& targetPath, UnicodeString& result)
{
    host::LogHostAction("scan " + targetPath.ToString());
    result = UnicodeString();
    return 0;
}

}  // extern "C"
