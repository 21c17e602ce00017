#include "vcl/sysutils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include <unicode/uchar.h>

#include "vcl/collation.h"
#include "win/clock.h"
#include "win/files.h"
#include "win/locale.h"
#include "win/paths.h"

// ---- exceptions ----

void Abort() { throw EAbort("Operation aborted"); }

// ---- format settings ----

namespace {
TFormatSettings& Settings()
{
    static TFormatSettings settings;
    return settings;
}

char16_t FirstChar(const String& s, char16_t fallback)
{
    std::u16string w = win::Utf8ToUtf16(s);
    return w.empty() ? fallback : w[0];
}
}  // namespace

TFormatSettings& FormatSettings()
{
    static std::once_flag once;
    std::call_once(once, LoadFormatSettingsFromLocale);
    return Settings();
}

void LoadFormatSettingsFromLocale()
{
    win::LocaleSettings loc = win::CurrentLocale();
    TFormatSettings& s = Settings();
    s.DecimalSeparator = FirstChar(loc.decimalSeparator, u',');
    s.ThousandSeparator = loc.thousandSeparator;
    s.DateSeparator = FirstChar(loc.dateSeparator, u'.');
    s.TimeSeparator = FirstChar(loc.timeSeparator, u':');
    s.ShortDateFormat = loc.shortDateFormat;
    s.LongDateFormat = loc.longDateFormat;
    // Windows' "HH:mm:ss" becomes the class library's "hh:nn:ss".
    String t = loc.timeFormat;
    String converted;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == 'H')
            converted += 'h';
        else if (c == 'm')
            converted += 'n';
        else
            converted += c;
    }
    s.LongTimeFormat = converted;
    std::size_t lastSep = converted.rfind(':');
    s.ShortTimeFormat = lastSep != std::string::npos && converted.find(':') != lastSep ? converted.substr(0, lastSep)
                                                                                       : converted;
}

// ---- text helpers ----

std::u16string Wide(const String& s) { return win::Utf8ToUtf16(s); }
String Narrow(const std::u16string& s) { return win::Utf16ToUtf8(s); }

int Length(const String& s) { return static_cast<int>(Wide(s).size()); }

