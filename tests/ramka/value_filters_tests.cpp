// The column value filters on a loaded list: one filter per grid column, the values gathered
// from the rows and listed in the drop-down, checking them, searching, OK and Cancel, the commit
// rule that switches a filter on, makes it the newest or switches it off, and the restore of the
// checks by text after a reload.
#include <set>

#include "ado/adodb.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TColumnDesign;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// The order by id keeps the rows in the order they were inserted, so the expected lists can be
// written in the order of the Rows call.
constexpr const char* kCostSql = "select id_koszt as id, nazwa, kwota, data from koszt order by id_koszt";
// The position here is the column number that Open and Commit take: 0 is nazwa, 1 is kwota, 2 is
// data.
const std::vector<TColumnDesign> kCostColumns = {
    {"nazwa", "Nazwa", 150}, {"kwota", "Kwota", 100}, {"data", "Data", 100}};

// The expected texts come from the same resources as the shown ones, so the tests do not depend on
// the wording.
String Bracketed(const char* key) { return "(" + GetResourceText(key) + ")"; }

class ValueFiltersTest : public RamkaTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up before the first statement is run. Emptying the table then
        // means that counts and value lists depend only on the rows a test adds.
        RamkaTest::SetUp();
        Sql("delete from koszt");
    }
    void TearDown() override
    {
        // The window goes while the base fixture still stands. After this, frame and collector
        // point to nothing usable.
        window.reset();
        RamkaTest::TearDown();
    }

    // Every row gets the same date, 45000, so a test that needs different dates updates them
    // afterwards, picking the rows by amount. An empty name is stored as an empty text, not as
    // NULL.
    void Rows(const std::vector<std::pair<String, int>>& rows)
    {
        for (const auto& [name, amount] : rows)
            Sql("insert into koszt (nazwa, kwota, data, id_f) values ('" + name + "', " + IntToStr(amount) +
                ", 45000, 1)");
    }

    // Builds a window over the rows already in the table, so Rows comes first; rows changed later
    // show up only after a reload. The before callback runs when the columns are designed but the
    // window is not yet set up, which is the moment to exclude a column or register a check box
    // column. A second call in one test replaces the window and makes earlier filter pointers
    // stale.
    Tramka_testowa_frame* Make(const std::vector<TColumnDesign>& columns = kCostColumns,
                               const std::function<void(Tramka_testowa_frame*)>& before = nullptr)
    {
        window = std::make_unique<TestListWindow>(kCostSql);
        frame = window->frame;
        frame->DesignColumns(columns);
        if (before)
            before(frame);
        window->SetUp(false);
        collector = frame->filterCollector.get();
        return frame;
    }

    // OpenFilterDropDown is a toggle, so this helper needs the column's drop-down closed: called
    // on an open one it would close it and fail the visibility check.
    TComboFiltr* Open(int column)
    {
        EXPECT_TRUE(frame->OpenFilterDropDown(column));
        TComboFiltr* filter = collector->filters[static_cast<std::size_t>(column)];
        EXPECT_TRUE(filter->DropDownVisible());
        return filter;
    }
    // The check list's rows as it shows them.
    static std::vector<String> Captions(TComboFiltr* filter)
    {
        std::vector<String> captions;
        TListItems* items = filter->checkList->Items();
        for (int i = 0; i < items->Count(); ++i)
            captions.push_back(items->Item(i)->Caption());
        return captions;
    }
    // The values, the select-all row left out.
    static std::vector<String> Values(TComboFiltr* filter)
    {
        // The first row is dropped without looking at it. During a search there is no select-all
        // row, so a real hit would be lost; use Captions there.
        std::vector<String> captions = Captions(filter);
        if (!captions.empty())
            captions.erase(captions.begin());
        return captions;
    }
    // The image tells the check state: 0 is unchecked, 1 is checked, and 2, on the select-all row,
    // means that only some values are checked.
    static int Image(TComboFiltr* filter, int row) { return filter->checkList->Items()->Item(row)->ImageIndex(); }
    // Sends a real mouse click to the middle of the row's height, so the list's own click handling
    // runs. With the select-all row shown, row 0 is that row and the first value is row 1.
    static void ClickRow(TComboFiltr* filter, int row)
    {
        const TRect rect = filter->checkList->Items()->Item(row)->DisplayRect(drBounds);
        UserClickAt(filter->checkList, 10, rect.Top + rect.Height() / 2);
    }
    // Opens the column's drop-down, unchecks the values named and presses OK.
    TComboFiltr* Commit(int column, const std::set<String>& toggle)
    {
        TComboFiltr* filter = Open(column);
        // The captions are read once, before any click, because a click can change the select-all
        // text. A click toggles, so a value left unchecked by an earlier commit would be checked
        // again if named here. A name that is not listed is passed over silently.
        const std::vector<String> captions = Captions(filter);
        for (std::size_t row = 0; row < captions.size(); ++row)
            if (toggle.count(captions[row]))
                ClickRow(filter, static_cast<int>(row));
        UserClick(filter->okButton);
        return filter;
    }
    // Reads the rows the filters let through as "name/amount", for example "A/1", in list order.
    // It moves the list's current row and leaves it on the first one.
    std::vector<String> Names()
    {
        std::vector<String> names;
        TDataSet* list = frame->Lista;
        for (list->First(); !list->Eof(); list->Next())
            names.push_back(list->FieldByName("nazwa")->AsString() + "/" + list->FieldByName("kwota")->AsString());
        list->First();
        return names;
    }

    // The window owns everything the two plain pointers below refer to; both are set by Make and
    // hold until the next Make or the end of the test.
    std::unique_ptr<TestListWindow> window;
    Tramka_testowa_frame* frame = nullptr;
    TFilterCollector* collector = nullptr;
};

