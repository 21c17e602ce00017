// Sessions in sesja: the editors of the previous session reopened once after the first load, the
// module's own row registered once, the rows cleared at closing unless the settings keep them,
// and the queue of record ids a derived list asks to have opened.
#include "ado/adodb.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::Tramka_testowa_frame;

// What the edit command was asked to open.
struct TOpened {
    int rowId;
    int requestedId;
    bool reopening;
    bool operator==(const TOpened&) const = default;
};

// The edit command ends in EditSelectedRecords; this list records what it would have opened.
class Tramka_sesji_frame : public Tramka_testowa_frame {
public:
    using Tramka_testowa_frame::Tramka_testowa_frame;
    void EditSelectedRecords(bool) override
    {
        opened.push_back({Lista->Active() ? Lista->FieldByName("id")->AsInteger() : -1, recordIdToOpen,
                          reopeningSession});
        marksWhenOpened = rowMarks.CountChecked();
    }
    std::vector<TOpened> opened;
    int marksWhenOpened = -1;
};

class SessionsTest : public RamkaTest {
protected:
    void TearDown() override
    {
        form.reset();
        RamkaTest::TearDown();
    }

    Tramka_sesji_frame* Open(const String& dllName = "wirsaki.dll", const std::vector<int>& queue = {})
    {
        form.reset(New<TForm>(nullptr));
        form->SetName("lista_testowa_form_2");
        form->SetBounds(0, 0, 1000, 700);
        frame = New<Tramka_sesji_frame>(form.get());
        frame->SetParent(form.get());
        frame->SetAlign(alClient);
        frame->queuedRecordIds = queue;
        frame->SetUpList(dllName, false, "Lista", form->Name(), false);
        return frame;
    }
    // Closes the list the way the frame's destruction does: the session rows first.
    void Close()
    {
        frame->DeleteSessionRows();
        form.reset();
        frame = nullptr;
    }
    // Runs the one-shot timer as its interval ending would.
    void Fire() { frame->Timer1Timer(frame->Timer1); }

    void AddSession(const String& dll, int id, int user = 1)
    {
        Sql("insert into sesja (nazwa_dll, id_, id_u) values ('" + dll + "', " + IntToStr(id) + ", " +
            IntToStr(user) + ")");
    }
    std::vector<String> Sessions()
    {
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(GetHostConnection());
        query->SetCommandText("select nazwa_dll, id_, id_u from sesja order by id_sesji");
        query->Open();
        std::vector<String> rows;
        for (; !query->Eof(); query->Next())
            rows.push_back(query->FieldByName("nazwa_dll")->AsString() + "|" +
                           query->FieldByName("id_")->AsString() + "|" + query->FieldByName("id_u")->AsString());
        return rows;
    }
    // Ids of the list's rows, in its order.
    std::vector<int> ListIds()
    {
        std::vector<int> ids;
        for (frame->Lista->First(); !frame->Lista->Eof(); frame->Lista->Next())
            ids.push_back(frame->Lista->FieldByName("id")->AsInteger());
        frame->Lista->First();
        return ids;
    }
    void RunSessions(bool on) { SetSwitch("cb_run_session", on ? "True" : "False"); }

    TOwned<TForm> form;
    Tramka_sesji_frame* frame = nullptr;
};

// ---- restoring ----

TEST_F(SessionsTest, TheEditorsOfTheLastSessionReopenInRowOrderAndTheModuleRegistersOnce)
{
    RunSessions(true);
    Open();
    const std::vector<int> ids = ListIds();
    ASSERT_GE(ids.size(), 3u);
    Close();

    AddSession("wirsaki.dll", ids[2]);
    AddSession("wirsaki.dll", 999999);  // no longer in the list
    AddSession("wirsaki.dll", ids[0]);
    AddSession("lexoni.dll", ids[1]);
    AddSession("wirsaki.dll", ids[1], 2);
    Open();
    ASSERT_TRUE(frame->Timer1->Enabled());
    Fire();

    EXPECT_FALSE(frame->Timer1->Enabled());
    EXPECT_TRUE(frame->sessionRestored);
    EXPECT_FALSE(frame->reopeningSession);
    EXPECT_EQ(frame->opened, (std::vector<TOpened>{{ids[2], 0, true}, {ids[0], 0, true}}));
    const std::vector<String> rows = Sessions();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows.back(), "wirsaki.dll|0|1");

    // A later start only works off the queue.
    frame->opened.clear();
    frame->odswiezClick(nullptr);
    EXPECT_FALSE(frame->Timer1->Enabled());
    Fire();
    EXPECT_TRUE(frame->opened.empty());
    EXPECT_EQ(Sessions().size(), 6u);
}

