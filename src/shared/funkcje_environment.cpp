#include "shared/funkcje.h"
#include "win/process.h"

bool IsWindowsXP()
{
    // One zeroed record for both questions: the plain one leaves the product type 0.
    OSVERSIONINFOEXW info;
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (!GetVersionExW(&info)) {
        info = OSVERSIONINFOEXW();
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)))
            return false;
    }
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion == 5 &&
           (info.dwMinorVersion == 1 || info.dwMinorVersion == 2) && info.wProductType == VER_NT_WORKSTATION;
}