// ---- creation ----

TEST_F(ValueFiltersTest, EveryGridColumnGetsAFilterOfItsFieldAndTheFrameDecidesWhichMayOpen)
{
    Rows({{"A", 10}});
    Make({{"nazwa", "Nazwa", 150}, {"kwota", "Kwota", 100}, {"data", "Data", 100}, {"id", "Id", 50}},
         [](Tramka_testowa_frame* f) {
             f->ExcludeFromColumnFilters("kwota");
             f->RegisterCheckBoxColumn("id", false);
         });
    ASSERT_EQ(collector->filters.size(), 4u);
    struct Case {
        const char* field;
        TFieldType type;
        bool filterable, checkBox;
    };
    // Exclusion and the check box role are independent of having a filter: kwota gets one that may
    // not open, and id gets one that may open and is treated as a check box column.
    const Case cases[] = {{"nazwa", ftWideString, true, false},
                          {"kwota", ftFloat, false, false},
                          {"data", ftDateTime, true, false},
                          {"id", ftInteger, true, true}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].field);
        TComboFiltr* filter = collector->filters[i];
        EXPECT_EQ(filter->fieldName, cases[i].field);
        EXPECT_EQ(filter->dataType, frame->Lista->FieldByName(cases[i].field)->DataType());
        EXPECT_EQ(filter->filterable, cases[i].filterable);
        EXPECT_EQ(filter->checkBoxColumn, cases[i].checkBox);
        EXPECT_EQ(frame->HasFilterIcon(static_cast<int>(i)), cases[i].filterable);
        EXPECT_FALSE(filter->active);
        // Mode 1 means the values are still to be gathered at the next opening; once a drop-down
        // has been opened the mode is 0.
        EXPECT_EQ(filter->refreshMode, 1);
        EXPECT_EQ(filter->maxVisibleRows, 20);
        EXPECT_EQ(filter->grid, frame->ListaGrid);
        EXPECT_EQ(filter->yesText, frame->yesText);
        EXPECT_EQ(filter->noText, frame->noText);
        EXPECT_EQ(filter->emptyText, Bracketed("Resstrings_IDS_Puste"));
        EXPECT_FALSE(filter->dropDownPanel) << "no control before the first load";
    }
    EXPECT_FALSE(frame->OpenFilterDropDown(1)) << "an excluded column opens nothing";
    EXPECT_FALSE(frame->OpenFilterDropDown(9));

    // Reset makes them anew: the old drop-downs go with their filters.
    Open(0);
    // The collector stays but its filters are replaced, so pointers taken earlier must not be
    // used. Both the check below and Open fetch the filter from the collector again.
    frame->CreateColumnFilters();
    ASSERT_EQ(collector->filters.size(), 4u);
    EXPECT_FALSE(collector->filters[0]->dropDownPanel);
    Open(0);
}

