// A loadable module whose entry point refuses to attach, so every load of it fails.
#include "win/modules.h"

extern "C" __attribute__((visibility("default"))) BOOL DllEntryPoint(HINSTANCE, DWORD reason, LPVOID)
{
    return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
