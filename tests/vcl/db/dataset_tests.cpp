#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "db_test_support.h"

namespace {

// A link that records what it is told.
class RecordingLink : public TDataLink {
public:
    std::vector<std::string> heard;

protected:
    void ActiveChanged() override { heard.push_back(Active() ? "active" : "inactive"); }
    void DataSetChanged() override { heard.push_back("changed"); }
    void DataSetScrolled(int distance) override { heard.push_back("scrolled:" + std::to_string(distance)); }
    void LayoutChanged() override { heard.push_back("layout"); }
};

class DataSetTest : public PolishFormatSettings {
protected:
    void SetUp() override
    {
        PolishFormatSettings::SetUp();
        ds = MakeSegments();
        source = New<TDataSource>(nullptr);
        source->SetDataSet(ds);
    }
    void TearDown() override
    {
        source->Free();
        ds->Free();
        PolishFormatSettings::TearDown();
    }
    int Id() const { return ds->FieldByName("id")->AsInteger(); }

    TMemDataSet* ds = nullptr;
    TDataSource* source = nullptr;
    EventLog log;
};

TEST_F(DataSetTest, OpeningAndClosingFireTheirEventsAndMakeDefaultFields)
{
    log.Watch(ds);
    EXPECT_EQ(ds->State(), dsInactive);
    EXPECT_EQ(ds->FieldCount(), 0);
    ds->Open();
    EXPECT_EQ(log.events, (std::vector<std::string>{"BeforeOpen", "AfterOpen", "AfterScroll:1"}));
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_TRUE(ds->DefaultFields());
    ASSERT_EQ(ds->FieldCount(), 5);
    EXPECT_EQ(ds->Fields()->Fields(1)->ClassName(), "TWideStringField");
    EXPECT_EQ(ds->Fields()->Fields(1)->FieldNo(), 2);
    EXPECT_EQ(ds->FieldByName("NAZWA"), ds->Fields()->Fields(1));
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(ds->RecordCount(), 10);

    log.Clear();
    ds->Close();
    EXPECT_EQ(log.events, (std::vector<std::string>{"BeforeClose", "AfterClose"}));
    EXPECT_EQ(ds->FieldCount(), 0);
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(ds->RecNo(), -1);
    EXPECT_THROW(ds->RecordCount(), EDatabaseError);
    EXPECT_THROW(ds->Next(), EDatabaseError);
}

TEST_F(DataSetTest, AnEmptyDataSetOpensWithoutAfterScroll)
{
    ds->EmptyDataSet();
    log.Watch(ds);
    ds->Open();
    EXPECT_EQ(log.events, (std::vector<std::string>{"BeforeOpen", "AfterOpen"}));
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_TRUE(ds->Eof());
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), -1);
    EXPECT_TRUE(ds->FieldByName("id")->IsNull());
    EXPECT_EQ(ds->MoveBy(1), 0);
}

TEST_F(DataSetTest, AbortInBeforeOpenKeepsItClosed)
{
    ds->BeforeOpen = [](TDataSet*) { Abort(); };
    EXPECT_THROW(ds->Open(), EAbort);
    EXPECT_FALSE(ds->Active());
}

TEST_F(DataSetTest, NavigationSetsEofAndBofAndFiresScrollEventsForEveryTriedMove)
{
    ds->Open();
    log.Watch(ds);
    ds->Next();
    ds->Next();
    EXPECT_EQ(Id(), 3);
    EXPECT_FALSE(ds->Bof());
    EXPECT_EQ(ds->MoveBy(4), 4);
    EXPECT_EQ(ds->RecNo(), 7);
    EXPECT_EQ(ds->MoveBy(10), 3);  // stops on the last row
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(Id(), 10);
    log.Clear();
    ds->Next();  // at the end: BeforeScroll only
    EXPECT_EQ(log.events, std::vector<std::string>{"BeforeScroll"});
    EXPECT_EQ(ds->MoveBy(-20), -9);
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(Id(), 1);
    ds->Last();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 10);
    ds->Prior();
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 9);
    log.Clear();
    ds->First();
    EXPECT_EQ(log.events, (std::vector<std::string>{"BeforeScroll", "AfterScroll:1"}));
    EXPECT_TRUE(ds->Bof());
}

