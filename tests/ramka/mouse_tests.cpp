// The grid's mouse over the stand-in database, driven by window messages as Windows delivers
// them (move, press, release; keys for Ctrl and Shift): which rows end up marked after plain,
// Ctrl and Shift clicks and on the row-mark column, which columns are selected, title clicks that
// sort or open a value filter, column moves, and double-clicks on rows and on title borders.
#include <algorithm>
#include <vector>

#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TColumnDesign;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// The button and modifier bits that Windows puts into the wParam of a mouse message; a press
// combines them, a plain move sends 0.
constexpr WPARAM kLeftButton = 0x0001;
constexpr WPARAM kShiftFlag = 0x0004;
constexpr WPARAM kCtrlFlag = 0x0008;

// Six route segments, record number k holding id k.
constexpr const char* kSixSql =
    "select id, nazwa, km, opis, 0 as czy_zaznaczono_ramka from VListaSzablTras where id <= 6 order by id";

// Drives a grid in a test window with mouse and key messages and reads the outcome from the
// frame's marks, selected columns and sort text. Make has to run first in a test, since frame and
// grid point into the window it creates and die with it.
class MouseTest : public RamkaTest {
protected:
    void TearDown() override
    {
        // One test presses Ctrl without releasing it, and a failed one may stop between press and
        // release, so both keys are put up here before the next test.
        win::SetKeyDown(VK_CONTROL, false);
        win::SetKeyDown(VK_SHIFT, false);
        window.reset();
        RamkaTest::TearDown();
    }

    void Make(const String& sql = kSixSql)
    {
        window = std::make_unique<TestListWindow>(sql, false);
        frame = window->frame;
        grid = frame->ListaGrid;
        // The positions in this list are the data column numbers the tests use: 0 row mark, 1
        // nazwa, 2 km, 3 opis. The widths matter to the title-border test, which adds them up.
        frame->DesignColumns({{"czy_zaznaczono_ramka", "", 20}, {"nazwa", "Nazwa", 150}, {"km", "Km", 60},
                              {"opis", "Opis", 200}});
        window->SetUp();
        ASSERT_TRUE(frame->Lista->Active());
        frame->Lista->First();
        // The editor command is counted, not run.
        frame->edycja->OnClick = [this](TObject*) { ++editClicks; };
        frame->edycja->SetVisible(true);
        frame->edycja->SetEnabled(true);
    }