// ---- values ----

TEST_F(ValueFiltersTest, TheDropDownListsTheDistinctValuesInNaturalOrderUnderASelectAllRow)
{
    Rows({{"b10", 1}, {"B2", 2}, {"a", 3}, {"b10", 4}, {"", 5}});
    Make();
    TComboFiltr* filter = Open(0);
    // Five rows give four values, since b10 occurs twice. The empty value comes first, case is
    // ignored and digits compare as numbers: 2 is less than 10, so B2 stands before b10, where a
    // plain text comparison would put b10 before b2.
    EXPECT_EQ(Captions(filter), (std::vector<String>{Bracketed("Resstrings_IDS_Odznacz_wszystko"),
                                                      Bracketed("Resstrings_IDS_Puste"), "a", "B2", "b10"}));
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(Image(filter, row), 1) << row;
    EXPECT_FALSE(filter->okButton->Enabled()) << "OK starts disabled";
    EXPECT_EQ(filter->allItems.size(), 4u);
    EXPECT_EQ(filter->itemsByBookmark.size(), 5u) << "every row maps to its value";
    EXPECT_EQ(filter->refreshMode, 0);
    EXPECT_EQ(filter->dropDownPanel->Parent(), frame);
    EXPECT_FALSE(filter->searchBar->Visible());

    // Toggling the funnel again closes it.
    frame->OpenFilterDropDown(0);
    EXPECT_FALSE(filter->DropDownVisible());
}

// Both actions must behave like Cancel and not like OK: the pending change is undone and no filter
// is switched on.
TEST_F(ValueFiltersTest, FittingTheColumnsOrResizingTheFrameCancelsAnOpenDropDown)
{
    Rows({{"a", 1}, {"b", 2}});
    struct Case {
        const char* what;
        std::function<void(Tramka_testowa_frame*)> act;
    };
    const Case cases[] = {
        {"the fit button", [](Tramka_testowa_frame* f) { f->dostosuj_szerokoscClick(f->dostosuj_szerokosc); }},
        {"a resize", [](Tramka_testowa_frame* f) { f->FrameResize(f); }},
    };
    // Each case gets a new window over the same two rows, so the first action leaves nothing
    // behind for the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        TComboFiltr* filter = Open(0);
        // A value unchecked but not confirmed: Cancel puts it back.
        filter->allItems.front()->checked = false;
        c.act(frame);
        EXPECT_FALSE(filter->DropDownVisible());
        EXPECT_TRUE(filter->allItems.front()->checked);
        EXPECT_FALSE(filter->active);
    }
}

// Six different texts collapse into two values: "False", "0", the empty text and "FALSE" count as
// no, while "true" and "x" count as yes. Any text that is not one of the no forms is thus a yes.
TEST_F(ValueFiltersTest, ACheckBoxColumnListsOnlyTheYesAndNoTexts)
{
    Rows({{"False", 1}, {"0", 2}, {"", 3}, {"true", 4}, {"x", 5}, {"FALSE", 6}});
    Make(kCostColumns, [](Tramka_testowa_frame* f) { f->RegisterCheckBoxColumn("nazwa", false); });
    TComboFiltr* filter = Open(0);
    const std::vector<String> values = Values(filter);
    ASSERT_EQ(values.size(), 2u);
    // Compared as sets, because the order of the two texts is not part of what is tested.
    EXPECT_EQ(std::set<String>(values.begin(), values.end()), (std::set<String>{frame->yesText, frame->noText}));
    const TComboFiltr::item* no = nullptr;
    for (const TComboFiltr::item* value : filter->allItems)
        if (value->text == frame->noText)
            no = value;
    ASSERT_TRUE(no);
    int noRows = 0;
    // The map holds the same item pointers as allItems, so comparing addresses counts the rows
    // that belong to the no value.
    for (const auto& [bookmark, value] : filter->itemsByBookmark)
        noRows += value == no;
    EXPECT_EQ(noRows, 4) << "\"False\", \"0\", empty and \"FALSE\"";
}

