// The terminal's view of the screen: grids rendered from what was painted on their canvas, the
// text fitting behind it, and the command line syntax.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "commands.h"
#include "grid_view.h"
#include "term_text.h"
#include "user_actions.h"
#include "vcl/vcl.h"

namespace {

using namespace host::term;

// Matches a part of a line, so a test can look for a note or a number without knowing the blanks
// and bars around it.
bool Contains(const std::vector<String>& lines, const String& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const String& l) { return l.find(text) != String::npos; });
}

// Serves the failure messages: a rendering that misses a check is printed whole, one line under
// the other.
String Joined(const std::vector<String>& lines)
{
    String all;
    for (const String& l : lines)
        all += l + "\n";
    return all;
}

// The line of a data row ("   2> |...") or "" when the rendering has no such row.
String RowLine(const std::vector<String>& lines, int number)
{
    // The number sits right-aligned in the first four characters, so row 2 is looked up as "   2".
    String lead = Fit(std::to_string(number), 4, Align::Right);
    // Characters 4 and 5 hold the marks for the current and the highlighted row, which puts the
    // first bar at index 6. The size test comes first so that l[6] is not read past the end of a
    // short line.
    for (const String& l : lines)
        if (l.compare(0, 4, lead) == 0 && l.size() > 6 && l[6] == '|')
            return l;
    return String();
}

// The cells of a rendered line, without their padding.
std::vector<String> CellsOf(const String& line)
{
    // A cell is what stands between two neighbouring bars. The row number and marks before the
    // first bar are dropped, and a line with fewer than two bars gives no cells.
    std::vector<String> cells;
    std::size_t bar = line.find('|');
    while (bar != String::npos) {
        std::size_t next = line.find('|', bar + 1);
        if (next == String::npos)
            break;
        String cell = line.substr(bar + 1, next - bar - 1);
        // A cell of blanks alone has no first non-blank, so its whole length is erased and it
        // becomes "".
        cell.erase(0, cell.find_first_not_of(' ') == String::npos ? cell.size() : cell.find_first_not_of(' '));
        // For a cell that is already empty find_last_not_of gives npos, and npos + 1 wraps to 0,
        // so the erase is a harmless erase(0).
        cell.erase(cell.find_last_not_of(' ') + 1);
        cells.push_back(cell);
        // The closing bar of one cell opens the next, so three bars give two cells.
        bar = next;
    }
    return cells;
}

