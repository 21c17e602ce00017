// Row marks: the list of marked keys on its own, collecting the marked rows from a real data set,
// and the frame's collect, select-all and deselect-all over the stand-in database.
#include <functional>

#include "ado/adodb.h"
#include "ramka/check_lista.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

constexpr const char* kG1 = "{11111111-1111-1111-1111-111111111111}";
constexpr const char* kG2 = "{22222222-2222-2222-2222-222222222222}";
constexpr const char* kG3 = "{33333333-3333-3333-3333-333333333333}";

// Builds the key from the id alone unless a GUID text is given; with null the guid stays as
// SCheck's constructor left it. Key(0, kG1) is thus a key known by GUID only, Key(7) one known by
// id only.
SCheck Key(int id, const char* guid = nullptr)
{
    SCheck key(id);
    if (guid)
        key.guid = StringToGUID(guid);
    return key;
}

std::vector<int> Ids(const std::vector<SCheck>& keys)
{
    std::vector<int> ids;
    for (const SCheck& key : keys)
        ids.push_back(key.id);
    return ids;
}

std::vector<int> Ids(const TCheckLista& marks)
{
    std::vector<int> ids;
    for (const SWiersz& row : marks.rows)
        ids.push_back(row.key.id);
    return ids;
}

std::vector<bool> Flags(const TCheckLista& marks)
{
    std::vector<bool> flags;
    for (const SWiersz& row : marks.rows)
        flags.push_back(row.marked);
    return flags;
}

// ---- the list on its own ----

