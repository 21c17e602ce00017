// urbis.dll stand-in: the cities module. Adding a city needs the host's database.
#include "host_settings.h"
#include "hostapi/siblings.h"

extern "C" {

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

int _NewRecord(TApplication*, HMODULE)
{
    host::LogHostAction("new city");
    return 0;
}

}  // extern "C"
