// Loading modules by path, as the module and the host load each other: LoadLibraryW over dlopen,
// exports by name, reference counts, the executable's own module and its path setting, and
// modules built into this layer ("PSAPI.DLL", "Kernel32.DLL", "MAPI32.DLL") whose exports a test
// can withdraw.
//
// FreeLibrary drops a reference as on Windows, but a module's code is never unmapped: what a
// module handed out (a shared connection, a window procedure) stays valid after its last
// reference went, and loading it again attaches the same image once more.
#pragma once

#include <map>
#include <string>

#include "win/types.h"

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

// A module's entry point, exported under the name "DllEntryPoint"; the loader calls it with
// DLL_PROCESS_ATTACH when a load makes the module present and with DLL_PROCESS_DETACH when its
// last reference goes. A module whose entry point answers FALSE on attach fails to load.
using DLLENTRYPROC = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// A path with a folder is opened as it is (Windows separators and drive letters mapped, names
// matched without regard to case); a relative one is looked for in the executable's folder
// first, then in the current folder. A bare name is a built-in module, else a module already
// loaded under that file name, else a file in the executable's folder.
HMODULE LoadLibraryW(LPCWSTR fileName);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Null: the executable. A name: a loaded module with that full path or that file name.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleNameOrAddress, HMODULE* module);
// The full path of a loaded module, or with null the executable's path (the setting below).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

namespace win {

// The executable's path as the program sees it (Application->ExeName, GetModuleFileNameW(0)).
// Defaults to the running executable; a test points it at a host folder of its own.
void SetExecutablePath(const std::string& path);
std::string ExecutablePath();
// The executable's folder with a trailing separator.
std::string ExecutableFolder();

// The path of a module as a string; the executable's path for null.
std::string ModulePath(HMODULE module);
// The module whose code holds `address` (the executable for code outside every loaded module).
HMODULE ModuleOfAddress(const void* address);
// References a load holds on a module (0 when it has been freed); for tests.
int ModuleReferenceCount(HMODULE module);
// Why the last LoadLibraryW of the calling thread failed, in words (for diagnostics).
std::string LastLoadError();

using ExportTable = std::map<std::string, void*>;
// Registers a module built into this layer under a bare file name (matched without regard to
// case). A later registration of the same name adds to its exports.
void RegisterBuiltinModule(const std::string& name, const ExportTable& exports);
// Removes one export of a built-in module (GetProcAddress answers null for it) until restored.
void WithdrawBuiltinExport(const std::string& module, const std::string& exportName);
void RestoreBuiltinExports(const std::string& module);
// Makes a built-in module fail to load until restored.
void WithdrawBuiltinModule(const std::string& module);
void RestoreBuiltinModule(const std::string& module);

template <class F>
F GetProc(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

}  // namespace win