TEST(CheckListaTest, IndexOfFindsTheFirstEntryEqualByIdOrElseByGuid)
{
    TCheckLista marks;
    marks.Append(Key(7), false);        // 0: id only
    marks.Append(Key(0, kG1), false);   // 1: GUID only
    marks.Append(Key(3, kG2), false);   // 2: both
    marks.Append(Key(7), true);         // 3: a second 7, only through Append
    marks.Append(SCheck(), true);       // 4: an empty entry, only through Append

    struct Case {
        const char* what;
        SCheck key;
        int index;
    };
    // Equal positive ids decide on their own: Key(7, kG3) matches entry 0 although that entry has
    // no GUID. Otherwise equal GUIDs decide: Key(9, kG1) passes entry 0 because 7 is not 9 and
    // matches entry 1 by kG1, and Key(8, kG2) matches entry 2 although its id is 3.
    const Case cases[] = {
        {"same positive id", Key(7), 0},
        {"same positive id, a GUID the entry lacks", Key(7, kG3), 0},
        {"entry without id: by GUID", Key(0, kG1), 1},
        {"entry without id: by GUID whatever the id asked", Key(9, kG1), 1},
        {"entry with both: by id", Key(3), 2},
        {"entry with both: by GUID when the ids differ", Key(8, kG2), 2},
        {"entry with both: by GUID when the key has no id", Key(0, kG2), 2},
        {"an id nobody has", Key(5), -1},
        {"a GUID nobody has", Key(0, kG3), -1},
        {"the empty key equals nothing, not even the empty entry", SCheck(), -1},
        {"id -1 is empty too", Key(-1), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marks.IndexOf(c.key), c.index) << c.what;
}

// Append takes duplicates and empty keys alike, so other tests use it to set up states that Mark
// and AddIfMissing would not produce. The second 4 keeps its own flag.
TEST(CheckListaTest, AppendAddsAtTheEndWithoutLooking)
{
    TCheckLista marks;
    marks.Append(Key(4), true);
    marks.Append(Key(4), false);
    marks.Append(SCheck(), true);
    EXPECT_EQ(Ids(marks), (std::vector<int>{4, 4, 0}));
    EXPECT_EQ(Flags(marks), (std::vector<bool>{true, false, true}));
}

// Every operation that checks for an empty key leaves the list alone for one; the others (Toggle,
// IsChecked) answer false.
TEST(CheckListaTest, EmptyKeysAreNeverAddedByTheCheckingOperations)
{
    const SCheck emptyKeys[] = {SCheck(), Key(0), Key(-1), Key(-5, "{00000000-0000-0000-0000-000000000000}")};
    for (const SCheck& key : emptyKeys) {
        TCheckLista marks;
        marks.AddIfMissing(key, true);
        marks.AddIfMissing(key, false);
        marks.Mark(key);
        EXPECT_FALSE(marks.Toggle(key));
        EXPECT_FALSE(marks.IsChecked(key));
        EXPECT_TRUE(marks.rows.empty()) << "id " << key.id;
    }
    // A key with a GUID but no id is not empty.
    TCheckLista marks;
    marks.Mark(Key(0, kG1));
    EXPECT_EQ(marks.rows.size(), 1u);
    EXPECT_TRUE(marks.IsChecked(Key(0, kG1)));
}

// The flag passed to AddIfMissing counts only for a key that is new. Key(0, kG1) finds the entry
// added as Key(9, kG1) through the GUID, so the list keeps three entries and that one keeps both
// id 9 and its mark.
TEST(CheckListaTest, AddIfMissingLeavesAPresentEntryAndItsFlagUnchanged)
{
    TCheckLista marks;
    marks.AddIfMissing(Key(1), false);
    marks.AddIfMissing(Key(2), true);
    marks.AddIfMissing(Key(1), true);   // present: stays unmarked
    marks.AddIfMissing(Key(2), false);  // present: stays marked
    marks.AddIfMissing(Key(9, kG1), true);
    marks.AddIfMissing(Key(0, kG1), false);  // the same row by GUID
    EXPECT_EQ(Ids(marks), (std::vector<int>{1, 2, 9}));
    EXPECT_EQ(Flags(marks), (std::vector<bool>{false, true, true}));
}

TEST(CheckListaTest, MarkSetsThePresentEntryOrAppendsTheKeyMarked)
{
    TCheckLista marks;
    marks.Append(Key(1), false);
    marks.Append(Key(2), false);
    marks.Mark(Key(2));
    marks.Mark(Key(3));
    marks.Mark(Key(3));
    EXPECT_EQ(Ids(marks), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Flags(marks), (std::vector<bool>{false, true, true}));
}

// The answer is the flag after the change, so a caller cannot tell false for "now unmarked" from
// false for "not in the list". Checking the size afterwards separates the two for key 2.
TEST(CheckListaTest, ToggleInvertsAPresentEntryAndAnswersTheNewFlag)
{
    TCheckLista marks;
    marks.Append(Key(1), false);
    EXPECT_TRUE(marks.Toggle(Key(1)));
    EXPECT_TRUE(marks.IsChecked(Key(1)));
    EXPECT_FALSE(marks.Toggle(Key(1)));
    EXPECT_FALSE(marks.IsChecked(Key(1)));
    // An absent key is not added.
    EXPECT_FALSE(marks.Toggle(Key(2)));
    EXPECT_EQ(marks.rows.size(), 1u);
}

TEST(CheckListaTest, IsCheckedAnswersTheFirstEqualEntrysFlag)
{
    TCheckLista marks;
    marks.Append(Key(1), true);
    marks.Append(Key(2), false);
    marks.Append(Key(2), true);  // hidden behind the first 2
    marks.Append(Key(0, kG1), true);
    EXPECT_TRUE(marks.IsChecked(Key(1)));
    EXPECT_FALSE(marks.IsChecked(Key(2)));
    EXPECT_TRUE(marks.IsChecked(Key(44, kG1)));
    EXPECT_FALSE(marks.IsChecked(Key(3)));
}

// UncheckAll and CheckAll change flags only, so the ids and their order survive both. CountChecked
// counts marked entries rather than all: 2 of the 3 at the start, 0 after UncheckAll with three
// entries still there.
TEST(CheckListaTest, CheckAllAndUncheckAllKeepTheEntriesAndClearRemovesThem)
{
    TCheckLista marks;
    marks.Append(Key(1), true);
    marks.Append(Key(2), false);
    marks.Append(Key(3), true);
    EXPECT_EQ(marks.CountChecked(), 2);

    marks.UncheckAll();
    EXPECT_EQ(marks.CountChecked(), 0);
    EXPECT_EQ(Ids(marks), (std::vector<int>{1, 2, 3}));

    marks.CheckAll();
    EXPECT_EQ(marks.CountChecked(), 3);
    EXPECT_EQ(Ids(marks), (std::vector<int>{1, 2, 3}));

    marks.Clear();
    EXPECT_TRUE(marks.rows.empty());
    EXPECT_EQ(marks.CountChecked(), 0);
}

// ---- collecting from a real data set ----

// Route segments ordered by id: the row at RecNo k has id k for k up to 29.
constexpr const char* kByIdSql =
    "select id, nazwa from VListaSzablTras where id_m_skad is not null and czy_duza = 0 order by id";

// Runs CollectChecked on a bare TCheckLista, without a frame, against a query on the host
// connection. A data source with a counting handler takes the grid's place, so tests can see how
// many change notices get through.
class CollectCheckedTest : public RamkaTest {
protected:
    void SetUp() override
    {
        RamkaTest::SetUp();
        query.reset(New<TADOQuery>(nullptr));
        query->SetConnection(GetHostConnection());
        source.reset(New<TDataSource>(nullptr));
        source->SetDataSet(query.get());
        source->OnDataChange = [this](TObject*, TField*) { ++dataChanges; };
    }
    void TearDown() override
    {
        // source points at query, so it goes first, and both go before the base fixture tears down
        // what SetUp built them on.
        source.reset();
        query.reset();
        RamkaTest::TearDown();
    }

    void Open(const String& sql = kByIdSql)
    {
        query->SQL()->SetText(sql);
        query->Open();
        // Counting restarts here, so that dataChanges holds only what follows the opening.
        dataChanges = 0;
    }

    // Rows 3, 12 and 5 marked, row 8 present but unmarked.
    void MarkSome()
    {
        // The marking order 3, 12, 5 differs from the row order 3, 5, 12, so a result shows which
        // of the two CollectChecked followed.
        marks.Mark(Key(3));
        marks.Mark(Key(12));
        marks.Append(Key(8), false);
        marks.Mark(Key(5));
    }

    TOwned<TADOQuery> query;
    TOwned<TDataSource> source;
    TCheckLista marks;
    int dataChanges = 0;
};

// Each marked key is looked up in the data set, and one that is not found is passed over: 999 has
// no row and 12 is hidden by the filter. Row 8 is skipped as unmarked, which leaves 3 and 5. The
// 77 put in beforehand has to vanish: the output is replaced, not extended.
TEST_F(CollectCheckedTest, FullyLoadedCollectsTheMarkedRowsInTheirOrderAndSkipsFilteredOnes)
{
    Open();
    MarkSome();
    marks.Mark(Key(999));  // a row the list never had
    marks.listLoaded = true;
    query->SetFilter("id <> 12");
    query->SetFiltered(true);

    std::vector<SCheck> out{Key(77)};
    marks.CollectChecked(out, query.get(), false);
    EXPECT_EQ(Ids(out), (std::vector<int>{3, 5}));
    // The data set stays on the last row it found.
    EXPECT_EQ(query->FieldByName("id")->AsInteger(), 5);
    EXPECT_FALSE(query->ControlsDisabled());
}

TEST_F(CollectCheckedTest, ByGuidARowWithoutIdIsFoundThroughItsGuid)
{
    // The guid column holds kG1 in the row with id 4 and null in the others, so only that row can
    // match a key without an id.
    Open(String("select id, case when id = 4 then '") + kG1 +
         "' end as guid from VListaSzablTras where id_m_skad is not null and czy_duza = 0 order by id");
    marks.Mark(Key(0, kG1));
    marks.listLoaded = true;
    std::vector<SCheck> out;
    marks.CollectChecked(out, query.get(), true);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, 0);  // the entry's key, not the row's
    EXPECT_EQ(GUIDToString(out[0].guid), kG1);
    EXPECT_EQ(query->FieldByName("id")->AsInteger(), 4);
}

