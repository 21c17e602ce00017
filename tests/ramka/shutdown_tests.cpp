// How a list stops: cancelling a load (a running asynchronous fetch always ends closed, otherwise
// only when asked), the owner window's chained close handler, and the order of the frame's
// destruction: session rows, then the settings save, then the shared-data module.
#include "ado/adodb.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::Tramka_testowa_frame;

// What the settings save found when it reached the derived list's hook.
struct TSeenAtSave {
    // A count can't be -1, so a record that was never filled in can't pass for an emptied table.
    int sessionRows = -1;
    bool sharedDataLoaded = false;
    bool userIdKnown = false;
    bool filterCollectorThere = false;
};

// Samples the state on entry to each hook, before the inherited code runs, then passes the call
// on. The recorded values are therefore those the save starts from. Each save adds one entry, so
// the size of seen tells how often the hook was reached.
class Tramka_konca_frame : public Tramka_testowa_frame {
public:
    using Tramka_testowa_frame::Tramka_testowa_frame;
    void SaveExtraSettings(TADOStoredProc* procedure) override
    {
        seen.emplace_back();
        // The reference holds only until something else is appended to seen, so the last write
        // through it comes before the inherited call.
        TSeenAtSave& now = seen.back();
        now.sessionRows = SelectInt("select count(*) as n from sesja", "n");
        now.sharedDataLoaded = sharedDataHandle != nullptr;
        now.userIdKnown = userIdFunction != nullptr;
        now.filterCollectorThere = filterCollector != nullptr;
        Tramka_testowa_frame::SaveExtraSettings(procedure);
    }
    void UpdateCommandState() override
    {
        ++commandStateUpdates;
        Tramka_testowa_frame::UpdateCommandState();
    }
    // Shared by the frame and the test, so it outlives the frame.
    static inline std::vector<TSeenAtSave> seen;
    // Lives in the frame, unlike seen, so it has to be read before form.reset().
    int commandStateUpdates = 0;
};

// What a paint of the status bar saw.
struct TPaintSeen {
    String panelText;
    bool cancelling;
    TCursor cursor;
};

class ShutdownTest : public RamkaTest {
protected:
    void SetUp() override
    {
        RamkaTest::SetUp();
        Tramka_konca_frame::seen.clear();
    }
    void TearDown() override
    {
        // Destroying the form destroys the frame, which can still save settings and query the
        // database, so this has to come before the base fixture is torn down.
        form.reset();
        RamkaTest::TearDown();
    }

    Tramka_konca_frame* MakeFrame()
    {
        form.reset(New<TForm>(nullptr));
        form->SetName("lista_testowa_form_2");
        form->SetBounds(0, 0, 1000, 700);
        // Assigned before the frame is built and set up, so the frame finds a handler in place to
        // chain to. The lambda reads the frame member only when the window closes, by which time
        // it has been set.
        form->OnClose = [this](TObject*, TCloseAction& action) {
            ownCloseSawListOpen.push_back(frame->Lista->Active());
            action = caFree;
        };
        // The form owns the frame: form.reset() destroys both, and the frame pointer must not be
        // used after it.
        frame = New<Tramka_konca_frame>(form.get());
        frame->SetParent(form.get());
        frame->SetAlign(alClient);
        return frame;
    }
    Tramka_konca_frame* Open(bool async = false, bool externalData = false)
    {
        SetSwitch("cb_run_session", "True");
        MakeFrame();
        // The loading mode has to be chosen before SetUpList, which opens the list.
        if (async)
            frame->SetAsyncLoading(true);
        frame->SetUpList("wirsaki.dll", false, "Lista", form->Name(), externalData);
        return frame;
    }
    // Records every paint of the status bar's owner-drawn panel 0.
    void WatchStatusBar()
    {
        frame->StatusBar->Panels()->Items(0)->SetStyle(psOwnerDraw);
        TDrawPanelEvent drawn = frame->StatusBar->OnDrawPanel;
        // Records the paint first and then calls the handler found here, so the frame still draws
        // its own panel. That handler is captured by value because the local is gone when the bar
        // paints.
        frame->StatusBar->OnDrawPanel = [this, drawn](TStatusBar* bar, TStatusPanel* panel, const TRect& rect) {
            if (panel->Index() == 0)
                paints.push_back({panel->Text(), frame->cancelling, Screen->Cursor()});
            if (drawn)
                drawn(bar, panel, rect);
        };
    }
    int Count(const String& table) { return SelectInt("select count(*) as n from " + table, "n"); }