// A list grid over five route segments, as the list frame sets its grid up: no drawing of its
// own, so that only what the test's handler paints reaches the cells. Columns of 140 and 56
// pixels (20 and 8 characters), titles 17 pixels, rows 16.
class PaintedGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fields are defined before the records, because AppendRecord fills them by position.
        // Owners are null throughout, so TearDown has to free these objects itself.
        ds = New<TMemDataSet>(nullptr);
        ds->FieldDefs()->Add("nazwa", ftWideString, 40);
        ds->FieldDefs()->Add("km", ftInteger);
        const std::pair<const char*, int> rows[] = {
            {"Gdańsk - Gdynia", 25}, {"Kraków - Warszawa", 295}, {"Warszawa - Kraków", 294}, {"Łódź - Wrocław", 220},
            {"Opole - Wrocław", 95}};
        for (auto [name, km] : rows)
            ds->AppendRecord({Variant(name), Variant(km)});
        source = New<TDataSource>(nullptr);
        source->SetDataSet(ds);
        grid = New<TQVRDBGrid>(nullptr);
        grid->SetOptions(dgTitles | dgColLines | dgTitleClick);
        grid->SetDefaultDrawing(false);
        // The height holds the title row and six data rows, one more than the five records, and
        // 300 pixels exceed the 196 of both columns. No row or column is scrolled out of a
        // rendering.
        grid->SetBounds(0, 0, 300, 17 + 6 * 16);
        grid->SetDataSource(source);
        // Widths are set per column in pixels. At 7 pixels a character, 140 gives 20 characters
        // and 56 gives 8.
        for (auto [field, width] : {std::pair{"nazwa", 140}, std::pair{"km", 56}}) {
            TColumn* c = grid->Columns()->Add();
            c->SetFieldName(field);
            c->SetWidth(width);
        }
        grid->Columns()->Items(0)->Title()->SetCaption("Nazwa");
        grid->Columns()->Items(1)->Title()->SetCaption("Km");
        ds->Open();
    }
    void TearDown() override
    {
        // Freed in the reverse order of creation: the grid refers to the source and the source to
        // the dataset, so the user goes before what it uses.
        grid->Free();
        source->Free();
        ds->Free();
    }

    // Paints the cells of the columns in `columns` (0-based) with a marked copy of the field's
    // text, so that a cell shows what was painted and not the data behind it.
    void PaintColumns(std::vector<int> columns)
    {
        // The list of columns is captured by value, because the handler runs inside ShowGrid,
        // after this method has returned.
        grid->OnDrawColumnCell = [this, columns](TObject*, const TRect& r, int dataCol, TColumn* column, TGridDrawState) {
            if (std::find(columns.begin(), columns.end(), dataCol) == columns.end())
                return;
            TCanvas* c = grid->Canvas();
            c->Brush()->SetColor(clWhite);
            c->FillRect(r);
            // DrawTextW takes UTF-16, hence the conversion. For km 294 the cell receives "P:294",
            // which cannot be mistaken for the field's own value.
            std::u16string text = Wide("P:" + column->Field()->DisplayText());
            RECT rr{r.Left + 2, r.Top, r.Right - 2, r.Bottom};
            // DT_VCENTER works together with DT_SINGLELINE. Without DT_RIGHT the text starts at
            // the left edge of the inset rectangle.
            UINT flags = DT_SINGLELINE | DT_VCENTER | (column->Alignment() == taRightJustify ? DT_RIGHT : 0);
            DrawTextW(c->Handle(), text.c_str(), static_cast<int>(text.size()), &rr, flags);
        };
    }

    TMemDataSet* ds = nullptr;
    TDataSource* source = nullptr;
    TQVRDBGrid* grid = nullptr;
};

TEST_F(PaintedGridTest, ShowsWhatWasPaintedAndNothingOfTheDataThatWasNot)
{
    // Just the name column is painted; the km cells are left alone on purpose.
    PaintColumns({0});
    std::vector<String> lines = ShowGrid(grid, 80);
    // Column numbers, the title row, the five rows.
    ASSERT_EQ(lines.size(), 7u) << Joined(lines);
    EXPECT_EQ(CellsOf(lines[1]), (std::vector<String>{"Nazwa", "Km"}));
    EXPECT_EQ(CellsOf(RowLine(lines, 3)), (std::vector<String>{"P:Warszawa - Kraków", ""}));
    // 294 is the km value of row 3. Finding it would mean the rendering had read the dataset
    // instead of the canvas.
    EXPECT_FALSE(Contains(lines, "294"));
    // One painted column is enough to keep the note about missing painting away.
    EXPECT_FALSE(Contains(lines, "nothing was painted"));
}

TEST_F(PaintedGridTest, TheCurrentRowFollowsTheDataSet)
{
    PaintColumns({0, 1});
    EXPECT_EQ(RowLine(ShowGrid(grid, 80), 1).substr(0, 6), "   1> ");
    // Two steps take the dataset from record 1 to record 3. The grid has to be rendered again, as
    // the earlier lines are a finished copy.
    ds->Next();
    ds->Next();
    std::vector<String> lines = ShowGrid(grid, 80);
    EXPECT_EQ(RowLine(lines, 1).substr(0, 6), "   1  ");
    EXPECT_EQ(RowLine(lines, 3).substr(0, 6), "   3> ");
    // A right-aligned number keeps to the right edge of its cell.
    String km = RowLine(lines, 3);
    // The bar directly after the digits shows that no blank was added on the right.
    EXPECT_NE(km.find("P:294|"), String::npos) << km;
}

