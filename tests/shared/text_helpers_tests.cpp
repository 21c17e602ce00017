// Cleaning of texts, the natural order and the digit-only key filter.
#include <algorithm>
#include <vector>

#include "services_fixture.h"
#include "win/input.h"

namespace {

using sharedtest::ServicesTest;

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(TransliterateDiacriticsTest, EveryLetterOfTheTableBecomesItsPlainLetter)
{
    EXPECT_EQ(TransliterateDiacritics("ąćęłńóśźżĄĆĘŁŃÓŚŹŻŕáâăäĺçčéëěíîďđľňôőöřšşůúűüýţťžß"
                                      "ŔÁÂĂÄĹÇČÉËĚÍÎĎĐĽŇÔŐÖŘŠŞŮÚŰÜÝŢŤŽ"),
              "acelnoszzACELNOSZZraaaalcceeeiiddlnooorssuuuuyttzs"
              "RAAAALCCEEEIIDDLNOOORSSUUUUYTTZ");
}

TEST(TransliterateDiacriticsTest, OtherCharactersStay)
{
    const TextCase cases[] = {
        {"Zażółć gęślą jaźń", "Zazolc gesla jazn"},
        {"Straße", "Strase"},  // one "s" for "ß"
        {"ÆøÅ€ŒĦ", "ÆøÅ€ŒĦ"},   // not in the table
        {"abc 123 ~!@", "abc 123 ~!@"},
        {"", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(TransliterateDiacritics(c.input), c.expected) << c.input;
}

TEST(TextCleaningTest, ClearIfNoAlphanumericKeepsTextsWithAnAsciiLetterOrDigit)
{
    const TextCase cases[] = {
        {"Łódź", "Łódź"}, {"-7-", "-7-"}, {"---", ""}, {"", ""}, {"ąę", ""}, {" \t", ""}, {"x", "x"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(ClearIfNoAlphanumeric(c.input), c.expected) << c.input;
}

TEST(TextCleaningTest, RemoveInvalidFileNameCharsRemovesTheNineReservedCharacters)
{
    const TextCase cases[] = {
        {"a\\b/c:d*e?f\"g<h>i|j", "abcdefghij"},
        {"Łódź 2024.txt", "Łódź 2024.txt"},
        {"\\/:*?\"<>|", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(RemoveInvalidFileNameChars(c.input), c.expected) << c.input;
}

TEST(TextCleaningTest, GetTextBeforeParenthesisTrimsTheTextBeforeTheFirstParenthesis)
{
    const TextCase cases[] = {
        {"Praha (CZ)", "Praha"},
        {"  Nowy Sącz  (PL) (x)", "Nowy Sącz"},
        {"a(b)", "a"},                // "(" at position 2
        {"(CZ) Praha", "(CZ) Praha"},  // at position 1: unchanged, not trimmed
        {"Brno ", "Brno "},           // none: unchanged
        {"", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(GetTextBeforeParenthesis(c.input), c.expected) << c.input;
}

TEST(TextCleaningTest, StripNumericSuffixRemovesOnlyAnUnderscoredTrailingNumber)
{
    const TextCase cases[] = {
        {"abc_12", "abc"},
        {"abc12", "abc12"},
        {"123", ""},
        {"_7", ""},
        {"", "0"},
        {"Tlista_form_3", "Tlista_form"},
        {"a_1_2", "a_1"},  // one suffix only
        {"abc_", "abc_"},  // no digits after the underscore
        {"abc_x1", "abc_x1"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(StripNumericSuffix(c.input), c.expected) << c.input;
}

class KeepAlphanumericOnlyTest : public ServicesTest {};

TEST_F(KeepAlphanumericOnlyTest, KeepsDigitsLettersTheExtraCharacterAndTheDashOfVariant2)
{
    struct Case {
        int variant;
        const char* input;
        char16_t extra;
        const char* expected;
    };
    const Case cases[] = {
        {4, "Łódź-1", 0, "Lodz1"},
        {2, "Łódź-1", 0, "Lodz-1"},
        {4, "Łódź-1", u'-', "Lodz-1"},
        {4, "a_b c.d", u'_', "a_bcd"},
        {2, "a_b -c", 0, "ab-c"},
        {4, "Kraków (PL) #2", 0, "KrakowPL2"},
        {4, "ąę", 0, "ae"},
        {4, "", 0, ""},
    };
    for (const Case& c : cases) {
        host->WriteSettings("[Aplikacja]\nwariant=" + std::to_string(c.variant) + "\n");
        EXPECT_EQ(KeepAlphanumericOnly(c.input, c.extra), c.expected) << c.input << " in variant " << c.variant;
    }
}

TEST_F(KeepAlphanumericOnlyTest, WithoutTheHostTheDashIsRemoved)
{
    host->Remove("revlin.dll");
    host->Remove("Kelmont.dll");
    EXPECT_EQ(KeepAlphanumericOnly("Łódź-1"), "Lodz1");
}

struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(CompareNaturalTest, OrdersNumbersByValueAndOtherCharactersByTheLocale)
{
    const CompareCase cases[] = {
        {"a2", "a10", -1},
        {"10", "9", 1},
        {"007", "7", 1},   // the longer run
        {"a01", "a1", 1},
        {"7", "007", -1},
        {"x1b", "x1c", -1},
        {"x12b", "x12a", 1},
        {"abc", "abc", 0},
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"ab", "abc", -1},
        {"1a", "a", -1},   // a digit before a letter
        {"a", "1a", 1},
        {"a", " ", 1},
        {"ą", "z", -1},    // Polish order, not code points
        {"ł", "m", -1},
        {"ą", "b", -1},
        {"a", "ą", -1},
        {"Zebra10", "Zebra9", 1},
        {"plik 2 wersja 10", "plik 2 wersja 9", 1},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(CompareNatural(c.a, c.b), c.expected) << c.a << " : " << c.b;
        EXPECT_EQ(NaturalLess(c.a, c.b), c.expected < 0) << c.a << " : " << c.b;
    }
}

TEST(CompareNaturalTest, IsCaseSensitiveAndAntisymmetric)
{
    int upperFirst = CompareNatural("A", "a");
    EXPECT_NE(upperFirst, 0);
    EXPECT_EQ(CompareNatural("a", "A"), -upperFirst);
    EXPECT_EQ(CompareNatural("xA1", "xa1"), upperFirst);
}

TEST(CompareNaturalTest, SortsAListNaturally)
{
    std::vector<String> items = {"a10", "b", "a2", "", "10", "9", "a1", "007", "7", "a", "Łódź", "Lublin"};
    std::sort(items.begin(), items.end(), NaturalLess);
    EXPECT_EQ(items, (std::vector<String>{"", "7", "9", "10", "007", "a", "a1", "a2", "a10", "b", "Lublin", "Łódź"}));
}

TEST(CompareNaturalTest, LongEqualTextsCompareWithoutExhaustingTheStack)
{
    String a(200000, 'x'), b(200000, 'x');
    EXPECT_EQ(CompareNatural(a, b), 0);
    b.back() = 'y';
    EXPECT_EQ(CompareNatural(a, b), -1);
}

class FilterDigitKeyPressTest : public ::testing::Test {
protected:
    void TearDown() override { win::SetKeyDown(VK_CONTROL, false); }
};

TEST_F(FilterDigitKeyPressTest, LetsThroughDigitsBackspaceAndCtrlKeysOtherThanTheBlank)
{
    struct Case {
        char16_t key;
        bool ctrl;
        bool kept;
    };
    const Case cases[] = {
        {u'0', false, true}, {u'9', false, true}, {8, false, true},     {u'a', false, false},
        {u' ', false, false}, {u'-', false, false}, {u',', false, false}, {u'ą', false, false},
        {13, false, false},  {3, true, true},     {22, true, true},     {u'a', true, true},
        {u' ', true, false}, {u'5', true, true},
    };
    for (const Case& c : cases) {
        win::SetKeyDown(VK_CONTROL, c.ctrl);
        char16_t key = c.key;
        FilterDigitKeyPress(key);
        EXPECT_EQ(key, c.kept ? c.key : 0) << "key " << static_cast<int>(c.key) << (c.ctrl ? " with Ctrl" : "");
    }
}

}  // namespace
