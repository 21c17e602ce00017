// The filter collector on a loaded list: the sort order and the default sort column, the phrase
// condition, the column filters walked into the data set's bookmark filter (their order, the
// narrowing of the earlier filters by the later ones), switching them off, restoring them after
// a reload. The column filters' values are put in place as their drop-down would leave them.
#include <set>

#include "ado/adodb.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TColumnDesign;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// The query itself orders by id, which is insertion order, so a list that comes out by name proves
// that the data set's own sort was applied.
constexpr const char* kCostSql = "select id_koszt as id, nazwa, kwota from koszt order by id_koszt";
const std::vector<TColumnDesign> kCostColumns = {{"nazwa", "Nazwa", 150}, {"kwota", "Kwota", 100}};

// Builds a list window over five known rows and checks the collector through what the list then
// shows. A test calls Make first, hangs filters on the collector with AddFilter, and runs
// ApplyColumnFilters, which turns the filters' checks into the data set's filter; until that call
// the list stays as it was. Rows, IdOf and AddFilter all walk the live data set, so they see just
// the rows that pass the filter in force and they move the current record.
class FiltersTest : public RamkaTest {
protected:
    void SetUp() override
    {
        RamkaTest::SetUp();
        // The row counts and the exact row lists in the tests hold only if the five rows below are
        // alone in the table.
        Sql("delete from koszt");
        // Inserted out of name order, so that the default sort shows.
        for (const auto& [name, amount] : std::vector<std::pair<const char*, int>>{
                 {"C", 30}, {"A", 10}, {"B", 20}, {"A", 20}, {"B", 10}})
            Sql(String("insert into koszt (nazwa, kwota, data, id_f) values ('") + name + "', " + IntToStr(amount) +
                ", 45000, 1)");
    }
    void TearDown() override
    {
        // The window goes first, while everything the base class set up still exists; frame and
        // collector point into it and are dead from here on.
        window.reset();
        RamkaTest::TearDown();
    }

    // The columns and the default sort switch are set before the window's SetUp, because the sort
    // that the first test finds is chosen there. A second call replaces the window: the new one is
    // built before the old one is destroyed, and pointers kept from the earlier call become
    // invalid.
    Tramka_testowa_frame* Make(bool defaultSort = true)
    {
        window = std::make_unique<TestListWindow>(kCostSql);
        frame = window->frame;
        frame->DesignColumns(kCostColumns);
        frame->defaultSortOn = defaultSort;
        window->SetUp(false);
        collector = frame->filterCollector.get();
        return frame;
    }

    // The rows the list shows, as "name/amount".
    std::vector<String> Rows()
    {
        std::vector<String> rows;
        TDataSet* list = frame->Lista;
        for (list->First(); !list->Eof(); list->Next())
            rows.push_back(list->FieldByName("nazwa")->AsString() + "/" + list->FieldByName("kwota")->AsString());
        // Goes back to the first row, so that a caller does not find the data set at its end.
        list->First();
        return rows;
    }
    // Leaves the data set on the row it finds. A row hidden by a filter is not found and answers
    // -1, so the id has to be asked for while the row is still shown.
    int IdOf(const String& row)
    {
        TDataSet* list = frame->Lista;
        for (list->First(); !list->Eof(); list->Next())
            if (list->FieldByName("nazwa")->AsString() + "/" + list->FieldByName("kwota")->AsString() == row)
                return list->FieldByName("id")->AsInteger();
        return -1;
    }

