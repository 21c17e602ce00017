// The host bridge: the user and language, help, the editor forms of a list, company refreshes,
// rights to other modules and adding a record through another module, against the sibling
// stand-ins of a host folder with the demo database.
#include <functional>
#include <stdexcept>

#include "bridge_fixture.h"

namespace {

using bridgetest::BridgeTest;
using bridgetest::Fixture;
using bridgetest::HostSettings;

// ---- defaults without the host ----

struct DefaultsCase {
    const char* what;
    std::function<void(kyvtest::HostFolder&)> prepare;
    int userId;
    int help;
    std::string languageCode;
};

TEST_F(BridgeTest, WithoutTheSiblingModulesOrTheirExportsEveryAnswerIsItsDefault)
{
    const DefaultsCase cases[] = {
        {"no sibling modules",
         [](kyvtest::HostFolder& h) {
             for (const std::string& m : Modules())
                 h.Remove(m);
         },
         0, 0, ""},
        {"modules without the exports",
         [](kyvtest::HostFolder& h) {
             h.Copy("revlin.dll", "Kelmont.dll");
             h.Copy("revlin.dll", "vorne.dll");
         },
         0, 1, ""},
        {"exports that raise", [](kyvtest::HostFolder& h) { h.Copy(Fixture("fx_kelmont_throws.dll"), "Kelmont.dll"); }, 0,
         0, ""},
    };
    for (const DefaultsCase& c : cases) {
        SCOPED_TRACE(c.what);
        NewHostFolder();
        c.prepare(*host);

        EXPECT_EQ(GetCurrentUserId(), c.userId);
        EXPECT_EQ(GetUserLanguageId(), 2);
        EXPECT_EQ(GetUserLanguageCode(), c.languageCode);
        EXPECT_EQ(OpenMainHelp(3), c.help);
        EXPECT_TRUE(ShowHelp(nullptr));
        TOwned<TForm> own(New<TForm>(nullptr));
        std::vector<TForm*> forms{own.get()};
        FindSubordinateForms(own.get(), forms);
        EXPECT_EQ(forms, std::vector<TForm*>{own.get()});
        // Even the variants that grant every right need the host's shared record.
        Configure(HostSettings{1, 2});
        EXPECT_EQ(GetModuleRight("urbis.dll"), -1);
        Configure(HostSettings());
        EXPECT_EQ(GetModuleRight("urbis.dll"), -1);
        // Without `_Baza` no query runs; with the user unknown it finds no row.
        EXPECT_EQ(GetCurrentUserLogin(), "");
        EXPECT_EQ(GetCurrentUserName(), "");
        EXPECT_EQ(HostActions(), "");
    }
}

// ---- the user and the language ----

TEST_F(BridgeTest, TheUserAndTheLanguageComeFromTheHost)
{
    struct Case {
        int user;
        std::string login;
        std::string name;
    };
    const Case cases[] = {{1, "admin", "Kowalski Jan (admin)"}, {2, "(StandardUser)", ""}, {99, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        Configure(HostSettings{c.user});
        EXPECT_EQ(GetCurrentUserId(), c.user);
        EXPECT_EQ(GetCurrentUserLogin(), c.login);
        EXPECT_EQ(GetCurrentUserName(), c.name);
    }
    EXPECT_EQ(GetUserLanguageId(), 1);
    EXPECT_EQ(GetUserLanguageCode(), "en");
}

TEST_F(BridgeTest, TheUserQueriesLetAFailureReachTheCaller)
{
    MainConnection()->RunNative("drop view VListaU");
    EXPECT_THROW(GetCurrentUserLogin(), EDatabaseError);
    EXPECT_THROW(GetCurrentUserName(), EDatabaseError);
}

// ---- help, editor forms, company data ----

TEST_F(BridgeTest, HelpOpensThroughTheHostsHelpFunction)
{
    EXPECT_TRUE(ShowHelp(nullptr));
    EXPECT_EQ(OpenMainHelp(17), 1);
    EXPECT_EQ(HostActions(), "help -1\nhelp 17\n");
}

TEST_F(BridgeTest, SubordinateFormsAreAddedByTheHost)
{
    TOwned<TForm> list(New<TForm>(nullptr));
    TOwned<TForm> editor(New<TForm>(Application));
    TOwned<TForm> otherEditor(New<TForm>(Application));
    TOwned<TForm> earlier(New<TForm>(nullptr));
    editor->Tag = reinterpret_cast<NativeInt>(list.get());
    otherEditor->Tag = 1;
    std::vector<TForm*> forms{earlier.get()};
    FindSubordinateForms(list.get(), forms);
    EXPECT_EQ(forms, (std::vector<TForm*>{earlier.get(), editor.get()}));
}

TEST_F(BridgeTest, CompanyDataIsRefreshedThroughTheKeptModule)
{
    RefreshCompanies(5);
    UnicodeString dictionary(String("firma_kontrahenci"));
    RefreshCompanyDictionary(&dictionary);
    EXPECT_EQ(HostActions(), "refresh companies 5\nrefresh company dictionary firma_kontrahenci\n");
    HMODULE kept = GetHostModuleHandle(HostPath("vorne\\saldor_new\\gen_hub.dll"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(win::ModuleReferenceCount(kept), 1);  // the host's load only

    // A host without the company data module (the kept handle above is that folder's module).
    host.reset();
    host = std::make_unique<kyvtest::HostFolder>(std::vector<std::string>{"Kelmont.dll"});
    RefreshCompanies(5);
    RefreshCompanyDictionary(&dictionary);
    EXPECT_EQ(HostActions(), "");
}

// ---- rights ----

TEST_F(BridgeTest, AnOpenRightsDataSetIsFilteredToTheModuleAndKeepsTheFilter)
{
    TOwned<TADOQuery> rights(New<TADOQuery>(nullptr));
    rights->SetConnection(MainConnection());
    rights->SQL()->SetText("select nazwa_dll, kod, fl from uprawnienia where id_u = 2");
    rights->Open();
    rights->SetFilter("fl = 1");
    rights->SetFiltered(true);
    // The data set decides, whatever the variant: no host call is made.
    Configure(HostSettings{1, 2});
    struct Case {
        const char* name;
        int right;
    };
    const Case cases[] = {{"urbis.dll", 0}, {"wirsaki.dll", 1}, {"WIRSAKI.DLL", 1}, {"brak.dll", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetModuleRight(c.name, rights.get()), c.right);
        EXPECT_EQ(rights->Filter(), String("nazwa_dll ='") + c.name + "'");
        EXPECT_TRUE(rights->Filtered());
    }
}

TEST_F(BridgeTest, AClosedRightsDataSetCountsAsNone)
{
    TOwned<TADOQuery> rights(New<TADOQuery>(nullptr));
    rights->SetConnection(MainConnection());
    rights->SQL()->SetText("select nazwa_dll, kod, fl from uprawnienia where id_u = 2");
    // User 1 may use urbis.dll; the closed data set of user 2 would have said 0.
    EXPECT_EQ(GetModuleRight("urbis.dll", rights.get()), 1);
    EXPECT_FALSE(rights->Active());
    EXPECT_EQ(rights->Filter(), "");
}

TEST_F(BridgeTest, RightsFromTheHostsRightsQueryAndTheVariantsThatGrantAll)
{
    struct Case {
        int user;
        int variant;
        const char* name;
        int right;
    };
    const Case cases[] = {
        {1, 4, "urbis.dll", 1},    {2, 4, "urbis.dll", 0},   {2, 4, "WIRSAKI.DLL", 1}, {1, 4, "brak.dll", -1},
        // The scanning buffer's right is a code without a module.
        {1, 4, "QJ_SKANBUF", 1},   {2, 4, "QJ_SKANBUF", -1}, {2, 1, "urbis.dll", 0},   {99, 4, "urbis.dll", -1},
        {2, 2, "urbis.dll", 1},    {2, 3, "urbis.dll", 1},   {2, 3, "brak.dll", 1},
    };
    THostSharedRecord* record = SharedRecord();
    ASSERT_TRUE(record && record->RightsQuery);
    TADOQuery* query = record->RightsQuery;
    const String firstLines = query->SQL()->Text();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.user) + " " + std::to_string(c.variant) + " " + c.name);
        Configure(HostSettings{c.user, c.variant});
        EXPECT_EQ(GetModuleRight(c.name), c.right);
        EXPECT_FALSE(query->Active());
        EXPECT_EQ(query->SQL()->Text(), firstLines);
    }
}

TEST_F(BridgeTest, TheRightsQueryGetsItsFourthLineBackWhenOpeningRaises)
{
    TADOQuery* query = SharedRecord()->RightsQuery;
    ASSERT_NE(query, nullptr);
    struct Case {
        const char* what;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"a failure of the class library (the guarded open answers -2)", [] { throw EDatabaseError("refused"); }},
        {"a failure the guarded open lets through", [] { throw std::runtime_error("out of memory"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        String lineWhileOpening;
        query->BeforeOpen = [&](TDataSet*) {
            lineWhileOpening = query->SQL()->Strings(3);
            c.raise();
        };
        EXPECT_EQ(GetModuleRight("QJ_SKANBUF"), -1);
        EXPECT_EQ(lineWhileOpening, "and kod='QJ_SKANBUF'");
        EXPECT_EQ(query->SQL()->Count(), 4);
        EXPECT_EQ(query->SQL()->Strings(3), "");
        EXPECT_FALSE(query->Active());
    }
    query->BeforeOpen = nullptr;
    EXPECT_EQ(GetModuleRight("urbis.dll"), 1);
}

TEST_F(BridgeTest, WithoutTheDataModuleTheSharedRecordHasNoRightsQuery)
{
    host->Remove("vorne.dll");
    EXPECT_EQ(GetModuleRight("urbis.dll"), -1);
    Configure(HostSettings{1, 3});
    EXPECT_EQ(GetModuleRight("urbis.dll"), 1);
}

// ---- adding a record through another module ----

class NewRecordTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        Application->SetTitle("Flota");
        control.reset(New<TButton>(Application));
        control->SetName("blokowany");
        control->SetCursor(crHandPoint);
    }
    void TearDown() override
    {
        control.reset();
        BridgeTest::TearDown();
    }
    void ExpectControlUnlocked()
    {
        EXPECT_TRUE(control->Enabled());
        EXPECT_EQ(control->Cursor(), crHandPoint);
    }

    TOwned<TButton> control;
};

TEST_F(NewRecordTest, EveryFailureCodeWithItsMessage)
{
    struct Case {
        const char* what;
        std::string name;
        std::string path;  // relative to the host folder
        std::function<void()> prepare;
        int code;
        std::string message;  // "" when the path goes in: filled below
    };
    const std::string pusta = "**ERROR w funkcje::NewRecord - 'Pusta nazwa biblioteki lub ścieżki, Nazwa='";
    const Case cases[] = {
        {"a name of blanks", "   ", "urbis.dll", nullptr, -6, ""},
        {"a path of blanks", "urbis.dll", "", nullptr, -6, ""},
        {"no right to the module", "urbis.dll", "urbis.dll", [this] { Configure(HostSettings{2}); }, -5,
         "Brak uprawnień do modułu."},
        {"no rights row for the module", "brak.dll", "urbis.dll", nullptr, -5, "Brak uprawnień do modułu."},
        {"no such file", "urbis.dll", "nie_ma/urbis.dll", nullptr, -4, "Brak modułu w katalogu programu Flota."},
        {"a file the host cannot load", "urbis.dll", "zepsuty/urbis.dll",
         [this] { host->Write("zepsuty/urbis.dll", "not a module"); }, -3,
         "**ERROR w funkcje::NewRecord - 'Nieudane ładowanie biblioteki urbis.dll"},
        {"a module without _NewRecord", "urbis.dll", "inny/urbis.dll",
         [this] { host->Copy("revlin.dll", "inny/urbis.dll"); }, -7,
         "**ERROR w funkcje::NewRecord - 'Biblioteka urbis.dll nie zawiera funkcji NewRecord'"},
        {"a _NewRecord that raises", " urbis.dll ", "rzuca/urbis.dll",
         [this] { host->Copy(Fixture("fx_newrecord_throws.dll"), "rzuca/urbis.dll"); }, -2,
         "**ERROR w funkcje::NewRecord - 'Wystąpił nieznany błąd podczas uruchamiania funkji NewRecord w bibliotece  urbis.dll "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(HostSettings());
        if (c.prepare)
            c.prepare();
        driver->Clear();
        const std::string path = c.path.empty() ? std::string("  ") : host->File(c.path);
        const std::string message = c.message.empty() ? pusta + c.name + "', Ścieżka='" + path + "'" : c.message;

        EXPECT_EQ(NewRecord(c.name, path, control.get(), false), c.code);
        ExpectControlUnlocked();
        auto boxes = driver->Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, message);
        EXPECT_EQ(boxes[0].caption, "Flota - ERROR");
        EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(boxes[0].owner, Application->Handle());

        // The call underneath answers the same code and shows nothing.
        driver->Clear();
        EXPECT_EQ(CallModuleNewRecord(c.name, path, control.get(), true), c.code);
        EXPECT_TRUE(driver->Boxes().empty());
        ExpectControlUnlocked();
    }
}

TEST_F(NewRecordTest, TheCitiesModuleAddsACityAndNothingIsShown)
{
    const int id = NewRecord("urbis.dll", host->File("urbis.dll"), control.get(), false);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(driver->Boxes().empty());
    ExpectControlUnlocked();
    EXPECT_EQ(SelectText("select nazwa from miasto where id_m = " + IntToStr(id), "nazwa"), "Nowe miasto 1");
    EXPECT_EQ(HostActions(), "new city " + std::to_string(id) + "\n");
    EXPECT_EQ(NewRecord("urbis.dll", host->File("urbis.dll"), nullptr, false), id + 1);
}

TEST_F(NewRecordTest, TheControlIsLockedWhileTheModuleRuns)
{
    host->Copy(Fixture("fx_newrecord_probe.dll"), "sonda/urbis.dll");
    // Application object passed, control disabled, hourglass shown; the module's own handle.
    EXPECT_EQ(NewRecord("urbis.dll", host->File("sonda/urbis.dll"), control.get(), false), 1111);
    ExpectControlUnlocked();
    EXPECT_EQ(NewRecord("urbis.dll", host->File("sonda/urbis.dll"), nullptr, false), 1100);
    EXPECT_TRUE(driver->Boxes().empty());
}

}  // namespace
