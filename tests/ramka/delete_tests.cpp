// The delete command over the demo database: the question, the linked-record check, "PUsunW;1"
// on real route segments and costs, the hooks, the way back to the row before the deleted one,
// and what a failing procedure leaves behind.
#include <regex>
#include <set>

#include "ado/adodb.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::kSegmentSql;
using ramkatest::RamkaTest;
using ramkatest::Tramka_testowa_frame;

// Both texts are compared with the message boxes character by character, so they must match what
// the frame shows.
const String kQuestion = "Czy usunąć zaznaczone pozycje?";
const String kDeleteFailed = "Usunięcie rekordu nie powiodło sie!";
constexpr UINT kYesNo = MB_ICONQUESTION | MB_YESNO;

constexpr const char* kCostSql = "select id_koszt as id, nazwa from koszt order by nazwa";

// Demo segments: 3 has no references; 6 only a warning; 9 a blocking reference that a forced
// deletion removes; 11 one that it cannot.
constexpr int kPlainSegment = 3;
constexpr int kWarnedSegment = 6;
constexpr int kForceRemovesSegment = 9;
constexpr int kBlockedSegment = 11;

// A route segment list whose deletion hooks are recorded.
class Tramka_usuwania_frame : public Tramka_testowa_frame {
    // The hooks write down their calls, and the constructor fills in the table parameters that the
    // deletion needs.
    KYV_CLASS(Tramka_usuwania_frame, Tramka_testowa_frame)
public:
    explicit Tramka_usuwania_frame(TComponent* owner) : Tramka_testowa_frame(owner)
    {
        usun_rekord->Parameters()->ParamByName("@tabela")->SetValue(Variant("szablon_trasy"));
        // Only usun_rekord also needs the name of the id column; usuwanie is given the table
        // alone.
        usun_rekord->Parameters()->ParamByName("@nazwa_id")->SetValue(Variant("id_sztr"));
        usuwanie->Parameters()->ParamByName("@tabela")->SetValue(Variant("szablon_trasy"));
    }

    bool BeforeDeleteRecord(int id) override
    {
        before.push_back(id);
        // Combined with its earlier value, so a single hook call made while the frame is not busy
        // leaves the flag false for good.
        busyInHooks = busyInHooks && busy;
        // Returning false refuses this one record; the batch still runs to its end hook.
        return refused.count(id) == 0;
    }
    bool AfterDeleteRecord(int id) override
    {
        after.push_back(id);
        busyInHooks = busyInHooks && busy;
        return true;
    }
    void AfterDeleteBatch() override
    {
        ++batchEnds;
        busyInHooks = busyInHooks && busy;
    }

    std::vector<int> before;
    std::vector<int> after;
    int batchEnds = 0;
    // Starts true and stays true if no hook runs, so it proves something only together with the
    // recorded calls.
    bool busyInHooks = true;
    std::set<int> refused;
};

// Make or MakeCostList comes first, then Select marks rows and queued answers wait for the boxes
// that the click will show. The click runs to its end before it returns, so results are read
// straight afterwards from the frame, the driver and the database.
class DeleteTest : public RamkaTest {
protected:
    void TearDown() override
    {
        // The form owns the frame, so this frees both while the base fixture is still set up; the
        // frame pointer is invalid from here on.
        form.reset();
        RamkaTest::TearDown();
    }

