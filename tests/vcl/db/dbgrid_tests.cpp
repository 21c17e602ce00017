#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "db_test_support.h"
#include "vcl/dbgrids.h"
#include "vcl/forms.h"
#include "vcl/typinfo.h"

namespace {

constexpr WPARAM kLeftButton = 0x0001;
constexpr TDBGridOptions kListOptions =
    dgTitles | dgColumnResize | dgColLines | dgConfirmDelete | dgCancelOnExit | dgTitleClick;

WPARAM MakeWParam(int low, int high)
{
    return static_cast<WPARAM>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(low & 0xFFFF));
}

std::string Str(int v) { return std::to_string(v); }

// The list frame's grid: titles 17 pixels high, rows of 16, four rows shown, three columns of
// 50, 80 and 60 pixels (each with its line: x 0..50, 51..131, 132..192), over ten rows.
class GridTest : public PolishFormatSettings {
protected:
    void SetUp() override
    {
        PolishFormatSettings::SetUp();
        ds = MakeSegments();
        source = New<TDataSource>(nullptr);
        source->SetDataSet(ds);
        grid = New<TQVRDBGrid>(nullptr);
        grid->SetOptions(kListOptions);
        grid->SetDefaultDrawing(false);
        grid->SetBounds(0, 0, 300, 17 + 4 * 16);
        grid->SetDataSource(source);
        AddColumn("id", 50);
        AddColumn("nazwa", 80);
        AddColumn("kwota", 60);
        ds->Open();
    }
    void TearDown() override
    {
        win::SetKeyDown(VK_CONTROL, false);
        win::SetKeyDown(VK_SHIFT, false);
        grid->Free();
        source->Free();
        ds->Free();
        PolishFormatSettings::TearDown();
    }
    TColumn* AddColumn(const char* field, int width)
    {
        TColumn* c = grid->Columns()->Add();
        c->SetFieldName(field);
        c->SetWidth(width);
        return c;
    }
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(grid->Handle(), msg, w, l); }
    void Press(int x, int y) { Send(WM_LBUTTONDOWN, kLeftButton, PointToLParam(x, y)); }
    void Release(int x, int y) { Send(WM_LBUTTONUP, 0, PointToLParam(x, y)); }
    void Drag(int x, int y) { Send(WM_MOUSEMOVE, kLeftButton, PointToLParam(x, y)); }
    void Click(int x, int y)
    {
        Press(x, y);
        Release(x, y);
    }
    void Key(WORD key) { Send(WM_KEYDOWN, key, 0); }
    int Id() { return ds->FieldByName("id")->AsInteger(); }
    // Grid events and scroll events in one record.
    void WatchClicks()
    {
        log.Watch(ds);
        grid->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
            log.Add("MouseUp:" + Str(ds->RecNo()));
        };
        grid->OnCellClick = [this](TColumn* c) { log.Add("CellClick:" + c->FieldName()); };
        grid->OnTitleClick = [this](TColumn* c) { log.Add("TitleClick:" + c->FieldName()); };
        grid->OnColumnMoved = [this](TObject*, int from, int to) { log.Add("Moved:" + Str(from) + "->" + Str(to)); };
        grid->OnDblClick = [this](TObject*) { log.Add("DblClick"); };
    }
    std::vector<std::string> ColumnFields()
    {
        std::vector<std::string> names;
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            names.push_back(grid->Columns()->Items(i)->FieldName());
        return names;
    }

    TMemDataSet* ds = nullptr;
    TDataSource* source = nullptr;
    TQVRDBGrid* grid = nullptr;
    EventLog log;
};

// ---- geometry ----

TEST_F(GridTest, RowsFollowTheFontsAndTheBufferFollowsTheHeight)
{
    EXPECT_EQ(grid->RowHeights(0), 17);
    EXPECT_EQ(grid->RowHeights(1), 16);
    EXPECT_EQ(grid->DefaultRowHeight(), 16);
    EXPECT_EQ(grid->VisibleRowCount(), 4);
    EXPECT_EQ(grid->DataLink()->BufferCount(), 4);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->ColCount(), 3);
    grid->SetHeight(17 + 6 * 16 + 10);
    EXPECT_EQ(grid->VisibleRowCount(), 6);
    EXPECT_EQ(grid->DataLink()->BufferCount(), 6);
    grid->TitleFont()->SetHeight(-20);
    EXPECT_EQ(grid->RowHeights(0), 28);
    grid->Font()->SetHeight(-15);
    EXPECT_EQ(grid->DefaultRowHeight(), 21);
    grid->SetHeight(5);
    EXPECT_EQ(grid->VisibleRowCount(), 1);
}

struct CoordCase {
    int x, y, col, row;
};

class MouseCoordTest : public GridTest, public ::testing::WithParamInterface<CoordCase> {};

