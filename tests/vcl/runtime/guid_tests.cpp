// GUIDs: the braced text form both ways, its rejections, comparison and new GUIDs.
#include <set>

#include <gtest/gtest.h>

#include "vcl/guid.h"

namespace {

TGUID Sample()
{
    TGUID g;
    g.D1 = 0x01234567;
    g.D2 = 0x89AB;
    g.D3 = 0xCDEF;
    const std::uint8_t d4[8] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    std::copy(d4, d4 + 8, g.D4);
    return g;
}

TEST(Guid, FormatsTheBracedUpperCaseFormAndReadsItBack)
{
    EXPECT_EQ(GUIDToString(Sample()), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
    EXPECT_EQ(StringToGUID("{01234567-89AB-CDEF-FEDC-BA9876543210}"), Sample());
    // Lower-case digits are read as well.
    EXPECT_EQ(StringToGUID("{01234567-89ab-cdef-fedc-ba9876543210}"), Sample());
    EXPECT_EQ(GUIDToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(StringToGUID("{00000000-0000-0000-0000-000000000000}"), GUID_NULL);
}

class BadGuidText : public ::testing::TestWithParam<const char*> {};

TEST_P(BadGuidText, RaisesTheConversionErrorWithTheText)
{
    const std::string text = GetParam();
    try {
        StringToGUID(text);
        FAIL() << "no error for " << text;
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + text + "' is not a valid GUID value");
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, BadGuidText,
                         ::testing::Values("", "01234567-89AB-CDEF-FEDC-BA9876543210",  // no braces
                                           "{01234567-89AB-CDEF-FEDC-BA987654321}",     // one digit short
                                           "{01234567-89AB-CDEF-FEDC-BA98765432100}",   // one too many
                                           "{0123456789AB-CDEF-FEDC-BA98-76543210}",    // hyphens misplaced
                                           "{01234567-89AB-CDEF-FEDCBBA9876543210}",    // a hyphen missing
                                           "{0123456G-89AB-CDEF-FEDC-BA9876543210}",    // not hexadecimal
                                           "{01234567-89AB-CDEF-FEDC-BA987654321 }",    // a blank
                                           " {01234567-89AB-CDEF-FEDC-BA987654321}",    // leading blank
                                           "(01234567-89AB-CDEF-FEDC-BA9876543210)",    // other brackets
                                           "{-1234567-89AB-CDEF-FEDC-BA9876543210}"));

TEST(Guid, ComparesAllSixteenBytes)
{
    TGUID a = Sample();
    for (int byte = 0; byte < 16; ++byte) {
        TGUID b = a;
        reinterpret_cast<std::uint8_t*>(&b)[byte] ^= 1;
        EXPECT_FALSE(IsEqualGUID(a, b)) << "byte " << byte;
        EXPECT_TRUE(a != b);
    }
    EXPECT_TRUE(IsEqualGUID(a, Sample()));
    EXPECT_TRUE(GUID_NULL.IsEmpty());
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_TRUE(TGUID::Empty() == GUID_NULL);
}

TEST(Guid, CreateGUIDMakesDistinctVersionFourGuids)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        TGUID g;
        ASSERT_EQ(CreateGUID(g), 0);
        EXPECT_FALSE(g.IsEmpty());
        EXPECT_EQ(g.D3 >> 12, 4);                // version 4
        EXPECT_EQ(g.D4[0] & 0xC0, 0x80);         // variant 10xx
        std::string text = GUIDToString(g);
        EXPECT_EQ(text.size(), 38u);
        EXPECT_EQ(StringToGUID(text), g);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
