// Settings readers: module switches and settings through the host's modules, the coercion to the
// default's type with its decimal-mark repair, and the answers without the host.
#include "services_fixture.h"
#include "win/locale.h"

namespace {

using sharedtest::ServicesTest;

const char* const kSettings =
    "[Zmienne.YRB]\n"
    "przelacznik=True\n"
    "tekst=abc\n"
    "[Ustawienia.YRB]\n"
    "globalny=12.5\n"
    "[Ustawienia.YRB.5]\n"
    "kwota=12.5\n"
    "kwota_przecinek=3,75\n"
    "zla_kwota=1,234.5\n"
    "flaga_zla=moze\n"
    "flaga=True\n"
    "pusta=null\n"
    "liczba=7\n";

class SettingsTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        host->WriteSettings(kSettings);
    }
    void TearDown() override
    {
        win::SetLocale(win::PolishLocale());
        LoadFormatSettingsFromLocale();
        ServicesTest::TearDown();
    }
    static void UsePointLocale()
    {
        win::LocaleSettings l = win::PolishLocale();
        l.decimalSeparator = ".";
        l.thousandSeparator = ",";
        win::SetLocale(l);
        LoadFormatSettingsFromLocale();
    }
};

TEST_F(SettingsTest, GetVariableAsksTheSettingsModuleByKeyAndModuleCode)
{
    Variant v = GetVariable("przelacznik", "YRB");
    EXPECT_EQ(VarType(v), varBoolean);
    EXPECT_TRUE(v.AsBoolean());
    // The host compares module codes without regard to case: "Yrb" is the same module.
    EXPECT_TRUE(GetVariable("PRZELACZNIK", "Yrb").AsBoolean());
    EXPECT_EQ(GetVariable("tekst", "YRB").AsString(), "abc");
    EXPECT_TRUE(GetVariable("brak", "YRB").IsNull());  // the host's answer for an unset switch
    EXPECT_TRUE(GetVariable("przelacznik", "INNY").IsNull());
}

TEST_F(SettingsTest, WithoutTheSettingsModuleGetVariableIsEmpty)
{
    host->Remove("Zoltrix.dll");
    EXPECT_TRUE(GetVariable("przelacznik", "YRB").IsEmpty());
    host->Copy("revlin.dll", "Zoltrix.dll");  // a module without the export
    EXPECT_TRUE(GetVariable("przelacznik", "YRB").IsEmpty());
}

struct SettingCase {
    const char* key;
    int userId;
    Variant defaultValue;
    Variant expected;
    TVarType expectedType;
};

TEST_F(SettingsTest, GetSettingCoercesToTheDefaultsTypeOrGivesTheDefault)
{
    const SettingCase cases[] = {
        {"kwota", 5, Variant(0.0), Variant(12.5), varDouble},           // a point on a comma locale
        {"kwota_przecinek", 5, Variant(0.0), Variant(3.75), varDouble},
        {"zla_kwota", 5, Variant(-1.0), Variant(-1.0), varDouble},      // only the last mark is repaired
        {"flaga_zla", 5, Variant(true), Variant(true), varBoolean},     // not a boolean: the default
        {"flaga_zla", 5, Variant(false), Variant(false), varBoolean},
        {"flaga", 5, Variant(false), Variant(true), varBoolean},
        {"pusta", 5, Variant(9), Variant(9), varInteger},               // Null: the default
        {"brak", 5, Variant(String("dom")), Variant(String("dom")), varUString},
        {"liczba", 5, Variant(String("x")), Variant(String("7")), varUString},
        {"liczba", 5, Variant(0.0), Variant(7.0), varDouble},
        {"kwota", 5, Variant(0), Variant(0), varInteger},               // "12.5" is no integer here
        {"globalny", 0, Variant(0.0), Variant(12.5), varDouble},        // user id 0: the global setting
        {"globalny", -3, Variant(0.0), Variant(12.5), varDouble},
        {"globalny", 5, Variant(-1.0), Variant(-1.0), varDouble},       // not among the user's settings
        {"kwota", 0, Variant(-1.0), Variant(-1.0), varDouble},
        {"KWOTA", 5, Variant(0.0), Variant(12.5), varDouble},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " for user " + std::to_string(c.userId));
        Variant v = GetSetting(c.key, "YRB", c.userId, c.defaultValue);
        EXPECT_EQ(VarType(v), c.expectedType);
        EXPECT_TRUE(v == c.expected) << VarToStr(v);
    }
    EXPECT_DOUBLE_EQ(GetSetting("kwota", "Yrb", 5, Variant(0.0)).AsDouble(), 12.5);
}