TEST_P(MouseCoordTest, MapsPointsToCellsWithTheLineRightOfEachColumn)
{
    const CoordCase& c = GetParam();
    EXPECT_EQ(grid->MouseCoord(c.x, c.y), (TGridCoord{c.col, c.row})) << "(" << c.x << ", " << c.y << ")";
}

INSTANTIATE_TEST_SUITE_P(ListGrid, MouseCoordTest,
                         ::testing::Values(CoordCase{0, 0, 0, 0}, CoordCase{50, 16, 0, 0}, CoordCase{51, 0, 1, 0},
                                           CoordCase{131, 5, 1, 0}, CoordCase{132, 17, 2, 1},
                                           CoordCase{192, 32, 2, 1}, CoordCase{193, 5, -1, -1},
                                           CoordCase{10, 33, 0, 2}, CoordCase{10, 80, 0, 4},
                                           CoordCase{10, 81, -1, -1}, CoordCase{-1, 5, -1, -1},
                                           CoordCase{299, 5, -1, -1}, CoordCase{60, -1, -1, -1}));

struct RectCase {
    int col, row;
    TRect rect;
};

class CellRectTest : public GridTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(CellRectTest, GivesTheCellWithoutItsLines)
{
    const RectCase& c = GetParam();
    EXPECT_EQ(grid->CellRect(c.col, c.row), c.rect) << "(" << c.col << ", " << c.row << ")";
}

INSTANTIATE_TEST_SUITE_P(ListGrid, CellRectTest,
                         ::testing::Values(RectCase{0, 0, {0, 0, 50, 17}}, RectCase{1, 0, {51, 0, 131, 17}},
                                           RectCase{2, 3, {132, 49, 192, 65}}, RectCase{2, 4, {132, 65, 192, 81}},
                                           RectCase{1, 1, {51, 17, 131, 33}}, RectCase{3, 0, {}},
                                           RectCase{0, 5, {}}, RectCase{-1, 0, {}}));

TEST_F(GridTest, TheIndicatorIsColumnZero)
{
    grid->SetOptions(kListOptions | dgIndicator);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->LeftCol(), 1);
    EXPECT_EQ(grid->CellRect(0, 1), (TRect{0, 17, 11, 33}));
    EXPECT_EQ(grid->CellRect(1, 0), (TRect{12, 0, 62, 17}));
    EXPECT_EQ(grid->MouseCoord(5, 20), (TGridCoord{0, 1}));
    EXPECT_EQ(grid->MouseCoord(11, 20), (TGridCoord{0, 1}));
    EXPECT_EQ(grid->MouseCoord(12, 20), (TGridCoord{1, 1}));
    EXPECT_EQ(grid->MouseCoord(62, 20), (TGridCoord{1, 1}));
    EXPECT_EQ(grid->MouseCoord(63, 20), (TGridCoord{2, 1}));
    EXPECT_EQ(grid->RawToDataColumn(2), 1);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(GridTest, HiddenColumnsTakeNoRoomAndRowLinesAddAPixel)
{
    grid->Columns()->Items(1)->SetVisible(false);
    EXPECT_EQ(grid->CellRect(1, 1), TRect{});
    EXPECT_EQ(grid->CellRect(2, 1), (TRect{51, 17, 111, 33}));
    EXPECT_EQ(grid->MouseCoord(60, 20), (TGridCoord{2, 1}));
    grid->Columns()->Items(1)->SetVisible(true);
    grid->SetOptions(kListOptions | dgRowLines);
    EXPECT_EQ(grid->MouseCoord(5, 17), (TGridCoord{0, 0}));
    EXPECT_EQ(grid->MouseCoord(5, 18), (TGridCoord{0, 1}));
    EXPECT_EQ(grid->CellRect(0, 2), (TRect{0, 35, 50, 51}));
}

TEST_F(GridTest, LeftColScrollsTheColumnsWithinTheirRange)
{
    grid->SetWidth(150);
    grid->SetLeftCol(1);
    EXPECT_EQ(grid->LeftCol(), 1);
    EXPECT_EQ(grid->CellRect(0, 0), TRect{});
    EXPECT_EQ(grid->CellRect(1, 0), (TRect{0, 0, 80, 17}));
    EXPECT_EQ(grid->CellRect(2, 1), (TRect{81, 17, 141, 33}));
    EXPECT_EQ(grid->MouseCoord(0, 5), (TGridCoord{1, 0}));
    grid->SetLeftCol(5);  // the last columns already fit from column 1
    EXPECT_EQ(grid->LeftCol(), 1);
    Send(WM_HSCROLL, SB_LINEUP);
    EXPECT_EQ(grid->LeftCol(), 0);
    Send(WM_HSCROLL, SB_LINEDOWN);
    EXPECT_EQ(grid->LeftCol(), 1);
    Send(WM_HSCROLL, SB_TOP);
    EXPECT_EQ(grid->LeftCol(), 0);
    Send(WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, 1));
    EXPECT_EQ(grid->LeftCol(), 1);
    // Selecting a column left of the view scrolls back to it.
    grid->SetSelectedIndex(0);
    EXPECT_EQ(grid->LeftCol(), 0);
    // A column cut at the right edge scrolls into view.
    grid->SetSelectedIndex(2);
    EXPECT_EQ(grid->LeftCol(), 1);
}