TEST_F(PaintedGridTest, DataCellsWithoutPaintingAreReportedAsSuch)
{
    // The fixture turns default drawing off and this test sets no handler, so the data cells
    // receive no text.
    std::vector<String> lines = ShowGrid(grid, 80);
    EXPECT_TRUE(Contains(lines, "(nothing was painted into the data cells")) << Joined(lines);
    // The grid draws its titles itself; the rows are there, empty.
    EXPECT_EQ(CellsOf(lines[1]), (std::vector<String>{"Nazwa", "Km"}));
    // Row 5 is still found by its number: the rows come from the grid's layout and do not depend
    // on painting.
    EXPECT_EQ(CellsOf(RowLine(lines, 5)), (std::vector<String>{"", ""}));

    // Without records there are no cells that could have been painted, so the other note must
    // replace the first one.
    ds->EmptyDataSet();
    lines = ShowGrid(grid, 80);
    EXPECT_TRUE(Contains(lines, "(no data rows)")) << Joined(lines);
    EXPECT_FALSE(Contains(lines, "nothing was painted"));
}

TEST_F(PaintedGridTest, HighlightedRowsAndTitlesAreMarked)
{
    // Colours follow the state the grid passes in, and the fill comes before the text, which it
    // would otherwise cover.
    grid->OnDrawColumnCell = [this](TObject*, const TRect& r, int, TColumn* column, TGridDrawState state) {
        TCanvas* c = grid->Canvas();
        bool selected = state & gdSelected;
        c->Brush()->SetColor(selected ? clHighlight : clWhite);
        c->Font()->SetColor(selected ? clHighlightText : clBlack);
        c->FillRect(r);
        c->TextOut(r.Left + 2, r.Top + 1, column->Field()->DisplayText());
    };
    grid->OnDrawColumnTitle = [this](TObject*, const TRect& r, int dataCol, TColumn* column) {
        // dataCol counts from 0 while the rendering numbers columns from 1, so the title painted
        // navy is that of column 2.
        if (dataCol != 1)
            return;
        TCanvas* c = grid->Canvas();
        c->Brush()->SetColor(clNavy);
        c->Font()->SetColor(clWhite);
        c->FillRect(r);
        c->TextOut(r.Left + 2, r.Top + 1, column->Title()->Caption());
    };
    ds->Next();
    std::vector<String> lines = ShowGrid(grid, 80);
    // The two marks are independent: ">" stands for the current row and "*" for the highlight
    // colour. Here both fall on row 2.
    EXPECT_EQ(RowLine(lines, 2).substr(0, 6), "   2>*") << Joined(lines);
    EXPECT_EQ(RowLine(lines, 1).substr(0, 6), "   1  ");
    // A highlighted title is marked beside its number in the top line, not in the title row.
    EXPECT_NE(lines[0].find("2*"), String::npos) << lines[0];
    EXPECT_EQ(lines[0].find("1*"), String::npos) << lines[0];
}

// One title row and one data row of two cells of 70 pixels, for reading painted marks.
GridLayout TwoCells()
{
    GridLayout layout;
    layout.client = Rect(0, 0, 200, 40);
    // Each column gives its number, left and right edge. The first ends at 70 and the second
    // starts at 71, which leaves one pixel for the line between them.
    layout.columns = {{1, 0, 70}, {2, 71, 141}};
    layout.rows = {{0, 0, 17}, {1, 17, 33, true}};
    return layout;
}

