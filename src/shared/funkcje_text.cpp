// Cleaning of texts for names and file names, the natural sort order and the digit-only key filter.
#include <string_view>

#include "shared/funkcje.h"
#include "win/input.h"

namespace {

// Pairs of (letter with diacritic, plain letter), in the order they are looked up.
constexpr std::u16string_view kTransliteration =
    u"ąaćcęełlńnóośsźzżzĄAĆCĘEŁLŃNÓOŚSŹZŻZŕráaâaăaäaĺlçcčcéeëeěeíiîiďdđdľlňnôoőoöořršsşsůuúuűuüuýyţtťtžzßs"
    u"ŔRÁAÂAĂAÄAĹLÇCČCÉEËEĚEÍIÎIĎDĐDĽLŇNÔOŐOÖOŘRŠSŞSŮUÚUŰUÜUÝYŢTŤTŽZ";
static_assert(kTransliteration.size() == 2 * 81);

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsAlphanumeric(char16_t c) { return IsDigit(c) || IsLetter(c); }

// The length in code units of the character at `i`: a surrogate pair is one character.
std::size_t CharLength(const std::u16string& s, std::size_t i)
{
    return i + 1 < s.size() && s[i] >= 0xD800 && s[i] <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF ? 2 : 1;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

String TransliterateDiacritics(const String& text)
{
    std::u16string s = Wide(text);
    for (char16_t& c : s) {
        if (c <= 126)
            continue;
        for (std::size_t i = 0; i < kTransliteration.size(); i += 2)
            if (kTransliteration[i] == c) {
                c = kTransliteration[i + 1];
                break;
            }
    }
    return Narrow(s);
}

String KeepAlphanumericOnly(const String& text, char16_t extra)
{
    std::u16string s = Wide(TransliterateDiacritics(text));
    std::u16string kept;
    int variant2 = -1;  // asked of the host only when a "-" is met
    for (char16_t c : s) {
        bool keep = IsAlphanumeric(c) || (extra != 0 && c == extra);
        if (!keep && c == u'-') {
            if (variant2 < 0)
                variant2 = IsAppVersion2() ? 1 : 0;
            keep = variant2 == 1;
        }
        if (keep)
            kept += c;
    }
    return Narrow(kept);
}

String ClearIfNoAlphanumeric(const String& text)
{
    for (char c : text)
        if (IsAlphanumeric(static_cast<unsigned char>(c)))
            return text;
    return String();
}

String RemoveInvalidFileNameChars(const String& text)
{
    static constexpr std::string_view invalid = "\\/:*?\"<>|";
    String result;
    result.reserve(text.size());
    for (char c : text)
        if (invalid.find(c) == std::string_view::npos)
            result += c;
    return result;
}

String GetTextBeforeParenthesis(const String& text)
{
    int open = Pos("(", text);
    if (open < 2)
        return text;
    return Trim(Copy(text, 1, open - 1));
}

String StripNumericSuffix(const String& text)
{
    if (text.empty())
        return "0";
    std::size_t start = text.size();
    while (start > 0 && IsDigit(static_cast<unsigned char>(text[start - 1])))
        --start;
    if (start == 0)
        return String();
    if (start < text.size() && text[start - 1] == '_')
        return text.substr(0, start - 1);
    return text;
}

int CompareNatural(const String& textA, const String& textB)
{
    // The rule recurses on what follows a common prefix; a loop walks the same way without
    // spending stack on long texts.
    const std::u16string a = Wide(textA), b = Wide(textB);
    std::size_t i = 0, j = 0;
    for (;;) {
        if (i >= a.size())
            return j >= b.size() ? 0 : -1;
        if (j >= b.size())
            return 1;
        bool digitA = IsDigit(a[i]), digitB = IsDigit(b[j]);
        if (digitA != digitB)
            return digitA ? -1 : 1;
        if (digitA) {
            std::size_t endA = i, endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            std::u16string runA = a.substr(i, endA - i), runB = b.substr(j, endB - j);
            if (runA != runB) {
                if (runA.size() != runB.size())
                    return runA.size() < runB.size() ? -1 : 1;
                return Sign(AnsiCompareStr(Narrow(runA), Narrow(runB)));
            }
            i = endA;
            j = endB;
            continue;
        }
        std::size_t lenA = CharLength(a, i), lenB = CharLength(b, j);
        if (a.compare(i, lenA, b, j, lenB) != 0)
            return Sign(AnsiCompareStr(Narrow(a.substr(i, lenA)), Narrow(b.substr(j, lenB))));
        i += lenA;
        j += lenB;
    }
}

bool NaturalLess(const String& a, const String& b) { return CompareNatural(a, b) < 0; }

void FilterDigitKeyPress(char16_t& key)
{
    if (IsDigit(key) || key == 8)
        return;
    if (GetKeyState(VK_CONTROL) < 0 && key != u' ')
        return;
    key = 0;
}