TEST_F(CollectCheckedTest, WhileNotLoadedOnlyAMarkedCurrentRowIsCollectedAndNothingMoves)
{
    Open();
    MarkSome();
    marks.listLoaded = false;

    // Rows 3 and 12 are marked as well but are left out: without a fully loaded list there is no
    // search, only a check of the current row. RecNo 5 has id 5 under kByIdSql.
    query->SetRecNo(5);
    std::vector<SCheck> out;
    marks.CollectChecked(out, query.get(), true);
    EXPECT_EQ(Ids(out), (std::vector<int>{5}));
    EXPECT_EQ(query->RecNo(), 5);

    // The current row unmarked: nothing collected (noFallback), still not moved.
    query->SetRecNo(8);
    // out still holds 5 from the call above, so finding it empty also shows that this path clears
    // it.
    marks.CollectChecked(out, query.get(), true);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(query->RecNo(), 8);
}

TEST_F(CollectCheckedTest, WithoutMarksTheCurrentRowIsTheFallbackUnlessNoFallback)
{
    struct Case {
        bool loaded;
        bool noFallback;
        std::vector<int> ids;
    };
    // The pairs with the same noFallback give the same ids, so listLoaded makes no difference once
    // nothing is marked. Entry 3 is in the list but unmarked and must not suppress the fallback to
    // row 6.
    const Case cases[] = {
        {true, false, {6}},
        {false, false, {6}},
        {true, true, {}},
        {false, true, {}},
    };
    Open();
    for (const Case& c : cases) {
        TCheckLista none;
        none.listLoaded = c.loaded;
        none.Append(Key(3), false);  // present but unmarked
        query->SetRecNo(6);
        std::vector<SCheck> out{Key(77)};
        none.CollectChecked(out, query.get(), c.noFallback);
        EXPECT_EQ(Ids(out), c.ids) << "loaded " << c.loaded << ", noFallback " << c.noFallback;
    }
}