    TOwned<TForm> form;
    Tramka_konca_frame* frame = nullptr;
    std::vector<bool> ownCloseSawListOpen;
    std::vector<TPaintSeen> paints;
};

TEST_F(ShutdownTest, CancelLoadClosesARunningFetchAlwaysAndOtherwiseOnlyWhenAsked)
{
    struct Case {
        const char* name;
        bool async;
        bool fullyLoaded;
        bool externalData;
        bool closeAlways;
        bool openAfter;
        int commandStateUpdates;
    };
    // An external list stays open. Any other is closed if closeAlways is set or if it is
    // asynchronous and not fully loaded: "async running, kept asked" closes although closeAlways
    // is false. The one command update is expected for asynchronous lists that are not external.
    const Case cases[] = {
        {"loaded, kept", false, true, false, false, true, 0},
        {"loaded, closed", false, true, false, true, false, 0},
        {"async loaded, kept", true, true, false, false, true, 1},
        {"async loaded, closed", true, true, false, true, false, 1},
        {"async running, kept asked", true, false, false, false, false, 1},
        {"async running, closed", true, false, false, true, false, 1},
        {"external, close asked", false, true, true, true, true, 0},
        {"external async running", true, false, true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.async);
        ASSERT_TRUE(frame->Lista->Active());
        ASSERT_EQ(frame->asyncLoading, c.async);
        // The flags are overwritten after a real set-up, so each combination is reached without
        // depending on how far a fetch has come.
        frame->fullyLoaded = c.fullyLoaded;
        frame->externalData = c.externalData;
        // Drops the updates counted during the set-up, so that only those of CancelLoad are
        // compared.
        frame->commandStateUpdates = 0;
        Screen->SetCursor(crHourGlass);

        frame->CancelLoad(c.closeAlways);

        EXPECT_EQ(frame->Lista->Active(), c.openAfter);
        EXPECT_EQ(frame->commandStateUpdates, c.commandStateUpdates);
        EXPECT_FALSE(frame->cancelling);
        // An external list leaves the cursor to its owner.
        EXPECT_EQ(Screen->Cursor(), c.externalData ? crHourGlass : crDefault);
        // The cursor belongs to the whole screen, and the external cases leave it as an hourglass,
        // which would otherwise last beyond this round.
        Screen->SetCursor(crDefault);
        frame->externalData = false;
        form.reset();
    }
}