TEST_F(DataSetTest, WalkingToEofVisitsEveryRowOnce)
{
    ds->Open();
    std::vector<int> ids;
    for (ds->First(); !ds->Eof(); ds->Next())
        ids.push_back(Id());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(DataSetTest, RecNoCanBeSetAndIsClamped)
{
    ds->Open();
    log.Watch(ds);
    ds->SetRecNo(6);
    EXPECT_EQ(Id(), 6);
    EXPECT_EQ(log.events, (std::vector<std::string>{"BeforeScroll", "AfterScroll:6"}));
    log.Clear();
    ds->SetRecNo(6);  // already there
    EXPECT_TRUE(log.events.empty());
    ds->SetRecNo(99);
    EXPECT_EQ(ds->RecNo(), 10);
    ds->SetRecNo(-3);
    EXPECT_EQ(ds->RecNo(), 1);
}

TEST_F(DataSetTest, BookmarksReturnToTheirRowAndCompareByPosition)
{
    ds->Open();
    ds->SetRecNo(3);
    TBookmark third = ds->GetBookmark();
    ds->SetRecNo(8);
    TBookmark eighth = ds->Bookmark();
    EXPECT_FALSE(third.IsEmpty());
    EXPECT_TRUE(ds->BookmarkValid(third));
    EXPECT_LT(ds->CompareBookmarks(third, eighth), 0);
    EXPECT_GT(ds->CompareBookmarks(eighth, third), 0);
    EXPECT_EQ(ds->CompareBookmarks(third, third), 0);
    EXPECT_LT(ds->CompareBookmarks(TBookmark(), third), 0);
    EXPECT_EQ(ds->CompareBookmarks(TBookmark(), TBookmark()), 0);

    log.Watch(ds);
    ds->GotoBookmark(third);
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(log.events, (std::vector<std::string>{"BeforeScroll", "AfterScroll:3"}));
    ds->SetBookmark(eighth);
    EXPECT_EQ(Id(), 8);

    // An empty bookmark goes nowhere.
    log.Clear();
    TBookmark none;
    ds->GotoBookmark(none);
    EXPECT_EQ(Id(), 8);
    EXPECT_TRUE(log.events.empty());
    ds->FreeBookmark(third);
    EXPECT_TRUE(third.IsEmpty());
    EXPECT_FALSE(ds->BookmarkValid(third));
}

TEST_F(DataSetTest, BookmarksOfDeletedOrReReadRowsAreInvalid)
{
    ds->Open();
    ds->SetRecNo(5);
    TBookmark fifth = ds->GetBookmark();
    ds->Delete();
    EXPECT_EQ(Id(), 6);  // the next row takes its place
    EXPECT_EQ(ds->RecordCount(), 9);
    EXPECT_FALSE(ds->BookmarkValid(fifth));
    EXPECT_THROW(ds->GotoBookmark(fifth), EDatabaseError);
    TBookmark sixth = ds->GetBookmark();
    ds->EmptyDataSet();
    ds->AppendRecord({Variant(1)});
    EXPECT_FALSE(ds->BookmarkValid(sixth));
    ds->Close();
    EXPECT_FALSE(ds->BookmarkValid(ds->GetBookmark()));
}

TEST_F(DataSetTest, DeletingTheLastRowMovesToTheNewLast)
{
    ds->Open();
    ds->Last();
    ds->Delete();
    EXPECT_EQ(Id(), 9);
    EXPECT_EQ(ds->RecordCount(), 9);
    ds->First();
    while (!ds->IsEmpty())
        ds->Delete();
    EXPECT_TRUE(ds->Eof() && ds->Bof());
    EXPECT_THROW(ds->Delete(), EDatabaseError);
}

TEST_F(DataSetTest, DisableControlsIsCountedAndEnableSendsOneChange)
{
    int changes = 0;
    source->OnDataChange = [&](TObject*, TField*) { ++changes; };
    ds->Open();
    changes = 0;
    log.Watch(ds);
    ds->DisableControls();
    ds->DisableControls();
    EXPECT_TRUE(ds->ControlsDisabled());
    ds->Next();
    ds->Next();
    ds->Last();
    ds->EnableControls();
    EXPECT_TRUE(ds->ControlsDisabled());
    EXPECT_EQ(changes, 0);
    ds->EnableControls();
    EXPECT_FALSE(ds->ControlsDisabled());
    EXPECT_EQ(changes, 1);
    // Scroll events fired all along.
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "BeforeScroll"), 3);
    // An unmatched EnableControls changes nothing.
    ds->EnableControls();
    EXPECT_EQ(changes, 1);
    ds->DisableControls();
    EXPECT_TRUE(ds->ControlsDisabled());
    ds->EnableControls();
    EXPECT_EQ(changes, 2);
    ds->Prior();  // the data set stands on its last row
    EXPECT_EQ(changes, 3);
}

