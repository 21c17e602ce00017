// Asynchronous loading: switching the mode on (the private connection, the data set's options,
// the busy animation from the host executable), the animation steps with their record count and
// row measuring, and the completion steps the data set's fetch-complete event runs.
#include "ado/adodb.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// Counts how often the record count is shown.
class Tramka_async_frame : public Tramka_testowa_frame {
public:
    using Tramka_testowa_frame::Tramka_testowa_frame;
    // The base display is not called, so a step that shows the record count leaves nothing but
    // this increment behind.
    void ShowRecordCount() override { ++countsShown; }
    int countsShown = 0;
};

// The form owns the frame and the fixture owns the form, so `frame` is a borrowed pointer that
// dies with `form`. Tests reach into the frame's fields directly to put it in a state without
// waiting for real fetch events.
class AsyncTest : public RamkaTest {
protected:
    // The form goes first, so the frame and its data set are destroyed while the base fixture's
    // environment still exists.
    void TearDown() override
    {
        form.reset();
        RamkaTest::TearDown();
    }

    // A list window whose frame asked for asynchronous loading before set-up; with sessions on
    // and none stored, set-up switches the mode on for real.
    Tramka_async_frame* Open(bool requestAsync = true)
    {
        SetSwitch("cb_run_session", "True");
        MakeFrame();
        // At this point the request is merely remembered. SetUpList below carries it out, so the
        // call has to come before it.
        if (requestAsync)
            frame->SetAsyncLoading(true);
        frame->SetUpList("wirsaki.dll", false, "Lista", form->Name(), false);
        return frame;
    }
    // Can be called repeatedly: resetting `form` destroys the previous form together with the
    // frame it owns, and `frame` is then pointed at the new one.
    Tramka_async_frame* MakeFrame()
    {
        form.reset(New<TForm>(nullptr));
        form->SetName("lista_testowa_form_2");
        form->SetBounds(0, 0, 1000, 700);
        frame = New<Tramka_async_frame>(form.get());
        frame->SetParent(form.get());
        frame->SetAlign(alClient);
        return frame;
    }

    // Panel 0 holds the busy mark. Its style tells the states apart: psOwnerDraw while the
    // animation is painted, psText once loading is over or when there is no animation.
    TStatusPanel* BusyPanel() const { return frame->StatusBar->Panels()->Items(0); }
    const std::vector<TCanvasOp>& StatusOps() const { return frame->StatusBar->Canvas()->Operations(); }

    TOwned<TForm> form;
    Tramka_async_frame* frame = nullptr;
};

TEST_F(AsyncTest, BeforeSetUpTheRequestIsOnlyStored)
{
    MakeFrame();
    TADOConnection* before = frame->Lista->Connection();
    // Taken before the call, so the checks below compare against the frame's own defaults and not
    // against fixed values.
    const TExecuteOptions options = frame->Lista->ExecuteOptions();

    frame->SetAsyncLoading(true);

    EXPECT_TRUE(frame->asyncLoading);
    EXPECT_EQ(frame->asyncConnection, nullptr);
    EXPECT_EQ(frame->busyImage, nullptr);
    EXPECT_EQ(frame->Lista->Connection(), before);
    EXPECT_EQ(frame->Lista->ExecuteOptions(), options);
    // No handler is attached yet, so a fetch ending at this stage would not run the completion
    // steps.
    EXPECT_FALSE(frame->Lista->OnFetchComplete);
}

TEST_F(AsyncTest, SetUpSwitchesToAPrivateConnectionWithNonBlockingFetchAndTheAnimation)
{
    Open();

    ASSERT_TRUE(frame->asyncLoading);
    ASSERT_NE(frame->asyncConnection, nullptr);
    EXPECT_EQ(frame->Lista->Connection(), frame->asyncConnection.get());
    // A separate object with the same connection string: the background fetch does not occupy the
    // connection the host shares with everything else.
    EXPECT_NE(frame->asyncConnection.get(), GetHostConnection());
    // The host's connection string has no application name: copied unchanged.
    EXPECT_EQ(frame->asyncConnection->ConnectionString(), GetHostConnection()->ConnectionString());
    EXPECT_FALSE(frame->asyncConnection->LoginPrompt());
    // The options are a set of flags, so a single bit is tested and others may be set beside it.
    EXPECT_TRUE(frame->Lista->ExecuteOptions() & eoAsyncFetchNonBlocking);
    EXPECT_EQ(frame->Lista->CursorType(), ctKeyset);
    // The rows come over the private connection.
    EXPECT_TRUE(frame->Lista->Active());
    EXPECT_GT(frame->Lista->RecordCount(), 0);

    ASSERT_NE(frame->busyImage, nullptr);
    ASSERT_NE(frame->busyRenderer, nullptr);
    EXPECT_TRUE(frame->busyRenderer->Animate());
    // No fetch-complete event yet: still loading, the busy mark owner-drawn.
    EXPECT_FALSE(frame->fullyLoaded);
    EXPECT_EQ(BusyPanel()->Style(), psOwnerDraw);
}