TEST_F(GridTest, AShortDataSetHasRowsOnlyForItsRecords)
{
    ds->Close();
    ds->EmptyDataSet();
    ds->AppendRecord({Variant(1)});
    ds->AppendRecord({Variant(2)});
    ds->Open();
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->MouseCoord(10, 40), (TGridCoord{0, 2}));
    EXPECT_EQ(grid->MouseCoord(10, 49), (TGridCoord{-1, -1}));
    EXPECT_EQ(grid->CellRect(0, 3), TRect{});
}

TEST_F(GridTest, TheScrollInfoCountsRecords)
{
    ds->SetRecNo(5);
    TGridScrollInfo info = grid->VertScrollInfo();
    EXPECT_EQ(info.Min, 1);
    EXPECT_EQ(info.Max, 13);
    EXPECT_EQ(info.Page, 4);
    EXPECT_EQ(info.Pos, 5);
}

// ---- painting ----

TEST_F(GridTest, PaintsTitlesThenRowByRowWithTheActiveRecordAtThePaintedRow)
{
    ds->MoveBy(3);
    grid->SelectedRows()->SetCurrentRowSelected(true);  // row 4
    ds->MoveBy(2);                                      // row 6; the grid shows rows 3..6
    ASSERT_EQ(grid->Row(), 4);
    grid->SetSelectedIndex(1);
    log.Watch(ds);
    std::vector<std::string> seen;
    grid->OnDrawColumnTitle = [&](TObject*, const TRect& r, int dataCol, TColumn* column) {
        EXPECT_EQ(r, grid->CellRect(dataCol, 0));
        seen.push_back("title:" + Str(dataCol) + ":" + column->FieldName());
    };
    grid->OnDrawColumnCell = [&](TObject*, const TRect& r, int dataCol, TColumn* column, TGridDrawState state) {
        if (dataCol == 0) {
            EXPECT_EQ(column->Field()->AsInteger(), ds->RecNo());
        }
        seen.push_back(Str(ds->RecNo()) + ":" + Str(dataCol) + ":" + Str(r.Left) + "," + Str(r.Top) + ":" +
                       column->Field()->DisplayText() + ((state & gdSelected) ? ":selected" : "") +
                       (grid->SelectedRows()->CurrentRowSelected() ? ":marked" : ""));
    };
    grid->Repaint();
    std::vector<std::string> expected = {
        "title:0:id", "title:1:nazwa", "title:2:kwota",
        "3:0:0,17:3",  "3:1:51,17:Odcinek 3",  "3:2:132,17:31,5",
        "4:0:0,33:4:marked", "4:1:51,33:Odcinek 4:marked", "4:2:132,33::marked",
        "5:0:0,49:5",  "5:1:51,49:Odcinek 5",  "5:2:132,49:52,5",
        "6:0:0,65:6",  "6:1:51,65:Odcinek 6:selected", "6:2:132,65:63"};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(ds->RecNo(), 6);
    EXPECT_EQ(grid->DataLink()->ActiveRecord(), 3);
}

TEST_F(GridTest, DefaultDrawingWritesTheDisplayTextAsTheColumnAligns)
{
    grid->SetDefaultDrawing(true);
    grid->Columns()->Items(1)->SetWidth(150);
    static_cast<TNumericField*>(ds->FieldByName("kwota"))->SetDisplayFormat(",0.00");
    grid->Repaint();
    std::vector<std::string> texts;
    const TCanvasOp* kwota = nullptr;
    for (const TCanvasOp& op : grid->Canvas()->Operations())
        if (op.kind == TCanvasOp::DrawText) {
            texts.push_back(op.text);
            if (op.text == "10,50")
                kwota = &op;
        }
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6),
              (std::vector<std::string>{"id", "nazwa", "kwota", "1", "Odcinek 1", "10,50"}));
    ASSERT_NE(kwota, nullptr);
    EXPECT_TRUE(kwota->flags & DT_RIGHT);
    EXPECT_EQ(kwota->rect.Right, 260);  // the cell 202..262, less 2
}

