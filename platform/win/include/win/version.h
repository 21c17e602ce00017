// File version information: the version block that the build writes into every binary of the
// product, read back from any file path, so a copied or renamed file keeps its version.
//
// GetFileVersionInfoSizeW answers 0 for a file that does not exist (ERROR_FILE_NOT_FOUND) and for
// one without a block (ERROR_RESOURCE_TYPE_NOT_FOUND), which includes every file that is not a
// binary of the product (text files, report templates). VerQueryValueW answers pointers into the
// caller's copy of the block:
//   "\"                                  the fixed information (VS_FIXEDFILEINFO)
//   "\VarFileInfo\Translation"           (WORD language, WORD code page) pairs; length in bytes
//   "\StringFileInfo\041504e2\CompanyName"  the zero-terminated UTF-16 value; length in characters
//                                           including the terminator
// The table name and the keys match without regard to case, as on Windows.
#pragma once

#include "win/types.h"

using PUINT = UINT*;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // VS_FFI_SIGNATURE
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;  // high word: major, low word: minor
    DWORD dwFileVersionLS;  // high word: release, low word: build
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
constexpr DWORD VS_FFI_FILEFLAGSMASK = 0x0000003F;

// dwFileFlags
constexpr DWORD VS_FF_DEBUG = 0x01;
constexpr DWORD VS_FF_PRERELEASE = 0x02;
constexpr DWORD VS_FF_PATCHED = 0x04;
constexpr DWORD VS_FF_PRIVATEBUILD = 0x08;
constexpr DWORD VS_FF_INFOINFERRED = 0x10;
constexpr DWORD VS_FF_SPECIALBUILD = 0x20;

// dwFileOS
constexpr DWORD VOS_UNKNOWN = 0x00000000;
constexpr DWORD VOS_DOS = 0x00010000;
constexpr DWORD VOS_OS216 = 0x00020000;
constexpr DWORD VOS_OS232 = 0x00030000;
constexpr DWORD VOS_NT = 0x00040000;
constexpr DWORD VOS__BASE = 0x00000000;
constexpr DWORD VOS__WINDOWS16 = 0x00000001;
constexpr DWORD VOS__PM16 = 0x00000002;
constexpr DWORD VOS__PM32 = 0x00000003;
constexpr DWORD VOS__WINDOWS32 = 0x00000004;
constexpr DWORD VOS_DOS_WINDOWS16 = 0x00010001;
constexpr DWORD VOS_DOS_WINDOWS32 = 0x00010004;
constexpr DWORD VOS_OS216_PM16 = 0x00020002;
constexpr DWORD VOS_OS232_PM32 = 0x00030003;
constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004;

// dwFileType
constexpr DWORD VFT_UNKNOWN = 0;
constexpr DWORD VFT_APP = 1;
constexpr DWORD VFT_DLL = 2;
constexpr DWORD VFT_DRV = 3;
constexpr DWORD VFT_FONT = 4;
constexpr DWORD VFT_VXD = 5;
constexpr DWORD VFT_STATIC_LIB = 7;

// dwFileSubtype of drivers
constexpr DWORD VFT2_UNKNOWN = 0;
constexpr DWORD VFT2_DRV_PRINTER = 1;
constexpr DWORD VFT2_DRV_KEYBOARD = 2;
constexpr DWORD VFT2_DRV_LANGUAGE = 3;
constexpr DWORD VFT2_DRV_DISPLAY = 4;
constexpr DWORD VFT2_DRV_MOUSE = 5;
constexpr DWORD VFT2_DRV_NETWORK = 6;
constexpr DWORD VFT2_DRV_SYSTEM = 7;
constexpr DWORD VFT2_DRV_INSTALLABLE = 8;
constexpr DWORD VFT2_DRV_SOUND = 9;
constexpr DWORD VFT2_DRV_COMM = 10;
constexpr DWORD VFT2_DRV_INPUTMETHOD = 11;
constexpr DWORD VFT2_DRV_VERSIONED_PRINTER = 12;
// dwFileSubtype of fonts
constexpr DWORD VFT2_FONT_RASTER = 1;
constexpr DWORD VFT2_FONT_VECTOR = 2;
constexpr DWORD VFT2_FONT_TRUETYPE = 3;

// Size in bytes of the file's version block (0 when it has none); *handle is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
// Copies the block into `data`. A buffer smaller than the block receives its beginning, and
// values cut off answer FALSE in VerQueryValueW; one too small for the fixed information fails
// with ERROR_INSUFFICIENT_BUFFER.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD len, LPVOID data);
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT len);
