// revlin.dll stand-in: the application edition ("[Aplikacja] wariant").
#include "host_settings.h"
#include "hostapi/siblings.h"

extern "C" {

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

int _getAppVersion() { return host::HostSettings::Load().Int("Aplikacja", "wariant", 1); }

}  // extern "C"
