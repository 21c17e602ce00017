// Variant conversions as tables: each value read as integer, double, boolean and text, the casts
// that must fail, VarAsType's exact result types and the type codes.
#include <optional>

#include <gtest/gtest.h>

#include "vcl/variants.h"

namespace {

struct ConversionCase {
    const char* name;
    Variant value;
    std::optional<int> asInteger;  // nullopt: the cast raises
    std::optional<double> asDouble;
    std::optional<bool> asBoolean;
    std::optional<String> asString;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class VariantConversion : public ::testing::TestWithParam<ConversionCase> {};

template <class T, class F>
void ExpectConversion(const std::optional<T>& expected, F convert, const char* what)
{
    SCOPED_TRACE(what);
    if (expected) {
        EXPECT_EQ(convert(), *expected);
    } else {
        EXPECT_THROW(convert(), EVariantTypeCastError);
    }
}

TEST_P(VariantConversion, ConvertsAsTheClassLibraryDoes)
{
    const ConversionCase& c = GetParam();
    ExpectConversion(c.asInteger, [&] { return c.value.AsInteger(); }, "integer");
    ExpectConversion(c.asDouble, [&] { return c.value.AsDouble(); }, "double");
    ExpectConversion(c.asBoolean, [&] { return c.value.AsBoolean(); }, "boolean");
    ExpectConversion(c.asString, [&] { return c.value.AsString(); }, "text");
}

const auto no = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Values, VariantConversion,
    ::testing::Values(
        ConversionCase{"Empty", Variant(), 0, 0.0, false, String("")},
        ConversionCase{"Null", Variant::Null(), no, no, no, no},
        ConversionCase{"Integer", Variant(42), 42, 42.0, true, String("42")},
        ConversionCase{"Zero", Variant(0), 0, 0.0, false, String("0")},
        ConversionCase{"Negative", Variant(-5), -5, -5.0, true, String("-5")},
        ConversionCase{"DoubleHalfDown", Variant(2.5), 2, 2.5, true, String("2,5")},  // half to even
        ConversionCase{"DoubleHalfUp", Variant(3.5), 4, 3.5, true, String("3,5")},
        ConversionCase{"True", Variant(true), -1, -1.0, true, String("True")},
        ConversionCase{"False", Variant(false), 0, 0.0, false, String("False")},
        ConversionCase{"TextInteger", Variant("12"), 12, 12.0, true, String("12")},
        ConversionCase{"TextLocaleDecimal", Variant("12,5"), 12, 12.5, true, String("12,5")},
        ConversionCase{"TextPointDecimal", Variant("12.5"), no, no, no, String("12.5")},  // comma locale
        ConversionCase{"TextTrue", Variant("True"), -1, -1.0, true, String("True")},
        ConversionCase{"TextFalseLower", Variant("false"), 0, 0.0, false, String("false")},
        ConversionCase{"TextWord", Variant("tak"), no, no, no, String("tak")},
        ConversionCase{"TextEmpty", Variant(""), no, no, no, String("")},
        ConversionCase{"TextHex", Variant("$1F"), 31, no, no, String("$1F")},
        ConversionCase{"AnsiText", Variant(AnsiString("Łódź")), no, no, no, String("Łódź")},
        ConversionCase{"Date", Variant(TDateTime(EncodeDateTime(2024, 3, 5, 7, 8, 9, 0))), 45356,
                       EncodeDateTime(2024, 3, 5, 7, 8, 9, 0).Val(), true, String("05.03.2024 07:08:09")},
        ConversionCase{"DateOnly", Variant(TDateTime(EncodeDate(2024, 3, 5))), 45356, 45356.0, true,
                       String("05.03.2024")},
        ConversionCase{"Int64", Variant(5000000000LL), no, 5e9, true, String("5000000000")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Variant, TypeCodesAreTheClassLibrarys)
{
    EXPECT_EQ(VarType(Variant()), 0);
    EXPECT_EQ(VarType(Variant::Null()), 1);
    EXPECT_EQ(VarType(Variant(static_cast<short>(1))), 2);
    EXPECT_EQ(VarType(Variant(1)), 3);
    EXPECT_EQ(VarType(Variant(1.0f)), 4);
    EXPECT_EQ(VarType(Variant(1.0)), 5);
    EXPECT_EQ(VarType(Variant(TDateTime(1.0))), 7);
    EXPECT_EQ(VarType(Variant(true)), 11);
    EXPECT_EQ(VarType(Variant(AnsiString("a"))), 0x100);
    EXPECT_EQ(VarType(Variant("a")), 0x102);
    EXPECT_EQ(VarType(Variant(UnicodeString(u"a"))), 0x102);
}

struct CastCase {
    Variant value;
    TVarType type;
    const char* text;  // the result as text; null: the cast raises
};

TEST(Variant, VarAsTypeAnswersExactlyTheTypeAskedFor)
{
    const CastCase cases[] = {
        {Variant("200"), varByte, "200"},
        {Variant(300), varByte, nullptr},
        {Variant(-1), varByte, nullptr},
        {Variant(-100), varShortInt, "-100"},
        {Variant(200), varShortInt, nullptr},
        {Variant(65535), varWord, "65535"},
        {Variant(65536), varWord, nullptr},
        {Variant(-32768), varSmallint, "-32768"},
        {Variant(40000), varSmallint, nullptr},
        {Variant("7"), varInteger, "7"},
        {Variant(7), varInt64, "7"},
        {Variant(7), varUInt64, "7"},
        {Variant(7), varLongWord, "7"},
        {Variant(1.23456), varCurrency, "1,2346"},
        {Variant(1.5), varSingle, "1,5"},
        {Variant("12,5"), varDouble, "12,5"},
        {Variant("12.5"), varDouble, nullptr},
        {Variant(1), varBoolean, "True"},
        {Variant("x"), varBoolean, nullptr},
        {Variant(12), varOleStr, "12"},
        {Variant(12), varString, "12"},
        {Variant(12), varUString, "12"},
        {Variant("05.03.2024"), varDate, "05.03.2024"},
        {Variant("31.02.2024"), varDate, nullptr},
        {Variant::Null(), varInteger, nullptr},
        {Variant::Null(), varUString, nullptr},
        {Variant::Null(), varNull, ""},
        {Variant(5), varEmpty, ""},
    };
    for (const CastCase& c : cases) {
        SCOPED_TRACE(VarTypeAsText(c.value.Type()) + " -> " + VarTypeAsText(c.type));
        if (!c.text) {
            EXPECT_THROW(VarAsType(c.value, c.type), EVariantTypeCastError);
            continue;
        }
        Variant r = VarAsType(c.value, c.type);
        EXPECT_EQ(r.Type(), c.type);
        EXPECT_EQ(VarToStr(r), c.text);
    }
}

TEST(Variant, CastErrorsNameBothTypes)
{
    try {
        Variant::Null().AsInteger();
        FAIL();
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (Integer)");
    }
    try {
        VarAsType(Variant("abc"), varDouble);
        FAIL();
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), "Could not convert variant of type (UnicodeString) into type (Double)");
    }
}

TEST(Variant, NullAndEmptyReadAsTextAndCompare)
{
    EXPECT_EQ(VarToStr(Variant::Null()), "");
    EXPECT_EQ(VarToStrDef(Variant::Null(), "brak"), "brak");
    EXPECT_EQ(VarToStrDef(Variant(), "brak"), "brak");
    EXPECT_TRUE(VarIsNull(Variant::Null()));
    EXPECT_FALSE(VarIsNull(Variant()));
    EXPECT_TRUE(VarIsEmpty(Variant()));
    EXPECT_TRUE(Variant::Null() == Variant::Null());
    EXPECT_FALSE(Variant::Null() == Variant(0));
    EXPECT_FALSE(Variant() == Variant::Null());
    EXPECT_TRUE(Variant(2) == Variant(2.0));
    EXPECT_TRUE(Variant("a") == Variant(AnsiString("a")));
}

}  // namespace