TEST_F(DataSetTest, ReopeningWithControlsDisabledTellsTheLinksOnceEnabled)
{
    RecordingLink link;
    link.SetDataSource(source);
    ds->Open();
    link.heard.clear();
    ds->DisableControls();
    ds->Close();
    ds->Open();
    EXPECT_TRUE(link.heard.empty());
    ds->EnableControls();
    EXPECT_EQ(link.heard, std::vector<std::string>{"layout"});
    link.SetDataSource(nullptr);
}

TEST_F(DataSetTest, ADisabledSourceShowsItsLinksAnInactiveDataSet)
{
    RecordingLink link;
    link.SetDataSource(source);
    std::vector<TDataSetState> states;
    source->OnStateChange = [&](TObject*) { states.push_back(source->State()); };
    ds->Open();
    EXPECT_TRUE(link.Active());
    source->SetEnabled(false);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(source->State(), dsInactive);
    ds->Next();
    source->SetEnabled(true);
    EXPECT_TRUE(link.Active());
    EXPECT_EQ(states, (std::vector<TDataSetState>{dsOpening, dsBrowse, dsInactive, dsBrowse}));
    EXPECT_EQ(link.heard.front(), "active");
    link.SetDataSource(nullptr);
}

TEST_F(DataSetTest, FreeingTheDataSetOrTheSourceDetachesTheLink)
{
    RecordingLink link;
    link.SetDataSource(source);
    ds->Open();
    ds->Free();
    ds = MakeSegments();
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.heard.back(), "inactive");
    source->SetDataSet(ds);
    ds->Open();
    EXPECT_TRUE(link.Active());
    source->Free();
    source = New<TDataSource>(nullptr);
    EXPECT_EQ(link.DataSource(), nullptr);
    EXPECT_FALSE(link.Active());
}

// ---- the buffer window ----

TEST_F(DataSetTest, TheBufferWindowScrollsOnlyAsFarAsNeeded)
{
    RecordingLink link;
    link.SetBufferCount(4);
    link.SetDataSource(source);
    ds->Open();
    EXPECT_EQ(link.RecordCount(), 4);
    EXPECT_EQ(link.ActiveRecord(), 0);
    link.heard.clear();
    ds->MoveBy(3);
    EXPECT_EQ(link.ActiveRecord(), 3);
    EXPECT_EQ(link.heard, std::vector<std::string>{"scrolled:0"});
    ds->MoveBy(2);  // row 6: the window moves down by 2
    EXPECT_EQ(link.ActiveRecord(), 3);
    EXPECT_EQ(link.heard.back(), "scrolled:2");
    ds->MoveBy(-3);  // row 3: inside the window (rows 3..6)
    EXPECT_EQ(link.ActiveRecord(), 0);
    ds->Prior();  // row 2: the window moves up by one
    EXPECT_EQ(link.ActiveRecord(), 0);
    EXPECT_EQ(link.heard.back(), "scrolled:-1");
    ds->Last();
    EXPECT_EQ(link.ActiveRecord(), 3);
    EXPECT_EQ(link.RecordCount(), 4);
    ds->First();
    EXPECT_EQ(link.ActiveRecord(), 0);
    link.SetDataSource(nullptr);
}