String Copy(const String& s, int index, int count)
{
    std::u16string w = Wide(s);
    if (index < 1)
        index = 1;
    if (count <= 0 || index > static_cast<int>(w.size()))
        return {};
    return Narrow(w.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

int Pos(const String& sub, const String& s)
{
    if (sub.empty())
        return 0;
    std::u16string w = Wide(s);
    std::size_t p = w.find(Wide(sub));
    return p == std::u16string::npos ? 0 : static_cast<int>(p) + 1;
}

int LastDelimiter(const String& delimiters, const String& s)
{
    std::u16string w = Wide(s);
    std::size_t p = w.find_last_of(Wide(delimiters));
    return p == std::u16string::npos ? 0 : static_cast<int>(p) + 1;
}

namespace {
bool IsTrimmed(unsigned char c) { return c <= ' '; }
}  // namespace

String Trim(const String& s) { return TrimLeft(TrimRight(s)); }

String TrimLeft(const String& s)
{
    std::size_t i = 0;
    while (i < s.size() && IsTrimmed(static_cast<unsigned char>(s[i])))
        ++i;
    return s.substr(i);
}

String TrimRight(const String& s)
{
    std::size_t n = s.size();
    while (n > 0 && IsTrimmed(static_cast<unsigned char>(s[n - 1])))
        --n;
    return s.substr(0, n);
}

String UpperCase(const String& s)
{
    String r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return r;
}

String LowerCase(const String& s)
{
    String r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return r;
}

namespace {
String MapCase(const String& s, bool upper)
{
    std::u16string w = Wide(s);
    for (char16_t& c : w)
        if (c < 0xD800 || c >= 0xE000)
            c = static_cast<char16_t>(upper ? u_toupper(c) : u_tolower(c));
    return Narrow(w);
}
}  // namespace

String AnsiUpperCase(const String& s) { return MapCase(s, true); }
String AnsiLowerCase(const String& s) { return MapCase(s, false); }

bool SameText(const String& a, const String& b) { return UpperCase(a) == UpperCase(b); }

int CompareText(const String& a, const String& b)
{
    String ua = UpperCase(a), ub = UpperCase(b);
    return ua < ub ? -1 : ua > ub ? 1 : 0;
}

int CompareStr(const String& a, const String& b) { return a < b ? -1 : a > b ? 1 : 0; }

int AnsiCompareText(const String& a, const String& b) { return vcl::CollateCompare(a, b, true); }
int AnsiCompareStr(const String& a, const String& b) { return vcl::CollateCompare(a, b, false); }
bool AnsiSameText(const String& a, const String& b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }

bool StartsText(const String& prefix, const String& s)
{
    return s.size() >= prefix.size() && AnsiSameText(s.substr(0, prefix.size()), prefix);
}

bool StartsStr(const String& prefix, const String& s) { return s.compare(0, prefix.size(), prefix) == 0; }

bool EndsStr(const String& suffix, const String& s)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool ContainsText(const String& s, const String& sub)
{
    return AnsiUpperCase(s).find(AnsiUpperCase(sub)) != String::npos;
}

String StringOfChar(char16_t c, int count) { return count > 0 ? Narrow(std::u16string(count, c)) : String(); }

String DupeString(const String& s, int count)
{
    String r;
    for (int i = 0; i < count; ++i)
        r += s;
    return r;
}

String AnsiQuotedStr(const String& s, char16_t quote)
{
    std::u16string w = Wide(s), r;
    r += quote;
    for (char16_t c : w) {
        r += c;
        if (c == quote)
            r += c;
    }
    r += quote;
    return Narrow(r);
}

String QuotedStr(const String& s) { return AnsiQuotedStr(s, u'\''); }

String StringReplace(const String& s, const String& oldPattern, const String& newPattern, int flags)
{
    if (oldPattern.empty())
        return s;
    bool all = flags & rfReplaceAll;
    bool ignoreCase = flags & rfIgnoreCase;
    std::u16string src = Wide(s), pat = Wide(oldPattern), rep = Wide(newPattern);
    std::u16string hay = ignoreCase ? Wide(AnsiUpperCase(s)) : src;
    std::u16string needle = ignoreCase ? Wide(AnsiUpperCase(oldPattern)) : pat;
    std::u16string out;
    std::size_t pos = 0;
    while (pos <= src.size()) {
        std::size_t hit = hay.find(needle, pos);
        if (hit == std::u16string::npos)
            break;
        out.append(src, pos, hit - pos);
        out += rep;
        pos = hit + needle.size();
        if (!all)
            break;
    }
    if (pos < src.size())
        out.append(src, pos, std::u16string::npos);
    return Narrow(out);
}

// ---- numbers ----

String IntToStr(std::int64_t value) { return std::to_string(value); }

String IntToHex(std::int64_t value, int digits)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(value));
    return buf;
}

bool TryStrToInt64(const String& text, std::int64_t& value)
{
    String s = TrimLeft(text);
    if (s.empty())
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return false;
    unsigned long long v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        if (v > (ULLONG_MAX - static_cast<unsigned>(d)) / static_cast<unsigned>(base))
            return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    if (base == 10 && v > static_cast<unsigned long long>(INT64_MAX) + (negative ? 1ULL : 0ULL))
        return false;
    value = negative ? static_cast<std::int64_t>(0ULL - v) : static_cast<std::int64_t>(v);
    return true;
}