TEST_F(AsyncTest, OnlyTheFirstApplicationNameIsMarkedAndOnlyWithItsExactCase)
{
    struct Case {
        const char* given;
        const char* expected;
    };
    // The second row holds the mark twice and only the first gains " AsynchList". The third
    // differs in letter case alone and the fourth has no mark, so both must come through
    // unchanged.
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;APP=Marvex;Data Source=x", "Provider=SQLOLEDB.1;APP=Marvex AsynchList;Data Source=x"},
        {"APP=Marvex;WSID=APP=Marvex", "APP=Marvex AsynchList;WSID=APP=Marvex"},
        {"Provider=SQLOLEDB.1;app=marvex;Data Source=x", "Provider=SQLOLEDB.1;app=marvex;Data Source=x"},
        {"Provider=SQLOLEDB.1;Data Source=x", "Provider=SQLOLEDB.1;Data Source=x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // A new frame for each case, because the previous one already has its private connection
        // and a changed data set.
        MakeFrame();
        // Declared inside the loop and released at the end of the pass, after `form.reset()`. The
        // frame that was given this connection is therefore gone before the connection is.
        TOwned<TADOConnection> designed(New<TADOConnection>(nullptr));
        designed->SetConnectionString(c.given);
        frame->Lista->SetConnection(designed.get());
        // With the module name filled in by hand, SetAsyncLoading acts at once and SetUpList is
        // not needed. In BeforeSetUpTheRequestIsOnlyStored the name is missing and the request is
        // just stored.
        frame->dllName = "wirsaki.dll";

        frame->SetAsyncLoading(true);

        ASSERT_NE(frame->asyncConnection, nullptr);
        EXPECT_EQ(frame->asyncConnection->ConnectionString(), c.expected);
        EXPECT_EQ(frame->Lista->Connection(), frame->asyncConnection.get());
        form.reset();
    }
}

TEST_F(AsyncTest, SwitchingOffKeepsTheDataSetAsItIs)
{
    MakeFrame();
    // The name is set so that the call is not merely stored. The unchanged data set is then the
    // result of switching off itself.
    frame->dllName = "wirsaki.dll";
    TADOConnection* before = frame->Lista->Connection();

    frame->SetAsyncLoading(false);

    EXPECT_FALSE(frame->asyncLoading);
    EXPECT_EQ(frame->asyncConnection, nullptr);
    EXPECT_EQ(frame->Lista->Connection(), before);
    EXPECT_FALSE(frame->Lista->ExecuteOptions() & eoAsyncFetchNonBlocking);
}

TEST_F(AsyncTest, AHostExecutableWithoutTheAnimationStillLoadsAsynchronously)
{
    // Must be written before Open, since the animation is read from this file while set-up
    // switches the mode on.
    host->Write("StartKYV.exe", "no resources in here");

    Open();

    EXPECT_TRUE(frame->asyncLoading);
    EXPECT_NE(frame->asyncConnection, nullptr);
    EXPECT_TRUE(frame->Lista->Active());
    EXPECT_EQ(frame->busyImage, nullptr);
    EXPECT_EQ(frame->busyRenderer, nullptr);
    // Without a picture the panel is not switched to owner drawing and stays plain text.
    EXPECT_EQ(BusyPanel()->Style(), psText);
    // A step without an animation draws nothing but still counts.
    frame->StatusBar->Canvas()->ClearOperations();
    frame->DrawBusyFrame();
    EXPECT_TRUE(StatusOps().empty());
}

TEST_F(AsyncTest, EachAnimationStepDrawsTheFrameAndEverySixthShowsTheRecordCount)
{
    Open();
    ASSERT_NE(frame->busyImage, nullptr);
    // Open may already have advanced the animation, so both counters restart here to make the
    // sequence below predictable.
    frame->frameCounter = 0;
    frame->countsShown = 0;
    // The picture is inset from the canvas corner by the width and height of a dialog frame, as
    // the system reports them.
    const int x = GetSystemMetrics(SM_CXDLGFRAME);
    const int y = GetSystemMetrics(SM_CYDLGFRAME);

    std::vector<int> countsAfterStep;
    // Thirteen steps pass two multiples of six: the sixth call (step 5) raises the count to 1, the
    // twelfth (step 11) to 2, and the thirteenth shows that it then rests again.
    for (int step = 0; step < 13; ++step) {
        frame->StatusBar->Canvas()->ClearOperations();
        frame->DrawBusyFrame();
        countsAfterStep.push_back(frame->countsShown);
        ASSERT_FALSE(StatusOps().empty());
        // Only the last operation is checked, so a step may do other painting before it draws the
        // picture.
        const TCanvasOp& drawn = StatusOps().back();
        EXPECT_TRUE(drawn.kind == TCanvasOp::Draw || drawn.kind == TCanvasOp::StretchDraw);
        EXPECT_EQ(drawn.rect, Rect(x, y, x + frame->busyImage->Width(), y + frame->busyImage->Height()));
    }
    EXPECT_EQ(countsAfterStep, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2}));
}