TEST_F(DataSetTest, BookmarksLocateAndRecNoCentreTheWindow)
{
    RecordingLink link;
    link.SetBufferCount(5);
    link.SetDataSource(source);
    ds->Open();
    ds->SetRecNo(6);
    EXPECT_EQ(link.ActiveRecord(), 2);  // rows 4..8
    TBookmark b = ds->GetBookmark();
    ds->First();
    ds->GotoBookmark(b);
    EXPECT_EQ(link.ActiveRecord(), 2);
    ds->Locate("id", 9, 0);  // the window cannot go past the end: rows 6..10
    EXPECT_EQ(link.ActiveRecord(), 3);
    ds->Locate("id", 2, 0);
    EXPECT_EQ(link.ActiveRecord(), 1);
    link.SetDataSource(nullptr);
}

TEST_F(DataSetTest, ResyncKeepsTheRowsPlaceAndFillsTheWindowFromAbove)
{
    RecordingLink link;
    link.SetBufferCount(4);
    link.SetDataSource(source);
    ds->Open();
    ds->MoveBy(2);
    EXPECT_EQ(link.ActiveRecord(), 2);
    ds->Resync(0);
    EXPECT_EQ(link.ActiveRecord(), 2);
    // A larger window keeps the current row's place and fills from below.
    link.SetBufferCount(6);
    EXPECT_EQ(link.ActiveRecord(), 2);
    EXPECT_EQ(link.RecordCount(), 6);
    ds->Last();
    ds->MoveBy(-1);
    EXPECT_EQ(link.ActiveRecord(), 4);
    ds->Resync(rmCenter);
    EXPECT_EQ(link.ActiveRecord(), 4);  // rows 5..10: nothing below to centre on
    link.SetDataSource(nullptr);
}

TEST_F(DataSetTest, TheActiveRecordAnswersFieldReadsWithoutMovingOrEvents)
{
    RecordingLink link;
    link.SetBufferCount(4);
    link.SetDataSource(source);
    ds->Open();
    ds->MoveBy(5);  // row 6; the window holds rows 3..6
    log.Watch(ds);
    link.heard.clear();
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < link.RecordCount(); ++i) {
        link.SetActiveRecord(i);
        seen.emplace_back(ds->RecNo(), Id());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 3}, {4, 4}, {5, 5}, {6, 6}}));
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(link.heard.empty());
    link.SetActiveRecord(1);
    TBookmark painted = ds->GetBookmark();
    EXPECT_EQ(link.ActiveRecord(), 1);
    EXPECT_EQ(link.CurrentRecord(), 3);
    // A row outside the window cannot be made active.
    link.SetActiveRecord(7);
    EXPECT_EQ(link.ActiveRecord(), 1);
    // Moving starts from the current row and answers for it again.
    ds->Next();
    EXPECT_EQ(Id(), 7);
    ds->GotoBookmark(painted);
    EXPECT_EQ(Id(), 4);
    link.SetDataSource(nullptr);
}