bool TryStrToInt(const String& s, int& value)
{
    std::int64_t v;
    if (!TryStrToInt64(s, v))
        return false;
    if (v < INT32_MIN || v > INT32_MAX) {
        // Hexadecimal texts of up to 32 bits wrap, as the class library reads them.
        if (v >= 0 && v <= static_cast<std::int64_t>(UINT32_MAX) && (Pos("$", s) || Pos("0x", s) || Pos("0X", s))) {
            value = static_cast<int>(static_cast<std::uint32_t>(v));
            return true;
        }
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const String& s)
{
    int v;
    if (!TryStrToInt(s, v))
        throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

std::int64_t StrToInt64(const String& s)
{
    std::int64_t v;
    if (!TryStrToInt64(s, v))
        throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

int StrToIntDef(const String& s, int defaultValue)
{
    int v;
    return TryStrToInt(s, v) ? v : defaultValue;
}

bool TryStrToFloat(const String& text, double& value, const TFormatSettings& settings)
{
    std::u16string w = Wide(Trim(text));
    if (w.empty())
        return false;
    std::string ascii;
    for (char16_t c : w) {
        if (c == settings.DecimalSeparator)
            ascii += '.';
        else if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E')
            ascii += static_cast<char>(c);
        else
            return false;
    }
    if (ascii.find_first_of("0123456789") == std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(ascii.c_str(), &end);
    if (!end || *end != '\0' || errno == ERANGE)
        return false;
    value = v;
    return true;
}

bool TryStrToFloat(const String& s, double& value) { return TryStrToFloat(s, value, FormatSettings()); }

double StrToFloat(const String& s)
{
    double v;
    if (!TryStrToFloat(s, v))
        throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(const String& s, double defaultValue)
{
    double v;
    return TryStrToFloat(s, v) ? v : defaultValue;
}

String FloatToStr(double value, const TFormatSettings& settings)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    String s = buf;
    // "1.5E-05" -> "1,5E-5", as the class library writes exponents.
    std::size_t e = s.find('E');
    String mantissa = e == String::npos ? s : s.substr(0, e);
    String exponent;
    if (e != String::npos) {
        String ex = s.substr(e + 1);
        bool neg = !ex.empty() && ex[0] == '-';
        std::size_t k = (ex.empty() || ex[0] == '+' || ex[0] == '-') ? 1 : 0;
        while (k + 1 < ex.size() && ex[k] == '0')
            ++k;
        exponent = String("E") + (neg ? "-" : "") + ex.substr(k);
    }
    std::size_t dot = mantissa.find('.');
    if (dot != String::npos)
        mantissa = mantissa.substr(0, dot) + Narrow(std::u16string(1, settings.DecimalSeparator)) + mantissa.substr(dot + 1);
    return mantissa + exponent;
}

String FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

bool TryStrToBool(const String& s, bool& value)
{
    String t = Trim(s);
    if (SameText(t, "True")) {
        value = true;
        return true;
    }
    if (SameText(t, "False")) {
        value = false;
        return true;
    }
    double d;
    if (TryStrToFloat(t, d)) {
        value = d != 0;
        return true;
    }
    return false;
}

bool StrToBool(const String& s)
{
    bool v;
    if (!TryStrToBool(s, v))
        throw EConvertError("'" + s + "' is not a valid boolean value");
    return v;
}

String BoolToStr(bool value, bool useBoolStrs)
{
    if (useBoolStrs)
        return value ? "True" : "False";
    return value ? "-1" : "0";
}

// ---- Format ----

namespace {

[[noreturn]] void BadFormat(const String& format)
{
    throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
}

String Pad(const String& s, int width, bool left)
{
    int len = Length(s);
    if (width <= len)
        return s;
    String pad(static_cast<std::size_t>(width - len), ' ');
    return left ? s + pad : pad + s;
}

String GroupThousands(const String& digits, const String& sep)
{
    String out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits[static_cast<std::size_t>(i)];
    }
    return out;
}

String FixedText(double v, int precision, bool thousands, const TFormatSettings& fs)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", precision, v);
    String s = buf;
    bool neg = !s.empty() && s[0] == '-';
    if (neg)
        s.erase(0, 1);
    std::size_t dot = s.find('.');
    String intPart = dot == String::npos ? s : s.substr(0, dot);
    String frac = dot == String::npos ? String() : s.substr(dot + 1);
    if (thousands)
        intPart = GroupThousands(intPart, fs.ThousandSeparator);
    String r = intPart;
    if (!frac.empty())
        r += Narrow(std::u16string(1, fs.DecimalSeparator)) + frac;
    bool allZero = r.find_first_not_of("0.,\u00A0 ") == String::npos;
    return (neg && !allZero ? "-" : "") + r;
}

}  // namespace

String FormatList(const String& format, const std::vector<FormatArg>& args)
{
    const TFormatSettings& fs = FormatSettings();
    String out;
    std::size_t argIndex = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // [index:] [-] [width] [.prec] type
        auto readNumber = [&](int& value) -> bool {
            if (i < format.size() && format[i] == '*') {
                ++i;
                if (argIndex >= args.size() || !std::holds_alternative<std::int64_t>(args[argIndex]))
                    BadFormat(format);
                value = static_cast<int>(std::get<std::int64_t>(args[argIndex++]));
                return true;
            }
            bool any = false;
            value = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                value = value * 10 + (format[i] - '0');
                ++i;
                any = true;
            }
            return any;
        };
        std::size_t save = i;
        int number = 0;
        if (readNumber(number) && i < format.size() && format[i] == ':') {
            argIndex = static_cast<std::size_t>(number);
            ++i;
        } else {
            i = save;
        }
        bool left = false;
        if (i < format.size() && format[i] == '-') {
            left = true;
            ++i;
        }
        int width = 0;
        readNumber(width);
        int precision = -1;
        if (i < format.size() && format[i] == '.') {
            ++i;
            precision = 0;
            readNumber(precision);
        }
        if (i >= format.size())
            BadFormat(format);
        char type = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i++])));
        if (argIndex >= args.size())
            BadFormat(format);
        const FormatArg& arg = args[argIndex++];
        String text;
        switch (type) {
        case 'd':
        case 'u': {
            if (!std::holds_alternative<std::int64_t>(arg))
                BadFormat(format);
            std::int64_t v = std::get<std::int64_t>(arg);
            if (type == 'u')
                v = static_cast<std::int64_t>(static_cast<std::uint32_t>(v));
            String digits = std::to_string(v < 0 ? -static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
            if (precision > static_cast<int>(digits.size()))
                digits = String(static_cast<std::size_t>(precision) - digits.size(), '0') + digits;
            text = (v < 0 ? "-" : "") + digits;
            break;
        }
        case 'x': {
            if (!std::holds_alternative<std::int64_t>(arg))
                BadFormat(format);
            text = IntToHex(std::get<std::int64_t>(arg) & 0xFFFFFFFFLL, precision > 0 ? precision : 0);
            if (std::get<std::int64_t>(arg) > 0xFFFFFFFFLL || std::get<std::int64_t>(arg) < -0x80000000LL)
                text = IntToHex(std::get<std::int64_t>(arg), precision > 0 ? precision : 0);
            break;
        }
        case 'f':
        case 'n':
        case 'm':
        case 'e':
        case 'g': {
            double v;
            if (std::holds_alternative<double>(arg))
                v = std::get<double>(arg);
            else
                BadFormat(format);
            if (type == 'f')
                text = FixedText(v, precision < 0 ? 2 : precision, false, fs);
            else if (type == 'n' || type == 'm')
                text = FixedText(v, precision < 0 ? 2 : precision, true, fs);
            else if (type == 'g')
                text = FloatToStr(v, fs);
            else {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.*E", precision < 0 ? 14 : std::max(precision - 1, 0), v);
                text = buf;
                std::size_t dot = text.find('.');
                if (dot != String::npos)
                    text.replace(dot, 1, Narrow(std::u16string(1, fs.DecimalSeparator)));
            }
            break;
        }
        case 's': {
            if (std::holds_alternative<String>(arg))
                text = std::get<String>(arg);
            else
                BadFormat(format);
            if (precision >= 0)
                text = Copy(text, 1, precision);
            break;
        }
        case 'p': {
            char buf[32];
            std::uintptr_t p = std::holds_alternative<const void*>(arg)
                                   ? reinterpret_cast<std::uintptr_t>(std::get<const void*>(arg))
                                   : std::holds_alternative<std::int64_t>(arg)
                                         ? static_cast<std::uintptr_t>(std::get<std::int64_t>(arg))
                                         : (BadFormat(format), 0);
            std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(p));
            text = buf;
            break;
        }
        default: BadFormat(format);
        }
        out += Pad(text, width, left);
    }
    return out;
}