TEST_F(GridTest, AnExceptionWhilePaintingRestoresTheActiveRecord)
{
    ds->SetRecNo(2);
    grid->OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumn*, TGridDrawState) {
        if (ds->RecNo() == 3)
            throw EDatabaseError("Field 'system' not found");
    };
    EXPECT_THROW(grid->Repaint(), EDatabaseError);
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(grid->DataLink()->ActiveRecord(), grid->DataLink()->CurrentRecord());
}

TEST_F(GridTest, AHandlerThatMovesTheDataSetWhilePaintingLeavesItOnItsNewRow)
{
    bool located = false;
    grid->OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumn*, TGridDrawState) {
        if (!located) {
            located = true;
            ds->Refresh();
            ds->Locate("id", 9, 0);
        }
        (void)ds->FieldByName("nazwa")->AsString();
    };
    grid->Repaint();
    EXPECT_EQ(Id(), 9);
    EXPECT_EQ(grid->DataLink()->ActiveRecord(), grid->DataLink()->CurrentRecord());
}

TEST_F(GridTest, AClosedDataSetPaintsTitlesOnly)
{
    int cells = 0, titles = 0;
    grid->OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumn*, TGridDrawState) { ++cells; };
    grid->OnDrawColumnTitle = [&](TObject*, const TRect&, int, TColumn*) { ++titles; };
    ds->Close();
    grid->Repaint();
    EXPECT_EQ(cells, 0);
    EXPECT_EQ(titles, 3);
}

TEST_F(GridTest, DataChangesRepaintThroughTheMessageQueue)
{
    int titles = 0;
    grid->OnDrawColumnTitle = [&](TObject*, const TRect&, int, TColumn*) { ++titles; };
    grid->Handle();
    Application->ProcessMessages();
    titles = 0;
    ds->Next();
    EXPECT_EQ(titles, 0);
    Application->ProcessMessages();
    EXPECT_EQ(titles, 3);
    Application->ProcessMessages();
    EXPECT_EQ(titles, 3);
}

// ---- mouse ----

TEST_F(GridTest, AClickMovesToTheRowThenReportsMouseUpThenTheCellClick)
{
    WatchClicks();
    Click(60, 52);  // row 3, column "nazwa"
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"BeforeScroll", "AfterScroll:3", "MouseUp:3", "CellClick:nazwa"}));
    EXPECT_EQ(grid->SelectedIndex(), 1);
    EXPECT_EQ(grid->SelectedField(), ds->FieldByName("nazwa"));
    EXPECT_EQ(grid->Row(), 3);
    log.Clear();
    Click(10, 52);  // the same row: no scrolling
    EXPECT_EQ(log.events, (std::vector<std::string>{"MouseUp:3", "CellClick:id"}));
    log.Clear();
    Click(140, 5);  // a title
    EXPECT_EQ(log.events, (std::vector<std::string>{"MouseUp:3", "TitleClick:kwota"}));
    EXPECT_EQ(grid->SelectedIndex(), 0);
    log.Clear();
    Click(250, 30);  // right of the columns
    EXPECT_EQ(log.events, std::vector<std::string>{"MouseUp:3"});
}

TEST_F(GridTest, MouseMovesAndLeavingReachTheirEvents)
{
    std::vector<std::string> seen;
    grid->OnMouseMove = [&](TObject*, TShiftState, int x, int y) {
        TGridCoord cell = grid->MouseCoord(x, y);
        seen.push_back("move:" + Str(cell.X) + "," + Str(cell.Y));
    };
    grid->OnMouseLeave = [&](TObject*) { seen.push_back("leave"); };
    Send(WM_MOUSEMOVE, 0, PointToLParam(140, 5));
    Send(WM_MOUSEMOVE, 0, PointToLParam(60, 40));
    Send(CM_MOUSELEAVE);
    EXPECT_EQ(seen, (std::vector<std::string>{"move:2,0", "move:1,2", "leave"}));
    EXPECT_EQ(Id(), 1);
}

TEST_F(GridTest, OnlyTheLeftButtonMovesAndClicks)
{
    WatchClicks();
    Send(WM_RBUTTONDOWN, 0x0002, PointToLParam(60, 52));
    Send(WM_RBUTTONUP, 0, PointToLParam(60, 52));
    EXPECT_EQ(log.events, std::vector<std::string>{"MouseUp:1"});
    log.Clear();
    grid->SetOptions(kListOptions & ~dgTitleClick);
    Click(140, 5);
    EXPECT_EQ(log.events, std::vector<std::string>{"MouseUp:1"});
}

TEST_F(GridTest, ADoubleClickReportsOnlyTheDoubleClick)
{
    WatchClicks();
    Click(60, 52);
    log.Clear();
    Send(WM_LBUTTONDBLCLK, kLeftButton, PointToLParam(60, 52));
    Release(60, 52);
    EXPECT_EQ(log.events, (std::vector<std::string>{"DblClick", "MouseUp:3"}));
}