TEST_F(ValueFiltersTest, DatesSortByDateAndMonthYearValuesCanSortYearFirst)
{
    Rows({{"3/2024", 1}, {"1/2025", 2}, {"12/2024", 3}, {"x", 4}});
    // 2024-02-01, 2024-01-02, 2023-12-31: display texts in a different order from the dates.
    Sql("update koszt set data = 45322 where kwota = 1");
    Sql("update koszt set data = 45292 where kwota = 2");
    Sql("update koszt set data = 45290 where kwota = 3");
    Sql("update koszt set data = NULL where kwota = 4");
    Make();

    TComboFiltr* dates = Open(2);
    // The display texts are read from the field and keyed by amount, so the expected order holds
    // whatever date format is in use.
    std::map<int, String> shown;
    TDataSet* list = frame->Lista;
    for (list->First(); !list->Eof(); list->Next())
        shown[list->FieldByName("kwota")->AsInteger()] = list->FieldByName("data")->DisplayText();
    // The day numbers rise from amount 3 (45290) over 2 (45292) to 1 (45322), and the NULL date is
    // listed as the empty value before them all.
    EXPECT_EQ(Values(dates), (std::vector<String>{Bracketed("Resstrings_IDS_Puste"), shown[3], shown[2], shown[1]}));
    dates->HideDropDown();

    TComboFiltr* names = Open(0);
    // By default only the leading number decides between these: 1, 3, 12. With the year first,
    // both 2024 values precede 1/2025, and 3 still precedes 12 within the year. The text x is no
    // month and year and stays last both times.
    EXPECT_EQ(Values(names), (std::vector<String>{"1/2025", "3/2024", "12/2024", "x"}));
    names->HideDropDown();
    names->yearFirstSort = true;
    // The values were already gathered in the old order, so mode 1 is set to have the next opening
    // gather them anew.
    names->refreshMode = 1;
    Open(0);
    EXPECT_EQ(Values(names), (std::vector<String>{"3/2024", "12/2024", "1/2025", "x"}));
}

// ---- checking, OK and Cancel ----

TEST_F(ValueFiltersTest, ClicksToggleValuesAndTheSelectAllRowFollowsWhatIsChecked)
{
    Rows({{"A", 1}, {"B", 2}, {"C", 3}});
    Make();
    TComboFiltr* filter = Open(0);
    const String deselectAll = Bracketed("Resstrings_IDS_Odznacz_wszystko");
    const String selectAll = Bracketed("Resstrings_IDS_Zaznacz_wszystko");

    ClickRow(filter, 1);  // A off
    EXPECT_EQ(Image(filter, 1), 0);
    EXPECT_EQ(Image(filter, 0), 2) << "half checked";
    // The caption names what the next click will do. With B and C still checked but A not, the
    // click checks everything, so the text offers selecting all.
    EXPECT_EQ(Captions(filter)[0], selectAll);
    EXPECT_TRUE(filter->okButton->Enabled());

    ClickRow(filter, 0);  // select all
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Image(filter, row), 1) << row;
    EXPECT_EQ(Captions(filter)[0], deselectAll);

    ClickRow(filter, 0);  // deselect all
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Image(filter, row), 0) << row;
    EXPECT_EQ(Captions(filter)[0], selectAll);
    // Confirming an empty choice would leave no row to show, so OK needs at least one checked
    // value; checking C alone below enables it again.
    EXPECT_FALSE(filter->okButton->Enabled()) << "no value checked";

    ClickRow(filter, 3);
    EXPECT_TRUE(filter->okButton->Enabled());
    EXPECT_EQ(Image(filter, 0), 2);

    // Cancel returns to the state after the last OK.
    UserClick(filter->cancelButton);
    EXPECT_FALSE(filter->DropDownVisible());
    // OK was never pressed here, so the state to return to is the first one, with every value
    // checked.
    for (const TComboFiltr::item* value : filter->allItems)
        EXPECT_TRUE(value->checked) << value->text;
    EXPECT_FALSE(filter->active);
    EXPECT_EQ(Names().size(), 3u);
}