TEST_F(DataSetTest, TwoLinksWithDifferentWindowsEachKeepTheCurrentRow)
{
    RecordingLink small, large;
    small.SetBufferCount(2);
    large.SetBufferCount(5);
    small.SetDataSource(source);
    large.SetDataSource(source);
    ds->Open();
    ds->MoveBy(3);  // row 4
    EXPECT_EQ(large.ActiveRecord(), 3);
    EXPECT_EQ(small.ActiveRecord(), 1);
    ds->MoveBy(3);  // row 7
    EXPECT_EQ(large.ActiveRecord(), 4);
    EXPECT_EQ(small.ActiveRecord(), 1);
    small.SetDataSource(nullptr);
    large.SetDataSource(nullptr);
}

// ---- Locate ----

struct LocateCase {
    const char* field;
    Variant key;
    TLocateOptions options;
    int expectedId;  // 0: not found
};

class LocateTest : public PolishFormatSettings, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(LocateTest, FindsTheFirstMatchingRow)
{
    TOwned<TMemDataSet> ds(New<TMemDataSet>(nullptr));
    ds->FieldDefs()->Add("id", ftInteger);
    ds->FieldDefs()->Add("nazwa", ftWideString, 40);
    ds->FieldDefs()->Add("kwota", ftFloat);
    ds->FieldDefs()->Add("aktywny", ftBoolean);
    const char* names[] = {"Zażółć gęślą jaźń", "Łódź", "łódź kajakowa", "Ala", "ala ma kota", "Ąbc", "abc", "Żuraw"};
    for (int i = 0; i < 8; ++i)
        ds->AppendRecord({Variant(i + 1), Variant(names[i]), i == 5 ? Variant::Null() : Variant(i * 1.5),
                          Variant(i >= 3)});
    ds->Open();
    ds->SetRecNo(8);
    EventLog log;
    log.Watch(ds.get());
    const LocateCase& c = GetParam();
    bool found = ds->Locate(c.field, c.key, c.options);
    EXPECT_EQ(found, c.expectedId != 0);
    EXPECT_EQ(ds->FieldByName("id")->AsInteger(), found ? c.expectedId : 8);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front(), "BeforeScroll");
    EXPECT_EQ(log.events.size(), found ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    KeysAndOptions, LocateTest,
    ::testing::Values(LocateCase{"nazwa", Variant("łódź"), loCaseInsensitive, 2},
                      LocateCase{"nazwa", Variant("łódź"), 0, 0},
                      LocateCase{"nazwa", Variant("Łódź"), 0, 2},
                      LocateCase{"nazwa", Variant("łódź"), loPartialKey, 3},
                      LocateCase{"nazwa", Variant("ŁÓDŹ"), loPartialKey | loCaseInsensitive, 2},
                      LocateCase{"nazwa", Variant("zaż"), loPartialKey, 0},
                      LocateCase{"nazwa", Variant("zażółć"), loPartialKey | loCaseInsensitive, 1},
                      LocateCase{"nazwa", Variant("ala"), loCaseInsensitive, 4},
                      LocateCase{"nazwa", Variant("ala"), 0, 0},
                      LocateCase{"nazwa", Variant("ala m"), loPartialKey, 5},
                      // "ą" is another letter than "a", whatever the case.
                      LocateCase{"nazwa", Variant("abc"), loCaseInsensitive, 7},
                      LocateCase{"nazwa", Variant("ąBC"), loCaseInsensitive, 6},
                      LocateCase{"nazwa", Variant("żu"), loPartialKey | loCaseInsensitive, 8},
                      LocateCase{"nazwa", Variant("Łódź kajakowa i więcej"), loPartialKey, 0},
                      LocateCase{"id", Variant(5), 0, 5}, LocateCase{"id", Variant("5"), 0, 5},
                      LocateCase{"id", Variant(5.0), 0, 5}, LocateCase{"id", Variant("x"), 0, 0},
                      LocateCase{"id", Variant(99), 0, 0}, LocateCase{"ID", Variant(3), 0, 3},
                      LocateCase{"kwota", Variant(4.5), 0, 4}, LocateCase{"kwota", Variant::Null(), 0, 6},
                      LocateCase{"aktywny", Variant(true), 0, 4},
                      // A partial key compares the field's text, for numbers too.
                      LocateCase{"kwota", Variant("10"), loPartialKey, 8}));