TEST_F(GridTest, ADisabledGridTakesNoInput)
{
    WatchClicks();
    grid->SetEnabled(false);
    Click(60, 52);
    Key(VK_DOWN);
    Send(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(Id(), 1);
}

TEST_F(GridTest, DraggingATitleMovesTheColumnThenReportsTheTitleClick)
{
    WatchClicks();
    Press(10, 5);
    Drag(100, 5);
    Drag(150, 5);
    Release(150, 5);
    EXPECT_EQ(ColumnFields(), (std::vector<std::string>{"nazwa", "kwota", "id"}));
    EXPECT_EQ(log.events, (std::vector<std::string>{"Moved:0->2", "MouseUp:1", "TitleClick:id"}));
    log.Clear();
    Press(150, 5);
    Drag(10, 5);
    Release(10, 5);
    EXPECT_EQ(ColumnFields(), (std::vector<std::string>{"id", "nazwa", "kwota"}));
    EXPECT_EQ(log.events.front(), "Moved:2->0");
    // Past the last column the column goes to the end.
    log.Clear();
    Press(10, 5);
    Drag(280, 5);
    Release(280, 5);
    EXPECT_EQ(ColumnFields(), (std::vector<std::string>{"nazwa", "kwota", "id"}));
    EXPECT_EQ(log.events, (std::vector<std::string>{"Moved:0->2", "MouseUp:1"}));
}

TEST_F(GridTest, AShortDragOrNoColumnResizeOptionMovesNothing)
{
    WatchClicks();
    Press(10, 5);
    Drag(12, 5);
    Release(60, 5);
    EXPECT_EQ(ColumnFields(), (std::vector<std::string>{"id", "nazwa", "kwota"}));
    EXPECT_EQ(log.events, (std::vector<std::string>{"MouseUp:1", "TitleClick:nazwa"}));
    grid->SetOptions(kListOptions & ~dgColumnResize);
    log.Clear();
    Press(10, 5);
    Drag(150, 5);
    Release(150, 5);
    EXPECT_EQ(ColumnFields(), (std::vector<std::string>{"id", "nazwa", "kwota"}));
    EXPECT_EQ(log.events, (std::vector<std::string>{"MouseUp:1", "TitleClick:kwota"}));
}

TEST_F(GridTest, DraggingATitleBorderResizesTheColumn)
{
    WatchClicks();
    Press(50, 5);
    Drag(70, 5);
    Drag(72, 5);
    Release(72, 5);
    EXPECT_EQ(grid->Columns()->Items(0)->Width(), 72);
    EXPECT_EQ(log.events, std::vector<std::string>{"MouseUp:1"});
    EXPECT_EQ(grid->CellRect(1, 0).Left, 73);
}

TEST_F(GridTest, MultiSelectCollectsRowsWithCtrlAndShift)
{
    grid->SetOptions(kListOptions | dgMultiSelect);
    Click(10, 20);  // row 1
    win::SetKeyDown(VK_CONTROL, true);
    Send(WM_LBUTTONDOWN, kLeftButton | 0x0008, PointToLParam(10, 52));  // Ctrl+click row 3
    Release(10, 52);
    win::SetKeyDown(VK_CONTROL, false);
    ASSERT_EQ(grid->SelectedRows()->Count(), 1);
    EXPECT_TRUE(grid->SelectedRows()->CurrentRowSelected());
    Send(WM_LBUTTONDOWN, kLeftButton | 0x0004, PointToLParam(10, 68));  // Shift+click row 4
    Release(10, 68);
    EXPECT_EQ(grid->SelectedRows()->Count(), 2);
    EXPECT_EQ(Id(), 4);
    Click(10, 20);
    EXPECT_EQ(grid->SelectedRows()->Count(), 0);
    grid->SelectedRows()->SetCurrentRowSelected(true);
    EXPECT_EQ(grid->SelectedRows()->Count(), 1);
    ds->Close();
    EXPECT_EQ(grid->SelectedRows()->Count(), 0);
}

// ---- keys, wheel and scroll messages ----

TEST_F(GridTest, KeysMoveTheRowsAndColumns)
{
    Key(VK_DOWN);
    EXPECT_EQ(Id(), 2);
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(Id(), 1);
    Key(VK_NEXT);
    EXPECT_EQ(Id(), 5);
    Key(VK_PRIOR);
    EXPECT_EQ(Id(), 1);
    win::SetKeyDown(VK_CONTROL, true);
    Key(VK_END);
    EXPECT_EQ(Id(), 10);
    Key(VK_HOME);
    EXPECT_EQ(Id(), 1);
    win::SetKeyDown(VK_CONTROL, false);
    Key(VK_END);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    EXPECT_EQ(Id(), 1);
    Key(VK_HOME);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    grid->Columns()->Items(1)->SetVisible(false);
    Key(VK_RIGHT);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    Key(VK_RIGHT);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    Key(VK_LEFT);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    Key(VK_LEFT);
    EXPECT_EQ(grid->SelectedIndex(), 0);
}

TEST_F(GridTest, AKeyChangedTo65535OrAnAbortStopsTheGrid)
{
    std::vector<WORD> keys;
    grid->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        keys.push_back(key);
        if (key == VK_DOWN)
            key = 65535;
        if (key == VK_NEXT)
            Abort();
    };
    Key(VK_DOWN);
    EXPECT_EQ(Id(), 1);
    EXPECT_EQ(Send(WM_KEYDOWN, VK_NEXT, 0), 0);
    EXPECT_EQ(Id(), 1);
    Key(VK_END);  // what the handler lets pass the grid does
    EXPECT_EQ(grid->SelectedIndex(), 2);
    EXPECT_EQ(keys, (std::vector<WORD>{VK_DOWN, VK_NEXT, VK_END}));
    // Key presses and key releases reach their events.
    std::vector<std::string> other;
    grid->OnKeyPress = [&](TObject*, char16_t& c) { other.push_back("press:" + Str(c)); };
    grid->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { other.push_back("up:" + Str(key)); };
    Send(WM_CHAR, 'a');
    Send(WM_KEYUP, VK_DOWN);
    EXPECT_EQ(other, (std::vector<std::string>{"press:97", "up:40"}));
}