// Having a mark is not enough to rule out the fallback; what counts is whether anything was
// collected. The search for 12 fails under the filter, the data set is still on row 2, and so 2 is
// given.
TEST_F(CollectCheckedTest, AllMarkedRowsFilteredOutFallBackToTheCurrentRow)
{
    Open();
    marks.Mark(Key(12));
    marks.listLoaded = true;
    query->SetRecNo(2);
    query->SetFilter("id <> 12");
    query->SetFiltered(true);
    std::vector<SCheck> out;
    marks.CollectChecked(out, query.get(), false);
    EXPECT_EQ(Ids(out), (std::vector<int>{2}));
}

// noFallback is false, yet with no current row there is nothing to fall back to. The old 77 goes
// all the same, because the set is open; a closed one leaves it.
TEST_F(CollectCheckedTest, AnEmptyDataSetGivesNoFallback)
{
    Open("select id, nazwa from VListaSzablTras where 1 = 0");
    marks.listLoaded = true;
    std::vector<SCheck> out{Key(77)};
    marks.CollectChecked(out, query.get(), false);
    EXPECT_TRUE(out.empty());
}

// The query exists from SetUp but is not opened here. CollectChecked has to return without
// clearing the output and with the controls enabled, whatever listLoaded says, so a caller keeps
// its earlier keys, 77 and 78.
TEST_F(CollectCheckedTest, AClosedDataSetLeavesTheOutputUntouched)
{
    MarkSome();
    for (bool loaded : {true, false}) {
        marks.listLoaded = loaded;
        std::vector<SCheck> out{Key(77), Key(78)};
        marks.CollectChecked(out, query.get(), false);
        EXPECT_EQ(Ids(out), (std::vector<int>{77, 78}));
        EXPECT_FALSE(query->ControlsDisabled());
    }
}