    // The list on its form, set up as a module's window sets it up, its opens counted.
    void Make(const String& sql = kSegmentSql, const std::vector<ramkatest::TColumnDesign>& columns = {})
    {
        form.reset(New<TForm>(nullptr));
        form->SetName("lista_testowa_form_2");
        form->SetCaption("Lista testowa");
        form->SetBounds(0, 0, 1000, 700);
        frame = New<Tramka_usuwania_frame>(form.get());
        frame->SetParent(form.get());
        frame->SetAlign(alClient);
        frame->Lista->SetCommandText(sql);
        if (!columns.empty())
            frame->DesignColumns(columns);
        // Command text and columns are set before this call because it opens the list, as the
        // assertion after it requires.
        frame->SetUpList("wirsaki.dll", false, form->Caption(), form->Name(), false);
        ASSERT_TRUE(frame->Lista->Active());
        // The delete command does nothing without this module, so a missing one would make the
        // "nothing was deleted" tests pass for the wrong reason.
        ASSERT_NE(frame->sharedDataHandle, nullptr);
        auto frameHandler = frame->Lista->BeforeOpen;
        // Installed after set-up, so the first open is not counted and the counter shows only the
        // reopens caused by a deletion.
        frame->Lista->BeforeOpen = [this, frameHandler](TDataSet* dataSet) {
            ++opens;
            frameHandler(dataSet);
        };
    }
    void MakeCostList()
    {
        Make(kCostSql, {{"nazwa", "Nazwa", 150}});
        // The constructor has preset the parameters for route segments, so they are replaced only
        // once Make has built the frame.
        frame->usun_rekord->Parameters()->ParamByName("@tabela")->SetValue(Variant("koszt"));
        frame->usun_rekord->Parameters()->ParamByName("@nazwa_id")->SetValue(Variant("id_koszt"));
        frame->usuwanie->Parameters()->ParamByName("@tabela")->SetValue(Variant("koszt"));
    }

    // Exactly these rows marked.
    void Select(std::initializer_list<int> ids)
    {
        frame->rowMarks.UncheckAll();
        for (int id : ids)
            frame->rowMarks.Mark(SCheck(id));
    }
    // The id of the row shown before `id` in the list.
    int RowBefore(int id)
    {
        // Leaves the list on the row before the given one. For the first row Prior does not move,
        // so the result is then the id itself.
        EXPECT_TRUE(LocateById(frame->Lista, id, "id"));
        frame->Lista->Prior();
        return CurrentId();
    }
    int CurrentId() { return frame->Lista->FieldByName("id")->AsInteger(); }
    bool InList(int id)
    {
        // Moves the cursor to the match or to the end, so checks of the current row have to come
        // before this call.
        for (frame->Lista->First(); !frame->Lista->Eof(); frame->Lista->Next())
            if (CurrentId() == id)
                return true;
        return false;
    }

    void UseRight(bool granted)
    {
        // Only the value after the equals sign is replaced; the pattern takes the whole word, so
        // True and False can follow each other in either order.
        settings = std::regex_replace(settings, std::regex("upr_usun_rekord_powiaz=\\w+"),
                                      std::string("upr_usun_rekord_powiaz=") + (granted ? "True" : "False"));
        host->WriteSettings(settings);
    }
    // A procedure of the stand-in database answers this code without doing anything.
    void ForceResult(const char* procedure, int code)
    {
        // The row stays in force for later calls of that procedure until it is deleted, which a
        // test with several cases has to do itself.
        Sql("insert into kyv_wynik_procedury (procedura, wynik) values ('" + String(procedure) + "', " +
            IntToStr(code) + ")");
    }

    static int Count(const String& sql) { return SelectInt("select count(*) as n from " + sql, "n"); }
    static bool SegmentExists(int id) { return Count("szablon_trasy where id_sztr = " + IntToStr(id)) == 1; }
    // "czy_wymuszenie" of the logged deletion of a segment; -1 when none was logged.
    static int LoggedForce(int id)
    {
        // Two log rows for the same segment also give -1, so a deletion logged twice does not pass
        // as a single one.
        if (Count("kyv_dziennik_usuniec where tabela = 'szablon_trasy' and id_rek = " + IntToStr(id)) != 1)
            return -1;
        return SelectInt("select czy_wymuszenie from kyv_dziennik_usuniec where id_rek = " + IntToStr(id),
                         "czy_wymuszenie");
    }
    std::vector<String> BoxTexts() const
    {
        std::vector<String> texts;
        for (const auto& box : driver->Boxes())
            texts.push_back(box.text);
        return texts;
    }

    TOwned<TForm> form;
    // Owned by the form and replaced with it at each Make, which also empties the recorded hook
    // calls.
    Tramka_usuwania_frame* frame = nullptr;
    // Make does not reset this, so a test that calls it in a loop sets it back to zero for each
    // case.
    int opens = 0;
};

// ---- one record ----