// A filter keeps more values than it lists: allItems holds them all, while the drop-down leaves
// out those the other filters have removed from the rows. Select-all works on the first set,
// Cancel on the second.
TEST_F(ValueFiltersTest, TheSelectAllRowAlsoChecksUnlistedValuesWhileCancelRestoresOnlyTheListed)
{
    Rows({{"A", 1}, {"B", 2}, {"C", 3}});
    Make();
    TComboFiltr* amounts = Commit(1, {"3"});
    ASSERT_TRUE(amounts->active);
    // C occurs only with 3: the name filter, narrowed by the amounts, does not list it.
    TComboFiltr* names = Open(0);
    EXPECT_EQ(Values(names), (std::vector<String>{"A", "B"}));
    TComboFiltr::item* c = nullptr;
    for (TComboFiltr::item* value : names->allItems)
        if (value->text == "C")
            c = value;
    ASSERT_TRUE(c);
    // A and B are both checked, so this click on the select-all row unchecks.
    ClickRow(names, 0);
    EXPECT_FALSE(c->checked) << "deselect all reaches the unlisted value";
    UserClick(names->cancelButton);
    EXPECT_TRUE(names->allItems[0]->checked);
    EXPECT_FALSE(c->checked) << "Cancel restores only the listed values";
}

// A checked value can outlive its rows. The filter keeps it through the reload so that the choice
// is not forgotten, but it cannot be changed while no row has it.
TEST_F(ValueFiltersTest, AValueThatCannotBeChangedIsDrawnGreyAndIgnoresClicks)
{
    Rows({{"A", 1}, {"B", 2}, {"C", 3}});
    Make();
    Commit(0, {"B"});
    // C disappears from the rows: after the reload it stays listed, checked and grey.
    Sql("delete from koszt where nazwa = 'C'");
    frame->odswiezClick(frame->odswiez);
    TComboFiltr* filter = collector->filters[0];
    ASSERT_TRUE(filter->active);
    filter = Open(0);
    const std::vector<String> captions = Captions(filter);
    // The select-all row, A, B and the kept C.
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions[3], "C");
    // The repaint records the drawing operations the loop reads. Every text drawn is checked, so
    // the select-all row and the unchecked B must stay black too.
    filter->checkList->Repaint();
    for (const TCanvasOp& op : filter->checkList->Canvas()->Operations()) {
        if (op.kind != TCanvasOp::TextOut)
            continue;
        EXPECT_EQ(op.font.color, op.text == "C" ? 0x808080 : clBlack) << op.text;
    }
    ClickRow(filter, 3);
    EXPECT_EQ(Image(filter, 3), 1);
    EXPECT_FALSE(filter->okButton->Enabled()) << "a click that changes nothing enables nothing";
}

// ---- the commit rule ----