TEST_F(SessionsTest, AnExistingModuleRowIsNotInsertedAgain)
{
    RunSessions(true);
    AddSession("wirsaki.dll", 0);
    Open();
    Fire();
    EXPECT_EQ(Sessions(), (std::vector<String>{"wirsaki.dll|0|1"}));
    EXPECT_TRUE(frame->opened.empty());
}

TEST_F(SessionsTest, WithSessionsOffNothingIsReadRegisteredOrDeletedButQueuedIdsStillOpen)
{
    Open();
    const std::vector<int> ids = ListIds();
    ASSERT_GE(ids.size(), 2u);
    Close();
    AddSession("wirsaki.dll", ids[0]);

    Open("wirsaki.dll", {ids[1]});
    ASSERT_TRUE(frame->Timer1->Enabled());
    Fire();
    EXPECT_EQ(frame->opened, (std::vector<TOpened>{{ids[1], 0, false}}));
    EXPECT_FALSE(frame->sessionRestored);
    EXPECT_TRUE(frame->queuedRecordIds.empty());
    Close();
    EXPECT_EQ(Sessions(), (std::vector<String>{"wirsaki.dll|" + IntToStr(ids[0]) + "|1"}));

    // With an empty queue and sessions off the timer is not even started.
    Open();
    EXPECT_FALSE(frame->Timer1->Enabled());
}

// ---- the queue ----

TEST_F(SessionsTest, QueuedIdsOpenInOrderWithTheMarksClearedAndMissingOnesOnlyWhenAskedFor)
{
    Open();
    const std::vector<int> ids = ListIds();
    ASSERT_GE(ids.size(), 2u);
    Close();

    for (bool openMissing : {false, true}) {
        SCOPED_TRACE(openMissing ? "missing ids opened" : "missing ids skipped");
        Open("wirsaki.dll", {ids[1], 999999, ids[0]});
        frame->openQueuedNotInList = openMissing;
        frame->rowMarks.Append(SCheck(ids[0]), true);
        frame->Lista->First();
        Fire();

        std::vector<TOpened> expected{{ids[1], 0, false}};
        if (openMissing)
            // The list stays where the last locate left it; the editor goes by the requested id.
            expected.push_back({ids[1], 999999, false});
        expected.push_back({ids[0], 0, false});
        EXPECT_EQ(frame->opened, expected);
        EXPECT_EQ(frame->marksWhenOpened, 0);
        EXPECT_EQ(frame->recordIdToOpen, 0);
        EXPECT_TRUE(frame->queuedRecordIds.empty());
        Close();
    }
}

// ---- clean-up at closing ----

TEST_F(SessionsTest, ClosingTheListDeletesItsUsersRowsUnlessBothSaveSettingsKeepThem)
{
    struct Row {
        const char* run;
        const char* saveClosing;
        const char* save;
        bool kept;
    };
    const Row rows[] = {
        {"True", "False", "False", false}, {"True", "True", "False", false}, {"True", "False", "True", false},
        {"True", "True", "True", true},    {"False", "False", "False", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("run ") + row.run + ", closing " + row.saveClosing + ", save " + row.save);
        Sql("delete from sesja");
        AddSession("wirsaki.dll", 0);
        AddSession("wirsaki.dll", 7);
        AddSession("wirsaki.dll", 7, 2);
        AddSession("lexoni.dll", 7);
        SetSwitch("cb_run_session", row.run);
        SetSwitch("cb_save_session_closing", row.saveClosing);
        SetSwitch("cb_save_session", row.save);
        Open();
        Close();
        if (row.kept)
            EXPECT_EQ(Sessions().size(), 4u);
        else
            EXPECT_EQ(Sessions(), (std::vector<String>{"wirsaki.dll|7|2", "lexoni.dll|7|1"}));
    }
}

TEST_F(SessionsTest, TheTachographListRemovesOnlyItsOwnRowAtClosing)
{
    RunSessions(true);
    AddSession("mirnel.dll", 0);
    AddSession("mirnel.dll", 3);
    Open("mirnel.dll");
    Close();
    EXPECT_EQ(Sessions(), (std::vector<String>{"mirnel.dll|3|1"}));
}

TEST_F(SessionsTest, AModuleNameWithAQuoteStaysInsideItsText)
{
    RunSessions(true);
    Open("o'brien.dll");
    Fire();
    EXPECT_EQ(Sessions(), (std::vector<String>{"o'brien.dll|0|1"}));
    Close();
    EXPECT_TRUE(Sessions().empty());
}

}  // namespace