TEST_F(GridTest, TheGridNeverEditsInsertsOrDeletesWhateverItsOptions)
{
    grid->SetOptions(kListOptions | dgEditing | dgAlwaysShowEditor);
    ds->Last();
    win::SetKeyDown(VK_CONTROL, true);
    Key(VK_DELETE);
    win::SetKeyDown(VK_CONTROL, false);
    for (int key : {VK_INSERT, VK_DELETE, 0x71 /* F2 */, VK_RETURN, VK_DOWN, VK_ESCAPE})
        Key(static_cast<WORD>(key));
    Send(WM_CHAR, 'x');
    Send(WM_CHAR, '\r');
    EXPECT_EQ(ds->RecordCount(), 10);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(Id(), 10);
    EXPECT_EQ(ds->FieldByName("nazwa")->AsString(), "Odcinek 10");
}

TEST_F(GridTest, TheWheelMovesOneRowPerNotch)
{
    Send(WM_MOUSEWHEEL, MakeWParam(0, -240), PointToLParam(10, 20));
    EXPECT_EQ(Id(), 3);
    Send(WM_MOUSEWHEEL, MakeWParam(0, 120), PointToLParam(10, 20));
    EXPECT_EQ(Id(), 2);
    Send(WM_MOUSEWHEEL, MakeWParam(0, 60), PointToLParam(10, 20));
    EXPECT_EQ(Id(), 2);
    Send(WM_MOUSEWHEEL, MakeWParam(0, 60), PointToLParam(10, 20));
    EXPECT_EQ(Id(), 1);
    grid->OnMouseWheel = [](TObject*, TShiftState, int, TPoint, bool& handled) { handled = true; };
    Send(WM_MOUSEWHEEL, MakeWParam(0, -120), PointToLParam(10, 20));
    EXPECT_EQ(Id(), 1);
}

struct ScrollCase {
    int code, pos, startRecNo, expectedRecNo;
};

class VerticalScrollTest : public GridTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(VerticalScrollTest, MovesTheDataSet)
{
    const ScrollCase& c = GetParam();
    ds->SetRecNo(c.startRecNo);
    Send(WM_VSCROLL, MakeWParam(c.code, c.pos));
    EXPECT_EQ(ds->RecNo(), c.expectedRecNo);
}

INSTANTIATE_TEST_SUITE_P(Codes, VerticalScrollTest,
                         ::testing::Values(ScrollCase{SB_LINEDOWN, 0, 1, 2}, ScrollCase{SB_LINEUP, 0, 1, 1},
                                           ScrollCase{SB_LINEUP, 0, 5, 4}, ScrollCase{SB_PAGEDOWN, 0, 1, 5},
                                           ScrollCase{SB_PAGEUP, 0, 9, 5}, ScrollCase{SB_TOP, 0, 7, 1},
                                           ScrollCase{SB_BOTTOM, 0, 2, 10}, ScrollCase{SB_THUMBPOSITION, 7, 1, 7},
                                           ScrollCase{SB_THUMBPOSITION, 40, 1, 10},
                                           // Dragging the thumb moves nothing until it is let go.
                                           ScrollCase{SB_THUMBTRACK, 7, 1, 1}, ScrollCase{SB_ENDSCROLL, 0, 3, 3}));