// ---- files ----

namespace {
bool IsDelimiter(char c) { return c == '\\' || c == '/'; }

std::size_t LastSeparator(const String& s)
{
    for (std::size_t i = s.size(); i > 0; --i)
        if (IsDelimiter(s[i - 1]) || s[i - 1] == ':')
            return i - 1;
    return String::npos;
}

struct stat StatOf(const String& name, bool& ok)
{
    struct stat st {};
    ok = !name.empty() && ::stat(win::NativePath(name).c_str(), &st) == 0;
    return st;
}
}  // namespace

bool IsPathDelimiter(const String& s, int index)
{
    return index >= 1 && index <= static_cast<int>(s.size()) && IsDelimiter(s[static_cast<std::size_t>(index - 1)]);
}

String ExtractFilePath(const String& fileName)
{
    std::size_t p = LastSeparator(fileName);
    return p == String::npos ? String() : fileName.substr(0, p + 1);
}

String ExtractFileDir(const String& fileName)
{
    std::size_t p = LastSeparator(fileName);
    if (p == String::npos)
        return {};
    if (p > 0 && IsDelimiter(fileName[p]) && fileName[p - 1] != ':' && !(p == 0))
        return fileName.substr(0, p);
    return fileName.substr(0, p + 1);
}

String ExtractFileName(const String& fileName)
{
    std::size_t p = LastSeparator(fileName);
    return p == String::npos ? fileName : fileName.substr(p + 1);
}

