// The host stand-in's start: its application object and main form, and what it asks a module.
#pragma once

#include "host_main_form.h"
#include "vcl/system.h"
#include "win/types.h"

namespace host {

// Titles the application "Marvex" and creates its main form (once per process).
THostMainForm* StartHostApplication();
THostMainForm* HostMainForm();

struct ModuleIdentity {
    String moduleName;  // _GetModuleName
    String dllCode;     // _GetDllCode
    String rightKey;    // _GetNazwaUpr
    String version;     // _GetVersionA
};

// Asks a loaded module its four identity exports (a missing export answers "").
ModuleIdentity QueryModuleIdentity(HMODULE module);

// The exports through which the host opens the module's list window; null where missing.
struct ListWindowExports {
    void (*execute)(int unused, int access) = nullptr;  // _Execute
    void (*setDllInstance)(int value) = nullptr;        // _SetDllInstance
};
ListWindowExports QueryListWindowExports(HMODULE module);

}  // namespace host