TEST_F(DeleteTest, YesDeletesTheSegmentAndReturnsToTheRowBeforeIt)
{
    Make();
    // Read before the deletion, because the neighbour can no longer be found from a row that is
    // gone.
    const int before = RowBefore(kPlainSegment);
    Select({kPlainSegment});
    // The box is answered inside usunClick, so the reply has to be queued before the click.
    driver->AnswerBox(IDYES);

    frame->usunClick(frame->usun);

    auto boxes = driver->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kQuestion);
    // The masks keep only the icon and the button set, so other flags, such as the default button,
    // do not matter here.
    EXPECT_EQ(boxes[0].flags & (MB_ICONMASK | MB_TYPEMASK), kYesNo);
    EXPECT_EQ(boxes[0].owner, frame->Handle());

    EXPECT_FALSE(SegmentExists(kPlainSegment));
    EXPECT_EQ(Count("szablon_trasy_miejsce where id_sztr = " + IntToStr(kPlainSegment)), 0);
    EXPECT_EQ(LoggedForce(kPlainSegment), 1) << "the demo user holds the right to a forced deletion";
    EXPECT_EQ(SelectInt("select id_u from kyv_dziennik_usuniec", "id_u"), 1);
    EXPECT_EQ(frame->before, std::vector<int>{kPlainSegment});
    EXPECT_EQ(frame->after, std::vector<int>{kPlainSegment});
    EXPECT_EQ(frame->batchEnds, 1);
    // The frame is busy while the hooks run and free again once the command has returned.
    EXPECT_TRUE(frame->busyInHooks);
    EXPECT_FALSE(frame->busy);

    EXPECT_EQ(opens, 1);
    ASSERT_TRUE(frame->Lista->Active());
    EXPECT_EQ(CurrentId(), before);
    EXPECT_EQ(frame->returnPosition, SCheck(before));
    EXPECT_EQ(frame->rowMarks.CountChecked(), 0);
    // The start of the shift range follows the row the list came back to, so it does not keep the
    // row number from before the deletion.
    EXPECT_EQ(frame->shiftRange.fromRow, frame->Lista->RecNo());
    EXPECT_FALSE(InList(kPlainSegment));
}

TEST_F(DeleteTest, NoToTheQuestionDeletesNothingAndRunsNoHook)
{
    Make();
    Select({kPlainSegment});
    driver->AnswerBox(IDNO);

    frame->usunClick(frame->usun);

    EXPECT_TRUE(SegmentExists(kPlainSegment));
    EXPECT_TRUE(frame->before.empty());
    // Answering No ends the command before the batch starts, unlike an empty selection, for which
    // the end hook still runs once.
    EXPECT_EQ(frame->batchEnds, 0);
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(frame->busy);
}

TEST_F(DeleteTest, CalledFromCodeDeletesWithoutAsking)
{
    Make();
    Select({kPlainSegment});

    // A call without a sender comes from code, so the question is skipped.
    frame->usunClick(nullptr);

    EXPECT_TRUE(driver->Boxes().empty());
    EXPECT_FALSE(SegmentExists(kPlainSegment));
    EXPECT_EQ(opens, 1);
}

TEST_F(DeleteTest, NothingSelectedAsksNothingAndOnlyEndsTheBatch)
{
    // The condition 1 = 0 gives a list with its columns but no rows, so there is neither a marked
    // nor a current record to delete.
    Make("select id, nazwa, skad, dokad, km from VListaSzablTras where 1 = 0");

    frame->usunClick(frame->usun);

    EXPECT_TRUE(driver->Boxes().empty());
    EXPECT_EQ(frame->batchEnds, 1);
    EXPECT_TRUE(frame->before.empty());
    EXPECT_EQ(opens, 0);
}

TEST_F(DeleteTest, WithoutTheSharedDataModuleTheCommandDoesNothing)
{
    Make();
    Select({kPlainSegment});
    // Released before the handle is cleared, since nothing could release it afterwards.
    FreeLibrary(frame->sharedDataHandle);
    frame->sharedDataHandle = nullptr;

    frame->usunClick(frame->usun);

    EXPECT_TRUE(driver->Boxes().empty());
    EXPECT_TRUE(SegmentExists(kPlainSegment));
    EXPECT_EQ(frame->batchEnds, 0);
}