String ExtractFileExt(const String& fileName)
{
    String name = ExtractFileName(fileName);
    std::size_t dot = name.rfind('.');
    return dot == String::npos ? String() : name.substr(dot);
}

String ExtractFileDrive(const String& fileName)
{
    if (fileName.size() >= 2 && fileName[1] == ':')
        return fileName.substr(0, 2);
    if (fileName.size() >= 2 && IsDelimiter(fileName[0]) && IsDelimiter(fileName[1])) {
        std::size_t server = fileName.find_first_of("\\/", 2);
        if (server == String::npos)
            return fileName;
        std::size_t share = fileName.find_first_of("\\/", server + 1);
        return share == String::npos ? fileName : fileName.substr(0, share);
    }
    return {};
}

String ChangeFileExt(const String& fileName, const String& extension)
{
    String name = ExtractFileName(fileName);
    std::size_t dot = name.rfind('.');
    String base = dot == String::npos ? fileName : fileName.substr(0, fileName.size() - (name.size() - dot));
    return base + extension;
}

String IncludeTrailingPathDelimiter(const String& s)
{
    if (!s.empty() && IsDelimiter(s.back()))
        return s;
    return s + (s.find('/') != String::npos && s.find('\\') == String::npos ? "/" : "\\");
}

String ExcludeTrailingPathDelimiter(const String& s)
{
    if (!s.empty() && IsDelimiter(s.back()))
        return s.substr(0, s.size() - 1);
    return s;
}

// Through the Windows layer, so that the thread's last error tells why a name was not found.
bool FileExists(const String& fileName)
{
    if (fileName.empty())
        return false;
    DWORD a = GetFileAttributesW(win::Utf8ToUtf16(fileName).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const String& directory)
{
    if (directory.empty())
        return false;
    DWORD a = GetFileAttributesW(win::Utf8ToUtf16(directory).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDir(const String& directory)
{
    return !directory.empty() && ::mkdir(win::NativePath(directory).c_str(), 0777) == 0;
}

bool ForceDirectories(const String& directory)
{
    String dir = ExcludeTrailingPathDelimiter(directory);
    if (dir.empty())
        return false;
    if (DirectoryExists(dir))
        return true;
    String parent = ExtractFileDir(dir);
    if (!parent.empty() && parent != dir && !DirectoryExists(parent) && !ForceDirectories(parent))
        return false;
    return CreateDir(dir) || DirectoryExists(dir);
}

bool DeleteFile(const String& fileName)
{
    return !fileName.empty() && ::unlink(win::NativePath(fileName).c_str()) == 0;
}

bool RenameFile(const String& oldName, const String& newName)
{
    if (FileExists(newName) || DirectoryExists(newName))
        return false;
    return ::rename(win::NativePath(oldName).c_str(), win::NativePath(newName).c_str()) == 0;
}

// ---- dates ----

namespace {
constexpr std::int64_t kDelphiEpochFrom1970 = 25569;  // days from 1899-12-30 to 1970-01-01

std::int64_t DaysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

// Whole day and milliseconds of the day; the fraction of a negative date counts forward from
// its day, as the class library reads such dates.
void Split(TDateTime value, std::int64_t& day, std::int64_t& msOfDay)
{
    double v = value.Val();
    double whole = std::trunc(v);
    double frac = std::fabs(v - whole);
    std::int64_t ms = static_cast<std::int64_t>(std::llround(frac * MSecsPerDay));
    day = static_cast<std::int64_t>(whole);
    if (ms >= static_cast<std::int64_t>(MSecsPerDay)) {
        ms -= static_cast<std::int64_t>(MSecsPerDay);
        day += v < 0 ? -1 : 1;
    }
    msOfDay = ms;
}
}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInAMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    date = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                               kDelphiEpochFrom1970);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d))
        throw EConvertError("Invalid argument to date encode");
    return d;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& time)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime t;
    if (!TryEncodeTime(hour, minute, second, msec, t))
        throw EConvertError("Invalid argument to time encode");
    return t;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    double d = EncodeDate(year, month, day);
    double t = EncodeTime(hour, minute, second, msec);
    return d >= 0 ? d + t : d - t;
}