TEST_F(ValueFiltersTest, CommitsSwitchFiltersOnInOrderMakeARecommittedOneTheNewestAndSwitchOff)
{
    Rows({{"A", 1}, {"B", 2}, {"C", 3}, {"A", 2}});
    Make();
    TComboFiltr* names = Commit(0, {"B"});
    EXPECT_TRUE(names->active);
    EXPECT_EQ(names->applyOrder, 1);
    EXPECT_FALSE(names->DropDownVisible());
    // The orders number the active filters from 1 in the sequence of their commits; B is
    // unchecked, so B/2 is gone and the other three rows remain.
    EXPECT_EQ(Names(), (std::vector<String>{"A/1", "C/3", "A/2"}));
    EXPECT_TRUE(frame->usunfiltry->Enabled());

    TComboFiltr* amounts = Commit(1, {"1"});
    EXPECT_EQ(amounts->applyOrder, 2);
    EXPECT_EQ(Names(), (std::vector<String>{"C/3", "A/2"}));
    // Only a filter that is on gets mode 2 when another one is committed. The date filter is off
    // and was never opened, so it still waits in mode 1.
    EXPECT_EQ(names->refreshMode, 2) << "an on filter lists its values anew";
    TComboFiltr* dates = collector->filters[2];
    EXPECT_EQ(dates->refreshMode, 1);

    // Committed again with a value still unchecked: the newest, the other moves down.
    Commit(0, {"C"});
    EXPECT_EQ(names->applyOrder, 2);
    EXPECT_EQ(amounts->applyOrder, 1);
    // B is still unchecked from the first commit and C is now too, which leaves A/1 and A/2; the
    // amount filter then removes A/1.
    EXPECT_EQ(Names(), (std::vector<String>{"A/2"}));

    // Every value checked: off, and the filter before it lists its whole set again.
    TComboFiltr* reopened = Open(0);
    ClickRow(reopened, 0);
    ASSERT_EQ(Image(reopened, 0), 1);
    UserClick(reopened->okButton);
    EXPECT_FALSE(names->active);
    // A filter that goes off gives up its place and its values, and those behind it would move
    // down. Amounts already stands at 1 and is now the last applied filter.
    EXPECT_EQ(names->applyOrder, 0);
    EXPECT_TRUE(names->allItems.empty());
    EXPECT_EQ(amounts->applyOrder, 1);
    EXPECT_EQ(collector->LastAppliedFilter(), amounts);
    for (const TComboFiltr::item* value : amounts->allItems)
        EXPECT_TRUE(value->presentInOthers) << value->text;
    // Only amount 1 is still unchecked, so A/1 alone stays hidden and B/2 returns.
    EXPECT_EQ(Names(), (std::vector<String>{"B/2", "C/3", "A/2"}));

    // The last one off: every row back, the off button disabled.
    TComboFiltr* last = Open(1);
    ClickRow(last, 0);
    UserClick(last->okButton);
    EXPECT_FALSE(collector->AnyFilterActive());
    EXPECT_EQ(Names().size(), 4u);
    EXPECT_FALSE(frame->usunfiltry->Enabled());
}

// The frame's handlers are called directly with a sender, so the test shows what each one does
// with the control it is given.
TEST_F(ValueFiltersTest, EnterInAFilterControlCommitsAndItsClickAndExitHideIt)
{
    Rows({{"A", 1}, {"B", 2}});
    Make();
    TComboFiltr* filter = Open(0);
    ClickRow(filter, 1);
    filter->CommitChecks();
    // 13 is Enter. The handler gets the key by reference and sets it to 0xFFFF once it has used
    // it; a key it does not use, like the letter below, comes back unchanged.
    WORD key = 13;
    frame->ComboFiltrKeyDown(filter->checkList, key, TShiftState());
    EXPECT_EQ(key, 0xFFFF);
    EXPECT_TRUE(filter->active);
    EXPECT_FALSE(filter->DropDownVisible());
    EXPECT_EQ(Names(), (std::vector<String>{"B/2"}));

    key = 'A';
    frame->ComboFiltrKeyDown(filter->checkList, key, TShiftState());
    EXPECT_EQ(key, 'A');
    // A null sender must be accepted; reaching the next statement is the whole check.
    frame->ComboFiltrMouseUp(nullptr, mbLeft, TShiftState(), 0, 0);

    frame->ComboFiltrClick(frame->usunfiltry);
    EXPECT_FALSE(frame->usunfiltry->Visible());
    // Shown again first, since otherwise the exit handler's hiding could not be told from that of
    // the click.
    frame->usunfiltry->Show();
    frame->ComboFiltrExit(frame->usunfiltry);
    EXPECT_FALSE(frame->usunfiltry->Visible());
}

// ---- reload ----

TEST_F(ValueFiltersTest, AfterAReloadAFilterKeepsItsChecksByTextAndNewValuesStartUnchecked)
{
    Rows({{"A", 1}, {"B", 2}, {"C", 3}});
    Make();
    TComboFiltr* names = Commit(0, {"B"});
    Sql("insert into koszt (nazwa, kwota, data, id_f) values ('D', 4, 45000, 1)");
    frame->odswiezClick(frame->odswiez);
    // A reload keeps the filter objects, so the pointer taken before it is still good, unlike
    // after CreateColumnFilters.
    EXPECT_TRUE(names->active);
    EXPECT_EQ(names->applyOrder, 1);
    // D has no saved check to match by text, so it starts unchecked and its row stays hidden
    // although the user never unchecked it.
    EXPECT_EQ(Names(), (std::vector<String>{"A/1", "C/3"}));

    // A filter that was off starts with every value checked.
    TComboFiltr* amounts = Open(1);
    for (const TComboFiltr::item* value : amounts->allItems)
        EXPECT_TRUE(value->checked) << value->text;
    amounts->HideDropDown();

    // Every unchecked value gone from the rows: the restoring commit switches the filter off.
    Sql("delete from koszt where nazwa in ('B', 'D')");
    frame->odswiezClick(frame->odswiez);
    // Unlike a checked value, an unchecked one without rows is not kept. Only A and C remain, both
    // checked, so there is nothing left to filter out.
    EXPECT_FALSE(names->active);
    EXPECT_FALSE(frame->usunfiltry->Enabled());
    EXPECT_EQ(Names().size(), 2u);
}