TEST_F(GridTest, AReplacedWindowProcedureSeesTheMessagesFirstAndChains)
{
    TWndMethod saved = grid->WindowProc;
    std::vector<UINT> seen;
    grid->WindowProc = [&](TMessage& m) {
        seen.push_back(m.Msg);
        if (m.Msg == WM_VSCROLL && LOWORD(m.WParam) == SB_THUMBTRACK)
            m.WParam = MakeWParam(SB_THUMBPOSITION, HIWORD(m.WParam));
        if (m.Msg == WM_RBUTTONDOWN)
            return;
        if (m.Msg == WM_MOUSEWHEEL) {
            // Wheel notches become Down keys.
            int n = -static_cast<short>(HIWORD(m.WParam)) / 120;
            m.Msg = WM_KEYDOWN;
            m.WParam = VK_DOWN;
            m.LParam = 22020096;
            for (int i = 0; i < n; ++i)
                saved(m);
            return;
        }
        saved(m);
    };
    Send(WM_VSCROLL, MakeWParam(SB_THUMBTRACK, 7));
    EXPECT_EQ(Id(), 7);
    Send(WM_MOUSEWHEEL, MakeWParam(0, -360), PointToLParam(10, 20));
    EXPECT_EQ(Id(), 10);
    Send(WM_RBUTTONDOWN, 0x0002, PointToLParam(10, 5));
    Press(10, 52);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_VSCROLL, WM_MOUSEWHEEL, WM_RBUTTONDOWN, WM_LBUTTONDOWN}));
    grid->WindowProc = saved;
}

// ---- columns ----

TEST_F(GridTest, WithoutColumnsOfItsOwnTheGridShowsEveryVisibleField)
{
    grid->Columns()->Clear();
    EXPECT_EQ(grid->Columns()->State(), csDefault);
    EXPECT_EQ(ColumnFields(), (std::vector<std::string>{"id", "nazwa", "kwota", "data", "aktywny"}));
    EXPECT_FALSE(grid->Columns()->Items(0)->Stored());
    ds->FieldByName("kwota")->SetVisible(false);
    EXPECT_EQ(ColumnFields(), (std::vector<std::string>{"id", "nazwa", "data", "aktywny"}));
    ds->Close();
    EXPECT_EQ(grid->Columns()->Count(), 0);
    ds->Open();
    EXPECT_EQ(grid->Columns()->Count(), 5);
    // The first column the program adds replaces those.
    TColumn* c = grid->Columns()->Add();
    c->SetFieldName("nazwa");
    EXPECT_EQ(grid->Columns()->State(), csCustomized);
    EXPECT_EQ(ColumnFields(), std::vector<std::string>{"nazwa"});
    grid->Columns()->RebuildColumns();
    EXPECT_EQ(grid->Columns()->Count(), 5);
    EXPECT_TRUE(grid->Columns()->Items(4)->Stored());
}

TEST_F(GridTest, ColumnsTakeTheirDefaultsFromFieldAndGrid)
{
    TColumn* kwota = grid->Columns()->Items(2);
    EXPECT_EQ(kwota->Field(), ds->FieldByName("kwota"));
    EXPECT_EQ(kwota->Title()->Caption(), "kwota");
    ds->FieldByName("kwota")->SetDisplayLabel("Kwota zł");
    EXPECT_EQ(kwota->Title()->Caption(), "Kwota zł");
    kwota->Title()->SetCaption("Resstrings_IDS_kwota");
    EXPECT_EQ(kwota->Title()->Caption(), "Resstrings_IDS_kwota");
    EXPECT_EQ(kwota->Alignment(), taRightJustify);
    kwota->SetAlignment(taCenter);
    EXPECT_EQ(kwota->Alignment(), taCenter);
    EXPECT_EQ(kwota->DropDownRows(), 7);
    kwota->SetImeName("Resstrings_IDS_kwota");
    EXPECT_EQ(kwota->ImeName(), "Resstrings_IDS_kwota");
    grid->TitleFont()->SetName("Arial");
    EXPECT_EQ(kwota->Title()->Font()->Name(), "Arial");
    kwota->Title()->Font()->SetStyle(fsBold);
    grid->TitleFont()->SetName("Tahoma");
    EXPECT_EQ(kwota->Title()->Font()->Name(), "Arial");  // changed, so its own now
    EXPECT_EQ(grid->Columns()->Items(0)->Title()->Font()->Name(), "Tahoma");
    grid->SetFixedColor(TColor(12950352));
    EXPECT_EQ(kwota->Title()->Color(), TColor(12950352));
    TColumn* fresh = grid->Columns()->Add();
    fresh->SetFieldName("nazwa");
    EXPECT_EQ(fresh->Width(), 40 * TextWidthOf(*grid->Font(), "0") + 4);
    fresh->SetFieldName("nie_ma");
    EXPECT_EQ(fresh->Width(), 64);
    EXPECT_EQ(fresh->Field(), nullptr);
    ds->Close();
    EXPECT_EQ(kwota->Field(), nullptr);
}

