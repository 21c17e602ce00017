// A loadable module whose entry point refuses to attach, so every load of it fails.
#include "win/modules.h"

namespace {
int attempts = 0;
}

extern "C" {

__attribute__((visibility("default"))) BOOL DllEntryPoint(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        ++attempts;
        return FALSE;
    }
    return TRUE;
}

__attribute__((visibility("default"))) int RefusingAttempts() { return attempts; }

}  // extern "C"