TEST_F(AsyncTest, TheImagesOwnStepsReachTheFrame)
{
    Open();
    ASSERT_NE(frame->busyRenderer, nullptr);
    // With a single picture there would be no next frame to move to, and the test would prove
    // nothing.
    ASSERT_GT(frame->busyImage->FrameCount(), 1);
    const std::uint16_t before = frame->frameCounter;
    frame->StatusBar->Canvas()->ClearOperations();

    // Goes through the renderer instead of calling DrawBusyFrame, which proves that the renderer's
    // steps are wired to the frame.
    frame->busyRenderer->NextFrame();

    EXPECT_NE(frame->frameCounter, before);
    EXPECT_FALSE(StatusOps().empty());
}

TEST_F(AsyncTest, WhileCancellingTheStepDrawsTheRedMarkOnly)
{
    Open();
    frame->cancelling = true;
    const std::uint16_t counter = frame->frameCounter;
    frame->StatusBar->Canvas()->ClearOperations();

    frame->DrawBusyFrame();

    ASSERT_EQ(StatusOps().size(), 1u);
    const TCanvasOp& mark = StatusOps()[0];
    const int x = GetSystemMetrics(SM_CXDLGFRAME);
    const int y = GetSystemMetrics(SM_CYDLGFRAME);
    EXPECT_EQ(mark.rect, Rect(x, y, x + 16, y + 16));
    EXPECT_EQ(mark.brushColor, clRed);
    EXPECT_EQ(mark.penColor, clWhite);
    EXPECT_EQ(mark.penWidth, 2);
    // A cancelled step leaves before the counter moves, so the record count is not refreshed while
    // cancelling.
    EXPECT_EQ(frame->frameCounter, counter);
    frame->cancelling = false;
}

TEST_F(AsyncTest, RowsFetchedSoFarAreMeasuredOnlyBelowFiftyAndThePositionStays)
{
    Open();
    ASSERT_TRUE(frame->Lista->Active());
    const int rows = frame->Lista->RecordCount();
    ASSERT_GT(rows, 2);
    // Row 2 is neither the first nor the place a walk over the rows would end, so a step that
    // forgets to restore the position is noticed.
    frame->Lista->SetRecNo(2);

    struct Case {
        bool progressSeen;
        int countBefore;
        int countAfter;
    };
    // The limit applies to the count measured before the step, not to the rows now present: 49 is
    // still replaced by `rows`, while 50 stays 50. Without a progress event nothing is measured
    // and 0 stays 0.
    const Case cases[] = {{false, 0, 0}, {true, 0, rows}, {true, 49, rows}, {true, 50, 50}, {true, 120, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progressSeen << " " << c.countBefore);
        frame->fetchProgressSeen = false;
        // The event handler is fired rather than the flag set by hand, so the link from the event
        // to the measuring is covered too.
        if (c.progressSeen)
            frame->Lista->OnFetchProgress(frame->Lista);
        frame->fetchedRowCount = c.countBefore;

        frame->DrawBusyFrame();

        EXPECT_EQ(frame->fetchedRowCount, c.countAfter);
        EXPECT_EQ(frame->Lista->RecNo(), 2);
        // Measuring has to leave the controls enabled again, or the grid would stop following the
        // data set.
        EXPECT_FALSE(frame->Lista->ControlsDisabled());
    }
}

TEST_F(AsyncTest, TheFetchCompleteEventEndsTheLoad)
{
    Open();
    ASSERT_FALSE(frame->fullyLoaded);
    EXPECT_FALSE(frame->reset->Enabled());
    // Set by hand so that the completion has something to clear. The zeroed count likewise shows
    // that completing displays the record count exactly once.
    frame->busy = true;
    frame->countsShown = 0;

    frame->Lista->OnFetchComplete(frame->Lista);

    EXPECT_TRUE(frame->fullyLoaded);
    EXPECT_TRUE(frame->rowMarks.listLoaded);
    EXPECT_FALSE(frame->busy);
    EXPECT_FALSE(frame->completing);
    EXPECT_EQ(frame->countsShown, 1);
    EXPECT_EQ(BusyPanel()->Style(), psText);
    EXPECT_TRUE(frame->reset->Enabled());

    // A later step finds the list loaded and leaves the panel plain.
    BusyPanel()->SetStyle(psOwnerDraw);
    frame->DrawBusyFrame();
    EXPECT_EQ(BusyPanel()->Style(), psText);
}

TEST_F(AsyncTest, AStoredSessionOfTheModuleKeepsTheListSynchronous)
{
    // Stored before Open, because set-up looks for a session of the same module and then drops the
    // request for asynchronous loading that Open has made.
    Sql("insert into sesja (nazwa_dll, id_, id_u) values ('wirsaki.dll', 0, 1)");
    Open();

    EXPECT_FALSE(frame->asyncLoading);
    EXPECT_EQ(frame->asyncConnection, nullptr);
    EXPECT_EQ(frame->Lista->Connection(), GetHostConnection());
    EXPECT_TRUE(frame->fullyLoaded);
}

}  // namespace
