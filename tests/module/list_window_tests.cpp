// The route segment list window as the host sees it: opened through _Execute, given its value
// through _SetDllInstance, reporting its life to the host's main window by messages, showing the
// route segments of the demo database.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "ado/adodb.h"
#include "host_app.h"
#include "host_folder.h"
#include "hostapi/host_messages.h"
#include "hostapi/module_exports.h"
#include "vcl/scripted_driver.h"
#include "vcl/vcl.h"
#include "win/clock.h"
#include "win/windows.h"

namespace {

class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = win::UseManualClock();
        host = std::make_unique<kyvtest::HostFolder>();
        database = host->UseDemoDatabase();
        mainForm = host::StartHostApplication();
        driver = UseScriptedDriver();
        module = LoadLibraryW(win::Utf8ToUtf16(host->File("wirsaki.dll")).c_str());
        ASSERT_NE(module, nullptr) << win::LastLoadError();
        execute = win::GetProc<decltype(&_Execute)>(module, "_Execute");
        setDllInstance = win::GetProc<decltype(&_SetDllInstance)>(module, "_SetDllInstance");
        ASSERT_NE(execute, nullptr);
        ASSERT_NE(setDllInstance, nullptr);
        // What an earlier test of this process left in the queue is not this test's.
        Application->ProcessMessages();
        mainForm->ClearReceived();
    }
    void TearDown() override
    {
        // Windows the test left open go before the host folder does.
        if (TForm* window = Window())
            window->Free();
        Application->ProcessMessages();
        SetInteractionDriver(nullptr);
        host.reset();
        win::SetClock(nullptr);
    }

    static TForm* Window() { return dynamic_cast<TForm*>(Application->FindComponent("lista_wirsaki_form")); }

    static int WindowCount()
    {
        int count = 0;
        for (int i = 0; i < Application->ComponentCount(); ++i)
            count += Application->Components(i)->Name() == "lista_wirsaki_form" ? 1 : 0;
        return count;
    }

    static TComponent* InFrame(const char* name)
    {
        auto* frame = dynamic_cast<TComponent*>(Window()->FindComponent("frame_list"));
        return frame ? frame->FindComponent(name) : nullptr;
    }

    static TDataSet* List() { return dynamic_cast<TDataSet*>(InFrame("Lista")); }

    static String AccessText() { return dynamic_cast<TStatusBar*>(InFrame("StatusBar"))->Panels()->Items(3)->Text(); }

    // Closes the window as the user does and lets the queue free it.
    static void CloseWindow()
    {
        Window()->Close();
        Application->ProcessMessages();
    }

    std::vector<String> SegmentNamesInTheDatabase()
    {
        TOwned<TADOConnection> connection(New<TADOConnection>(nullptr));
        connection->SetConnectionString("Provider=SQLOLEDB.1;Data Source=" + database);
        connection->SetLoginPrompt(false);
        connection->Open();
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(connection.get());
        query->SQL()->SetText("select nazwa from szablon_trasy s where czy_duza = 0 and exists "
                              "(select 1 from szablon_trasy_miejsce m where m.id_sztr = s.id_sztr and m.numer = 0)");
        query->Open();
        std::vector<String> names;
        for (; !query->Eof(); query->Next())
            names.push_back(query->FieldByName("nazwa")->AsString());
        std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return vcl::CollateCompare(a, b, true) < 0; });
        return names;
    }

    std::shared_ptr<win::ManualClock> clock;
    std::unique_ptr<kyvtest::HostFolder> host;
    std::string database;
    host::THostMainForm* mainForm = nullptr;
    std::shared_ptr<TScriptedDriver> driver;
    HMODULE module = nullptr;
    decltype(&_Execute) execute = nullptr;
    decltype(&_SetDllInstance) setDllInstance = nullptr;
};

