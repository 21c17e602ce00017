// A module's raw resources, which the build writes into the binary (kyv_resources): found by name
// and type, read from the module's file (for a null module the executable's path setting, so a
// test that points it at a copy of the executable reads that copy).
//
// Names and types are texts matched without regard to case, or numbers made with
// MAKEINTRESOURCEW (a text "#123" is the number 123, as on Windows). A module file is read once
// per modification time; the data stays valid for the life of the process, even after the file
// changed. Errors: ERROR_RESOURCE_DATA_NOT_FOUND for a module without resources,
// ERROR_RESOURCE_TYPE_NOT_FOUND when no resource has the type, ERROR_RESOURCE_NAME_NOT_FOUND when
// none of that type has the name.
#pragma once

#include "win/types.h"

inline LPWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); }
inline bool IS_INTRESOURCE(LPCWSTR name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

#define RT_RCDATA MAKEINTRESOURCEW(10)

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// The resource's bytes; read-only.
LPVOID LockResource(HGLOBAL data);
// Resources are never unloaded; answers FALSE, as on Windows.
BOOL FreeResource(HGLOBAL data);