void DecodeDate(TDateTime date, WORD& year, WORD& month, WORD& day)
{
    std::int64_t d, ms;
    Split(date, d, ms);
    int y;
    unsigned m, dd;
    CivilFromDays(d - kDelphiEpochFrom1970, y, m, dd);
    year = static_cast<WORD>(y);
    month = static_cast<WORD>(m);
    day = static_cast<WORD>(dd);
}

void DecodeTime(TDateTime time, WORD& hour, WORD& minute, WORD& second, WORD& msec)
{
    std::int64_t d, ms;
    Split(time, d, ms);
    hour = static_cast<WORD>(ms / 3600000);
    minute = static_cast<WORD>(ms / 60000 % 60);
    second = static_cast<WORD>(ms / 1000 % 60);
    msec = static_cast<WORD>(ms % 1000);
}

void DecodeDateTime(TDateTime value, WORD& year, WORD& month, WORD& day, WORD& hour, WORD& minute, WORD& second,
                    WORD& msec)
{
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
}

int DayOfWeek(TDateTime date)
{
    std::int64_t d, ms;
    Split(date, d, ms);
    // 1899-12-30 was a Saturday.
    return static_cast<int>(((d % 7) + 7 + 6) % 7) + 1;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value.Val()); }

TDateTime TimeOf(TDateTime value) { return std::fabs(value.Val() - std::trunc(value.Val())); }

TDateTime IncDay(TDateTime value, int days) { return value.Val() + days; }

TDateTime IncMonth(TDateTime value, int months)
{
    WORD y, m, d;
    DecodeDate(value, y, m, d);
    int total = y * 12 + (m - 1) + months;
    int ny = total / 12, nm = total % 12 + 1;
    int nd = std::min<int>(d, DaysInAMonth(ny, nm));
    double t = TimeOf(value);
    return EncodeDate(ny, nm, nd).Val() + t;
}

TDateTime SystemTimeToDateTime(const SYSTEMTIME& st)
{
    return EncodeDate(st.wYear, st.wMonth, st.wDay).Val() + EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds).Val();
}

SYSTEMTIME DateTimeToSystemTime(TDateTime value)
{
    SYSTEMTIME st;
    DecodeDateTime(value, st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(value) - 1);
    return st;
}

TDateTime Now()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return SystemTimeToDateTime(st);
}

TDateTime Date() { return DateOf(Now()); }

TDateTime Time() { return TimeOf(Now()); }

TDateTime FileDateOf(const String& fileName)
{
    bool ok;
    struct stat st = StatOf(fileName, ok);
    if (!ok)
        return 0.0;
    std::int64_t utcMs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    win::Clock& c = win::GetClock();
    std::int64_t local = utcMs + (c.LocalMs() - c.UtcMs());
    return static_cast<double>(local) / MSecsPerDay + kDelphiEpochFrom1970;
}

// ---- FormatDateTime ----