TEST_F(ListWindowTest, ExecuteOpensTheWindowWithTheRouteSegmentsInNameOrder)
{
    execute(0, 1);
    TForm* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Owner(), Application);
    EXPECT_EQ(window->Caption(), "Szablony tras");
    EXPECT_EQ(dynamic_cast<TTabSheet*>(window->FindComponent("TabSheet1"))->Caption(), "Szablony tras");
    EXPECT_EQ(window->FormStyle(), fsMDIChild);
    EXPECT_EQ(window->WindowState(), wsMaximized);
    EXPECT_TRUE(window->Visible());
    // Set-up moved the list from the tab sheet onto the window itself.
    EXPECT_EQ(dynamic_cast<TControl*>(window->FindComponent("frame_list"))->Parent(), window);

    TDataSet* list = List();
    ASSERT_TRUE(list->Active());
    std::vector<String> shown;
    for (list->First(); !list->Eof(); list->Next()) {
        EXPECT_EQ(list->FieldByName("czy_duza")->AsInteger(), 0);
        shown.push_back(list->FieldByName("nazwa")->AsString());
    }
    EXPECT_EQ(shown, SegmentNamesInTheDatabase());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Warszawa - Kraków"), shown.end());
    EXPECT_EQ(AccessText(), "Tryb zapisu/odczytu");
    EXPECT_TRUE(driver->Boxes().empty());
}

TEST_F(ListWindowTest, TheHostHearsOfTheWindowReadyAtOnceAndCreatedThroughItsQueue)
{
    execute(0, 1);
    const auto window = reinterpret_cast<WPARAM>(Window()->Handle());
    std::vector<host::ReceivedMessage> during = mainForm->Received();
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].message, WM_HOST_FORM_READY);
    EXPECT_EQ(during[0].wParam, window);
    EXPECT_EQ(during[0].lParam, 0);

    Application->ProcessMessages();
    std::vector<host::ReceivedMessage> all = mainForm->Received();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].message, WM_HOST_CHILD_CREATED);
    EXPECT_EQ(all[1].wParam, window);
    EXPECT_EQ(all[1].lParam, 0);
}

TEST_F(ListWindowTest, ASecondExecuteBringsTheSameWindowForwardWithItsFirstAccessMode)
{
    execute(0, 0);
    TForm* first = Window();
    EXPECT_EQ(AccessText(), "Tryb do odczytu");
    execute(0, 1);
    EXPECT_EQ(Window(), first);
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(AccessText(), "Tryb do odczytu");
    EXPECT_FALSE(dynamic_cast<TToolButton*>(InFrame("nowy"))->Enabled());
}

TEST_F(ListWindowTest, ClosingFreesTheWindowAndPostsTheStoredValueBack)
{
    execute(0, 1);
    Application->ProcessMessages();
    setDllInstance(77);
    const auto window = reinterpret_cast<WPARAM>(Window()->Handle());
    mainForm->ClearReceived();

    CloseWindow();
    EXPECT_EQ(Window(), nullptr);
    std::vector<host::ReceivedMessage> received = mainForm->Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_HOST_CHILD_DESTROYING);
    EXPECT_EQ(received[0].wParam, window);
    EXPECT_EQ(received[1].message, WM_HOST_RELEASE_MODULE);
    EXPECT_EQ(received[1].wParam, 77u);
    EXPECT_EQ(received[1].lParam, 0);

    // A later _Execute opens a fresh window with the new access mode.
    execute(0, 0);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(AccessText(), "Tryb do odczytu");
}

TEST_F(ListWindowTest, WithoutAStoredValueTheReleasePostsZero)
{
    execute(0, 1);
    Application->ProcessMessages();
    mainForm->ClearReceived();
    CloseWindow();
    std::vector<host::ReceivedMessage> release = mainForm->Received(WM_HOST_RELEASE_MODULE);
    ASSERT_EQ(release.size(), 1u);
    EXPECT_EQ(release[0].wParam, 0u);
}

TEST_F(ListWindowTest, SetDllInstanceTriesThreeTimesHalfASecondApart)
{
    struct Case {
        const char* name;
        bool windowOpen;
        bool closedFirst;
        int value;
        int waitedMs;
    };
    const Case cases[] = {
        {"before the window", false, false, 5, 1500},
        {"zero with the window open", true, false, 0, 1500},
        {"after the window was closed", true, true, 5, 1500},
        {"a value with the window open", true, false, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.windowOpen)
            execute(0, 1);
        if (c.closedFirst)
            CloseWindow();
        clock->ClearSleeps();
        setDllInstance(c.value);
        EXPECT_EQ(clock->Sleeps(), (c.waitedMs ? std::vector<DWORD>{500, 500, 500} : std::vector<DWORD>{}));
        if (Window()) {
            mainForm->ClearReceived();
            CloseWindow();
            std::vector<host::ReceivedMessage> release = mainForm->Received(WM_HOST_RELEASE_MODULE);
            ASSERT_EQ(release.size(), 1u);
            EXPECT_EQ(release[0].wParam, static_cast<WPARAM>(c.waitedMs == 0 ? c.value : 0));
        }
    }
}

}  // namespace

