// vorne\saldor_new\gen_hub.dll stand-in: refreshes of the host's company data.
#include "host_settings.h"
#include "hostapi/siblings.h"

extern "C" {

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

void _OdswiezFirmy(int companyId) { host::LogHostAction("refresh companies " + std::to_string(companyId)); }

void _OdswiezFirmySlownik(UnicodeString* dictionaryName)
{
    host::LogHostAction("refresh company dictionary " + (dictionaryName ? dictionaryName->ToString() : ""));
}

}  // extern "C"
