#include "host_app.h"

#include "hostapi/module_exports.h"
#include "win/modules.h"

namespace host {
namespace {
THostMainForm* mainForm = nullptr;
}

THostMainForm* StartHostApplication()
{
    if (!mainForm) {
        Application->SetTitle("Marvex");
        mainForm = New<THostMainForm>(Application);
        Application->SetMainForm(mainForm);
    }
    return mainForm;
}

THostMainForm* HostMainForm() { return mainForm; }

ModuleIdentity QueryModuleIdentity(HMODULE module)
{
    ModuleIdentity id;
    if (auto f = win::GetProc<decltype(&_GetModuleName)>(module, "_GetModuleName"))
        id.moduleName = f().ToString();
    if (auto f = win::GetProc<decltype(&_GetDllCode)>(module, "_GetDllCode"))
        id.dllCode = f().ToString();
    if (auto f = win::GetProc<decltype(&_GetNazwaUpr)>(module, "_GetNazwaUpr"))
        id.rightKey = f().ToString();
    if (auto f = win::GetProc<decltype(&_GetVersionA)>(module, "_GetVersionA"))
        id.version = f().ToString();
    return id;
}

ListWindowExports QueryListWindowExports(HMODULE module)
{
    ListWindowExports exports;
    exports.execute = win::GetProc<decltype(&_Execute)>(module, "_Execute");
    exports.setDllInstance = win::GetProc<decltype(&_SetDllInstance)>(module, "_SetDllInstance");
    return exports;
}

}  // namespace host