    HWND Grid() { return grid->Handle(); }
    void Move(int x, int y) { SendMessageW(Grid(), WM_MOUSEMOVE, 0, PointToLParam(x, y)); }
    void Click(int x, int y, WPARAM flags = 0)
    {
        Move(x, y);
        SendMessageW(Grid(), WM_LBUTTONDOWN, kLeftButton | flags, PointToLParam(x, y));
        SendMessageW(Grid(), WM_LBUTTONUP, flags, PointToLParam(x, y));
    }
    void DoubleClick(int x, int y)
    {
        // Windows sends a whole click first and then WM_LBUTTONDBLCLK in place of the second
        // press, so the row is clicked before it is double-clicked.
        Click(x, y);
        SendMessageW(Grid(), WM_LBUTTONDBLCLK, kLeftButton, PointToLParam(x, y));
        SendMessageW(Grid(), WM_LBUTTONUP, 0, PointToLParam(x, y));
    }
    // The middle of data column `col` in record `recNo` (the list shows its rows from the first).
    TPoint CellPoint(int col, int recNo) const
    {
        // DataToRawColumn turns a data column into the grid's own column number. Row 0 is the
        // title, so a record number is also its grid row, but only while the list is not scrolled
        // down.
        const TRect r = grid->CellRect(grid->DataToRawColumn(col), recNo);
        return TPoint{r.Left + 5, (r.Top + r.Bottom) / 2};
    }
    void ClickRow(int recNo, int col = 1, WPARAM flags = 0)
    {
        const TPoint p = CellPoint(col, recNo);
        Click(p.X, p.Y, flags);
    }
    void Press(int vk)
    {
        win::SetKeyDown(vk, true);
        SendMessageW(Grid(), WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
    }
    void Release(int vk)
    {
        win::SetKeyDown(vk, false);
        SendMessageW(Grid(), WM_KEYUP, static_cast<WPARAM>(vk), 0);
    }
    void CtrlClickRow(int recNo, int col = 1)
    {
        Press(VK_CONTROL);
        ClickRow(recNo, col, kCtrlFlag);
        Release(VK_CONTROL);
    }
    void ShiftClickRow(int recNo)
    {
        Press(VK_SHIFT);
        ClickRow(recNo, 1, kShiftFlag);
        Release(VK_SHIFT);
    }
    // A click on the left part of a title, away from its funnel.
    void ClickTitle(int col)
    {
        const TRect r = grid->CellRect(grid->DataToRawColumn(col), 0);
        Click(r.Left + 5, (r.Top + r.Bottom) / 2);
    }

    std::vector<int> MarkedIds() const
    {
        std::vector<int> ids;
        for (const SWiersz& row : frame->rowMarks.rows)
            if (row.marked)
                ids.push_back(row.key.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<int> SelectedColumns() const
    {
        std::vector<int> columns;
        for (std::size_t i = 0; i < frame->selectedColumns.size(); ++i)
            if (frame->selectedColumns[i])
                columns.push_back(static_cast<int>(i));
        return columns;
    }
    int CurrentId() const { return frame->Lista->FieldByName("id")->AsInteger(); }
    std::vector<int> IdsInOrder() const
    {
        std::vector<int> ids;
        // The walk really moves the list, with its controls enabled; the bookmark brings it back
        // to the row it was on.
        TBookmark here = frame->Lista->GetBookmark();
        for (frame->Lista->First(); !frame->Lista->Eof(); frame->Lista->Next())
            ids.push_back(CurrentId());
        frame->Lista->GotoBookmark(here);
        return ids;
    }

    std::unique_ptr<TestListWindow> window;
    Tramka_testowa_frame* frame = nullptr;
    TQVRDBGrid* grid = nullptr;
    int editClicks = 0;
};

using Ids = std::vector<int>;

// ---- marks ----

TEST_F(MouseTest, APlainClickLeavesExactlyTheClickedRowMarkedAndStartsTheShiftRangeThere)
{
    Make();
    ClickRow(2);
    ClickRow(4);
    EXPECT_EQ(MarkedIds(), Ids({4}));
    EXPECT_EQ(CurrentId(), 4);
    EXPECT_EQ(frame->anchorKey.id, 4);
    EXPECT_EQ(frame->shiftRange.fromRow, 4);
    EXPECT_EQ(frame->shiftRange.fromKey.id, 4);
    EXPECT_FALSE(frame->busy);
    EXPECT_FALSE(frame->Lista->ControlsDisabled());
}

TEST_F(MouseTest, CtrlClicksToggleSingleRowsAndKeepTheOthers)
{
    Make();
    ClickRow(2);
    CtrlClickRow(5);
    EXPECT_EQ(MarkedIds(), Ids({2, 5}));
    CtrlClickRow(3);
    EXPECT_EQ(MarkedIds(), Ids({2, 3, 5}));
    CtrlClickRow(2);
    EXPECT_EQ(MarkedIds(), Ids({3, 5}));
    EXPECT_TRUE(frame->anchorKey.IsEmpty());
    // Ctrl is up again: a plain click starts over.
    ClickRow(1);
    EXPECT_EQ(MarkedIds(), Ids({1}));
}

TEST_F(MouseTest, CtrlHeldLongerThanTwoSecondsSinceTheLastKeyCountsAsReleased)
{
    Make();
    ClickRow(2);
    // The key-up of Ctrl went elsewhere: the grid saw only the press.
    Press(VK_CONTROL);
    // The press is 1.9 s old at the first click and 4 s old at the second, where even the click
    // between them lies 2.1 s back. The Ctrl bit is set in both clicks and the key state still
    // says down, so the second result shows that the frame goes by its own record of the last key,
    // not by the message.
    clock->Advance(1900);
    ClickRow(4, 1, kCtrlFlag);
    EXPECT_EQ(MarkedIds(), Ids({2, 4})) << "within two seconds Ctrl still counts";
    clock->Advance(2100);
    ClickRow(5, 1, kCtrlFlag);
    EXPECT_EQ(MarkedIds(), Ids({5})) << "a plain click";
    EXPECT_FALSE(frame->ctrlHeld);
}

TEST_F(MouseTest, ShiftClicksMarkTheRangeFromTheFirstEndWhicheverSideTheyAreOn)
{
    struct Case {
        const char* what;
        int start;
        std::vector<int> shiftClicks;
        Ids marked;
    };
    // The plain click fixes one end of the range and each Shift click sets the other. With start
    // 3, Shift on 6 marks 3 to 6; Shift on 1 then measures from 3 again and gives 1, 2, 3,
    // dropping 4 to 6.
    const Case cases[] = {
        {"below the first end", 2, {5}, {2, 3, 4, 5}},
        {"above the first end, inclusive", 5, {2}, {2, 3, 4, 5}},
        {"the first end stays for the next range", 3, {6, 1}, {1, 2, 3}},
        {"on the first end itself", 4, {4}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        ClickRow(c.start);
        for (int recNo : c.shiftClicks)
            ShiftClickRow(recNo);
        EXPECT_EQ(MarkedIds(), c.marked);
        EXPECT_EQ(CurrentId(), c.shiftClicks.back()) << "the list stays on the clicked row";
        EXPECT_FALSE(frame->busy);
        EXPECT_FALSE(frame->Lista->ControlsDisabled());
        EXPECT_TRUE(frame->Lista->AfterScroll) << "the scroll handlers are back";
        // Destroys this case's window before Make builds the next; otherwise the assignment in
        // Make would create the new window while the old one still exists.
        window.reset();
    }
}

TEST_F(MouseTest, AShiftRangeWhoseFarEndIsFilteredOutRunsToTheEndOfTheList)
{
    Make();
    // The range starts at 5, and the filter then removes that row. The marks run from the clicked
    // row 2 towards 5, which is not met among 2, 3, 4, 6, so they go on to the last row.
    ClickRow(5);
    frame->Lista->SetFilter("id <> 5");
    frame->Lista->SetFiltered(true);
    ASSERT_EQ(IdsInOrder(), Ids({1, 2, 3, 4, 6}));
    frame->Lista->First();
    ShiftClickRow(2);
    EXPECT_EQ(MarkedIds(), Ids({2, 3, 4, 6}));
    EXPECT_EQ(CurrentId(), 2);
}

TEST_F(MouseTest, TheRowMarkColumnTogglesAloneOnlyWhenMarksComeFromCheckBoxesOnly)
{
    Make();
    ClickRow(2, 0);
    ClickRow(4, 0);
    EXPECT_EQ(MarkedIds(), Ids({4})) << "a plain click marks one row, also on the check box";
    CtrlClickRow(5, 0);
    EXPECT_EQ(MarkedIds(), Ids({4, 5}));

    frame->rowMarks.Clear();
    // From here a click on column 0 toggles its own row and leaves the other marks: 2 and 4 add
    // up, the click on nazwa in row 3 changes nothing, and the second click on 2 takes its mark
    // away.
    frame->marksByCheckBoxOnly = true;
    ClickRow(2, 0);
    ClickRow(4, 0);
    ClickRow(3, 1);  // elsewhere in the row: no mark changes
    EXPECT_EQ(MarkedIds(), Ids({2, 4}));
    ClickRow(2, 0);
    EXPECT_EQ(MarkedIds(), Ids({4}));
}

TEST_F(MouseTest, WithRowMarksOffAPlainClickStillMarksTheRowButCtrlAndShiftAddNothing)
{
    Make();
    // With the flag off, Ctrl and Shift clicks act as plain ones: each leaves just the row it hit,
    // so 2 gives way to 4 and 4 to 6.
    frame->rowMarksEnabled = false;
    ClickRow(2);
    CtrlClickRow(4);
    EXPECT_EQ(MarkedIds(), Ids({4}));
    ShiftClickRow(6);
    EXPECT_EQ(MarkedIds(), Ids({6}));
}

// ---- columns ----

TEST_F(MouseTest, CtrlClicksSelectSeveralColumnsAndNeverNone)
{
    Make();
    TDBGridColumns* columns = grid->Columns();
    ClickRow(1, 1);
    EXPECT_EQ(SelectedColumns(), Ids({1})) << "a plain click selects its column alone";

    // The Ctrl state is set by hand and the cell-click handler called directly, because a real
    // mouse-up would first select the column at the right edge. lastKeyTime has to be recent, or
    // Ctrl would count as released.
    frame->ctrlHeld = true;
    frame->lastKeyTime = Now();
    frame->ListaGridCellClick(columns->Items(3));
    EXPECT_EQ(SelectedColumns(), Ids({1, 3}));
    frame->ListaGridCellClick(columns->Items(1));
    EXPECT_EQ(SelectedColumns(), Ids({3}));
    EXPECT_EQ(grid->SelectedIndex(), 3) << "the grid moves to the first column still selected";
    frame->ListaGridCellClick(columns->Items(3));
    EXPECT_EQ(SelectedColumns(), Ids({3})) << "deselecting the last one keeps it";
    frame->ctrlHeld = false;
    frame->ListaGridCellClick(columns->Items(2));
    EXPECT_EQ(SelectedColumns(), Ids({2}));
}

TEST_F(MouseTest, TheMouseUpSelectsTheRightEdgeColumnBeforeACtrlClickAddsItsOwn)
{
    Make();
    ClickRow(1, 1);
    // Two steps follow one another: the mouse-up leaves column 3, at the right edge, as the only
    // selected one, replacing 1; then the Ctrl click adds column 2.
    CtrlClickRow(1, 2);
    EXPECT_EQ(SelectedColumns(), Ids({2, 3}));
}

TEST_F(MouseTest, ARightClickLeavesTheColumnAtTheRightEdgeHighlighted)
{
    Make();
    ClickRow(1, 1);
    const TPoint p = CellPoint(1, 2);
    // Only the release is sent, over column 1, and the selection still ends on column 3, so the
    // place of the mouse does not decide it.
    SendMessageW(Grid(), WM_RBUTTONUP, 0, PointToLParam(p.X, p.Y));
    EXPECT_EQ(frame->rightEdgeColumn, 3);
    EXPECT_EQ(SelectedColumns(), Ids({3}));
}

// ---- sorting ----

TEST_F(MouseTest, TitleClicksSortAscendingThenDescendingWithTheIdSecondAndKeepTheRow)
{
    Make();
    ClickRow(3);
    ClickTitle(1);
    EXPECT_EQ(frame->filterCollector->sortText, "nazwa ASC,id  ASC");
    EXPECT_EQ(frame->filterCollector->sortField, "nazwa");
    EXPECT_EQ(frame->sortColumnIndex, 1);
    EXPECT_EQ(IdsInOrder(), Ids({6, 2, 4, 5, 1, 3}));
    EXPECT_EQ(CurrentId(), 3) << "the row is found again";
    EXPECT_EQ(SelectedColumns(), Ids({1}));

    ClickTitle(1);
    EXPECT_EQ(frame->filterCollector->sortText, "nazwa DESC,id  DESC");
    // Both sort keys turn round together, id included, so the descending order is the exact
    // reverse of 6, 2, 4, 5, 1, 3.
    EXPECT_EQ(IdsInOrder(), Ids({3, 1, 5, 4, 2, 6}));
    EXPECT_EQ(CurrentId(), 3);

    // Another column sorts ascending first.
    ClickTitle(2);
    EXPECT_EQ(frame->filterCollector->sortText, "km ASC,id  ASC");
    EXPECT_EQ(frame->sortColumnIndex, 2);
}

TEST_F(MouseTest, TitleClicksThatDoNotSort)
{
    Make();
    const String before = frame->filterCollector->sortText;
    ClickTitle(0);  // the row-mark column
    EXPECT_EQ(frame->filterCollector->sortText, before);
    EXPECT_EQ(frame->sortColumnIndex, -1);

    // A column whose field shows a text of its own is not sorted by its value.
    frame->Lista->FieldByName("opis")->OnGetText = [](TField*, String& text, bool) { text = "x"; };
    ClickTitle(3);
    EXPECT_EQ(frame->sortColumnIndex, -1);
    frame->Lista->FieldByName("opis")->Tag = 1;
    ClickTitle(3);
    EXPECT_EQ(frame->sortColumnIndex, 3) << "unless its Tag is 1";
}

TEST_F(MouseTest, DraggingATitleMovesTheColumnWithoutSortingAndTheSortFollowsIt)
{
    Make();
    // Sorted ascending before the drag, so a title click wrongly taken at its end would show: it
    // would turn the sort text to DESC.
    ClickTitle(1);
    ASSERT_EQ(frame->sortColumnIndex, 1);
    const String sorted = frame->filterCollector->sortText;
    const TRect from = grid->CellRect(grid->DataToRawColumn(1), 0);
    const TRect to = grid->CellRect(grid->DataToRawColumn(3), 0);
    const int y = (from.Top + from.Bottom) / 2;
    Move(from.Left + 5, y);
    SendMessageW(Grid(), WM_LBUTTONDOWN, kLeftButton, PointToLParam(from.Left + 5, y));
    SendMessageW(Grid(), WM_MOUSEMOVE, kLeftButton, PointToLParam(to.Left + 20, y));
    SendMessageW(Grid(), WM_LBUTTONUP, 0, PointToLParam(to.Left + 20, y));

    ASSERT_EQ(grid->Columns()->Items(3)->FieldName(), "nazwa");
    EXPECT_EQ(frame->sortColumnIndex, 3);
    EXPECT_EQ(frame->filterCollector->sortText, sorted) << "the title click after the drag does not sort";
    EXPECT_FALSE(frame->columnJustMoved) << "the next title click sorts again";
    EXPECT_EQ(frame->filterCollector->filters[3]->fieldName, "nazwa") << "the filter moved with its column";
}

TEST_F(MouseTest, AColumnMoveShiftsTheSortColumnAndTheSelectionAsTheGridShiftsColumns)
{
    struct Case {
        int from, to, sortBefore, sortAfter;
    };
    // Moving 3 to 1 pushes columns 1 and 2 one to the right, so a sort on 2 becomes 3; moving 1 to
    // 3 pulls 2 and 3 one to the left, so 2 becomes 1. The moved column takes its sort along, 1 to
    // 3, and columns outside the span keep their number, as 3 does when 1 moves to 2.
    const Case cases[] = {
        {3, 1, 2, 3}, {3, 1, 1, 2}, {1, 3, 2, 1}, {1, 3, 3, 2}, {1, 3, 1, 3}, {1, 2, 3, 3}, {2, 3, 0, 0},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " sorted " << c.sortBefore);
        frame->sortColumnIndex = c.sortBefore;
        frame->selectedColumns.assign(4, 0);
        frame->selectedColumns[static_cast<std::size_t>(c.from)] = 1;
        frame->ListaGridColumnMoved(grid, c.from, c.to);
        EXPECT_EQ(frame->sortColumnIndex, c.sortAfter);
        EXPECT_EQ(SelectedColumns(), Ids({c.to}));
        EXPECT_TRUE(frame->columnJustMoved);
    }
}

// ---- funnels ----

TEST_F(MouseTest, AClickOnAFunnelOpensTheColumnsFilterInsteadOfSortingAndASecondClosesIt)
{
    Make();
    TComboFiltr* filter = frame->filterCollector->filters.at(2);
    if (!filter->filterable)
        GTEST_SKIP() << "the column value filters are not offered yet";
    const TRect title = grid->CellRect(grid->DataToRawColumn(2), 0);
    const int y = (title.Top + title.Bottom) / 2;
    // The funnel sits at the right end of the title; ClickTitle keeps to the left end to avoid it.
    Click(title.Right - 8, y);
    EXPECT_EQ(frame->clickedFunnelField, "km");
    EXPECT_TRUE(filter->DropDownVisible());
    EXPECT_EQ(frame->sortColumnIndex, -1);
    Click(title.Right - 8, y);
    EXPECT_FALSE(filter->DropDownVisible());
    EXPECT_EQ(frame->sortColumnIndex, -1);
}

// ---- double-clicks ----

TEST_F(MouseTest, DoubleClickingARowOpensItOnlyWhileTheEditCommandIsShownAndEnabled)
{
    struct Case {
        const char* what;
        bool visible, enabled;
        int opened;
    };
    const Case cases[] = {{"shown and enabled", true, true, 1}, {"disabled", true, false, 0}, {"hidden", false, true, 0}};
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editClicks = 0;
        frame->edycja->SetVisible(c.visible);
        frame->edycja->SetEnabled(c.enabled);
        const TPoint p = CellPoint(1, 3);
        DoubleClick(p.X, p.Y);
        EXPECT_EQ(editClicks, c.opened);
        // The flag must be down again also when the double-click opened nothing, as in the last
        // two cases.
        EXPECT_FALSE(frame->inDoubleClick);
    }
}

TEST_F(MouseTest, DoubleClickingATitleBorderFitsThatColumnCountingFromTheFirstColumn)
{
    Make();
    grid->Columns()->Items(2)->SetWidth(300);
    // The border of column 2 counted from column 0 without grid lines.
    const int border = 20 + 150 + 300;
    // The border is at 20 + 150 + 300 = 470, and y 5 lies in the title row. Fitting changes km
    // from 300 while nazwa keeps 150, so a border belongs to the column on its left.
    DoubleClick(border, 5);
    EXPECT_NE(grid->Columns()->Items(2)->Width(), 300) << "km fitted";
    EXPECT_EQ(grid->Columns()->Items(1)->Width(), 150);
    EXPECT_EQ(editClicks, 0);

    // Scrolled: the count still starts at the first column, wherever that is on screen.
    grid->Columns()->Items(1)->SetWidth(400);
    grid->SetLeftCol(grid->DataToRawColumn(1));
    // The right border of nazwa is 20 + 400 = 420, counted with column 0 although that is scrolled
    // out; 423 lies three pixels past it and still hits. The position is set by hand because the
    // handler is called directly, without a mouse message.
    frame->lastMouseX = 20 + 400 + 3;
    frame->lastMouseY = 5;
    frame->ListaGridDblClick(grid);
    EXPECT_NE(grid->Columns()->Items(1)->Width(), 400) << "nazwa fitted";
}

}  // namespace