namespace {

String Two(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

String Char16(char16_t c) { return Narrow(std::u16string(1, c)); }

// Whether an hour token is written on the 12-hour clock: the class library looks ahead from the
// token to the next "a" outside quotes (am/pm, a/p, ampm) and stops at the next hour token.
bool TwelveHourClockAfter(const String& format, std::size_t from)
{
    bool quoted = false;
    for (std::size_t p = from; p < format.size(); ++p) {
        char c = format[p];
        if (c == '\'' || c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == 'h' || c == 'H')) {
            return false;
        } else if (!quoted && (c == 'a' || c == 'A')) {
            String rest = UpperCase(format.substr(p, 5));
            return rest.compare(0, 5, "AM/PM") == 0 || rest.compare(0, 3, "A/P") == 0 || rest.compare(0, 4, "AMPM") == 0;
        }
    }
    return false;
}

void FormatInto(String& out, const String& format, TDateTime value, const TFormatSettings& fs, int depth)
{
    WORD year, month, day, hour, minute, second, msec;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    bool lastWasHour = false;
    std::size_t i = 0;
    // A run of the same character, as the class library counts it (case-sensitive: "Mm" is two
    // runs).
    auto count = [&]() {
        std::size_t n = 0;
        while (i + n < format.size() && format[i + n] == format[i])
            ++n;
        return n;
    };
    while (i < format.size()) {
        char c = format[i];
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '\'' || c == '"') {
            std::size_t end = format.find(c, i + 1);
            if (end == String::npos)
                end = format.size();
            out += format.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == '/') {
            out += Char16(fs.DateSeparator);
            ++i;
            continue;
        }
        if (c == ':') {
            out += Char16(fs.TimeSeparator);
            ++i;
            continue;
        }
        // Every letter is a token; "m" right after an hour token is the minute.
        bool minuteHere = false;
        if (std::isalpha(static_cast<unsigned char>(c))) {
            minuteHere = lc == 'm' && lastWasHour;
            lastWasHour = lc == 'h';
        }
        switch (lc) {
        case 'y': {
            std::size_t n = count();
            out += n <= 2 ? Two(year % 100) : Format("%.4d", static_cast<int>(year));
            i += n;
            continue;
        }
        case 'm': {
            std::size_t n = count();
            if (minuteHere) {
                out += n == 1 ? std::to_string(minute) : Two(minute);
            } else if (n == 1) {
                out += std::to_string(month);
            } else if (n == 2) {
                out += Two(month);
            } else if (n == 3) {
                out += fs.ShortMonthNames[month - 1];
            } else {
                out += fs.LongMonthNames[month - 1];
            }
            i += n;
            continue;
        }
        case 'd': {
            std::size_t n = count();
            int dow = DayOfWeek(value) - 1;
            if (n == 1)
                out += std::to_string(day);
            else if (n == 2)
                out += Two(day);
            else if (n == 3)
                out += fs.ShortDayNames[dow];
            else if (n == 4)
                out += fs.LongDayNames[dow];
            else if (n == 5 && depth < 2)
                FormatInto(out, fs.ShortDateFormat, value, fs, depth + 1);
            else if (depth < 2)
                FormatInto(out, fs.LongDateFormat, value, fs, depth + 1);
            i += n;
            continue;
        }
        case 'h': {
            std::size_t n = count();
            int h = hour;
            if (TwelveHourClockAfter(format, i + n)) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? std::to_string(h) : Two(h);
            i += n;
            continue;
        }
        case 'n': {
            std::size_t n = count();
            out += n == 1 ? std::to_string(minute) : Two(minute);
            i += n;
            continue;
        }
        case 's': {
            std::size_t n = count();
            out += n == 1 ? std::to_string(second) : Two(second);
            i += n;
            continue;
        }
        case 'z': {
            std::size_t n = count();
            out += n >= 3 ? Format("%.3d", static_cast<int>(msec)) : std::to_string(msec);
            i += n;
            continue;
        }
        case 't': {
            std::size_t n = count();
            if (depth < 2)
                FormatInto(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs, depth + 1);
            i += n;
            continue;
        }
        case 'c': {
            if (depth < 2) {
                FormatInto(out, fs.ShortDateFormat, value, fs, depth + 1);
                if (TimeOf(value).Val() != 0) {
                    out += ' ';
                    FormatInto(out, fs.LongTimeFormat, value, fs, depth + 1);
                }
            }
            ++i;
            continue;
        }
        case 'a': {
            String rest = UpperCase(format.substr(i));
            if (rest.compare(0, 5, "AM/PM") == 0) {
                String token = format.substr(i, 5);
                bool lower = token[0] == 'a';
                out += hour < 12 ? (lower ? "am" : "AM") : (lower ? "pm" : "PM");
                i += 5;
            } else if (rest.compare(0, 3, "A/P") == 0) {
                bool lower = format[i] == 'a';
                out += hour < 12 ? (lower ? "a" : "A") : (lower ? "p" : "P");
                i += 3;
            } else if (rest.compare(0, 4, "AMPM") == 0) {
                out += hour < 12 ? "AM" : "PM";
                i += 4;
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        default:
            out += c;
            ++i;
        }
    }
}

}  // namespace

String FormatDateTime(const String& format, TDateTime value, const TFormatSettings& settings)
{
    String out;
    FormatInto(out, format.empty() ? "c" : format, value, settings, 0);
    return out;
}

String FormatDateTime(const String& format, TDateTime value) { return FormatDateTime(format, value, FormatSettings()); }

String DateToStr(TDateTime value) { return FormatDateTime(FormatSettings().ShortDateFormat, value); }
String TimeToStr(TDateTime value) { return FormatDateTime(FormatSettings().LongTimeFormat, value); }
String DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

namespace {

// The order of day, month and year in the short date format: "dmy", "mdy" or "ymd".
String DateOrder(const String& format)
{
    String order;
    for (char c : LowerCase(format))
        if ((c == 'd' || c == 'm' || c == 'y') && order.find(c) == String::npos)
            order += c;
    return order.size() == 3 ? order : "dmy";
}

bool ParseNumbers(const std::u16string& text, std::vector<int>& numbers, std::vector<int>& widths)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] >= u'0' && text[i] <= u'9') {
            int v = 0, w = 0;
            while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
                v = v * 10 + (text[i] - u'0');
                ++i;
                ++w;
                if (w > 9)
                    return false;
            }
            numbers.push_back(v);
            widths.push_back(w);
        } else {
            ++i;
        }
    }
    return true;
}