TEST_F(GridTest, SettingAColumnsIndexMovesItWithoutTheMovedEvent)
{
    WatchClicks();
    grid->Columns()->Items(0)->SetIndex(2);
    EXPECT_EQ(ColumnFields(), (std::vector<std::string>{"nazwa", "kwota", "id"}));
    grid->Columns()->Items(2)->SetIndex(0);
    EXPECT_EQ(ColumnFields(), (std::vector<std::string>{"id", "nazwa", "kwota"}));
    grid->Columns()->Items(0)->SetIndex(99);
    EXPECT_EQ(grid->Columns()->Items(2)->FieldName(), "id");
    EXPECT_TRUE(log.events.empty());
    EXPECT_THROW(grid->Columns()->Items(3), EListError);
    // The saved layout's way: clear, add, a new first column.
    grid->Columns()->Clear();
    AddColumn("kwota", 30);
    TColumn* mark = AddColumn("id", 10);
    mark->SetIndex(0);
    EXPECT_EQ(ColumnFields(), (std::vector<std::string>{"id", "kwota"}));
}

TEST_F(GridTest, SelectedFieldFollowsTheSelectedColumn)
{
    grid->SetSelectedField(ds->FieldByName("kwota"));
    EXPECT_EQ(grid->SelectedIndex(), 2);
    grid->SetSelectedIndex(7);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    grid->Columns()->Delete(2);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    grid->Columns()->Clear();
    ds->Close();
    EXPECT_EQ(grid->SelectedIndex(), -1);
    EXPECT_EQ(grid->SelectedField(), nullptr);
}

// ---- the component ----

TEST_F(GridTest, IsTheMakersGridWithPublishedProperties)
{
    EXPECT_EQ(grid->ClassName(), "TQVRDBGrid");
    EXPECT_EQ(grid->ClassParentName(), "TDBGrid");
    EXPECT_TRUE(grid->InheritsFrom("TCustomDBGrid"));
    EXPECT_TRUE(grid->InheritsFrom("TCustomControl"));
    SetPropValue(grid, "Options", "[dgTitles, dgColLines,dgTitleClick]");
    EXPECT_EQ(grid->Options(), dgTitles | dgColLines | dgTitleClick);
    EXPECT_EQ(GetPropValue(grid, "Options"), "[dgTitles,dgColLines,dgTitleClick]");
    SetPropValue(grid, "Options", "[]");
    EXPECT_EQ(grid->Options(), 0);
    EXPECT_THROW(SetPropValue(grid, "Options", "[dgNope]"), EPropertyConvertError);
    EXPECT_THROW(SetPropValue(grid, "Options", "dgTitles"), EPropertyConvertError);
    SetPropValue(grid, "FixedColor", "12950352");
    EXPECT_EQ(grid->FixedColor(), TColor(12950352));
    SetPropValue(grid, "DefaultDrawing", "True");
    EXPECT_TRUE(grid->DefaultDrawing());
    SetPropValue(grid, "DrawingStyle", "gdsClassic");
    EXPECT_EQ(grid->DrawingStyle(), gdsClassic);
    SetPropValue(grid, "Visible", "False");
    EXPECT_FALSE(grid->Visible());
    EXPECT_EQ(GetObjectProp(grid, "TitleFont"), grid->TitleFont());
    EXPECT_EQ(GetObjectProp(grid, "DataSource"), source);
    EXPECT_THROW(SetPropValue(grid, "Caption", "x"), EPropertyError);
}

TEST_F(GridTest, HoldsChildControlsAndFreesThem)
{
    auto* combo = New<TWinControl>(nullptr);
    combo->SetParent(grid);
    combo->SetVisible(false);
    EXPECT_EQ(grid->ControlCount(), 1);
    EXPECT_EQ(combo->Parent(), grid);
    grid->Repaint();
}

TEST_F(GridTest, FreeingTheSourceOrTheDataSetEmptiesTheGrid)
{
    int cells = 0;
    grid->OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumn*, TGridDrawState) { ++cells; };
    ds->Free();
    ds = MakeSegments();
    EXPECT_FALSE(grid->DataLink()->Active());
    grid->Repaint();
    EXPECT_EQ(cells, 0);
    source->Free();
    source = New<TDataSource>(nullptr);
    EXPECT_EQ(grid->DataSource(), nullptr);
    grid->Repaint();
}

}  // namespace
