#include "win/locale.h"

#include <algorithm>
#include <mutex>

#include "win/errors.h"
#include "win/strings.h"

namespace win {
namespace {
std::mutex localeMutex;
LocaleSettings& Current()
{
    static LocaleSettings settings = PolishLocale();
    return settings;
}
}  // namespace

LocaleSettings PolishLocale() { return LocaleSettings{}; }

LocaleSettings CurrentLocale()
{
    std::lock_guard lock(localeMutex);
    return Current();
}

void SetLocale(const LocaleSettings& settings)
{
    std::lock_guard lock(localeMutex);
    Current() = settings;
}

}  // namespace win

LCID GetUserDefaultLCID() { return 0x0415; }

int GetLocaleInfoW(LCID, LCTYPE type, LPWSTR data, int size)
{
    const win::LocaleSettings loc = win::CurrentLocale();
    std::string value;
    switch (type & 0xFFFF) {
    case LOCALE_SDECIMAL: value = loc.decimalSeparator; break;
    case LOCALE_STHOUSAND: value = loc.thousandSeparator; break;
    case LOCALE_SDATE: value = loc.dateSeparator; break;
    case LOCALE_STIME: value = loc.timeSeparator; break;
    case LOCALE_SSHORTDATE: value = loc.shortDateFormat; break;
    case LOCALE_SLONGDATE: value = loc.longDateFormat; break;
    case LOCALE_STIMEFORMAT: value = loc.timeFormat; break;
    case LOCALE_IDEFAULTANSICODEPAGE: value = std::to_string(loc.ansiCodePage); break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
    std::u16string wide = win::Utf8ToUtf16(value);
    int needed = static_cast<int>(wide.size()) + 1;
    if (size == 0)
        return needed;
    if (!data || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(wide.begin(), wide.end(), data);
    data[wide.size()] = 0;
    return needed;
}