    // A column filter as its drop-down leaves it after OK: every value of the loaded rows, the
    // unchecked ones unchecked; on with the given order (0: off).
    TComboFiltr* AddFilter(const String& field, const std::set<String>& unchecked, int order)
    {
        // Call this while the whole list is shown: a row hidden at this moment gets no bookmark
        // entry, and a row without an entry is later treated as hidden by the filter.
        auto* filter = new TComboFiltr(collector, field);
        collector->filters.push_back(filter);
        TDataSet* list = frame->Lista;
        for (list->First(); !list->Eof(); list->Next()) {
            const String text = list->FieldByName(field)->AsString();
            // Rows with the same text share one item. For nazwa the five bookmarks lead to three
            // items, A, B and C in the order of the sorted list, so one check decides over both A
            // rows.
            filter->itemsByBookmark[list->GetBookmark()] = ItemFor(filter, text, !unchecked.count(text));
        }
        list->First();
        // The state is written straight into the fields, so nothing is filtered yet. The order
        // must be above 0 for a filter that is on, and refreshMode 0 marks it as settled, which
        // the search text test relies on.
        filter->active = order > 0;
        filter->applyOrder = order;
        filter->refreshMode = 0;
        return filter;
    }
    // Finds the item with this text or makes it. The checked argument counts just for a new item;
    // an existing one keeps its checks.
    static TComboFiltr::item* ItemFor(TComboFiltr* filter, const String& text, bool checked)
    {
        for (TComboFiltr::item* value : filter->allItems)
            if (value->text == text)
                return value;
        auto* value = new TComboFiltr::item;
        value->text = text;
        // All three check states start equal, so the item looks committed, with no change pending.
        value->checked = value->committedChecked = value->savedChecked = checked;
        filter->allItems.push_back(value);
        // Both lists hold the same pointer, so a change made through one is seen through the
        // other.
        filter->shownItems.push_back(value);
        return value;
    }
    // Answers null for a text the filter does not list. The tests use the result without asking,
    // so they must name a value that occurs in the rows.
    static TComboFiltr::item* Item(TComboFiltr* filter, const String& text)
    {
        for (TComboFiltr::item* value : filter->allItems)
            if (value->text == text)
                return value;
        return nullptr;
    }

    std::unique_ptr<TestListWindow> window;
    // Both pointers are borrowed from the window and are set by Make; before that call they are
    // null.
    Tramka_testowa_frame* frame = nullptr;
    TFilterCollector* collector = nullptr;
};

// ---- sort ----

TEST_F(FiltersTest, WithoutSavedSettingsTheFirstVisibleColumnSortsTheListAscendingWithTheIdSecond)
{
    Make();
    // The text is compared exactly, with the two spaces before the last ASC and no space after the
    // comma.
    EXPECT_EQ(collector->sortText, "nazwa ASC,id  ASC");
    EXPECT_EQ(collector->sortField, "nazwa");
    EXPECT_EQ(frame->sortColumnIndex, 0);
    EXPECT_EQ(frame->sortDirection, 0) << "the next sort of the column is descending";
    ASSERT_FALSE(frame->selectedColumns.empty());
    EXPECT_EQ(frame->selectedColumns[0], 1);
    EXPECT_EQ(frame->Lista->Sort(), "nazwa ASC,id  ASC");
    // B/20 stands before B/10 because it was inserted earlier and has the lower id; the amount
    // plays no part in the order.
    EXPECT_EQ(Rows(), (std::vector<String>{"A/10", "A/20", "B/20", "B/10", "C/30"}));
}