// A data set whose opening completes later, as a background fetch does.
class TOpeningDataSet : public TMemDataSet {
    KYV_CLASS(TOpeningDataSet, TMemDataSet)
public:
    explicit TOpeningDataSet(TComponent* owner) : TMemDataSet(owner) { FieldDefs()->Add("id", ftInteger); }
    void Complete() { CompleteOpen(); }

protected:
    // Postpones the end of the opening: Open() returns while State() is dsOpening, and the rows
    // can be collected once Complete() has run.
    void InternalOpen() override { DeferOpenCompletion(); }
};

// dsOpening is treated like closed: 77 stays although key 4 is marked and its record was appended.
// After Complete() the same call replaces 77 with 4. listLoaded is not set here; the only row is
// also the current one, so a search and a check of the current row would give the same key.
TEST(CollectCheckedOpeningTest, ADataSetStillOpeningLeavesTheOutputUntouched)
{
    TOwned<TOpeningDataSet> dataSet(New<TOpeningDataSet>(nullptr));
    dataSet->AppendRecord({Variant(4)});
    dataSet->Open();
    ASSERT_EQ(dataSet->State(), dsOpening);
    TCheckLista marks;
    marks.Mark(Key(4));
    std::vector<SCheck> out{Key(77)};
    marks.CollectChecked(out, dataSet.get(), false);
    EXPECT_EQ(Ids(out), (std::vector<int>{77}));

    dataSet->Complete();
    marks.CollectChecked(out, dataSet.get(), false);
    EXPECT_EQ(Ids(out), (std::vector<int>{4}));
}

// The ids come out in marking order, 3, 12, 5, so the data set jumps forward and back while the
// controls are disabled.
TEST_F(CollectCheckedTest, TheControlsHearNothingDuringTheWalkAndAreEnabledAfterwards)
{
    Open();
    MarkSome();
    marks.listLoaded = true;
    std::vector<SCheck> out;
    marks.CollectChecked(out, query.get(), false);
    EXPECT_EQ(Ids(out), (std::vector<int>{3, 12, 5}));
    EXPECT_FALSE(query->ControlsDisabled());
    // Three moves, one change told once the controls are enabled again.
    EXPECT_EQ(dataChanges, 1);
}

// marks is empty, so the call goes to the fallback, which reads the field id that this query does
// not select. The exception must reach the caller with the controls enabled again, or a grid on
// this data set would stop following it.
TEST_F(CollectCheckedTest, TheControlsAreEnabledAgainWhenTheFallbackFindsNoIdField)
{
    Open("select nazwa from VListaSzablTras");
    std::vector<SCheck> out;
    EXPECT_THROW(marks.CollectChecked(out, query.get(), false), EDatabaseError);
    EXPECT_FALSE(query->ControlsDisabled());
}

// Every row has 'zly' as its guid, so reading the key of a row fails in the conversion, a
// different way out than the absent id field in the previous test.
TEST_F(CollectCheckedTest, TheControlsAreEnabledAgainWhenARowsGuidDoesNotConvert)
{
    Open("select id, 'zly' as guid from VListaSzablTras order by id");
    marks.Mark(Key(2));
    marks.listLoaded = true;
    std::vector<SCheck> out;
    EXPECT_THROW(marks.CollectChecked(out, query.get(), false), EConvertError);
    EXPECT_FALSE(query->ControlsDisabled());
}

// ---- the frame's marks over its list ----

// The route segments with a GUID that does not convert on "Katowice - Kraków", a row in the
// middle of the list; the first row (where the list opens) has none.
constexpr const char* kBadGuidSql =
    "select id, nazwa, skad, dokad, km, case when nazwa = 'Katowice - Kraków' then 'zly' end as guid "
    "from VListaSzablTras where id_m_skad is not null and czy_duza = 0 order by nazwa";

// Runs the marks through a whole frame in a test window. Wrapped scroll handlers and a counting
// data source show which events get out during a walk. A test calls SetUpList first, because the
// counting helpers use frame.
class FrameMarksTest : public RamkaTest {
protected:
    void TearDown() override
    {
        window.reset();
        RamkaTest::TearDown();
    }

