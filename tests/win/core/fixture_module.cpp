// A loadable module for the loader tests: one plain export, an entry point that counts what the
// loader tells it, and the address of a function that only the module itself can name.
#include "win/clock.h"
#include "win/modules.h"

namespace {
int attaches = 0;
int detaches = 0;
HINSTANCE lastInstance = nullptr;

int InsideTheModule(int x) { return x * 3; }
}  // namespace

extern "C" {

__attribute__((visibility("default"))) BOOL DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID)
{
    lastInstance = instance;
    if (reason == DLL_PROCESS_ATTACH)
        ++attaches;
    else if (reason == DLL_PROCESS_DETACH)
        ++detaches;
    return TRUE;
}

__attribute__((visibility("default"))) int FixtureAnswer(int x) { return InsideTheModule(x) + 1; }
__attribute__((visibility("default"))) int FixtureAttachCount() { return attaches; }
__attribute__((visibility("default"))) int FixtureDetachCount() { return detaches; }
__attribute__((visibility("default"))) HINSTANCE FixtureLastInstance() { return lastInstance; }
__attribute__((visibility("default"))) const void* FixtureInnerAddress()
{
    return reinterpret_cast<const void*>(&InsideTheModule);
}
// Uses the layer, so that the module depends on libwin (whose own exports must not show through
// GetProcAddress of this module).
__attribute__((visibility("default"))) DWORD FixtureTick() { return GetTickCount(); }

}  // extern "C"