TEST_F(DeleteTest, DeletingTheFirstRowComesBackToWhereTheReopenLeftTheList)
{
    Make();
    frame->Lista->First();
    const int first = CurrentId();
    frame->Lista->Next();
    const int second = CurrentId();
    Select({first});

    frame->usunClick(nullptr);

    EXPECT_FALSE(SegmentExists(first));
    // The remembered row is the deleted one, so it cannot be found after the reopen. The list
    // therefore stays on its first row, which is the former second one.
    EXPECT_EQ(frame->returnPosition, SCheck(first)) << "stepping back from the first row stays on it";
    ASSERT_TRUE(frame->Lista->Active());
    EXPECT_EQ(CurrentId(), second);
    EXPECT_EQ(frame->Lista->RecNo(), 1);
    EXPECT_EQ(frame->shiftRange.fromRow, 1);
    EXPECT_EQ(frame->rowMarks.CountChecked(), 0);
}

// ---- the linked-record check and the hooks ----

TEST_F(DeleteTest, TheCheckAndTheHookDecideWhatIsDeleted)
{
    struct Case {
        const char* description;
        int id;
        bool right;
        bool refusedByHook;
        int reply;  // to the check's box, when it shows one
        bool deleted;
        // -1 means that no deletion was logged, 1 one made with the right to force and 0 one made
        // without it.
        int loggedForce;
        // The first box is the question and the second comes from the linked-record check. Segment
        // 3 has no references, so it stays at one box whether or not the hook refuses it.
        std::size_t boxes;
    };
    // In an order in which a segment is deleted only by its last case.
    const Case cases[] = {
        {"refused by the hook", kPlainSegment, true, true, IDYES, false, -1, 1},
        {"no references", kPlainSegment, true, false, IDYES, true, 1, 1},
        {"with the right, forced run clears, No", kForceRemovesSegment, true, false, IDNO, false, -1, 2},
        {"without the right, blocked", kForceRemovesSegment, false, false, IDOK, false, -1, 2},
        {"with the right, forced run clears, Yes", kForceRemovesSegment, true, false, IDYES, true, 1, 2},
        {"with the right, still blocked", kBlockedSegment, true, false, IDOK, false, -1, 2},
        {"without the right, warned, No", kWarnedSegment, false, false, IDNO, false, -1, 2},
        {"without the right, warned, Yes", kWarnedSegment, false, false, IDYES, true, 0, 2},
    };
    // Segment 9 shows the order at work: No leaves it in place, the missing right blocks it, and
    // only the last Yes deletes it. The hook's refusal of segment 3 likewise comes before the case
    // that removes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        opens = 0;
        UseRight(c.right);
        driver->Clear();
        // A new frame for each case starts with empty hook records and no refused ids, so the
        // sizes below belong to this case alone.
        Make();
        if (c.refusedByHook)
            frame->refused.insert(c.id);
        Select({c.id});
        // The first reply goes to the question and the second to the box of the check; with a
        // single box the second is not used.
        driver->AnswerBox(IDYES);
        driver->AnswerBox(c.reply);

        frame->usunClick(frame->usun);

        EXPECT_EQ(!SegmentExists(c.id), c.deleted);
        EXPECT_EQ(LoggedForce(c.id), c.loggedForce);
        EXPECT_EQ(driver->Boxes().size(), c.boxes);
        EXPECT_EQ(frame->after.size(), c.deleted ? 1u : 0u);
        EXPECT_EQ(frame->batchEnds, 1);
        EXPECT_EQ(opens, c.deleted ? 1 : 0) << "the list is reopened only after a deletion";
        if (c.id == kForceRemovesSegment && c.deleted) {
            // The forced deletion also removes the reference that had blocked segment 9, so no
            // link to a missing record remains.
            EXPECT_EQ(Count("kyv_powiazanie where id_rek = 9 and tabela = 'szablon_trasy'"), 0);
        }
        form.reset();
    }
}

TEST_F(DeleteTest, TheCheckCanBeSwitchedOff)
{
    Make();
    // Segment 11 stays even for a user with the right to force while the check is on, so its
    // deletion here shows that the check was really left out.
    frame->linkedRecordCheck = false;
    Select({kBlockedSegment});

    frame->usunClick(nullptr);

    EXPECT_TRUE(driver->Boxes().empty());
    EXPECT_FALSE(SegmentExists(kBlockedSegment));
}