bool ParseDatePart(const std::u16string& text, TDateTime& value)
{
    std::vector<int> n, w;
    if (!ParseNumbers(text, n, w) || n.size() < 2 || n.size() > 3)
        return false;
    String order = DateOrder(FormatSettings().ShortDateFormat);
    int day = 0, month = 0, year = 0;
    WORD cy, cm, cd;
    DecodeDate(Date(), cy, cm, cd);
    if (n.size() == 2) {
        // Without a year: day and month in the format's order, this year.
        bool dayFirst = order.find('d') < order.find('m');
        day = dayFirst ? n[0] : n[1];
        month = dayFirst ? n[1] : n[0];
        year = cy;
    } else {
        for (std::size_t k = 0; k < 3; ++k) {
            if (order[k] == 'd')
                day = n[k];
            else if (order[k] == 'm')
                month = n[k];
            else {
                year = n[k];
                if (w[k] <= 2) {
                    // Two-digit years fall into the century window around this year.
                    int century = (cy / 100) * 100;
                    year += century;
                    if (year > cy + 50)
                        year -= 100;
                }
            }
        }
    }
    return TryEncodeDate(year, month, day, value);
}

bool ParseTimePart(const std::u16string& text, TDateTime& value)
{
    std::vector<int> n, w;
    if (!ParseNumbers(text, n, w) || n.empty() || n.size() > 4)
        return false;
    int h = n[0], m = n.size() > 1 ? n[1] : 0, s = n.size() > 2 ? n[2] : 0, ms = n.size() > 3 ? n[3] : 0;
    String up = UpperCase(Narrow(text));
    if (up.find("PM") != String::npos && h < 12)
        h += 12;
    if (up.find("AM") != String::npos && h == 12)
        h = 0;
    return TryEncodeTime(h, m, s, ms, value);
}

bool OnlyDateChars(const std::u16string& t)
{
    for (char16_t c : t)
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'/' || c == u' ' ||
              c == FormatSettings().DateSeparator))
            return false;
    return true;
}

}  // namespace

bool TryStrToDate(const String& s, TDateTime& value)
{
    std::u16string t = Wide(Trim(s));
    if (t.empty() || !OnlyDateChars(t))
        return false;
    return ParseDatePart(t, value);
}

TDateTime StrToDate(const String& s)
{
    TDateTime v;
    if (!TryStrToDate(s, v))
        throw EConvertError("'" + s + "' is not a valid date");
    return v;
}

bool TryStrToDateTime(const String& s, TDateTime& value)
{
    String t = Trim(s);
    std::size_t space = t.find(' ');
    if (space == String::npos) {
        if (t.find(Narrow(std::u16string(1, FormatSettings().TimeSeparator))) != String::npos)
            return ParseTimePart(Wide(t), value);
        return TryStrToDate(t, value);
    }
    TDateTime d, tm;
    if (!TryStrToDate(t.substr(0, space), d) || !ParseTimePart(Wide(Trim(t.substr(space + 1))), tm))
        return false;
    value = d.Val() + tm.Val();
    return true;
}

TDateTime StrToDateTime(const String& s)
{
    TDateTime v;
    if (!TryStrToDateTime(s, v))
        throw EConvertError("'" + s + "' is not a valid date and time");
    return v;
}