TEST_F(FiltersTest, TheDefaultSortColumnIsTheNamedFieldOrTheFirstVisibleOneOrNone)
{
    struct Case {
        const char* name;
        bool on;
        const char* field;
        bool hideFirst;
        int expectedIndex;
        const char* expectedText;
    };
    // A named field that is not among the columns does not fall back to the first visible one: the
    // index stays -1 and the sort text empty.
    const Case cases[] = {
        {"first visible", true, "", false, 0, "nazwa ASC,id  ASC"},
        {"first hidden", true, "", true, 1, "kwota ASC,id  ASC"},
        {"named", true, "kwota", false, 1, "kwota ASC,id  ASC"},
        {"named, absent", true, "brak", false, -1, ""},
        {"switched off", false, "kwota", false, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        // Make has already chosen a default sort, so its results are wiped before the call under
        // test. Both selection flags are set to 1, which makes a cleared selection {0, 0} differ
        // from an untouched one {1, 1}.
        collector->sortText.clear();
        collector->sortField.clear();
        frame->sortColumnIndex = -1;
        frame->selectedColumns.assign(2, 1);
        // Set after Make, which writes defaultSortOn itself.
        frame->defaultSortOn = c.on;
        frame->defaultSortField = c.field;
        frame->ListaGrid->Columns()->Items(0)->SetVisible(!c.hideFirst);
        frame->SetDefaultSortColumn();
        EXPECT_EQ(frame->sortColumnIndex, c.expectedIndex);
        EXPECT_EQ(collector->sortText, c.expectedText);
        if (!c.on) {
            EXPECT_EQ(frame->selectedColumns, (std::vector<std::uint8_t>{1, 1})) << "nothing happens while off";
        } else {
            // While the default is on, the old selection is cleared even if no column is found, so
            // the absent field expects {0, 0}.
            std::vector<std::uint8_t> expected(2, 0);
            if (c.expectedIndex >= 0)
                expected[static_cast<std::size_t>(c.expectedIndex)] = 1;
            EXPECT_EQ(frame->selectedColumns, expected);
        }
    }
}

TEST_F(FiltersTest, TheSortTextAlternatesItsDirectionAndUsesTheColumnsSortExpressions)
{
    Make();
    // Make's default sort has left the direction at 0, so it is put back to 1, which gives
    // ascending. Each call uses the direction and then flips it: 1 gives ASC and leaves 0, 0 gives
    // DESC and leaves 1.
    frame->sortDirection = 1;
    EXPECT_EQ(frame->BuildSortText("nazwa"), "nazwa ASC,id  ASC");
    EXPECT_EQ(frame->BuildSortText("nazwa"), "nazwa DESC,id  DESC");
    EXPECT_EQ(frame->sortDirection, 1);

    // Entries of the form column;expression add up in their order, so the two for kwota give
    // abs_kwota and then nazwa. The direction belongs to the frame and not to a column: after
    // kwota took ASC, nazwa gets DESC.
    frame->sortExpressions.Add("kwota;abs_kwota");
    frame->sortExpressions.Add("nazwa;x;y");
    frame->sortExpressions.Add("kwota;nazwa");
    EXPECT_EQ(frame->BuildSortText("kwota"), "abs_kwota ASC, nazwa ASC,id  ASC");
    EXPECT_EQ(frame->BuildSortText("nazwa"), "nazwa DESC,id  DESC") << "an entry of three parts is no expression";
}

TEST_F(FiltersTest, ASortTheDataSetRejectsIsDroppedWithoutAMessage)
{
    Make();
    // No such column is in the query. Apply must swallow the data set's error and empty the text,
    // or the same failing sort would be tried again at the next call.
    collector->sortText = "nieznane ASC";
    EXPECT_NO_THROW(collector->Apply());
    EXPECT_EQ(collector->sortText, "");
    EXPECT_EQ(frame->Lista->Sort(), "");
    EXPECT_TRUE(driver->Boxes().empty());
}

// ---- phrase and rows without column filters ----

TEST_F(FiltersTest, WithoutColumnFiltersOnlyThePhraseNarrowsAndAcceptRecordIsNotAsked)
{
    Make();
    // A/10 is refused from the start, yet it stays visible until the rows are walked one by one;
    // that is how the test sees whether AcceptRecord was asked.
    frame->refusedIds = {IdOf("A/10")};
    frame->ApplyColumnFilters();
    EXPECT_FALSE(frame->Lista->FilteredByBookmarks());
    EXPECT_EQ(Rows().size(), 5u);

    // The pattern is in lower case and the names are in upper case, so the expected rows also show
    // that the phrase ignores case.
    collector->SetFilterText("(nazwa like '%a%' )");
    frame->ApplyColumnFilters();
    EXPECT_TRUE(frame->Lista->Filtered());
    EXPECT_FALSE(frame->Lista->FilteredByBookmarks());
    EXPECT_EQ(Rows(), (std::vector<String>{"A/10", "A/20"}));
    // The button stands for column filters, so a phrase alone leaves it disabled.
    EXPECT_FALSE(frame->usunfiltry->Enabled());

    // A derived list may have every row walked, so that AcceptRecord decides.
    collector->alwaysFilterRows = true;
    frame->ApplyColumnFilters();
    EXPECT_EQ(Rows(), (std::vector<String>{"A/20"}));

    // The flag has to go back as well: with it left on, the rows would still be walked and A/10
    // would stay hidden after the phrase is emptied.
    collector->alwaysFilterRows = false;
    collector->SetFilterText("");
    frame->ApplyColumnFilters();
    EXPECT_FALSE(frame->Lista->Filtered());
    EXPECT_FALSE(frame->Lista->FilteredByBookmarks());
    EXPECT_EQ(Rows().size(), 5u);
}

// ---- column filters ----

TEST_F(FiltersTest, AColumnFilterHidesTheRowsOfItsUncheckedValuesAndARowAcceptRecordRefuses)
{
    Make();
    AddFilter("nazwa", {"B"}, 1);
    // A filter with order 0 is off and takes no part, though it hangs on the collector beside the
    // active one.
    AddFilter("kwota", {}, 0);
    frame->ApplyColumnFilters();
    EXPECT_TRUE(frame->Lista->FilteredByBookmarks());
    EXPECT_EQ(Rows(), (std::vector<String>{"A/10", "A/20", "C/30"}));
    EXPECT_TRUE(frame->usunfiltry->Enabled());
    EXPECT_EQ(frame->Lista->RecNo(), 1);

    // C/30 is still shown under the filter on names, so IdOf can find it. Afterwards a row must
    // pass both tests: B falls to the filter and C to the refusal.
    frame->refusedIds = {IdOf("C/30")};
    frame->ApplyColumnFilters();
    EXPECT_EQ(Rows(), (std::vector<String>{"A/10", "A/20"}));
}

TEST_F(FiltersTest, WhenNoRowIsAcceptedTheListIsEmptyAndSwitchingTheFiltersOffBringsEveryRowBack)
{
    Make();
    AddFilter("nazwa", {"A", "B", "C"}, 1);
    frame->ApplyColumnFilters();
    EXPECT_EQ(frame->Lista->RecordCount(), 0);
    // No id can meet this condition, so an ordinary filter text yields the empty list where there
    // is no accepted bookmark to filter by.
    EXPECT_EQ(frame->Lista->Filter(), "id < 0 and id > 0");
    EXPECT_TRUE(frame->Lista->Filtered());
    // With an empty list the button is the way back, so it must stay enabled.
    EXPECT_TRUE(frame->usunfiltry->Enabled());

    frame->usunfiltryClick(frame->usunfiltry);
    EXPECT_EQ(Rows().size(), 5u);
    EXPECT_FALSE(frame->Lista->Filtered());
    EXPECT_FALSE(frame->Lista->FilteredByBookmarks());
    EXPECT_FALSE(frame->usunfiltry->Enabled());
    // The filter object survives the click and stays in the collector, but it is emptied: off,
    // order 0, refreshMode 1 and no values.
    TComboFiltr* filter = collector->filters[0];
    EXPECT_FALSE(filter->active);
    EXPECT_EQ(filter->applyOrder, 0);
    EXPECT_EQ(filter->refreshMode, 1);
    EXPECT_TRUE(filter->allItems.empty());
}

TEST_F(FiltersTest, SwitchingTheColumnFiltersOffLeavesThePhraseInForce)
{
    Make();
    // Setting the text does not narrow the list yet, so AddFilter below still meets all five rows
    // and lists 30 as well.
    collector->SetFilterText("(nazwa like '%a%' )");
    collector->SetSearchText("A");
    TComboFiltr* amounts = AddFilter("kwota", {"10"}, 1);
    frame->ApplyColumnFilters();
    EXPECT_EQ(Rows(), (std::vector<String>{"A/20"}));
    // The values of the rows that match the phrase.
    EXPECT_TRUE(Item(amounts, "10")->presentInPhrase);
    // The flag follows the phrase and not the check: 10 is unchecked but occurs in A/10, which
    // matches, while 30 occurs just in C/30, which does not.
    EXPECT_TRUE(Item(amounts, "20")->presentInPhrase);
    EXPECT_FALSE(Item(amounts, "30")->presentInPhrase);

    frame->usunfiltryClick(frame->usunfiltry);
    EXPECT_EQ(Rows(), (std::vector<String>{"A/10", "A/20"}));
    EXPECT_EQ(collector->filterText, "(nazwa like '%a%' )");
    EXPECT_EQ(collector->searchText, "a");
}

TEST_F(FiltersTest, TheFiltersSwitchedOnLaterNarrowTheValuesTheEarlierOnesList)
{
    Make();
    // Names drops both B rows and amounts drops C/30, so A/10 and A/20 are left.
    TComboFiltr* names = AddFilter("nazwa", {"B"}, 1);
    TComboFiltr* amounts = AddFilter("kwota", {"30"}, 2);
    frame->ApplyColumnFilters();
    EXPECT_EQ(Rows(), (std::vector<String>{"A/10", "A/20"}));
    // The applied filters are kept newest first, the reverse of the order in which they were
    // switched on.
    ASSERT_EQ(collector->appliedFilters, (std::vector<TComboFiltr*>{amounts, names}));
    EXPECT_EQ(collector->LastAppliedFilter(), amounts);
    EXPECT_EQ(collector->HighestApplyOrder(), 2);

    // C occurs only with 30, which the later filter hides.
    EXPECT_TRUE(Item(names, "A")->presentInOthers);
    // B is unchecked in this very filter, but its rows carry 20 and 10, which the later filter
    // lets through. A filter's own checks do not take values off its list.
    EXPECT_TRUE(Item(names, "B")->presentInOthers);
    EXPECT_FALSE(Item(names, "C")->presentInOthers);
    // The filter switched on last keeps its whole list.
    for (TComboFiltr::item* value : amounts->allItems)
        EXPECT_TRUE(value->presentInOthers) << value->text;
}

TEST_F(FiltersTest, ARowLoadedAfterTheFiltersValuesIsHiddenAndAddsNoEntry)
{
    Make();
    TComboFiltr* names = AddFilter("nazwa", {}, 0);
    // Takes one row out of the filter's map, as if that row had been loaded later. The item itself
    // stays in allItems.
    names->itemsByBookmark.erase(names->itemsByBookmark.begin());
    names->allItems.front()->checked = false;  // some value unchecked: the filter is on
    names->active = true;
    names->applyOrder = 1;
    const std::size_t entries = names->itemsByBookmark.size();
    EXPECT_NO_THROW(frame->ApplyColumnFilters());
    // The lookup of an unknown row must not insert an entry, as the map's index operator would do.
    EXPECT_EQ(names->itemsByBookmark.size(), entries);
    // The first row loaded (C/30) has no value in the filter; A is unchecked.
    EXPECT_EQ(Rows(), (std::vector<String>{"B/20", "B/10"}));
}

TEST_F(FiltersTest, TheSearchTextIsLowerCasedAndAsksSettledFiltersToRefresh)
{
    Make();
    TComboFiltr* on = AddFilter("nazwa", {"B"}, 1);
    TComboFiltr* off = AddFilter("kwota", {}, 0);
    TComboFiltr* pending = AddFilter("kwota", {}, 0);
    // A mode other than 0 is a refresh already asked for, and the search text must leave it as it
    // is.
    pending->refreshMode = 3;
    for (TComboFiltr::item* value : on->allItems)
        value->presentInPhrase = false;

    // The letters are outside ASCII, so lowering single bytes would not pass. From mode 0 an
    // active filter goes to 2 and an inactive one to 1.
    collector->SetSearchText("ŁÓDŹ");
    EXPECT_EQ(collector->searchText, "łódź");
    EXPECT_EQ(on->refreshMode, 2);
    EXPECT_EQ(off->refreshMode, 1);
    EXPECT_EQ(pending->refreshMode, 3);
    EXPECT_FALSE(on->allItems.front()->presentInPhrase);

    // The flags were all cleared above, so finding them set shows that an empty search text counts
    // every value as matching.
    collector->SetSearchText("");
    for (TComboFiltr::item* value : on->allItems)
        EXPECT_TRUE(value->presentInPhrase) << value->text;
}

TEST_F(FiltersTest, AfterAReloadTheFiltersThatWereOnAreCommittedAgainInTheirFormerOrder)
{
    Make();
    TComboFiltr* names = AddFilter("nazwa", {"B"}, 1);
    TComboFiltr* amounts = AddFilter("kwota", {"30"}, 2);
    frame->ApplyColumnFilters();
    ASSERT_EQ(Rows(), (std::vector<String>{"A/10", "A/20"}));

    // The commit as the drop-down does it: the values have come back from the new rows with
    // their remembered checks, and the filter goes on as the newest.
    std::vector<String> commits;
    std::map<String, std::map<String, bool>> remembered;
    // The filter is captured by value, since the loop variable is gone when the handler runs
    // during the reload; the rest is captured by reference and outlives it.
    for (TComboFiltr* filter : {names, amounts})
        filter->onCommit = [&, filter](TObject*, TMouseButton, TShiftState, int, int) {
            EXPECT_TRUE(collector->restoring);
            commits.push_back(filter->fieldName);
            std::set<String> unchecked;
            for (const TComboFiltr::item* value : filter->allItems) {
                remembered[filter->fieldName][value->text] = value->checked;
                if (!value->checked)
                    unchecked.insert(value->text);
            }
            TDataSet* list = frame->Lista;
            for (list->First(); !list->Eof(); list->Next()) {
                const String text = list->FieldByName(filter->fieldName)->AsString();
                filter->itemsByBookmark[list->GetBookmark()] = ItemFor(filter, text, !unchecked.count(text));
            }
            filter->rememberedStates.clear();
            // The reload must have set both orders back to 0 before the first commit: names then
            // gets 0 + 1 = 1 and amounts 1 + 1 = 2. With the old orders still in place names would
            // get 3.
            filter->applyOrder = collector->HighestApplyOrder() + 1;
            filter->SetActive(true);
            frame->ApplyColumnFilters();
        };

    frame->odswiezClick(frame->odswiez);
    // The commits run in the former order and not at random, because each one takes the next free
    // number.
    EXPECT_EQ(commits, (std::vector<String>{"nazwa", "kwota"}));
    EXPECT_EQ(remembered["nazwa"], (std::map<String, bool>{{"A", true}, {"B", false}, {"C", true}}));
    EXPECT_EQ(remembered["kwota"], (std::map<String, bool>{{"10", true}, {"20", true}, {"30", false}}));
    EXPECT_EQ(names->applyOrder, 1);
    EXPECT_EQ(amounts->applyOrder, 2);
    EXPECT_FALSE(collector->restoring);
    EXPECT_EQ(Rows(), (std::vector<String>{"A/10", "A/20"}));
    EXPECT_TRUE(frame->usunfiltry->Enabled());
}

TEST_F(FiltersTest, AFilterThatDoesNotComeBackLeavesTheFiltersOffButtonDisabled)
{
    Make();
    AddFilter("nazwa", {"B"}, 1);
    frame->ApplyColumnFilters();
    ASSERT_TRUE(frame->usunfiltry->Enabled());
    // Its commit finds every value checked and leaves it off.
    collector->filters[0]->onCommit = [this](TObject*, TMouseButton, TShiftState, int, int) {
        // The handler applies the filters without SetActive, so the filter stays off as the reload
        // left it, and the button has to follow that final state.
        frame->ApplyColumnFilters();
    };
    frame->odswiezClick(frame->odswiez);
    EXPECT_FALSE(collector->filters[0]->active);
    EXPECT_FALSE(frame->usunfiltry->Enabled());
    EXPECT_EQ(Rows().size(), 5u);
}

TEST_F(FiltersTest, TheBookmarkFilterDoesNotOutliveTheRowsAndNewFiltersReplaceTheOld)
{
    Make();
    AddFilter("nazwa", {"B"}, 1);
    frame->ApplyColumnFilters();
    ASSERT_TRUE(frame->Lista->FilteredByBookmarks());
    // Bookmarks point at rows of the open data set, so the filter built from them has to go when
    // it closes.
    frame->Lista->Close();
    EXPECT_FALSE(frame->Lista->FilteredByBookmarks());
    EXPECT_EQ(frame->Lista->FilterBookmarkCount(), 0);
    // appliedFilters holds plain pointers to the filters, so it must be emptied together with
    // them.
    collector->DeleteFilters();
    EXPECT_TRUE(collector->appliedFilters.empty());
    frame->Lista->Open();
    EXPECT_EQ(Rows().size(), 5u);
    EXPECT_FALSE(frame->usunfiltry->Enabled());
}

TEST_F(FiltersTest, SwitchingTheFiltersOffOnAClosedListOnlyClearsThem)
{
    Make();
    AddFilter("nazwa", {"B"}, 1);
    frame->Lista->Close();
    // The click must neither fail on the closed list nor open it; the rows are left for the next
    // Open.
    frame->usunfiltryClick(frame->usunfiltry);
    EXPECT_FALSE(collector->AnyFilterActive());
    EXPECT_FALSE(frame->Lista->Active());
}

// ---- owner chain ----

TEST_F(FiltersTest, AnOwnerNamedIsLookedForAmongTheParentsOnly)
{
    Make();
    EXPECT_TRUE(Tramka_lista_frame::HasOwnerNamed(frame, "lista_testowa_form_2"));
    // The names are compared without regard to case, and the search climbs through several
    // parents, from the grid past the frame up to the form.
    EXPECT_TRUE(Tramka_lista_frame::HasOwnerNamed(frame->ListaGrid, "LISTA_TESTOWA_FORM_2"));
    EXPECT_TRUE(Tramka_lista_frame::HasOwnerNamed(window->tabSheet, "PageControl1"));
    EXPECT_TRUE(Tramka_lista_frame::HasOwnerNamed(frame->ListaGrid, "lista_testowa_frame"));
    EXPECT_FALSE(Tramka_lista_frame::HasOwnerNamed(frame, "lista_testowa_frame")) << "not the component itself";
    EXPECT_FALSE(Tramka_lista_frame::HasOwnerNamed(frame, "inna_forma"));
    EXPECT_FALSE(Tramka_lista_frame::HasOwnerNamed(nullptr, "PageControl1"));
    EXPECT_FALSE(Tramka_lista_frame::HasOwnerNamed(frame->Lista, "lista_testowa_frame")) << "no control";
}

}  // namespace