TEST_F(DataSetTest, LocateOnAnUnknownFieldOrAClosedDataSetRaises)
{
    ds->Open();
    try {
        ds->Locate("brak", 1, 0);
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'brak' not found");
    }
    ds->Close();
    EXPECT_THROW(ds->Locate("id", 1, 0), EDatabaseError);
}

// ---- a derived data set's view ----

// Shows the rows sorted by id, highest first when asked, and only those a filter accepts.
class ViewDataSet : public TMemDataSet {
public:
    using TMemDataSet::TMemDataSet;
    bool descending = false;
    std::function<bool(TDataSet*)> filter;
    void Apply() { RebuildView(); }

protected:
    void BuildView(std::vector<int>& rows) override
    {
        TDataSet::BuildView(rows);
        if (filter)
            std::erase_if(rows, [this](int row) {
                TRowScope scope(this, row);
                return !filter(this);
            });
        auto id = [this](int row) {
            TRowScope scope(this, row);
            return FieldByName("id")->AsInteger();
        };
        if (descending)
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return id(a) > id(b); });
    }
};

class ViewTest : public PolishFormatSettings {
protected:
    void SetUp() override
    {
        PolishFormatSettings::SetUp();
        ds = New<ViewDataSet>(nullptr);
        ds->FieldDefs()->Add("id", ftInteger);
        for (int i = 1; i <= 8; ++i)
            ds->AppendRecord({Variant(i)});
        ds->Open();
        link.SetBufferCount(4);
        source = New<TDataSource>(nullptr);
        source->SetDataSet(ds);
        link.SetDataSource(source);
    }
    void TearDown() override
    {
        link.SetDataSource(nullptr);
        source->Free();
        ds->Free();
        PolishFormatSettings::TearDown();
    }
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        TBookmark b = ds->GetBookmark();
        ds->DisableControls();
        for (ds->First(); !ds->Eof(); ds->Next())
            ids.push_back(ds->FieldByName("id")->AsInteger());
        if (ds->BookmarkValid(b))
            ds->GotoBookmark(b);
        ds->EnableControls();
        return ids;
    }
    ViewDataSet* ds = nullptr;
    TDataSource* source = nullptr;
    RecordingLink link;
};

TEST_F(ViewTest, ANewViewKeepsTheCurrentRowAndItsPlaceInTheWindow)
{
    ds->SetRecNo(5);  // second in the window (rows 4..7)
    ASSERT_EQ(link.ActiveRecord(), 1);
    TBookmark five = ds->GetBookmark();
    EventLog log;
    log.Watch(ds);
    link.heard.clear();
    ds->descending = true;
    ds->Apply();
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(link.heard, std::vector<std::string>{"changed"});
    EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 5);
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_EQ(link.ActiveRecord(), 1);
    EXPECT_EQ(Ids(), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(ds->BookmarkValid(five));
    ds->First();
    ds->GotoBookmark(five);
    EXPECT_EQ(ds->RecNo(), 4);
}

TEST_F(ViewTest, FilteredOutRowsLeaveTheViewButKeepTheirBookmarks)
{
    ds->SetRecNo(3);
    TBookmark three = ds->GetBookmark();
    ds->SetRecNo(6);
    TBookmark six = ds->GetBookmark();
    ds->filter = [](TDataSet* d) { return d->FieldByName("id")->AsInteger() % 2 == 0; };
    ds->Apply();
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 6);
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_FALSE(ds->BookmarkValid(three));
    EXPECT_THROW(ds->GotoBookmark(three), EDatabaseError);
    EXPECT_GT(ds->CompareBookmarks(three, six), 0);  // outside the view sorts last
    EXPECT_FALSE(ds->Locate("id", 3, 0));
    // The current row filtered out: the view starts at its first row.
    ds->filter = [](TDataSet* d) { return d->FieldByName("id")->AsInteger() > 6; };
    ds->Apply();
    EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 7);
    EXPECT_TRUE(ds->Bof());
    ds->filter = nullptr;
    ds->Apply();
    EXPECT_TRUE(ds->BookmarkValid(three));
    EXPECT_EQ(ds->RecordCount(), 8);
}

