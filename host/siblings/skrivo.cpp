// skrivo.dll stand-in: versions of report templates, by file name ("[Raporty] SYS_Q.rpt=...").
#include "host_settings.h"
#include "hostapi/siblings.h"
#include "vcl/sysutils.h"

extern "C" {

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

void _GetRaportInfo(const UnicodeString& reportPath, UnicodeString& info, UnicodeString& version)
{
    std::string name = ExtractFileName(reportPath.ToString());
    info = UnicodeString("Raport " + name);
    version = UnicodeString(host::HostSettings::Load().Text("Raporty", name, ""));
}

}  // extern "C"
