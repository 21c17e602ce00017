#include "hostapi/siblings.h"

#include "shared/funkcje.h"
#include "win/locale.h"

Variant GetVariable(const String& key, const String& moduleCode)
{
    Variant value;
    try {
        TSiblingModule zoltrix("Zoltrix.dll");
        if (auto getZm = zoltrix.Find<decltype(&_GetZm)>("_GetZm"))
            getZm(value, UnicodeString(key), UnicodeString(moduleCode));
    } catch (const std::exception&) {
        value = Variant();
    }
    return value;
}

bool GetSwitch(const String& key, const String& moduleCode)
{
    Variant value = GetVariable(key, moduleCode);
    if (value.IsNull())
        return false;
    try {
        return value.AsBoolean();
    } catch (const Exception&) {
        return false;
    }
}

Variant GetSetting(const String& key, const String& moduleCode, int userId, const Variant& defaultValue)
{
    Variant value;
    try {
        TSiblingModule vorne("vorne.dll");
        if (userId >= 1) {
            if (auto read = vorne.Find<decltype(&_PobierzUstawIdU)>("_PobierzUstawIdU"))
                read(value, UnicodeString(key), UnicodeString(moduleCode), userId, 0);
        } else if (auto read = vorne.Find<decltype(&_PobierzUstaw)>("_PobierzUstaw")) {
            read(value, UnicodeString(key), UnicodeString(moduleCode), 0);
        }
    } catch (const std::exception&) {
        value = Variant();
    }
    if (!value.IsEmpty() && !value.IsNull() && !CoerceVariant(value, VarType(defaultValue)))
        value = Variant::Null();
    // Only an unset value takes the default; without the host the value stays Empty.
    if (value.IsNull())
        return defaultValue;
    return value;
}

namespace {

// The first character of the user locale's decimal separator.
char16_t LocaleDecimalSeparator()
{
    WCHAR buffer[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 0 && buffer[0])
        return buffer[0];
    return FormatSettings().DecimalSeparator;
}

bool TryCast(Variant& v, TVarType type)
{
    try {
        v = VarAsType(v, type);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

bool CoerceVariant(Variant& v, int varType)
{
    const TVarType type = static_cast<TVarType>(varType);
    if (v.Type() == type)
        return true;
    const char16_t separator = LocaleDecimalSeparator();
    bool needsRepair = false;
    if (type == varDouble) {
        String text;
        try {
            text = VarToStr(v);
        } catch (const Exception&) {
        }
        needsRepair = (text.find('.') != String::npos && separator != u'.') ||
                      (text.find(',') != String::npos && separator != u',');
    }
    if (!needsRepair && TryCast(v, type))
        return true;
    if (type == varDouble && v.IsText()) {
        // Only the last non-digit is taken for the decimal mark: "1,234.5" stays unreadable.
        std::u16string text = Wide(v.AsString());
        for (std::size_t i = text.size(); i-- > 0;) {
            if (text[i] < u'0' || text[i] > u'9') {
                text[i] = separator;
                break;
            }
        }
        Variant repaired(Narrow(text));
        if (TryCast(repaired, varDouble)) {
            v = repaired;
            return true;
        }
        return false;
    }
    return false;
}

String GetShortDateFormat() { return FormatSettings().ShortDateFormat; }