// An opening whose rows arrive later, as an asynchronous fetch brings them.
class FetchingDataSet : public TDataSet {
public:
    using TDataSet::TDataSet;
    void Arrive(int id)
    {
        AppendToView(AddStoreRow({Variant(id)}));
        DataEvent(deDataSetChange, 0);
    }
    void Finish() { CompleteOpen(); }

protected:
    void InternalOpen() override
    {
        FieldDefs()->Clear();
        FieldDefs()->Add("id", ftInteger);
        DeferOpenCompletion();
    }
    void InternalClose() override { ClearStore(); }
};

TEST(FetchingDataSetTest, StaysOpeningUntilTheFetchCompletes)
{
    TOwned<FetchingDataSet> ds(New<FetchingDataSet>(nullptr));
    TOwned<TDataSource> source(New<TDataSource>(nullptr));
    source->SetDataSet(ds.get());
    RecordingLink link;
    link.SetDataSource(source.get());
    EventLog log;
    log.Watch(ds.get());
    ds->Open();
    EXPECT_EQ(ds->State(), dsOpening);
    EXPECT_TRUE(ds->Active());
    EXPECT_TRUE(link.Active());
    EXPECT_EQ(log.events, std::vector<std::string>{"BeforeOpen"});
    ds->Arrive(1);
    ds->Arrive(2);
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 1);
    ds->Finish();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(log.events, (std::vector<std::string>{"BeforeOpen", "AfterOpen", "AfterScroll:1"}));
    ds->Close();
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 0);
    link.SetDataSource(nullptr);
}

// ---- persistent and calculated fields ----

class PersistentFieldsTest : public DataSetTest {
protected:
    void SetUp() override
    {
        DataSetTest::SetUp();
        owner = New<TComponent>(nullptr);
        id = New<TIntegerField>(owner);
        id->SetFieldName("id");
        id->SetDataSet(ds);
        nazwa = New<TWideStringField>(owner);
        nazwa->SetFieldName("nazwa");
        nazwa->SetDataSet(ds);
        opis = New<TWideStringField>(owner);
        opis->SetFieldName("opis");
        opis->SetFieldKind(fkCalculated);
        opis->SetDataSet(ds);
    }
    void TearDown() override
    {
        owner->Free();
        DataSetTest::TearDown();
    }
    TComponent* owner = nullptr;
    TIntegerField* id = nullptr;
    TWideStringField* nazwa = nullptr;
    TWideStringField* opis = nullptr;
};

TEST_F(PersistentFieldsTest, OnlyTheProgramsFieldsExistAndStayAfterClose)
{
    ds->Open();
    EXPECT_FALSE(ds->DefaultFields());
    EXPECT_EQ(ds->FieldCount(), 3);
    EXPECT_EQ(ds->FindField("kwota"), nullptr);
    EXPECT_EQ(id->FieldNo(), 1);
    EXPECT_EQ(nazwa->FieldNo(), 2);
    EXPECT_EQ(opis->FieldNo(), 0);
    ds->Close();
    EXPECT_EQ(ds->FieldCount(), 3);
    EXPECT_TRUE(id->IsNull());
    EXPECT_EQ(id->AsString(), "");
}

TEST_F(PersistentFieldsTest, AFieldWithoutItsColumnKeepsTheDataSetClosed)
{
    auto* missing = New<TIntegerField>(owner);
    missing->SetFieldName("brak");
    missing->SetDataSet(ds);
    try {
        ds->Open();
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'brak' not found");
    }
    EXPECT_FALSE(ds->Active());
    missing->Free();
    EXPECT_EQ(ds->FieldCount(), 3);
    ds->Open();
    EXPECT_TRUE(ds->Active());
}