    void SetUpList(const String& sql = ramkatest::kSegmentSql)
    {
        window = std::make_unique<TestListWindow>(sql, false);
        frame = window->frame;
        window->SetUp();
        frame->SetAccessMode(1);
        ASSERT_TRUE(frame->Lista->Active());
        rows = frame->Lista->RecordCount();
        // Tests go to record numbers up to 9 and need rows there. A failed ASSERT here ends only
        // SetUpList, not the test that called it.
        ASSERT_GT(rows, 10);
    }

    // Counts the scroll events the data set still fires, keeping the frame's own handlers.
    void CountScrolls()
    {
        TDataSetNotifyEvent before = frame->Lista->BeforeScroll;
        TDataSetNotifyEvent after = frame->Lista->AfterScroll;
        // The earlier handler is captured by value, since the local variable is gone when the
        // event fires. It still runs after the count, so the frame's own reaction to scrolling is
        // kept.
        frame->Lista->BeforeScroll = [this, before](TDataSet* ds) {
            ++beforeScrolls;
            if (before)
                before(ds);
        };
        frame->Lista->AfterScroll = [this, after](TDataSet* ds) {
            ++afterScrolls;
            busyWhileScrolling = busyWhileScrolling || frame->busy;
            if (after)
                after(ds);
        };
    }

    // Counts what the grid's data source is told.
    void CountDataChanges()
    {
        frame->ListaDS->OnDataChange = [this](TObject*, TField*) { ++dataChanges; };
    }

    int CurrentId() const { return frame->Lista->FieldByName("id")->AsInteger(); }

    std::unique_ptr<TestListWindow> window;
    // Belongs to window; it dangles once TearDown has reset that.
    Tramka_testowa_frame* frame = nullptr;
    int rows = 0;
    int beforeScrolls = 0;
    int afterScrolls = 0;
    int dataChanges = 0;
    bool busyWhileScrolling = false;
};

TEST_F(FrameMarksTest, AfterOpeningTheCurrentRowIsTheOnlyMarkAndWhatCollectSelectedKeysGives)
{
    SetUpList();
    const int first = CurrentId();
    EXPECT_EQ(Ids(frame->rowMarks), (std::vector<int>{first}));
    EXPECT_TRUE(frame->rowMarks.listLoaded);

    std::vector<SCheck> out;
    frame->CollectSelectedKeys(out);
    EXPECT_EQ(Ids(out), (std::vector<int>{first}));
    EXPECT_FALSE(frame->busy);
}

TEST_F(FrameMarksTest, CollectSelectedKeysIsBusyWhileItWalksAndIdleAfterwards)
{
    SetUpList();
    frame->Lista->SetRecNo(4);
    const int fourth = CurrentId();
    frame->Lista->SetRecNo(9);
    const int ninth = CurrentId();
    // Drops the mark that opening made. The later row is then marked first, so the expected order
    // ninth, fourth is not the list's own order.
    frame->rowMarks.Clear();
    frame->rowMarks.Mark(SCheck(ninth));
    frame->rowMarks.Mark(SCheck(fourth));
    // Installed after the two SetRecNo calls, so busyWhileScrolling can only come from the walk.
    // It also shows that this walk lets the scroll events through, whereas select-all holds them
    // back.
    CountScrolls();

    std::vector<SCheck> out;
    frame->CollectSelectedKeys(out);
    EXPECT_EQ(Ids(out), (std::vector<int>{ninth, fourth}));
    EXPECT_TRUE(busyWhileScrolling);
    EXPECT_FALSE(frame->busy);
    EXPECT_FALSE(frame->Lista->ControlsDisabled());
}