TEST_F(SettingsTest, OnAPointLocaleTheCommaIsRepairedInstead)
{
    UsePointLocale();
    EXPECT_TRUE(GetSetting("kwota", "YRB", 5, Variant(0.0)) == Variant(12.5));
    EXPECT_TRUE(GetSetting("kwota_przecinek", "YRB", 5, Variant(0.0)) == Variant(3.75));
    // The last non-digit is the point already; the comma before it stays and the text is unreadable.
    EXPECT_TRUE(GetSetting("zla_kwota", "YRB", 5, Variant(-1.0)) == Variant(-1.0));
}

TEST_F(SettingsTest, WithoutTheDataModuleGetSettingIsEmptyNotTheDefault)
{
    host->Remove("vorne.dll");
    Variant v = GetSetting("flaga", "YRB", 5, Variant(true));
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_FALSE(v.AsBoolean());  // what a caller reading it as a boolean gets
    EXPECT_TRUE(GetSetting("globalny", "YRB", 0, Variant(1.0)).IsEmpty());

    host->Copy("revlin.dll", "vorne.dll");  // a module without the exports
    EXPECT_TRUE(GetSetting("flaga", "YRB", 5, Variant(true)).IsEmpty());
    EXPECT_TRUE(GetSetting("globalny", "YRB", 0, Variant(1.0)).IsEmpty());
}

struct CoerceCase {
    Variant value;
    TVarType type;
    bool ok;
    Variant result;  // the value afterwards
};

TEST_F(SettingsTest, CoerceVariantOnACommaLocale)
{
    const CoerceCase cases[] = {
        {Variant("12.5"), varDouble, true, Variant(12.5)},
        {Variant("12,5"), varDouble, true, Variant(12.5)},
        {Variant("-7.25"), varDouble, true, Variant(-7.25)},
        {Variant(AnsiString("0.5")), varDouble, true, Variant(0.5)},
        {Variant("12"), varDouble, true, Variant(12.0)},
        {Variant("1,234.5"), varDouble, false, Variant("1,234.5")},
        {Variant("abc"), varDouble, false, Variant("abc")},
        {Variant("12x"), varDouble, true, Variant(12.0)},  // the last non-digit becomes the decimal mark
        {Variant(12.5), varDouble, true, Variant(12.5)},
        {Variant(3), varDouble, true, Variant(3.0)},
        {Variant(true), varDouble, true, Variant(-1.0)},
        {Variant("True"), varBoolean, true, Variant(true)},
        {Variant("tak"), varBoolean, false, Variant("tak")},
        {Variant(1), varBoolean, true, Variant(true)},
        {Variant(12.5), varUString, true, Variant("12,5")},
        {Variant("12.5"), varInteger, false, Variant("12.5")},  // the repair is for doubles only
        {Variant("12"), varInteger, true, Variant(12)},
        {Variant::Null(), varInteger, false, Variant::Null()},
        {Variant::Null(), varDouble, false, Variant::Null()},
        {Variant(), varInteger, true, Variant(0)},
    };
    for (const CoerceCase& c : cases) {
        Variant v = c.value;
        SCOPED_TRACE(VarTypeAsText(v.Type()) + " " + VarToStr(v) + " -> " + VarTypeAsText(c.type));
        EXPECT_EQ(CoerceVariant(v, c.type), c.ok);
        EXPECT_EQ(VarType(v), c.ok ? c.type : c.value.Type());
        EXPECT_TRUE(v == c.result) << VarToStr(v);
    }
}

TEST_F(SettingsTest, TheShortDateFormatIsTheFormatSettingsOne)
{
    EXPECT_EQ(GetShortDateFormat(), "dd.MM.yyyy");
    win::LocaleSettings l = win::PolishLocale();
    l.shortDateFormat = "yyyy-MM-dd";
    win::SetLocale(l);
    LoadFormatSettingsFromLocale();
    EXPECT_EQ(GetShortDateFormat(), "yyyy-MM-dd");
}

}  // namespace
