#include "win/strings.h"

#include <algorithm>
#include <array>

#include "win/errors.h"
#include "win/locale.h"

namespace win {
namespace {

// Bytes 0x80-0xFF of Windows-1250 and Windows-1252. Bytes the code page leaves undefined map to
// the control character of the same number, as Windows' own conversion does.
constexpr std::array<char16_t, 128> kCp1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

constexpr std::array<char16_t, 32> kCp1252Low = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

UINT Resolve(UINT codePage) { return codePage == CP_ACP || codePage == CP_OEMCP ? GetACP() : codePage; }

char16_t ByteToUnicode(unsigned char b, UINT codePage)
{
    if (b < 0x80)
        return b;
    if (codePage == CP_WINDOWS_1252)
        return b < 0xA0 ? kCp1252Low[b - 0x80] : static_cast<char16_t>(b);
    return kCp1250[b - 0x80];
}

int UnicodeToByte(char32_t c, UINT codePage)
{
    if (c < 0x80)
        return static_cast<int>(c);
    if (codePage == CP_WINDOWS_1252) {
        if (c >= 0xA0 && c <= 0xFF)
            return static_cast<int>(c);
        for (std::size_t i = 0; i < kCp1252Low.size(); ++i)
            if (kCp1252Low[i] == c)
                return static_cast<int>(0x80 + i);
        return -1;
    }
    for (std::size_t i = 0; i < kCp1250.size(); ++i)
        if (kCp1250[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

// Decodes one UTF-8 sequence; malformed input (bad or missing continuation bytes, overlong forms,
// surrogates, values above U+10FFFF) yields U+FFFD and consumes one byte.
char32_t DecodeUtf8(std::string_view s, std::size_t& i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char n = static_cast<unsigned char>(s[i + k]);
        if ((n & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

void EncodeUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = DecodeUtf8(text, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        EncodeUtf8(cp, out);
    }
    return out;
}

namespace {
std::string ToCodePage(std::string_view text, UINT codePage, char defaultChar, bool* usedDefault)
{
    codePage = Resolve(codePage);
    if (codePage == CP_UTF8)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        int b = UnicodeToByte(DecodeUtf8(text, i), codePage);
        if (b < 0 && usedDefault)
            *usedDefault = true;
        out += b < 0 ? defaultChar : static_cast<char>(b);
    }
    return out;
}
}  // namespace

std::string Utf8ToCodePage(std::string_view text, UINT codePage)
{
    return ToCodePage(text, codePage, '?', nullptr);
}

std::string CodePageToUtf8(std::string_view bytes, UINT codePage)
{
    codePage = Resolve(codePage);
    if (codePage == CP_UTF8)
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        EncodeUtf8(ByteToUnicode(static_cast<unsigned char>(c), codePage), out);
    return out;
}

std::size_t WideLength(LPCWSTR text)
{
    if (!text)
        return 0;
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

std::size_t Utf8Length(std::string_view text)
{
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

}  // namespace win

UINT GetACP() { return win::CurrentLocale().ansiCodePage; }

int lstrlenW(LPCWSTR text) { return static_cast<int>(win::WideLength(text)); }

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR src, int srcLen, LPWSTR dst, int dstLen)
{
    if (!src) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string_view in = srcLen < 0 ? std::string_view(src, std::char_traits<char>::length(src) + 1)
                                     : std::string_view(src, static_cast<std::size_t>(srcLen));
    std::u16string wide = win::Utf8ToUtf16(win::CodePageToUtf8(in, codePage));
    int needed = static_cast<int>(wide.size());
    if (dstLen == 0)
        return needed;
    if (!dst || dstLen < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(wide.begin(), wide.end(), dst);
    return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int srcLen, LPSTR dst, int dstLen, LPCSTR defaultChar,
                        BOOL* usedDefault)
{
    if (!src) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t n = srcLen < 0 ? win::WideLength(src) + 1 : static_cast<std::size_t>(srcLen);
    std::string utf8 = win::Utf16ToUtf8(std::u16string_view(src, n));
    bool defaulted = false;
    std::string bytes = win::ToCodePage(utf8, codePage, defaultChar && *defaultChar ? *defaultChar : '?', &defaulted);
    if (usedDefault)
        *usedDefault = defaulted ? TRUE : FALSE;
    int needed = static_cast<int>(bytes.size());
    if (dstLen == 0)
        return needed;
    if (!dst || dstLen < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(bytes.begin(), bytes.end(), dst);
    return needed;
}