TEST_F(ShutdownTest, CancellingARunningFetchShowsTheCancelTextAtOnceThenEmptiesThePanel)
{
    Open(true);
    ASSERT_FALSE(frame->fullyLoaded);
    WatchStatusBar();

    frame->CancelLoad(false);

    const String text = GetResourceText("Resstrings_IDS_ramka_Anulowanie") + "...";
    ASSERT_FALSE(paints.empty());
    // The first paint is the one that matters: emptying the panel at the end can add further
    // paints with another text.
    EXPECT_EQ(paints.front().panelText, text);
    EXPECT_TRUE(paints.front().cancelling);
    EXPECT_EQ(paints.front().cursor, crHourGlass);
    EXPECT_EQ(frame->StatusBar->Panels()->Items(0)->Text(), "");
    EXPECT_FALSE(frame->Lista->Active());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(ShutdownTest, ClosingTheWindowStopsARunningLoadBeforeTheWindowsOwnHandler)
{
    Open(true);
    ASSERT_FALSE(frame->fullyLoaded);
    ASSERT_TRUE(frame->Lista->Active());

    TCloseAction action = caHide;
    // Calls the event directly instead of closing the form, so the form survives and the chosen
    // action can be read. Starting from caHide shows that the window's own handler ran and set
    // caFree.
    form->OnClose(form.get(), action);

    EXPECT_EQ(ownCloseSawListOpen, (std::vector<bool>{false}));
    EXPECT_EQ(action, caFree);
}

TEST_F(ShutdownTest, ClosingAFullyLoadedWindowLeavesTheListOpenForTheDestructor)
{
    Open();
    ASSERT_TRUE(frame->fullyLoaded);
    TCloseAction action = caHide;
    form->OnClose(form.get(), action);

    // Exactly one entry: the chained handler calls the window's own one once, here with the list
    // still open.
    EXPECT_EQ(ownCloseSawListOpen, (std::vector<bool>{true}));
    EXPECT_TRUE(frame->Lista->Active());
    EXPECT_EQ(action, caFree);
}

TEST_F(ShutdownTest, DestructionClearsTheSessionRowsThenSavesThenUnloadsTheSharedData)
{
    Open();
    ASSERT_NE(frame->sharedDataHandle, nullptr);
    Sql("insert into sesja (nazwa_dll, id_, id_u) values ('wirsaki.dll', 0, 1)");
    // A changed width gives the save something to write; the check below makes sure the frame sees
    // the difference.
    frame->ListaGrid->Columns()->Items(0)->SetWidth(133);
    ASSERT_TRUE(frame->ColumnsDiffer());

    form.reset();

    // The derived list's hook was reached: the save ran from the frame's own class.
    ASSERT_EQ(Tramka_konca_frame::seen.size(), 1u);
    const TSeenAtSave& seen = Tramka_konca_frame::seen[0];
    // No rows left means the clearing came before the save. The module handle and function pointer
    // still being set means the unloading comes after it.
    EXPECT_EQ(seen.sessionRows, 0);
    EXPECT_TRUE(seen.sharedDataLoaded);
    EXPECT_TRUE(seen.userIdKnown);
    EXPECT_TRUE(seen.filterCollectorThere);
    EXPECT_GT(SelectInt("select count(*) as n from ust_form where typ = 'TColumn' and formularz = "
                        "'lista_testowa_form'",
                        "n"),
              0);
    EXPECT_TRUE(driver->Boxes().empty());
}

TEST_F(ShutdownTest, SessionRowsKeptBySettingsStayAndTheSaveStillRuns)
{
    SetSwitch("cb_save_session", "True");
    SetSwitch("cb_save_session_closing", "True");
    Open();
    Sql("insert into sesja (nazwa_dll, id_, id_u) values ('wirsaki.dll', 7, 1)");

    form.reset();

    ASSERT_EQ(Tramka_konca_frame::seen.size(), 1u);
    // The row is there both when the save runs and after the destruction, so neither step removes
    // it.
    EXPECT_EQ(Tramka_konca_frame::seen[0].sessionRows, 1);
    EXPECT_EQ(Count("sesja"), 1);
}

TEST_F(ShutdownTest, AFrameThatNeverRanSetUpSavesNothingAndAsksNothing)
{
    MakeFrame();
    // Only MakeFrame has run, without SetUpList. Comparing the count before and after also catches
    // a write that bypasses the hook.
    const int settingsRows = Count("ust_form");

    form.reset();

    EXPECT_TRUE(Tramka_konca_frame::seen.empty());
    EXPECT_EQ(Count("ust_form"), settingsRows);
    EXPECT_TRUE(driver->Boxes().empty());
}

TEST_F(ShutdownTest, AFrameWithoutAWindowKeySavesNothing)
{
    Open();
    frame->settingsKey.clear();
    // The width is changed as in the saving tests, so the missing save is due to the empty key and
    // not to unchanged columns.
    frame->ListaGrid->Columns()->Items(0)->SetWidth(133);
    const int settingsRows = Count("ust_form");

    form.reset();

    EXPECT_TRUE(Tramka_konca_frame::seen.empty());
    EXPECT_EQ(Count("ust_form"), settingsRows);
}

TEST_F(ShutdownTest, AnAsynchronousListIsFreedWithItsPrivateConnectionAndStillSaves)
{
    Open(true);
    // Without these two checks the test could pass on a frame that never took the asynchronous
    // path.
    ASSERT_NE(frame->asyncConnection, nullptr);
    ASSERT_NE(frame->busyImage, nullptr);
    frame->ListaGrid->Columns()->Items(0)->SetWidth(133);

    form.reset();

    EXPECT_EQ(Tramka_konca_frame::seen.size(), 1u);
    EXPECT_TRUE(driver->Boxes().empty());
}

}  // namespace
