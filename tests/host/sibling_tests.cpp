// The sibling modules of the host stand-in: each export is there, answers from the host's
// settings, and a missing module or export leaves the caller's default without a message.
#include <gtest/gtest.h>

#include "host_folder.h"
#include "host_settings.h"
#include "hostapi/siblings.h"
#include "shared/funkcje.h"

namespace {

struct ExportCase {
    const char* file;
    const char* exportName;
};

const ExportCase kExports[] = {
    {"vorne.dll", "_Baza"},
    {"vorne.dll", "_BazaSpeed"},
    {"vorne.dll", "_DajRess"},
    {"vorne.dll", "_PobierzUstawIdU"},
    {"vorne.dll", "_PobierzUstaw"},
    {"vorne.dll", "_Procedura"},
    {"Kelmont.dll", "GetIdu"},
    {"Kelmont.dll", "GetLanguageId"},
    {"Kelmont.dll", "GetKeyLanguage"},
    {"Kelmont.dll", "GetDane"},
    {"Kelmont.dll", "_Get_Funk_GetDLL"},
    {"Kelmont.dll", "_Get_Funk_OtworzPomocMain"},
    {"Kelmont.dll", "_Get_Funk_ZnajdzPodrzedneFormularzeDlaListy"},
    {"Kelmont.dll", "GetConnErrWindow"},
    {"Kelmont.dll", "SetConnErrWindow"},
    {"Kelmont.dll", "getGdiLimitInfo"},
    {"Kelmont.dll", "getUserObjectsLimitInfo"},
    {"Zoltrix.dll", "_GetZm"},
    {"revlin.dll", "_getAppVersion"},
    {"skrivo.dll", "_GetRaportInfo"},
    {"r_prism.dll", "_run_crystal_ext"},
    {"urbis.dll", "_NewRecord"},
    {"vorne/saldor_new/gen_hub.dll", "_OdswiezFirmy"},
    {"vorne/saldor_new/gen_hub.dll", "_OdswiezFirmySlownik"},
    {"vorne/Brevolink/lumeno.dll", "_SkanujDokumenty"},
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.file << " " << c.exportName; }

class SiblingExportTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(SiblingExportTest, IsFoundWhenPresentAndMissingOtherwise)
{
    const ExportCase& c = GetParam();
    auto boxes = win::RecordMessageBoxes();
    {
        kyvtest::HostFolder host;
        TSiblingModule module(std::string(c.file));
        ASSERT_TRUE(module.Loaded()) << win::LastLoadError();
        EXPECT_NE(module.Find<void (*)()>(c.exportName), nullptr);
    }
    {
        kyvtest::HostFolder host(kyvtest::HostFolder::NoFiles());  // the module's file is missing
        TSiblingModule module(std::string(c.file));
        EXPECT_FALSE(module.Loaded());
        EXPECT_EQ(module.Find<void (*)()>(c.exportName), nullptr);
    }
    {
        kyvtest::HostFolder host(kyvtest::HostFolder::NoFiles());  // a module under that name without the export
        host.Copy("revlin.dll", c.file);
        TSiblingModule module(std::string(c.file));
        ASSERT_TRUE(module.Loaded());
        if (std::string(c.exportName) != "_getAppVersion") {
            EXPECT_EQ(module.Find<void (*)()>(c.exportName), nullptr);
        }
    }
    EXPECT_TRUE(boxes->Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(AllExports, SiblingExportTest, ::testing::ValuesIn(kExports),
                         [](const auto& info) {
                             std::string n = std::string(info.param.exportName);
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

class SiblingAnswerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.WriteSettings(
            "[Uzytkownik]\nid=7\n[Jezyk]\nid=5\nkod=en\n[Aplikacja]\nwariant=3\n[Limity]\ngdi=1234\n"
            "[Zmienne.YRB]\nflaga=True\nliczba=42\ntekst=12.5\npusty=null\ncytat=\"17\"\n"
            "[Ustawienia.YRB]\nglobalne=abc\n[Ustawienia.YRB.7]\nwlasne=False\n");
        host.Write("teksty.txt", "Resstrings_IDS_Nowy=Nowy\nResstrings_IDS_Dwie=Pierwsza\\nDruga\n");
    }
    kyvtest::HostFolder host;
};

TEST_F(SiblingAnswerTest, KelmontAnswersTheUserTheLanguageAndTheLimits)
{
    TSiblingModule kelmont("Kelmont.dll");
    EXPECT_EQ(kelmont.Find<decltype(&GetIdu)>("GetIdu")(), 7);
    EXPECT_EQ(kelmont.Find<decltype(&GetLanguageId)>("GetLanguageId")(), 5);
    UnicodeString code;
    kelmont.Find<decltype(&GetKeyLanguage)>("GetKeyLanguage")(code);
    EXPECT_EQ(code.ToString(), "en");
    EXPECT_EQ(kelmont.Find<decltype(&getGdiLimitInfo)>("getGdiLimitInfo")(), 1234);
    EXPECT_EQ(kelmont.Find<decltype(&getUserObjectsLimitInfo)>("getUserObjectsLimitInfo")(), 10000);
    EXPECT_NE(kelmont.Find<decltype(&GetDane)>("GetDane")(), nullptr);

    auto setWindow = kelmont.Find<decltype(&SetConnErrWindow)>("SetConnErrWindow");
    auto getWindow = kelmont.Find<decltype(&GetConnErrWindow)>("GetConnErrWindow");
    EXPECT_EQ(getWindow(), 0);
    NativeInt address = reinterpret_cast<NativeInt>(&host);  // wider than an int
    setWindow(address);
    EXPECT_EQ(getWindow(), address);
    setWindow(0);
}

TEST_F(SiblingAnswerTest, TheHostLoaderKeepsTheModulesItHandsOut)
{
    TSiblingModule kelmont("Kelmont.dll");
    THostLoaderFunc loader = kelmont.Find<decltype(&_Get_Funk_GetDLL)>("_Get_Funk_GetDLL")();
    ASSERT_NE(loader, nullptr);
    HMODULE first = loader(UnicodeString(host.File("vorne/saldor_new/gen_hub.dll")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(loader(UnicodeString(host.File("vorne/saldor_new/gen_hub.dll"))), first);
    EXPECT_GE(win::ModuleReferenceCount(first), 1);
    EXPECT_EQ(loader(UnicodeString(host.File("vorne/nie_ma.dll"))), nullptr);
}

TEST_F(SiblingAnswerTest, HelpAndCompanyRefreshesAreRecordedInTheHostsActionLog)
{
    TSiblingModule kelmont("Kelmont.dll");
    kelmont.Find<decltype(&_Get_Funk_OtworzPomocMain)>("_Get_Funk_OtworzPomocMain")()(-1);
    TSiblingModule genHub("vorne\\saldor_new\\gen_hub.dll");
    genHub.Find<decltype(&_OdswiezFirmy)>("_OdswiezFirmy")(12);
    UnicodeString dictionary("kontrahenci");
    genHub.Find<decltype(&_OdswiezFirmySlownik)>("_OdswiezFirmySlownik")(&dictionary);
    EXPECT_EQ(host.Read("host_actions.log"), "help -1\nrefresh companies 12\nrefresh company dictionary kontrahenci\n");
}

TEST_F(SiblingAnswerTest, ZoltrixAnswersTypedModuleSwitches)
{
    TSiblingModule zoltrix("Zoltrix.dll");
    auto getZm = zoltrix.Find<decltype(&_GetZm)>("_GetZm");
    Variant v;
    getZm(v, UnicodeString("flaga"), UnicodeString("YRB"));
    EXPECT_EQ(v.Type(), varBoolean);
    EXPECT_TRUE(v.AsBoolean());
    getZm(v, UnicodeString("liczba"), UnicodeString("Yrb"));  // module codes without regard to case
    EXPECT_EQ(v.Type(), varInteger);
    EXPECT_EQ(v.AsInteger(), 42);
    getZm(v, UnicodeString("tekst"), UnicodeString("YRB"));
    EXPECT_TRUE(v.IsText());
    EXPECT_EQ(v.AsString(), "12.5");
    getZm(v, UnicodeString("cytat"), UnicodeString("YRB"));
    EXPECT_TRUE(v.IsText());
    getZm(v, UnicodeString("pusty"), UnicodeString("YRB"));
    EXPECT_TRUE(v.IsNull());
    getZm(v, UnicodeString("nieznany"), UnicodeString("YRB"));
    EXPECT_TRUE(v.IsNull());
    getZm(v, UnicodeString("flaga"), UnicodeString("QJ"));
    EXPECT_TRUE(v.IsNull());
}

TEST_F(SiblingAnswerTest, VorneAnswersTextsAndSettings)
{
    TSiblingModule vorne("vorne.dll");
    UnicodeString text;
    auto dajRess = vorne.Find<decltype(&_DajRess)>("_DajRess");
    dajRess(text, UnicodeString("Resstrings_IDS_Nowy"));
    EXPECT_EQ(text.ToString(), "Nowy");
    dajRess(text, UnicodeString("Resstrings_IDS_Dwie"));
    EXPECT_EQ(text.ToString(), "Pierwsza\nDruga");
    UnicodeString unknown;
    dajRess(unknown, UnicodeString("Resstrings_IDS_Nowy_"));
    EXPECT_TRUE(unknown.IsEmpty());

    Variant v;
    vorne.Find<decltype(&_PobierzUstawIdU)>("_PobierzUstawIdU")(v, UnicodeString("wlasne"), UnicodeString("YRB"), 7, 0);
    EXPECT_EQ(v.Type(), varBoolean);
    EXPECT_FALSE(v.AsBoolean());
    vorne.Find<decltype(&_PobierzUstawIdU)>("_PobierzUstawIdU")(v, UnicodeString("wlasne"), UnicodeString("YRB"), 8, 0);
    EXPECT_TRUE(v.IsNull());
    vorne.Find<decltype(&_PobierzUstaw)>("_PobierzUstaw")(v, UnicodeString("globalne"), UnicodeString("YRB"), 0);
    EXPECT_EQ(v.AsString(), "abc");
}

TEST_F(SiblingAnswerTest, RevlinAnswersTheApplicationVariant)
{
    TSiblingModule revlin("revlin.dll");
    EXPECT_EQ(revlin.Find<decltype(&_getAppVersion)>("_getAppVersion")(), 3);
}

TEST(HostSettings, ReadsValuesByTheirKind)
{
    host::HostSettings s = host::HostSettings::FromText("; uwaga\n[A]\nx = 5\n y=tekst z odstępem \n[b]\nz=-3\n");
    EXPECT_EQ(s.Int("a", "X", 0), 5);
    EXPECT_EQ(s.Text("A", "y", ""), "tekst z odstępem");
    EXPECT_EQ(s.Value("B", "z").AsInteger(), -3);
    EXPECT_TRUE(s.Value("B", "brak").IsNull());
    EXPECT_EQ(host::ParseSettingValue("12.5").Type(), varUString);
    EXPECT_EQ(host::ParseSettingValue("true").Type(), varBoolean);
}

}  // namespace
