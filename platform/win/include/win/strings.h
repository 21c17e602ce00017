// Text conversions between the program's UTF-8, Windows' UTF-16 and the ANSI code page
// (Windows-1250 unless the locale stand-in says otherwise).
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF8 = 65001;
constexpr UINT CP_WINDOWS_1250 = 1250;
constexpr UINT CP_WINDOWS_1252 = 1252;

namespace win {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Converts between UTF-8 and an 8-bit code page (1250 or 1252; CP_ACP is the locale's).
// Characters the code page lacks become '?', as WideCharToMultiByte's default character.
std::string Utf8ToCodePage(std::string_view text, UINT codePage = CP_ACP);
std::string CodePageToUtf8(std::string_view bytes, UINT codePage = CP_ACP);
// Length of a zero-terminated wide text.
std::size_t WideLength(LPCWSTR text);
// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view text);

}  // namespace win

UINT GetACP();
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                        LPCSTR defaultChar, BOOL* usedDefault);
int lstrlenW(LPCWSTR text);