TEST_F(PersistentFieldsTest, FieldsCannotChangeWhileOpenAndNamesAreUnique)
{
    auto* other = New<TIntegerField>(owner);
    other->SetFieldName("ID");
    EXPECT_THROW(other->SetDataSet(ds), EDatabaseError);
    ds->Open();
    other->SetFieldName("kwota");
    EXPECT_THROW(other->SetDataSet(ds), EDatabaseError);
    EXPECT_THROW(id->SetDataSet(nullptr), EDatabaseError);
    EXPECT_THROW(opis->SetFieldKind(fkData), EDatabaseError);
}

TEST_F(PersistentFieldsTest, CalculatedFieldsAreComputedOncePerRowInTheirOwnState)
{
    int calls = 0;
    std::vector<TDataSetState> states;
    ds->OnCalcFields = [&](TDataSet* d) {
        ++calls;
        states.push_back(d->State());
        opis->SetAsString(nazwa->AsString() + " (" + IntToStr(d->RecNo()) + ")");
        EXPECT_THROW(nazwa->SetAsString("x"), EDatabaseError);
    };
    ds->Open();
    EXPECT_EQ(opis->AsString(), "Odcinek 1 (1)");
    EXPECT_EQ(opis->AsString(), "Odcinek 1 (1)");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds->State(), dsBrowse);
    ds->Next();
    EXPECT_EQ(opis->DisplayText(), "Odcinek 2 (2)");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(states, (std::vector<TDataSetState>{dsCalcFields, dsCalcFields}));
    // Outside the calculation a calculated field cannot be set.
    EXPECT_THROW(opis->SetAsString("x"), EDatabaseError);
    ds->Refresh();
    EXPECT_EQ(opis->AsString(), "Odcinek 2 (2)");
    EXPECT_EQ(calls, 3);
    // Locate reads the calculated values of every row it passes.
    EXPECT_TRUE(ds->Locate("opis", "Odcinek 7 (7)", 0));
    EXPECT_EQ(id->AsInteger(), 7);
}

TEST_F(PersistentFieldsTest, AnExceptionInOnCalcFieldsRestoresTheState)
{
    ds->OnCalcFields = [](TDataSet*) { throw EDatabaseError("boom"); };
    ds->Open();
    EXPECT_THROW(opis->AsString(), EDatabaseError);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(id->AsInteger(), 1);
}

// ---- editing ----

TEST_F(DataSetTest, EditingWritesOnPostAndCancelDiscards)
{
    ds->Open();
    TField* nazwa = ds->FieldByName("nazwa");
    try {
        nazwa->SetAsString("x");
        FAIL() << "set in browse mode";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Dataset not in edit or insert mode");
    }
    std::vector<std::string> events;
    ds->BeforePost = [&](TDataSet*) { events.push_back("BeforePost"); };
    ds->AfterPost = [&](TDataSet*) { events.push_back("AfterPost"); };
    ds->Edit();
    EXPECT_EQ(ds->State(), dsEdit);
    nazwa->SetAsString("Nowy");
    EXPECT_EQ(nazwa->AsString(), "Nowy");
    ds->Post();
    EXPECT_EQ(events, (std::vector<std::string>{"BeforePost", "AfterPost"}));
    EXPECT_EQ(ds->State(), dsBrowse);
    ds->Edit();
    nazwa->SetAsString("Inny");
    ds->Cancel();
    EXPECT_EQ(nazwa->AsString(), "Nowy");
    // Moving posts a pending edit.
    ds->Edit();
    nazwa->Clear();
    ds->Next();
    ds->Prior();
    EXPECT_TRUE(nazwa->IsNull());
}

}  // namespace