TEST_F(DeleteTest, RecordZeroCountsAsDeletedWithoutTouchingTheDatabase)
{
    Make();
    EXPECT_TRUE(frame->Usuwanie_rekordu(0));
    // Id 0 is accepted before the first hook, so a hook never sees a record that does not exist.
    EXPECT_TRUE(frame->before.empty());
    EXPECT_EQ(Count("kyv_dziennik_usuniec"), 0);
}

// ---- the cost table ----

TEST_F(DeleteTest, ACostOfALeasingDeletesTheLeasingRowInstead)
{
    // Cost 1 belongs to leasing 1, so the command deletes from flota_leasing. The cost row stays
    // in the table, yet the list is reopened because something was deleted.
    MakeCostList();
    Select({1});

    frame->usunClick(nullptr);

    EXPECT_EQ(Count("flota_leasing where id_leasing = 1"), 0);
    EXPECT_EQ(Count("koszt where id_koszt = 1"), 1);
    EXPECT_EQ(SelectInt("select id_rek from kyv_dziennik_usuniec where tabela = 'flota_leasing'", "id_rek"), 1);
    EXPECT_EQ(SelectInt("select czy_wymuszenie from kyv_dziennik_usuniec", "czy_wymuszenie"), 0);
    EXPECT_TRUE(frame->after.empty()) << "the cost row itself was not deleted";
    EXPECT_EQ(opens, 1);
    // For the leasing row the command has to name another table and id column, so both must be
    // back on the cost table before the next deletion. Cost 2 below then relies on them.
    TParameters* remove = frame->usun_rekord->Parameters();
    EXPECT_EQ(remove->ParamByName("@tabela")->Value().AsString(), "koszt");
    EXPECT_EQ(remove->ParamByName("@nazwa_id")->Value().AsString(), "id_koszt");

    // A cost without a leasing row goes itself.
    Select({2});
    frame->usunClick(nullptr);
    EXPECT_EQ(Count("koszt where id_koszt = 2"), 0);
    EXPECT_EQ(frame->after, std::vector<int>{2});
}

TEST_F(DeleteTest, AFailedLeasingDeletionStillPutsTheCostPresetsBack)
{
    MakeCostList();
    // Code 50 makes the deletion fail while the parameters point at the leasing table, the moment
    // at which they could be left wrong.
    ForceResult("PUsunW", 50);
    Select({1});

    frame->usunClick(nullptr);

    EXPECT_EQ(Count("flota_leasing where id_leasing = 1"), 1);
    EXPECT_EQ(BoxTexts(), std::vector<String>{kDeleteFailed});
    EXPECT_EQ(opens, 0);
    TParameters* remove = frame->usun_rekord->Parameters();
    EXPECT_EQ(remove->ParamByName("@tabela")->Value().AsString(), "koszt");
    EXPECT_EQ(remove->ParamByName("@nazwa_id")->Value().AsString(), "id_koszt");
}

// ---- failures ----