// A change that was not confirmed must not slip into the commit that restores the checks after a
// reload; A, unchecked here without OK, would otherwise switch the filter on.
TEST_F(ValueFiltersTest, ReopeningTheListRollsBackAndHidesAnOpenDropDown)
{
    Rows({{"A", 1}, {"B", 2}});
    Make();
    TComboFiltr* filter = Open(0);
    ClickRow(filter, 1);
    frame->odswiezClick(frame->odswiez);
    EXPECT_FALSE(filter->DropDownVisible());
    EXPECT_FALSE(filter->active);

    filter = Open(0);
    ClickRow(filter, 2);
    frame->CloseFilterDropDowns();
    EXPECT_FALSE(filter->DropDownVisible());
    for (const TComboFiltr::item* value : filter->allItems)
        EXPECT_TRUE(value->checked) << value->text;
    // The select-all row must be back to fully checked as well, not only the values behind it.
    EXPECT_EQ(Image(filter, 0), 1);
}

// ---- searching ----

TEST_F(ValueFiltersTest, TypingInTheCheckListSearchesFromTheStartOfTheValuesIgnoringCase)
{
    Rows({{"Kraków", 1}, {"kalisz", 2}, {"Łódź", 3}, {"Poznań-K", 4}});
    Make();
    TComboFiltr* filter = Open(0);
    const int wideWidth = filter->dropDownPanel->Width();

    // The key goes on to the search box, as a key press of its own.
    filter->checkList->Perform(WM_KEYDOWN, 'K', 0);
    // The forwarded key is handled only when messages are processed; without this the search box
    // would still be empty.
    Application->ProcessMessages();
    filter->checkList->Perform(WM_KEYUP, 'K', 0);
    EXPECT_EQ(filter->searchEdit->Text(), "k");
    EXPECT_TRUE(filter->searchBar->Visible());
    // The caret stands behind the forwarded letter, so further typing extends it instead of going
    // before it.
    EXPECT_EQ(filter->searchEdit->SelStart(), 1);
    // Poznań-K contains the letter but does not start with it, so it is no hit.
    EXPECT_EQ(Captions(filter), (std::vector<String>{"kalisz", "Kraków"})) << "no select-all row among the hits";
    EXPECT_EQ(filter->dropDownPanel->Width(), wideWidth) << "the width stays while searching";

    // The box now holds "kR", which kalisz no longer matches.
    UserType(filter->searchEdit, "R");
    EXPECT_EQ(Captions(filter), (std::vector<String>{"Kraków"}));
    UserClickAt(filter->searchEdit, 1, 1);
    // Setting the text starts a search just as typing does, and case is ignored for Polish letters
    // too.
    filter->searchEdit->SetText("ł");
    EXPECT_EQ(Captions(filter), (std::vector<String>{"Łódź"}));

    // Clicking the first hit toggles only that value.
    ClickRow(filter, 0);
    for (const TComboFiltr::item* value : filter->allItems)
        EXPECT_EQ(value->checked, value->text != "Łódź") << value->text;

    // Escape empties the box: the whole list again.
    UserPressKey(filter->searchEdit, 27);
    EXPECT_EQ(filter->searchEdit->Text(), "");
    EXPECT_FALSE(filter->searchBar->Visible());
    EXPECT_EQ(Captions(filter).size(), 5u);
    // The value unchecked during the search stays unchecked afterwards, so the select-all row
    // shows the mixed state over the four values.
    EXPECT_EQ(Image(filter, 0), 2);
}

// ---- placement and size ----