TEST_F(FrameMarksTest, WithoutMarksCollectSelectedKeysGivesTheCurrentRowUnlessMarksAreByCheckBoxOnly)
{
    SetUpList();
    frame->rowMarks.Clear();
    frame->Lista->SetRecNo(3);
    const int third = CurrentId();

    std::vector<SCheck> out;
    frame->CollectSelectedKeys(out);
    EXPECT_EQ(Ids(out), (std::vector<int>{third}));

    // With this flag the frame gives no fallback, like noFallback in CollectChecked: out changes
    // from the third row's key to empty.
    frame->marksByCheckBoxOnly = true;
    frame->CollectSelectedKeys(out);
    EXPECT_TRUE(out.empty());
}

TEST_F(FrameMarksTest, CollectSelectedKeysOnAClosedListLeavesTheOutputAsItWas)
{
    SetUpList();
    frame->Lista->Close();
    std::vector<SCheck> out{SCheck(77)};
    frame->CollectSelectedKeys(out);
    EXPECT_EQ(Ids(out), (std::vector<int>{77}));
    EXPECT_FALSE(frame->busy);
}

TEST_F(FrameMarksTest, CollectSelectedKeysIsIdleAgainAfterARowKeyRaises)
{
    SetUpList(kBadGuidSql);
    ASSERT_TRUE(frame->Lista->Locate("nazwa", Variant("Katowice - Kraków"), 0));
    const int bad = CurrentId();
    // Back to the first row, whose guid is null, so the current row is not the one that fails to
    // convert.
    frame->Lista->First();
    frame->rowMarks.Mark(SCheck(bad));

    std::vector<SCheck> out;
    EXPECT_THROW(frame->CollectSelectedKeys(out), EConvertError);
    EXPECT_FALSE(frame->busy);
    EXPECT_FALSE(frame->Lista->ControlsDisabled());
}

TEST_F(FrameMarksTest, SelectAllMarksEveryRowOnceEvenWithEarlierMarks)
{
    SetUpList();
    // Append lets 999 in twice, once marked and once not. Select-all has to drop both, or the list
    // would hold more than one entry per row and IndexOf would still find 999.
    frame->rowMarks.Append(SCheck(999), true);  // a row the list does not have
    frame->rowMarks.Append(SCheck(999), false);
    frame->Lista->SetRecNo(7);
    const int seventh = CurrentId();

    frame->pZaznaczAllClick(frame->pZaznaczAll);
    EXPECT_EQ(CurrentId(), seventh);
    EXPECT_FALSE(frame->busy);
    EXPECT_FALSE(frame->Lista->ControlsDisabled());

    ASSERT_EQ(static_cast<int>(frame->rowMarks.rows.size()), rows);
    EXPECT_EQ(frame->rowMarks.CountChecked(), rows);
    EXPECT_EQ(frame->rowMarks.IndexOf(SCheck(999)), -1);
    // Every row's key, in the list's order.
    frame->Lista->DisableControls();
    const TBookmark here = frame->Lista->GetBookmark();
    frame->Lista->First();
    // The size was asserted above, so rows[i] is in range. Comparing position by position proves
    // the order as well as the presence of each key.
    for (int i = 0; i < rows; ++i, frame->Lista->Next())
        EXPECT_EQ(frame->rowMarks.rows[i].key.id, CurrentId()) << "row " << i + 1;
    frame->Lista->GotoBookmark(here);
    frame->Lista->EnableControls();
}

TEST_F(FrameMarksTest, SelectAllWalksWithoutScrollEventsOrGridNoticesAndPutsTheHandlersBack)
{
    SetUpList();
    frame->Lista->SetRecNo(7);
    CountScrolls();
    CountDataChanges();

    frame->pZaznaczAllClick(frame->pZaznaczAll);

    EXPECT_EQ(beforeScrolls, 0);
    EXPECT_EQ(afterScrolls, 0);
    // The grid is told once, when the controls are enabled again after the walk, not per row.
    EXPECT_EQ(dataChanges, 1);

    // The counts were 0 during the walk; one Next raising each to 1 shows that select-all put
    // these same handlers back.
    frame->Lista->Next();
    EXPECT_EQ(beforeScrolls, 1);
    EXPECT_EQ(afterScrolls, 1);
}

