// Text conversions: UTF-8 and UTF-16, Windows-1250 and -1252, the Windows conversion calls.
#include <gtest/gtest.h>

#include "core_support.h"
#include "win/errors.h"
#include "win/locale.h"
#include "win/strings.h"

using namespace core_test;

namespace {
const std::string kPangram = "Zażółć gęślą jaźń";
// The same in Windows-1250.
const std::string kPangram1250 = "Za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9 ja\x9F\xF1";
}  // namespace

TEST(WinStrings, Utf8AndUtf16RoundTripPolishLettersAndCharactersOutsideTheBmp)
{
    const std::string texts[] = {kPangram, "ZAŻÓŁĆ GĘŚLĄ JAŹŃ", "Trasa 🚚 → Kraków", "", "plain"};
    for (const std::string& t : texts) {
        std::u16string wide = win::Utf8ToUtf16(t);
        EXPECT_EQ(win::Utf16ToUtf8(wide), t);
    }
    std::u16string truck = win::Utf8ToUtf16("🚚");
    ASSERT_EQ(truck.size(), 2u);  // a surrogate pair
    EXPECT_EQ(truck[0], 0xD83D);
    EXPECT_EQ(truck[1], 0xDE9A);
    EXPECT_EQ(win::Utf8ToUtf16(kPangram), u"Zażółć gęślą jaźń");
    EXPECT_EQ(win::Utf8Length(kPangram), 17u);
    EXPECT_EQ(win::Utf8Length("🚚a"), 2u);
    EXPECT_EQ(win::WideLength(u"gęś"), 3u);
    EXPECT_EQ(win::WideLength(nullptr), 0u);
    EXPECT_EQ(lstrlenW(u"Łódź"), 4);
}

TEST(WinStrings, MalformedInputBecomesReplacementCharacters)
{
    struct Case {
        std::string utf8;
        std::u16string wide;
    };
    const Case cases[] = {
        {"a\xC5", u"a\uFFFD"},                       // cut short at the end
        {"\xC5z", u"\uFFFDz"},                       // continuation missing
        {"\x80", u"\uFFFD"},                         // stray continuation
        {"\xC0\xAF", u"\uFFFD\uFFFD"},               // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},     // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::Utf8ToUtf16(c.utf8), c.wide) << testing::PrintToString(c.utf8);
    // A lone surrogate in UTF-16 cannot be written as UTF-8.
    EXPECT_EQ(win::Utf16ToUtf8(std::u16string{u'a', char16_t(0xD800)}), "a\xEF\xBF\xBD");
    EXPECT_EQ(win::Utf16ToUtf8(std::u16string{char16_t(0xDC00), u'b'}), "\xEF\xBF\xBD" "b");
}

TEST(WinStrings, Windows1250BothWays)
{
    EXPECT_EQ(win::Utf8ToCodePage(kPangram, CP_WINDOWS_1250), kPangram1250);
    EXPECT_EQ(win::CodePageToUtf8(kPangram1250, CP_WINDOWS_1250), kPangram);
    EXPECT_EQ(win::Utf8ToCodePage("ZAŻÓŁĆ GĘŚLĄ JAŹŃ", CP_WINDOWS_1250),
              "ZA\xAF\xD3\xA3\xC6 G\xCA\x8CL\xA5 JA\x8F\xD1");
    EXPECT_EQ(win::Utf8ToCodePage("€ – „cudzysłów”", CP_WINDOWS_1250), "\x80 \x96 \x84" "cudzys\xB3\xF3w\x94");

    // Every byte comes back as itself.
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(win::Utf8ToCodePage(win::CodePageToUtf8(one, CP_WINDOWS_1250), CP_WINDOWS_1250), one) << b;
        EXPECT_EQ(win::Utf8ToCodePage(win::CodePageToUtf8(one, CP_WINDOWS_1252), CP_WINDOWS_1252), one) << b;
    }
}

TEST(WinStrings, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    EXPECT_EQ(win::Utf8ToCodePage("Ωmega 🚚 日本 ñ", CP_WINDOWS_1250), "?mega ? ?? ?");
    EXPECT_EQ(win::Utf8ToCodePage("ż ñ €", CP_WINDOWS_1252), "? \xF1 \x80");
    EXPECT_EQ(win::CodePageToUtf8("\xF1", CP_WINDOWS_1252), "ñ");
    EXPECT_EQ(win::CodePageToUtf8("\xF1", CP_WINDOWS_1250), "ń");
}

TEST(WinStrings, AnsiCodePageFollowsTheLocale)
{
    EXPECT_EQ(GetACP(), 1250u);
    EXPECT_EQ(win::Utf8ToCodePage("ł"), "\xB3");
    win::LocaleSettings western = win::PolishLocale();
    western.ansiCodePage = CP_WINDOWS_1252;
    win::SetLocale(western);
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(win::Utf8ToCodePage("łé"), "?\xE9");
    EXPECT_EQ(win::CodePageToUtf8("\xB3"), "³");
    win::SetLocale(win::PolishLocale());
    EXPECT_EQ(win::CodePageToUtf8("\xB3"), "ł");
}

TEST(WinStrings, MultiByteToWideCharMeasuresThenConverts)
{
    // -1: the terminator is counted and converted too.
    int needed = MultiByteToWideChar(CP_WINDOWS_1250, 0, kPangram1250.c_str(), -1, nullptr, 0);
    EXPECT_EQ(needed, 18);
    std::u16string out(needed, u'#');
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kPangram1250.c_str(), -1, out.data(), needed), needed);
    EXPECT_EQ(out, std::u16string(u"Zażółć gęślą jaźń") + u'\0');

    std::u16string utf8Out(4, u'#');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "łó🚚", 8, utf8Out.data(), 4), 4);
    EXPECT_EQ(utf8Out, u"łó🚚");

    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, utf8Out.data(), 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, utf8Out.data(), 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WinStrings, WideCharToMultiByteReportsTheDefaultCharacter)
{
    const char16_t* text = u"Łódź – 日本";
    BOOL usedDefault = TRUE;
    int needed = WideCharToMultiByte(CP_WINDOWS_1250, 0, text, -1, nullptr, 0, nullptr, &usedDefault);
    EXPECT_EQ(needed, 10);
    std::string out(needed, '#');
    EXPECT_EQ(WideCharToMultiByte(CP_WINDOWS_1250, 0, text, -1, out.data(), needed, nullptr, &usedDefault), needed);
    EXPECT_EQ(out, std::string("\xA3\xF3" "d\x9F \x96 ??", 9) + '\0');
    EXPECT_TRUE(usedDefault);

    out.assign(4, '#');
    EXPECT_EQ(WideCharToMultiByte(CP_WINDOWS_1250, 0, u"ab日", 3, out.data(), 4, "*", &usedDefault), 3);
    EXPECT_EQ(out.substr(0, 3), "ab*");
    EXPECT_EQ(out[3], '#');  // an explicit length writes no terminator
    EXPECT_TRUE(usedDefault);

    EXPECT_EQ(WideCharToMultiByte(CP_WINDOWS_1250, 0, u"żółw", 4, out.data(), 4, nullptr, &usedDefault), 4);
    EXPECT_EQ(out, "\xBF\xF3\xB3w");
    EXPECT_FALSE(usedDefault);

    std::string utf8(8, '#');
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"łó", 2, utf8.data(), 8, nullptr, nullptr), 4);
    EXPECT_EQ(utf8.substr(0, 4), "łó");

    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"łó", 2, utf8.data(), 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}