TEST_F(DeleteTest, ADeletionThatDidNotHappenIsNotCountedAsOne)
{
    struct Case {
        const char* description;
        // Null forces no answer; that case fails through its unknown table name instead.
        const char* procedure;  // forced to answer 50
        const char* table;      // @tabela of usun_rekord
        bool failureBox;        // the command's own failure message
    };
    const Case cases[] = {
        {"the delete procedure refuses with a code", "PUsunW", "szablon_trasy", true},
        {"the check answers a code of its own", "PCanDel", "szablon_trasy", true},
        {"the delete procedure fails", nullptr, "zla_tabela", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Removes the answer forced by the previous case, which would otherwise also apply to this
        // one.
        Sql("delete from kyv_wynik_procedury");
        opens = 0;
        driver->Clear();
        Make();
        if (c.procedure)
            ForceResult(c.procedure, 50);
        frame->usun_rekord->Parameters()->ParamByName("@tabela")->SetValue(Variant(c.table));
        Select({kPlainSegment});

        frame->usunClick(nullptr);

        EXPECT_TRUE(SegmentExists(kPlainSegment));
        EXPECT_TRUE(frame->after.empty());
        EXPECT_FALSE(frame->anyDeleted);
        EXPECT_EQ(opens, 0);
        // The end hook runs once even when nothing was deleted, so cleanup placed there is not
        // skipped after a failure.
        EXPECT_EQ(frame->batchEnds, 1);
        EXPECT_FALSE(frame->busy);
        const std::vector<String> texts = BoxTexts();
        // Also guards the next line, since back() must not be called on an empty vector.
        ASSERT_FALSE(texts.empty());
        // In the third case some message has to appear, but the last one must not be the command's
        // own failure text.
        EXPECT_EQ(texts.back() == kDeleteFailed, c.failureBox);
        form.reset();
    }
}

TEST_F(DeleteTest, ARecordAlreadyDeletedElsewhereStillReopensTheList)
{
    Make();
    Select({kPlainSegment});
    // Deleted behind the list's back after Make has loaded it, so the marked row is still shown
    // but no longer exists in the table. The command treats this as a deletion and reopens the
    // list without a message.
    Sql("delete from szablon_trasy where id_sztr = " + IntToStr(kPlainSegment));

    frame->usunClick(nullptr);

    EXPECT_TRUE(driver->Boxes().empty());
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(InList(kPlainSegment));
}

TEST_F(DeleteTest, AFailingHookShowsTheFailureAndLeavesTheListUsable)
{
    // Throws from the hook that runs before the delete procedure, so the record must survive. The
    // frame is built by hand below because Make creates only the class with the recording hooks.
    class Tramka_awaryjna_frame : public Tramka_usuwania_frame {
    public:
        using Tramka_usuwania_frame::Tramka_usuwania_frame;
        bool BeforeDeleteRecord(int) override { throw Exception("hook"); }
    };
    form.reset(New<TForm>(nullptr));
    form->SetName("lista_testowa_form_2");
    auto* failing = New<Tramka_awaryjna_frame>(form.get());
    failing->SetParent(form.get());
    failing->SetUpList("wirsaki.dll", false, "Lista", form->Name(), false);
    ASSERT_TRUE(failing->Lista->Active());
    failing->rowMarks.UncheckAll();
    failing->rowMarks.Mark(SCheck(kPlainSegment));

    failing->usunClick(nullptr);

    EXPECT_TRUE(SegmentExists(kPlainSegment));
    EXPECT_EQ(BoxTexts(), std::vector<String>{kDeleteFailed});
    // The exception must not leave the busy flag set, or the frame would go on looking occupied.
    EXPECT_FALSE(failing->busy);
    EXPECT_NE(host->Read("debug.log").find("Tramka_lista_frame::Usuwanie_rekordu"), std::string::npos);
}

// ---- several records ----

TEST_F(DeleteTest, SeveralMarkedRowsAreAllDeletedAndTheGridComesBack)
{
    Make();
    // Segment 3 serves as the reference row, and its neighbour is read before any of the three is
    // deleted.
    const int before = RowBefore(kPlainSegment);
    Select({kPlainSegment, kWarnedSegment, 12});
    // Without the right, segment 6 brings up its warning, which is why a second reply is queued;
    // segment 12 needs none.
    UseRight(false);
    driver->AnswerBox(IDYES);  // the question
    driver->AnswerBox(IDYES);  // the warning of segment 6

    // Several records are deleted under a progress form, which the driver has to let run instead
    // of taking it for an unexpected window.
    driver->LetRun("TNewProgressForm");
    frame->usunClick(frame->usun);

    EXPECT_FALSE(SegmentExists(kPlainSegment));
    EXPECT_FALSE(SegmentExists(kWarnedSegment));
    EXPECT_FALSE(SegmentExists(12));
    EXPECT_EQ(frame->batchEnds, 1);
    EXPECT_TRUE(frame->ListaGrid->Visible());
    EXPECT_EQ(opens, 1);
    // The row before segment 3 may itself be one of the deleted ones; the list cannot return to it
    // then, so only the remembered position is checked.
    if (before != kWarnedSegment && before != 12) {
        EXPECT_EQ(CurrentId(), before);
    }
    EXPECT_EQ(frame->returnPosition, SCheck(before));
}

}  // namespace