TEST_F(ValueFiltersTest, TheDropDownOpensUnderTheTitleAndMovesLeftNearTheGridsRightSide)
{
    Rows({{"A", 1}});
    Make();
    TQVRDBGrid* grid = frame->ListaGrid;
    // Short select-all texts, so that every row is narrower than the minimum.
    collector->filters[0]->deselectAllText = "(-)";
    collector->filters[0]->selectAllText = "(+)";
    TComboFiltr* filter = Open(0);
    const int right = grid->CellRect(grid->DataToRawColumn(0), 0).Right;
    EXPECT_EQ(filter->dropDownPanel->Top(), grid->Top() + 24 - 3);
    EXPECT_EQ(filter->dropDownPanel->Left(), right - 21);
    // With the width at its minimum of 150, the two buttons share it evenly, 75 each.
    EXPECT_EQ(filter->dropDownPanel->Width(), 150) << "at least 150 wide";
    EXPECT_EQ(filter->okButton->Left(), 0);
    EXPECT_EQ(filter->okButton->Width(), 75);
    EXPECT_EQ(filter->cancelButton->Left(), 75);
    EXPECT_EQ(filter->cancelButton->Width(), 75);
    const int rowHeight = filter->checkList->Items()->Item(0)->DisplayRect(drBounds).Height();
    // Two rows are listed, the select-all row and A, and the height leaves room for one more.
    EXPECT_EQ(filter->dropDownPanel->Height(), 3 * rowHeight + 2 + filter->buttonBar->Height());
    filter->HideDropDown();

    // A column whose right edge lies within 129 pixels of the grid's right side.
    grid->Columns()->Items(0)->SetWidth(grid->Width() - 100);
    // The argument is the column's right edge. The usual place would be 21 to its left, at grid
    // width - 121, and 150 pixels from there would end 29 past the grid. Moved by the whole panel
    // width instead, the panel ends at the column's right edge: -100 - 150 = -250.
    filter->PlaceDropDown(grid->Width() - 100);
    EXPECT_EQ(filter->dropDownPanel->Left(), grid->Width() - 250);
}

// The 25 values and the select-all row make 26 rows, over the limit of 20, so the height stops at
// 21 rows and the rest is reached by scrolling.
TEST_F(ValueFiltersTest, WithMoreThanTwentyRowsTheDropDownIsTwentyOneRowsHighWithRoomForTheScrollBar)
{
    std::vector<std::pair<String, int>> rows;
    for (int i = 0; i < 25; ++i)
        rows.push_back({"Wartość numer " + IntToStr(i), i});
    Rows(rows);
    Make();
    TComboFiltr* filter = Open(0);
    TCanvas* canvas = filter->checkList->Canvas();
    int widest = 0;
    for (const TComboFiltr::item* value : filter->shownItems)
        widest = std::max(widest, canvas->TextWidth(value->text) + 40);
    TListView* checkList = filter->checkList;
    // The panel width is held between 150 and 300, but the list's column below takes the full
    // width of the widest text, so a long value can be wider than the panel.
    EXPECT_EQ(filter->dropDownPanel->Width(),
              std::clamp(20 + checkList->Margins().Left + checkList->Margins().Right + widest, 150, 300));
    EXPECT_EQ(checkList->Columns()->Items(0)->Width(), widest);
    const int rowHeight = checkList->Items()->Item(0)->DisplayRect(drBounds).Height();
    const int height = 21 * rowHeight + 2 + filter->buttonBar->Height();
    // Makes sure the grid is tall enough not to limit the height, so that the next check measures
    // the row limit alone.
    ASSERT_LT(height, frame->ListaGrid->Height());
    EXPECT_EQ(filter->dropDownPanel->Height(), height);

    // Never higher than the grid.
    window->form->SetBounds(0, 0, 1000, 300);
    const int gridHeight = frame->ListaGrid->Height();
    // The grid must now be the smaller of the two, or the check below would not reach the grid
    // limit.
    ASSERT_LT(gridHeight, height);
    filter->SizeDropDown();
    EXPECT_EQ(filter->dropDownPanel->Height(), gridHeight - filter->buttonBar->Height() - rowHeight);
}

}  // namespace