TEST_F(FrameMarksTest, SelectAllIsRefusedWhileItsItemIsHidden)
{
    SetUpList();
    frame->rowMarksEnabled = false;
    // UpdateCommandState turns the flag into a hidden item. The click handler is then called
    // directly, so the refusal has to come from the handler itself; the one mark left is the one
    // that opening made.
    frame->UpdateCommandState();
    ASSERT_FALSE(frame->pZaznaczAll->Visible());
    const std::vector<int> before = Ids(frame->rowMarks);

    frame->pZaznaczAllClick(frame->pZaznaczAll);
    EXPECT_EQ(Ids(frame->rowMarks), before);
    EXPECT_EQ(frame->rowMarks.CountChecked(), 1);
}

TEST_F(FrameMarksTest, DeselectAllKeepsTheEntriesAndTheNextSelectAllEmptiesThem)
{
    SetUpList();
    frame->pZaznaczAllClick(frame->pZaznaczAll);
    frame->pOdznaczAllClick(frame->pOdznaczAll);
    EXPECT_EQ(static_cast<int>(frame->rowMarks.rows.size()), rows);
    EXPECT_EQ(frame->rowMarks.CountChecked(), 0);

    // The list now holds rows + 1 entries, all unmarked. Select-all must rebuild it from the data
    // set; only setting flags, as CheckAll does, would keep 999 and mark it.
    frame->rowMarks.Append(SCheck(999), false);
    frame->pZaznaczAllClick(frame->pZaznaczAll);
    EXPECT_EQ(static_cast<int>(frame->rowMarks.rows.size()), rows);
    EXPECT_EQ(frame->rowMarks.CountChecked(), rows);
    EXPECT_EQ(frame->rowMarks.IndexOf(SCheck(999)), -1);
}

TEST_F(FrameMarksTest, SelectAllOnAnEmptyListLeavesNoMarks)
{
    SetUpList();
    frame->Lista->Close();
    frame->Lista->SetCommandText("select id, nazwa, skad, dokad, km from VListaSzablTras where 1 = 0");
    frame->Lista->Open();
    // A leftover mark with no row behind it: select-all has to remove it although its walk finds
    // nothing to add.
    frame->rowMarks.Append(SCheck(5), true);
    frame->pZaznaczAllClick(frame->pZaznaczAll);
    EXPECT_TRUE(frame->rowMarks.rows.empty());
    EXPECT_FALSE(frame->busy);
}

// The bad row lies in the middle of the list, so the walk is under way when the conversion raises.
// Four things have to be undone on that way out: the busy flag, the disabled controls, the
// detached scroll handlers and the position, which returns to the third row. The final Next shows
// that the handlers work again.
TEST_F(FrameMarksTest, ASelectAllThatRaisesMidwayRestoresBusyControlsHandlersAndRow)
{
    SetUpList(kBadGuidSql);
    frame->Lista->SetRecNo(3);
    const int third = CurrentId();
    CountScrolls();
    CountDataChanges();

    EXPECT_THROW(frame->pZaznaczAllClick(frame->pZaznaczAll), EConvertError);

    EXPECT_FALSE(frame->busy);
    EXPECT_FALSE(frame->Lista->ControlsDisabled());
    EXPECT_EQ(CurrentId(), third);
    EXPECT_EQ(beforeScrolls, 0);
    EXPECT_EQ(afterScrolls, 0);
    frame->Lista->Next();
    EXPECT_EQ(beforeScrolls, 1);
    EXPECT_EQ(afterScrolls, 1);
}

TEST_F(FrameMarksTest, AReloadStartsWithoutTheEarlierMarks)
{
    SetUpList();
    // Neither key is in the list, so only a reset on reopening can remove them; what is left is
    // the new current row, as after the first opening.
    frame->rowMarks.Mark(SCheck(999));
    frame->rowMarks.Mark(SCheck(998));
    frame->Lista->Close();
    frame->Lista->Open();
    EXPECT_EQ(Ids(frame->rowMarks), (std::vector<int>{CurrentId()}));
}

}  // namespace