TEST(GridMarks, ReadsWhatShapesAndGlyphsStandFor)
{
    // The list and the picture are static, so they are built once and outlive the canvases that
    // refer to them.
    static TImageList* funnels = [] {
        TImageList* list = New<TImageList>(nullptr);
        list->Add("lejek_pusty");
        list->Add("lejek_zaznaczony");
        return list;
    }();
    static TBitmap* picture = [] {
        TBitmap* b = New<TBitmap>();
        b->SetSize(16, 16);
        // The picture is shown by the name of its file, without folder and extension: "[Tak]".
        b->Source = "C:\\Marvex\\gfx\\icons\\Tak.png";
        return b;
    }();
    struct Case {
        const char* name;
        std::function<void(TCanvas&)> paint;  // paints the first data cell (0, 17, 70, 33)
        const char* shown;
    };
    auto text = [](TCanvas& c, int x, const char* t) { c.TextOut(x, 19, t); };
    // The same characters would be plain text in another font, so name and charset are set before
    // the text is written.
    auto wingdings = [](TCanvas& c, const char* glyph) {
        c.Font()->SetName("Wingdings");
        c.Font()->SetCharset(SYMBOL_CHARSET);
        c.TextOut(30, 19, glyph);
    };
    const Case cases[] = {
        {"a ticked box glyph", [&](TCanvas& c) { wingdings(c, "\xEF\x83\xBE"); }, "[x]"},
        {"an empty box glyph", [&](TCanvas& c) { wingdings(c, "\xEF\x81\xAF"); }, "[ ]"},
        {"the mark arrow glyph", [&](TCanvas& c) { wingdings(c, "\xC3\xA8"); }, "->"},
        {"a fill over the text", [&](TCanvas& c) {
             // The order matters: the later fill covers the whole cell, so "255" is gone and the
             // colour is what remains to be shown.
             text(c, 2, "255");
             c.Brush()->SetColor(clRed);
             c.FillRect(Rect(0, 17, 70, 33));
         }, "{clRed}"},
        {"a small patch after the text", [&](TCanvas& c) {
             text(c, 2, "abc");
             c.Brush()->SetColor(clLime);
             // The patch covers x 50 to 60 and leaves the text at x 2 standing, so both are shown,
             // in order from left to right.
             c.FillRect(Rect(50, 20, 60, 30));
         }, "abc {clLime}"},
        {"a drawn box with a tick", [&](TCanvas& c) {
             c.FrameRect(Rect(20, 19, 32, 31));
             // One stroke inside the frame turns the empty box into a ticked one; the next case
             // draws the same frame without it.
             c.MoveTo(22, 25);
             c.LineTo(30, 21);
         }, "[x]"},
        {"a drawn box", [&](TCanvas& c) { c.FrameRect(Rect(20, 19, 32, 31)); }, "[ ]"},
        {"an ascending sort arrow and a title", [&](TCanvas& c) {
             // The tip at y 20 lies above the base at y 27, so the arrow points up. The descending
             // case swaps the two heights.
             c.Polygon({Point(8, 20), Point(11, 27), Point(5, 27)});
             text(c, 16, "Nazwa");
         }, "^ Nazwa"},
        {"a descending sort arrow", [&](TCanvas& c) { c.Polygon({Point(8, 27), Point(11, 20), Point(5, 20)}); }, "v"},
        {"a funnel", [&](TCanvas& c) {
             text(c, 2, "Km");
             int x0 = 50;
             // The wide edge runs from x 55 to 64 at y 25 and narrows to a stem one pixel wide
             // that ends at y 32. This shape has to be told apart from the three-point sort
             // arrows.
             c.Polygon({Point(x0 + 10, 32), Point(x0 + 10, 29), Point(x0 + 14, 25), Point(x0 + 5, 25), Point(x0 + 9, 29),
                        Point(x0 + 9, 32)});
         }, "Km Y"},
        {"a picture with its text", [&](TCanvas& c) {
             c.StretchDraw(Rect(2, 20, 18, 33), picture);
             text(c, 22, "Tak");
         }, "[Tak] Tak"},
        {"a set funnel from the host's pictures", [&](TCanvas& c) { funnels->Draw(&c, 40, 18, 1); }, "Y*"},
        {"a fill over most of the cell clears it", [&](TCanvas& c) {
             text(c, 2, "old");
             c.Brush()->SetColor(clWhite);
             // The fill leaves one pixel free at either side and still counts as clearing the
             // cell. It has the row's own colour, so no colour name is shown, and the text written
             // after it stays.
             c.FillRect(Rect(1, 17, 69, 33));
             text(c, 2, "new");
         }, "new"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new canvas for each case keeps the font, brush and recorded operations of one case out
        // of the next.
        TCanvas canvas;
        canvas.Brush()->SetColor(clWhite);
        canvas.FillRect(Rect(0, 0, 200, 40));
        // The other data cell is painted white with a text, so that the row's colour is white.
        canvas.FillRect(Rect(71, 17, 141, 33));
        canvas.TextOut(73, 19, "obok");
        k.paint(canvas);
        // The cells are read from the recorded drawing operations, taken in the order they were
        // made, and are indexed by row and then column.
        CellTable cells = ReadCells(canvas.Operations(), TwoCells());
        EXPECT_EQ(cells[1][0].text, k.shown);
        EXPECT_TRUE(cells[1][0].painted);
        // The background fill covers the title row too, yet does not count as painting it.
        EXPECT_FALSE(cells[0][0].painted);
    }
}

TEST(GridMarks, LinesAcrossCellsAndTheWholeBackgroundPaintNoCell)
{
    TCanvas canvas;
    canvas.Brush()->SetColor(clWindow);
    canvas.FillRect(Rect(0, 0, 200, 40));
    // The lines run along the edges the layout leaves between cells: y 17 under the titles and x
    // 70 between the columns.
    canvas.MoveTo(0, 17);
    canvas.LineTo(200, 17);
    canvas.MoveTo(70, 0);
    canvas.LineTo(70, 40);
    GridLayout layout = TwoCells();
    CellTable cells = ReadCells(canvas.Operations(), layout);
    for (const auto& row : cells)
        for (const CellView& cell : row) {
            EXPECT_FALSE(cell.painted);
            EXPECT_EQ(cell.text, "");
        }
    EXPECT_TRUE(DataCellsUnpainted(layout, cells));
}

TEST(GridRendering, NarrowsTheWidestColumnsFirstAndLeavesOutWhatFindsNoRoom)
{
    GridLayout layout;
    layout.client = Rect(0, 0, 2000, 40);
    int x = 0;
    // At 7 pixels a character these columns ask for 100, 10, 10 and 50 characters, far more than
    // the 60 the terminal has.
    for (int px : {700, 70, 70, 350}) {
        // The number is computed before the column is added, so the first one gets 1.
        layout.columns.push_back({static_cast<int>(layout.columns.size()) + 1, x, x + px});
        x += px + 1;
    }
    layout.rows = {{0, 0, 17}, {1, 17, 33}};
    CellTable cells(2, std::vector<CellView>(4));
    for (int c = 0; c < 4; ++c) {
        cells[0][c].text = "Kolumna numer " + std::to_string(c + 1);
        cells[1][c].text = String(60, 'x');
    }
    std::vector<String> lines = RenderCells(layout, cells, 60);
    for (const String& l : lines)
        EXPECT_LE(DisplayWidth(l), 60) << l;
    // The 70-pixel columns keep their 10 characters; the other two share what is left.
    std::vector<String> titles = CellsOf(lines[1]);
    ASSERT_EQ(titles.size(), 4u);
    // "Kolumna numer 2" has 15 characters; nine of them and the "~" fill the 10 that the column
    // has.
    EXPECT_EQ(titles[1], "Kolumna n~");
    EXPECT_EQ(titles[2], "Kolumna n~");
    // Six characters of row lead and five bars leave 49 of 60. The narrow columns take 20, so the
    // wide ones split 29, and an odd number cannot be halved evenly.
    EXPECT_LE(std::abs(DisplayWidth(titles[0]) - DisplayWidth(titles[3])), 1);

    // Ten columns cannot all get three characters in 40 columns.
    GridLayout wide;
    wide.client = Rect(0, 0, 2000, 40);
    for (int c = 0; c < 10; ++c)
        wide.columns.push_back({c + 1, c * 50, c * 50 + 49});
    wide.rows = {{1, 0, 16}};
    // Eight columns of three characters with their bars take 6 + 1 + 8 * 4 = 39 characters; a
    // ninth would need 43. That is why the note names columns 9 and 10.
    lines = RenderCells(wide, CellTable(1, std::vector<CellView>(10)), 40);
    for (const String& l : lines)
        EXPECT_LE(DisplayWidth(l), 40) << l;
    EXPECT_TRUE(Contains(lines, "(columns 9-10 do not fit the terminal)")) << Joined(lines);
}

TEST(GridRendering, ADrawGridKeepsItsFixedRowAndColumnUnnumbered)
{
    TOwned<TDrawGrid> grid(New<TDrawGrid>(nullptr));
    // A draw grid has one fixed row and one fixed column by default, so three of each leave two
    // rows and two columns of data.
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetDefaultColWidth(60);
    grid->SetDefaultRowHeight(18);
    grid->SetBounds(0, 0, 300, 100);
    grid->DefaultDrawing = false;
    // The handler keeps a plain pointer; the owner above outlives the rendering that calls it.
    TDrawGrid* g = grid.get();
    grid->OnDrawCell = [g](TObject*, int col, int row, const TRect& r, TGridDrawState) {
        g->Canvas()->TextOut(r.Left + 2, r.Top + 2, std::to_string(row) + "," + std::to_string(col));
    };
    std::vector<String> lines = ShowGrid(grid.get(), 80);
    ASSERT_GE(lines.size(), 4u) << Joined(lines);
    // The fixed row takes the place of the titles, and its lead is six blanks: no number and no
    // marks.
    EXPECT_EQ(CellsOf(lines[1]), (std::vector<String>{"0,0", "0,1", "0,2"}));
    EXPECT_EQ(lines[1].substr(0, 6), "      ");
    EXPECT_EQ(CellsOf(RowLine(lines, 2)), (std::vector<String>{"2,0", "2,1", "2,2"}));
    // The numbers line names the data columns only.
    EXPECT_EQ(lines[0].find('0'), String::npos) << lines[0];
    EXPECT_NE(lines[0].find('1'), String::npos) << lines[0];
    EXPECT_NE(lines[0].find('2'), String::npos) << lines[0];
}

TEST(TermText, FitCountsColumnsNotBytes)
{
    struct Case {
        const char* text;
        int width;
        Align align;
        const char* fitted;
    };
    // Cutting reserves one column for "~". In the Japanese case three columns remain: the first
    // character takes two, the second does not fit into one, and a blank fills the gap. "Łódź" has
    // 7 bytes but 4 columns, so it gets two blanks.
    const Case cases[] = {
        {"Kraków", 6, Align::Left, "Kraków"},
        {"Łódź", 6, Align::Right, "  Łódź"},
        {"Warszawa - Kraków", 10, Align::Left, "Warszawa ~"},
        {"ab", 4, Align::Center, " ab "},
        {"日本語", 4, Align::Left, "日 ~"},
        {"tab\there", 8, Align::Left, "tab here"},
        {"e\xCC\x81t\xC3\xA9", 4, Align::Left, "e\xCC\x81t\xC3\xA9 "},
        {"", 0, Align::Left, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Fit(c.text, c.width, c.align), c.fitted);
        // The result must fill the width exactly, for cut and padded texts alike, or the bars of a
        // table would not line up.
        EXPECT_EQ(DisplayWidth(Fit(c.text, c.width, c.align)), c.width);
    }
}

TEST(TermText, WrapBreaksBeforeTheItemThatWouldPassTheWidth)
{
    // The first line comes to 9 + 17 + 2 + 16 = 44, exactly the width, so an item that just fits
    // stays. The third would pass it and moves down, behind blanks as long as "Tools:   ".
    std::vector<String> lines = Wrap({"[nowy: Nowy wpis]", "[edycja: Edycja]", "(usun: Usuń wpis)"}, 44, "Tools:   ", "         ");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Tools:   [nowy: Nowy wpis]  [edycja: Edycja]");
    EXPECT_EQ(lines[1], "         (usun: Usuń wpis)");
    // Without items the first prefix still makes a line of its own.
    EXPECT_EQ(Wrap({}, 40, "Tools: ", ""), std::vector<String>{"Tools: "});
}

TEST(Commands, SplitIntoWordsWithQuotesAndFreeTextAtTheEnd)
{
    struct Case {
        const char* line;
        const char* name;
        std::vector<String> words;
        std::size_t restFrom;
        const char* rest;
    };
    // RestFrom(n) gives the text after the first n words as it was typed, less the blanks around
    // it. A single quoted word loses its quotes, while "a b" followed by c keeps them. Asking past
    // the last word gives "".
    const Case cases[] = {
        {"click nowy", "click", {"nowy"}, 0, "nowy"},
        {"  TYPE szukany_tekst \"Warszawa - Kraków\"\r", "type", {"szukany_tekst", "Warszawa - Kraków"}, 1,
         "Warszawa - Kraków"},
        {"type szukany_tekst Warszawa - Kraków  ", "type", {"szukany_tekst", "Warszawa", "-", "Kraków"}, 1,
         "Warszawa - Kraków"},
        {"type szukany_tekst \"\"", "type", {"szukany_tekst", ""}, 1, ""},
        {"choose rodzaj \"a b\" c", "choose", {"rodzaj", "a b", "c"}, 1, "\"a b\" c"},
        {"key Down 2", "key", {"Down", "2"}, 5, ""},
        {"# a comment", "", {}, 0, ""},
        {"   ", "", {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Command cmd = ParseCommand(c.line);
        // The name is expected in lower case, however it was typed; the words keep their case.
        EXPECT_EQ(cmd.name, c.name);
        EXPECT_EQ(cmd.words, c.words);
        EXPECT_EQ(cmd.RestFrom(c.restFrom), c.rest);
    }
}

TEST(Commands, KeysAreNamedAsOnTheKeyboard)
{
    struct Case {
        const char* text;
        bool known;
        WORD key;
        TShiftState shift;
    };
    // Names and modifiers are matched in either case, and modifiers combine in the order typed.
    // Letters and digits use their upper-case character as the key code. A modifier without a key
    // is refused, as is an unknown name.
    const Case cases[] = {
        {"Down", true, VK_DOWN, 0},        {"pgdn", true, VK_NEXT, 0},
        {"Ctrl+A", true, 'A', ssCtrl},     {"shift+ctrl+Tab", true, VK_TAB, ssShift | ssCtrl},
        {"F5", true, VK_F5, 0},            {"f12", true, VK_F12, 0},
        {"Del", true, VK_DELETE, 0},       {"Insert", true, VK_INSERT, 0},
        {"x", true, 'X', 0},               {"7", true, '7', 0},
        {"Alt+Down", true, VK_DOWN, ssAlt}, {"F13", false, 0, 0},
        {"Ctrl+", false, 0, 0},            {"Hyper+A", false, 0, 0},
        {"Enterr", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KeyStroke stroke;
        ASSERT_EQ(ParseKey(c.text, stroke), c.known);
        // For a refused text just the result is checked, and nothing is assumed about what the
        // stroke then holds.
        if (c.known) {
            EXPECT_EQ(stroke.key, c.key);
            EXPECT_EQ(stroke.shift, c.shift);
        }
    }
}

}  // namespace
