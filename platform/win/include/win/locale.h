// The user's locale: one stand-in for the whole process, switchable in tests.
#pragma once

#include <string>

#include "win/types.h"

using LCID = DWORD;
using LCTYPE = DWORD;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x0000000F;
constexpr LCTYPE LOCALE_SDATE = 0x0000001D;
constexpr LCTYPE LOCALE_STIME = 0x0000001E;
constexpr LCTYPE LOCALE_SSHORTDATE = 0x0000001F;
constexpr LCTYPE LOCALE_SLONGDATE = 0x00000020;
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x00001003;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x00001004;

namespace win {

struct LocaleSettings {
    std::string decimalSeparator = ",";
    std::string thousandSeparator = "\u00A0";
    std::string dateSeparator = ".";
    std::string timeSeparator = ":";
    std::string shortDateFormat = "dd.MM.yyyy";
    std::string longDateFormat = "d MMMM yyyy";
    std::string timeFormat = "HH:mm:ss";
    UINT ansiCodePage = 1250;
};

// The Polish user locale every installation of the host runs with.
LocaleSettings PolishLocale();
LocaleSettings CurrentLocale();
void SetLocale(const LocaleSettings& settings);

}  // namespace win

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
LCID GetUserDefaultLCID();