namespace {

TEST_F(ListWindowTest, TheListIsDesignedForRouteSegments)
{
    execute(0, 1);
    auto* grid = dynamic_cast<TCustomDBGrid*>(InFrame("ListaGrid"));
    ASSERT_NE(grid, nullptr);
    struct Column {
        const char* field;
        const char* key;
        const char* caption;
        TAlignment alignment;
    };
    const Column columns[] = {
        {"nazwa", "Resstrings_IDS_nazwa", "Nazwa", taLeftJustify},
        {"skad", "Resstrings_IDS_ListaTrSkad", "Skąd", taLeftJustify},
        {"dokad", "Resstrings_IDS_ListaTrDokad", "Dokąd", taLeftJustify},
        {"czas_j", "Resstrings_IDS_ListaTrCzasJazdy", "Czas jazdy", taRightJustify},
        {"czas_p", "Resstrings_IDS_GPS_czas_przejazdu", "Czas przejazdu", taRightJustify},
        {"km", "Resstrings_IDS_ListaPNaglowek9", "Km", taRightJustify},
        {"km_zagr", "Resstrings_IDS_ListaPNaglowek8", "Km zagr.", taRightJustify},
    };
    ASSERT_EQ(grid->Columns()->Count(), static_cast<int>(std::size(columns)));
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
        SCOPED_TRACE(columns[i].field);
        TColumn* column = grid->Columns()->Items(i);
        EXPECT_EQ(column->FieldName(), columns[i].field);
        EXPECT_EQ(column->ImeName(), columns[i].key);
        EXPECT_EQ(column->Title()->Caption(), columns[i].caption);
        // Number fields align right by themselves; the two time texts are set to.
        EXPECT_EQ(column->Alignment(), columns[i].alignment);
    }

    TDataSet* list = List();
    const char* fields[] = {"id",    "nazwa",  "km",   "km_zagr", "wsp_trasy", "kolor", "czas_jazdy",
                            "czas_przejazdu", "czas_j", "czas_p", "opis", "czy_duza", "skad", "dokad"};
    ASSERT_EQ(list->FieldCount(), static_cast<int>(std::size(fields)));
    for (int i = 0; i < list->FieldCount(); ++i)
        EXPECT_EQ(list->Fields()->Fields(i)->FieldName(), fields[i]);
    EXPECT_EQ(list->FieldByName("id")->ClassName(), "TAutoIncField");
    EXPECT_TRUE(list->FieldByName("czas_j")->ReadOnly());

    auto* remove = dynamic_cast<TADOStoredProc*>(InFrame("usun_rekord"));
    EXPECT_EQ(remove->Parameters()->ParamByName("@tabela")->Value().AsString(), "szablon_trasy");
    EXPECT_EQ(remove->Parameters()->ParamByName("@nazwa_id")->Value().AsString(), "id_sztr");
    auto* check = dynamic_cast<TADOStoredProc*>(InFrame("usuwanie"));
    EXPECT_EQ(check->Parameters()->ParamByName("@tabela")->Value().AsString(), "szablon_trasy");

    // The list is never limited by date.
    auto* from = dynamic_cast<TQVRDateTimePickerEdit*>(InFrame("okres_od"));
    auto* to = dynamic_cast<TQVRDateTimePickerEdit*>(InFrame("okres_do"));
    EXPECT_FALSE(from->Visible());
    EXPECT_FALSE(dynamic_cast<TControl*>(InFrame("zakres_dat"))->Visible());
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", from->DateTime()), "1900-01-01");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", to->DateTime()), "2980-01-01");
}

}  // namespace
