// Painting the list's cells and titles, read back from what the grid's canvas records when the
// grid paints (Repaint, or WM_PAINT through the frame's window procedure): texts, their places
// and flags, row colours for the current, marked and alternating rows, check-box glyphs, the
// sort arrow and the funnels of the titles, and the states in which nothing is painted.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ramka/flags_images.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TColumnDesign;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// Six route segments, record number k holding id k: km_zagr is 270 on id 4 and NULL elsewhere,
// opis is set on id 1 only, czas_j reads "HH:MM".
constexpr const char* kDrawingSql =
    "select id, nazwa, km, km_zagr, czas_j, opis, kolor from VListaSzablTras where id <= 6 order by id";

// The bytes are UTF-8. U+F0FE and U+F06F are private-use characters, 0xF000 plus the character's
// code in a symbol font (0xFE and 0x6F), so they show as boxes only when drawn with Wingdings and
// SYMBOL_CHARSET.
const String kTickedBox = "\xEF\x83\xBE";  // U+F0FE
const String kEmptyBox = "\xEF\x81\xAF";   // U+F06F
const String kMarkArrow = "\xC3\xA8";      // character 232

// Flags shared by every cell and title text in these tests; the alignment cases add DT_RIGHT or
// DT_CENTER to them. DT_VCENTER has an effect only together with DT_SINGLELINE.
constexpr UINT kCellFlags = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;

// A colour scheme whose every slot differs, so that a test sees which slot painted.
TListColours DistinctColours()
{
    TListColours colours;
    // Slot 0 becomes 0x101010, slot 1 0x202020 and so on. Two slots with one value would let a
    // painter that reads the wrong slot pass unnoticed.
    for (int slot = 0; slot < TListColours::kSlotCount; ++slot)
        colours[slot] = 0x101010 * (slot + 1);
    return colours;
}

// The right edge is left open on purpose: a recorded text rectangle may be wider than its cell and
// still belong to it. For a cell from 100 to 160, a rectangle from 108 to 200 counts, while one
// that starts at 160 belongs to the next column. Vertically the rectangle must fit completely.
bool Inside(const TRect& r, const TRect& cell)
{
    return r.Top >= cell.Top && r.Bottom <= cell.Bottom && r.Left >= cell.Left && r.Left < cell.Right;
}

// All four edges count as inside. A polygon without points gives false, so an empty shape is not
// taken for an arrow or a funnel.
bool PointsInside(const std::vector<TPoint>& points, const TRect& cell)
{
    for (const TPoint& p : points)
        if (p.X < cell.Left || p.X > cell.Right || p.Y < cell.Top || p.Y > cell.Bottom)
            return false;
    return !points.empty();
}

// What the canvas record says about one cell: the last of each kind of call.
struct CellPaint {
    std::optional<TCanvasOp> fill;       // FillRect of the whole cell
    std::optional<TCanvasOp> text;       // DrawText inside the cell
    std::optional<TCanvasOp> glyph;      // TextOut inside the cell (check boxes)
    std::optional<TCanvasOp> glyphFill;  // FillRect of the cell less its right pixel
    std::vector<TCanvasOp> pictures;     // StretchDraw inside the cell
};

// Walks the record in drawing order and lets a later call replace an earlier one, so `fill` and
// `text` are what remains visible at the end. Fills are compared by exact rectangle: a cell filled
// in parts, as in a type-ahead search, leaves `fill` empty. Pictures are collected instead of
// replaced, so a test can count them.
CellPaint PaintOf(const TCanvas* canvas, const TRect& cell)
{
    CellPaint paint;
    // A check box fills one pixel less on the right than the cell itself. That single pixel is
    // what tells the two fills apart below.
    const TRect glyphRect = Rect(cell.Left, cell.Top, cell.Right - 1, cell.Bottom);
    for (const TCanvasOp& op : canvas->Operations()) {
        if (op.kind == TCanvasOp::FillRect && op.rect == cell)
            paint.fill = op;
        else if (op.kind == TCanvasOp::FillRect && op.rect == glyphRect)
            paint.glyphFill = op;
        else if (op.kind == TCanvasOp::DrawText && Inside(op.rect, cell))
            paint.text = op;
        else if (op.kind == TCanvasOp::TextOut && Inside(op.rect, cell))
            paint.glyph = op;
        else if (op.kind == TCanvasOp::StretchDraw && Inside(op.rect, cell))
            paint.pictures.push_back(op);
    }
    return paint;
}

// The frame's own painting of a title cell: what follows the grid's default caption.
struct TitlePaint {
    // The last fill that matches the title rectangle exactly; smaller fills inside the title
    // appear in `fills` alone.
    std::optional<TCanvasOp> fill;
    std::optional<TCanvasOp> text;
    // Holds both the sort arrow (three points) and the funnel (six points), so tests that count
    // one of them switch the other off or leave it unset.
    std::vector<TCanvasOp> polygons;
    std::vector<TCanvasOp> fills;  // every FillRect inside the title, in order
};

TitlePaint TitleOf(const TCanvas* canvas, const TRect& title)
{
    TitlePaint paint;
    for (const TCanvasOp& op : canvas->Operations()) {
        // These are separate tests, not an else-if chain, because a fill of the whole title has to
        // land in `fill` and in `fills` as well.
        if (op.kind == TCanvasOp::FillRect && op.rect == title)
            paint.fill = op;
        if (op.kind == TCanvasOp::FillRect && Inside(op.rect, title))
            paint.fills.push_back(op);
        // The grid's own caption is written without accelerator prefixes; the frame's is not.
        if (op.kind == TCanvasOp::DrawText && Inside(op.rect, title) && !(op.flags & DT_NOPREFIX))
            paint.text = op;
        if (op.kind == TCanvasOp::Polygon && PointsInside(op.points, title))
            paint.polygons.push_back(op);
    }
    return paint;
}

// Each test calls Make, changes the frame's state, calls Paint and then reads the canvas record
// through Painted or Title. `frame` and `grid` are plain pointers into `window`, so they are dead
// after window.reset() until Make, or the test itself, sets them again.
class DrawingTest : public RamkaTest {
protected:
    void TearDown() override
    {
        // As a member the window would otherwise live until the fixture's destructor, which runs
        // after the base class's TearDown.
        window.reset();
        RamkaTest::TearDown();
    }

    // The list over `sql` with the columns nazwa, czas_j, km_zagr (a check-box column) and opis,
    // open on its first record, painted in DistinctColours.
    void Make(const String& sql = kDrawingSql, std::vector<TColumnDesign> columns = {})
    {
        // The column numbers 0 to 3 in the tests refer to this order. Tests that pass their own
        // columns have to count anew, and RowHighlighted then needs the number of columns as well.
        if (columns.empty())
            columns = {{"nazwa", "Nazwa", 150}, {"czas_j", "Czas", 60}, {"km_zagr", "Zagr.", 50}, {"opis", "Opis", 250}};
        window = std::make_unique<TestListWindow>(sql, false);
        frame = window->frame;
        grid = frame->ListaGrid;
        // Columns and the check-box column are registered before SetUp. km_zagr is registered even
        // when the given columns lack it.
        frame->DesignColumns(columns);
        frame->RegisterCheckBoxColumn("km_zagr", false);
        window->SetUp();
        // ASSERT_TRUE can be used only in a function returning void, so Make hands its results
        // over through the members `frame` and `grid`.
        ASSERT_TRUE(frame->Lista->Active());
        frame->Lista->First();
        UseColours(DistinctColours());
    }
    // The scheme has to reach three places: the frame's own colours, the grid's fixed colour and
    // the grid's font colour. Setting listColours alone would leave the grid with the header and
    // text colours of the scheme before.
    void UseColours(const TListColours& colours)
    {
        frame->listColours = colours;
        grid->SetFixedColor(colours.headerPlain);
        grid->Font()->SetColor(colours.rowFont);
    }
    // Paints the grid now, as its WM_PAINT does.
    void Paint() { grid->Repaint(); }
    void GoTo(int recNo) { frame->Lista->SetRecNo(recNo); }
    // Takes record ids, not record numbers; the two agree only for lists such as kDrawingSql.
    // Earlier marks are dropped first, so an empty list leaves no marks at all.
    void MarkOnly(std::initializer_list<int> ids)
    {
        frame->rowMarks.Clear();
        for (int id : ids)
            frame->rowMarks.Mark(SCheck(id));
    }

    // Data column `col` of record `recNo` (the list starts on its first record, so record k is
    // grid row k).
    TRect Cell(int col, int recNo) const { return grid->CellRect(grid->DataToRawColumn(col), recNo); }
    // The rectangle comes from the grid's present layout, the operations from the record already
    // made. After a change of column widths or scroll position, Paint has to run again before this
    // is called, or the rectangles no longer match.
    CellPaint Painted(int col, int recNo) const { return PaintOf(grid->Canvas(), Cell(col, recNo)); }
    // Grid row 0 is the title row.
    TitlePaint Title(int col) const { return TitleOf(grid->Canvas(), Cell(col, 0)); }

    // Whether every cell of the record was painted on the highlight colours.
    bool RowHighlighted(int recNo, int columns = 4) const
    {
        // A cell without a whole-cell fill counts as not highlighted, so an unpainted row gives
        // false. The default of 4 fits Make's standard columns.
        for (int col = 0; col < columns; ++col) {
            const CellPaint paint = Painted(col, recNo);
            if (!paint.fill || paint.fill->brushColor != frame->listColours.rowSelected)
                return false;
        }
        return true;
    }
    std::vector<int> HighlightedRecords() const
    {
        std::vector<int> records;
        for (int recNo = 1; recNo <= frame->Lista->RecordCount(); ++recNo)
            if (RowHighlighted(recNo))
                records.push_back(recNo);
        return records;
    }

    // Owns the window from which `frame` and `grid` are taken.
    std::unique_ptr<TestListWindow> window;
    Tramka_testowa_frame* frame = nullptr;
    TQVRDBGrid* grid = nullptr;
};

// ---- texts ----

TEST_F(DrawingTest, CellTextsGoIntoTheCellFromLeftPlus8OnOneVerticallyCentredLine)
{
    Make();
    // The columns are aligned after Make and before the paint, so the same default list can cover
    // left, right and centred text.
    grid->Columns()->Items(3)->SetAlignment(taCenter);
    grid->Columns()->Items(1)->SetAlignment(taRightJustify);
    GoTo(6);  // highlighted alone: the rows above keep the list's text colour
    MarkOnly({});
    frame->highlightTop = frame->highlightBottom = 0;  // as scrolling leaves it
    // Through the grid's window procedure (the frame's own, passing it on), as Windows paints.
    SendMessageW(grid->Handle(), WM_PAINT, 0, 0);

    struct Case {
        const char* what;
        int col;
        int recNo;
        const char* text;
        UINT flags;
    };
    const Case cases[] = {
        {"a text column", 0, 2, "Kraków - Warszawa", kCellFlags},
        {"a right-aligned time column", 1, 2, "04:15", kCellFlags | DT_RIGHT},
        {"a centred column", 3, 1, "Przez Kielce, drogą S7.", kCellFlags | DT_CENTER},
        {"a NULL text is an empty one", 3, 2, "", kCellFlags | DT_CENTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TRect cell = Cell(c.col, c.recNo);
        const CellPaint paint = PaintOf(grid->Canvas(), cell);
        ASSERT_TRUE(paint.fill);
        ASSERT_TRUE(paint.text);
        EXPECT_EQ(paint.text->text, c.text);
        EXPECT_EQ(paint.text->flags, c.flags) << "no DT_NOPREFIX: \"&&\" shows one ampersand";
        EXPECT_EQ(paint.text->font.color, frame->listColours.rowFont);
        const int lineHeight = paint.text->rect.Height();
        // The text rectangle is centred with an integer half: in a cell 21 pixels high a line of
        // 16 starts (21 - 16) / 2 = 2 pixels below the top.
        EXPECT_EQ(paint.text->rect.Top, cell.Top + (cell.Height() - lineHeight) / 2);
        // Left-aligned text starts at +8, right-aligned text ends 2 pixels before the edge, and
        // centred text uses what lies between, the cell width less 10. In a cell 250 wide a text
        // of 120 starts at 8 + (240 - 120) / 2 = 68.
        const int width = paint.text->rect.Width();
        if (c.flags & DT_RIGHT)
            EXPECT_EQ(paint.text->rect.Right, cell.Right - 2);
        else if (c.flags & DT_CENTER)
            EXPECT_EQ(paint.text->rect.Left, cell.Left + 8 + (cell.Width() - 10 - width) / 2);
        else
            EXPECT_EQ(paint.text->rect.Left, cell.Left + 8);
    }
}

TEST_F(DrawingTest, LineBreaksBecomeBlanksAndAmpersandsAreDoubled)
{
    // The cases pair a break with and without blanks beside it, a break together with an
    // ampersand, ampersands already doubled, and two breaks in a row.
    const std::pair<int, const char*> texts[] = {
        {1, "Przez\r\nKielce"}, {2, "Przez \nKielce"}, {3, "Przez\n Kielce"},
        {4, "Przez\nKielce & Radom"}, {5, "A&&B"}, {6, "a\r\n\r\nb"},
    };
    // The rows are changed before Make opens the list, so the list reads the new texts at once and
    // needs no refresh.
    for (auto [id, text] : texts)
        Sql("update szablon_trasy set opis = '" + String(text) + "' where id_sztr = " + IntToStr(id));
    Make();
    Paint();

    // One break with a blank on either side still gives a single blank, but two breaks give two,
    // as in "a  b". Each ampersand is doubled on its own, so "A&&B" becomes four; DrawText, called
    // without DT_NOPREFIX, then shows the two that are stored.
    const std::pair<int, const char*> expected[] = {
        {1, "Przez Kielce"}, {2, "Przez Kielce"}, {3, "Przez Kielce"},
        {4, "Przez Kielce && Radom"}, {5, "A&&&&B"}, {6, "a  b"},
    };
    for (auto [recNo, text] : expected) {
        const CellPaint paint = Painted(3, recNo);
        ASSERT_TRUE(paint.text) << recNo;
        EXPECT_EQ(paint.text->text, text) << recNo;
        EXPECT_TRUE(paint.text->flags & DT_SINGLELINE);
    }
}

TEST_F(DrawingTest, ATypeAheadSearchPaintsTheMatchedPartOfTheFocusedCellOnTheHighlightColour)
{
    Make();
    GoTo(1);
    // The start position counts from 1. Position 1 in "Warszawa - Kraków" therefore means nothing
    // comes before the match, and the cell splits into "", "Wars" and "zawa - Kraków".
    frame->typeAheadText = "Wars";
    frame->typeAheadStart = 1;
    Paint();

    const TRect cell = Cell(0, 1);
    std::vector<TCanvasOp> parts;
    std::vector<TCanvasOp> fills;
    // PaintOf cannot be used here: the cell is written with three TextOut calls and PaintOf would
    // keep only the last. The fills are picked by full cell height and by lying within the cell's
    // sides.
    for (const TCanvasOp& op : grid->Canvas()->Operations()) {
        if (op.kind == TCanvasOp::TextOut && Inside(op.rect, cell))
            parts.push_back(op);
        if (op.kind == TCanvasOp::FillRect && op.rect.Top == cell.Top && op.rect.Bottom == cell.Bottom &&
            op.rect.Left >= cell.Left && op.rect.Right <= cell.Right)
            fills.push_back(op);
    }
    ASSERT_EQ(parts.size(), 3u);
    ASSERT_EQ(fills.size(), 3u) << "each part fills its own rectangle, the cell is not filled whole";
    const TFont& font = *grid->Font();
    // A cell split by the search starts its text 2 pixels in, not at the 8 of an ordinary cell.
    const int matchLeft = cell.Left + 2;
    const int matchRight = matchLeft + TextWidthOf(font, "Wars");

    // The empty part before the match is still drawn, because its fill covers the 2-pixel strip at
    // the left. Without it that strip would have no background, as the cell is not filled whole.
    EXPECT_EQ(parts[0].text, "");
    EXPECT_EQ(fills[0].rect, Rect(cell.Left, cell.Top, matchLeft, cell.Bottom));
    EXPECT_EQ(parts[1].text, "Wars");
    EXPECT_EQ(fills[1].rect, Rect(matchLeft, cell.Top, matchRight, cell.Bottom));
    EXPECT_EQ(parts[2].text, "zawa - Kraków");
    EXPECT_EQ(fills[2].rect, Rect(matchRight, cell.Top, cell.Right, cell.Bottom));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[static_cast<std::size_t>(i)].rect.Top, cell.Top + 2);
        EXPECT_EQ(parts[static_cast<std::size_t>(i)].font.name, font.Name());
    }
    EXPECT_EQ(parts[0].rect.Left, cell.Left + 2);
    EXPECT_EQ(parts[1].rect.Left, matchLeft);
    EXPECT_EQ(parts[2].rect.Left, matchRight);

    // Record 1 is the current row, yet the parts outside the match use the plain background of an
    // odd row and the plain text colour. This keeps the match apart from the rest of its cell.
    const TColor odd = frame->listColours.rowMain;
    EXPECT_EQ(fills[0].brushColor, odd);
    EXPECT_EQ(parts[0].font.color, frame->listColours.rowFont);
    // The match takes the system highlight colour and white, not slots of listColours, so it looks
    // the same in every colour scheme.
    EXPECT_EQ(fills[1].brushColor, clHighlight);
    EXPECT_EQ(parts[1].font.color, clWhite);
    EXPECT_EQ(fills[2].brushColor, odd);
    EXPECT_EQ(parts[2].font.color, frame->listColours.rowFont);

    // The other cells of the row are painted as usual.
    EXPECT_EQ(Painted(3, 1).text->text, "Przez Kielce, drogą S7.");
    // No TextOut in the neighbouring column: only the focused cell is split into parts.
    EXPECT_FALSE(Painted(1, 1).glyph);
}

// ---- row colours ----

TEST_F(DrawingTest, RowsAlternateTheirBackgroundByRecordNumberAndTheCurrentRowIsHighlighted)
{
    Make();
    GoTo(1);  // marked as the current row after opening
    Paint();
    const TListColours& colours = frame->listColours;
    for (int recNo = 1; recNo <= 6; ++recNo) {
        SCOPED_TRACE(recNo);
        // Column 2 is left out because it is the check-box column, whose glyphs and fills have a
        // test of their own.
        for (int col : {0, 1, 3}) {
            const CellPaint paint = Painted(col, recNo);
            ASSERT_TRUE(paint.fill);
            ASSERT_TRUE(paint.text);
            // The current row wins over the alternation: record 1 gets rowSelected, 3 and 5 get
            // rowMain, and 2, 4 and 6 get rowAlternate.
            const TColor background = recNo == 1 ? colours.rowSelected
                                      : recNo % 2 ? colours.rowMain
                                                  : colours.rowAlternate;
            EXPECT_EQ(paint.fill->brushColor, background) << "column " << col;
            EXPECT_EQ(paint.text->font.color, recNo == 1 ? colours.rowFontSelected : colours.rowFont);
        }
    }
    // Painting the highlighted row leaves its upper and lower edges in these two fields. Several
    // tests set them to 0 before a paint so that edges from an earlier paint cannot decide the
    // result.
    EXPECT_EQ(frame->highlightTop, Cell(0, 1).Top);
    EXPECT_EQ(frame->highlightBottom, Cell(0, 1).Bottom);
    // The canvas brush is left on the last cell's background.
    EXPECT_EQ(grid->Canvas()->Brush()->Color(), frame->rowBackground);
}

TEST_F(DrawingTest, AHighlightedRowKeepsARedListFontRed)
{
    struct Case {
        TColor rowFont;
        TColor highlightedText;
    };
    // TColor keeps red in its lowest byte, so 255 is pure red. The comparison is exact: 254 looks
    // the same to the eye but is replaced by rowFontSelected like any other colour.
    const Case cases[] = {{0x333333, 0x999999}, {255, 255}, {254, 0x999999}};
    Make();
    GoTo(2);
    MarkOnly({2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowFont);
        TListColours colours = DistinctColours();
        colours.rowFont = c.rowFont;
        colours.rowFontSelected = 0x999999;
        UseColours(colours);
        Paint();
        EXPECT_EQ(Painted(0, 2).fill->brushColor, colours.rowSelected);
        EXPECT_EQ(Painted(0, 2).text->font.color, c.highlightedText);
        EXPECT_EQ(Painted(0, 3).text->font.color, c.rowFont);
    }
}

// Covers how marks, the current row and the two switches together choose the highlighted rows. In
// short, checked marks replace the current row, and without checked marks the current row is
// taken.
TEST_F(DrawingTest, MarksDecideWhichRowsArePaintedHighlighted)
{
    struct Case {
        const char* what;
        int current;
        std::vector<int> marked;  // ids = record numbers
        bool uncheckAll;
        bool rowMarksEnabled;
        bool byCheckBoxOnly;
        std::vector<int> highlighted;
    };
    // In the fifth case record 1 is current and 5 is marked, and only 5 is highlighted although
    // the marks are not shown. In the sixth the same kind of marks count for nothing, because they
    // belong to the check boxes, and the focused record 1 is highlighted.
    const Case cases[] = {
        {"no marks: the current row", 3, {}, false, true, false, {3}},
        {"marked rows, and the focused row only when marked", 1, {2, 5}, false, true, false, {2, 5}},
        {"the focused row among the marked", 2, {2, 5}, false, true, false, {2, 5}},
        {"unchecked entries count as no marks", 4, {2, 5}, true, true, false, {4}},
        {"marks not shown: a marked row is still the highlight record", 1, {5}, false, false, false, {5}},
        {"marks by check box only: just the focused row", 1, {2, 5}, false, true, true, {1}},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoTo(c.current);
        frame->rowMarks.Clear();
        for (int id : c.marked)
            frame->rowMarks.Mark(SCheck(id));
        // The entries stay in the list but are no longer checked. This is a different state from
        // an empty list, and it has to paint the same.
        if (c.uncheckAll)
            frame->rowMarks.UncheckAll();
        frame->rowMarksEnabled = c.rowMarksEnabled;
        frame->marksByCheckBoxOnly = c.byCheckBoxOnly;
        // All cases share one window, so the edges left by the case before are cleared.
        frame->highlightTop = frame->highlightBottom = 0;
        Paint();
        EXPECT_EQ(HighlightedRecords(), c.highlighted);
        // Every other row keeps its alternating background, the focused one included.
        for (int recNo = 1; recNo <= 6; ++recNo) {
            if (std::find(c.highlighted.begin(), c.highlighted.end(), recNo) != c.highlighted.end())
                continue;
            EXPECT_EQ(Painted(0, recNo).fill->brushColor,
                      recNo % 2 ? frame->listColours.rowMain : frame->listColours.rowAlternate)
                << recNo;
        }
    }
}

TEST_F(DrawingTest, ARowTheGridHoldsSelectedIsTheHighlightRecord)
{
    Make();
    MarkOnly({});
    GoTo(4);
    // The selection is made while record 4 is current; the move to record 1 afterwards must not
    // undo it.
    grid->SelectedRows()->SetCurrentRowSelected(true);
    {
        // The after-scroll handler would leave the current row alone selected.
        TDataSetNotifyEvent afterScroll = std::exchange(frame->Lista->AfterScroll, nullptr);
        GoTo(1);
        frame->Lista->AfterScroll = std::move(afterScroll);
    }
    frame->highlightTop = frame->highlightBottom = 0;
    Paint();
    // Both the grid's selected row and the current row are highlighted, but the edges checked next
    // belong to row 4, the selected one.
    EXPECT_EQ(HighlightedRecords(), (std::vector<int>{1, 4}));
    EXPECT_EQ(frame->highlightTop, Cell(0, 4).Top);
}

TEST_F(DrawingTest, AOneRecordListIsHighlightedFromItsFirstCellWhateverItsMarks)
{
    struct Case {
        const char* what;
        const char* sql;
        bool marked;
        bool uncheckAll;
        std::vector<int> highlightedColumns;
    };
    // Record 1 of these lists has id 3, so marks are set by 3 while cells are read from grid row
    // 1.
    const char* const one = "select id, nazwa, km, km_zagr, czas_j, opis from VListaSzablTras where id = 3";
    const char* const two = "select id, nazwa, km, km_zagr, czas_j, opis from VListaSzablTras where id in (3, 4) order by id";
    const Case cases[] = {
        {"one record, no marks", one, false, false, {0, 1, 2, 3}},
        {"one record, marked", one, true, false, {0, 1, 2, 3}},
        {"one record, unchecked", one, true, true, {0, 1, 2, 3}},
        // Two records: the cells before the focused one are not highlighted yet.
        {"two records, no marks", two, false, false, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.sql);
        MarkOnly({});
        if (c.marked)
            frame->rowMarks.Mark(SCheck(3));
        if (c.uncheckAll)
            frame->rowMarks.UncheckAll();
        // With the focus in the last column, three cells of the row are painted before the focused
        // one. That is what separates a list highlighted from its first cell from one highlighted
        // only once the focused cell is reached.
        grid->SetSelectedIndex(3);
        // Without the grid's own selection only the focused-cell rule is left.
        grid->SelectedRows()->Clear();
        frame->highlightTop = frame->highlightBottom = 0;
        Paint();
        // Columns are collected one by one because the row may be highlighted in part, which
        // RowHighlighted would report merely as false.
        std::vector<int> highlighted;
        for (int col = 0; col < 4; ++col)
            if (Painted(col, 1).fill->brushColor == frame->listColours.rowSelected)
                highlighted.push_back(col);
        EXPECT_EQ(highlighted, c.highlightedColumns);
        // Make builds the new window before the assignment drops the old one; resetting here keeps
        // two windows from existing at once.
        window.reset();
    }
}

TEST_F(DrawingTest, TheColoursComeFromTheSettingsKoloryIniOrVariant3)
{
    // Every colour slot's setting and a kolory.ini over some of them.
    const std::pair<const char*, int> colourSettings[] = {
        {"lista_kolor_naglowek_czcionka", 0x110000},   {"lista_kolor_naglowek_czcionka_zaznaczona", 0x220000},
        {"lista_kolor_naglowek_zaznaczony", 0x330000}, {"lista_kolor_naglowek_niezaznaczony", 0x440000},
        {"lista_kolor_naglowek_filtr_aktywny", 0x550000}, {"lista_kolor_naglowek_filtr_nieaktywny", 0x660000},
        {"lista_kolor_czcionka", 0x880000},            {"lista_kolor_czcionka_zaznaczona", 0x990000},
        {"lista_kolor_zaznaczone", 0xAA0000},          {"lista_kolor_niezaznaczony_gl", 0xBB0000},
        {"lista_kolor_niezaznaczony_pom", 0xCC0000},
    };
    std::string section = "[Zmienne.YRB]";
    for (auto [key, value] : colourSettings) {
        // The leading line break and the closing "=" make the search match a whole key. Without
        // the "=", lista_kolor_naglowek_czcionka would also match the longer key ending in
        // _zaznaczona.
        const std::string line = "\n" + std::string(key) + "=";
        // Removes the old line from its leading break up to the next one. For a last line without
        // a break, find returns npos and the huge count makes erase run to the end of the text.
        if (std::size_t at = settings.find(line); at != std::string::npos)
            settings.erase(at, settings.find('\n', at + 1) - at);
        // The new line goes directly under the section heading, which therefore has to exist in
        // `settings`. Values are written in decimal: 0x110000 becomes 1114112.
        settings.insert(settings.find(section) + section.size(), line + std::to_string(value));
    }
    host->WriteSettings(settings);

    struct Case {
        const char* what;
        int variant;
        bool kolory;
        TColor headerFont, headerPlain, rowFont, rowFontSelected, rowSelected, rowMain, rowAlternate;
    };
    // kolory.ini gives four colours in decimal: 119 is 0x77, 153 is 0x99, 187 is 0xBB and 204 is
    // 0xCC. Colours it does not name, such as 0x990000 for the selected text, still come from the
    // settings. In variant 3 both files are present and neither shows.
    const Case cases[] = {
        {"settings", 4, false, 0x110000, 0x440000, 0x880000, 0x990000, 0xAA0000, 0xBB0000, 0xCC0000},
        {"kolory.ini over the settings", 4, true, 0x110000, 0x440000, 0x000077, 0x990000, 0x000099, 0x0000BB, 0x0000CC},
        {"variant 3 ignores both", 3, true, 0x383430, 0xF1F0EE, 0x3A3A3A, 0xFFFFFF, 0xC3B7B0, 0xFFFFFF, 0xEAE4E1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetVariant(c.variant);
        if (c.kolory)
            host->Write("kolory.ini", "[Listy]\nlista_czcionka=119\nlista_zaznaczone=153\nlista_niezaznaczony_gl=187\n"
                                      "lista_niezaznaczony_pom=204\n");
        else if (host->Exists("kolory.ini"))
            host->Remove("kolory.ini");
        // Make is not used here, since it would put DistinctColours over the colours that the
        // frame has loaded.
        window = std::make_unique<TestListWindow>(kDrawingSql, false);
        frame = window->frame;
        grid = frame->ListaGrid;
        window->SetUp();
        frame->Lista->First();
        Paint();

        // Record 1 shows the highlight colours, 3 the odd background and 2 the even one, so three
        // rows reveal all the row colours.
        EXPECT_EQ(Painted(0, 1).fill->brushColor, c.rowSelected);
        EXPECT_EQ(Painted(0, 1).text->font.color, c.rowFontSelected);
        EXPECT_EQ(Painted(0, 3).fill->brushColor, c.rowMain);
        EXPECT_EQ(Painted(0, 2).fill->brushColor, c.rowAlternate);
        EXPECT_EQ(Painted(0, 2).text->font.color, c.rowFont);
        EXPECT_EQ(Title(0).fill->brushColor, c.headerPlain);
        EXPECT_EQ(Title(0).text->font.color, c.headerFont);
        window.reset();
    }
}

TEST_F(DrawingTest, SystemRowsAreBold)
{
    Sql("update szablon_trasy set czy_duza = 1 where id_sztr = 3");
    // The alias gives the list the field `system`, which painting reads once hasSystemRows is set.
    const char* const sql = "select id, nazwa, km, km_zagr, czas_j, opis, czy_duza as system from VListaSzablTras "
                            "where id <= 6 order by id";
    for (bool systemRows : {false, true}) {
        SCOPED_TRACE(systemRows);
        Make(sql);
        // An italic grid font shows that the painter sets the style outright: the expected style
        // is bold or 0, with no trace of italic.
        grid->Font()->SetStyle(fsItalic);
        frame->hasSystemRows = systemRows;
        Paint();
        for (int recNo = 1; recNo <= 6; ++recNo)
            EXPECT_EQ(Painted(0, recNo).text->font.style, systemRows && recNo == 3 ? fsBold : 0) << recNo;
        EXPECT_EQ(frame->boldApplied, systemRows);
        window.reset();
    }
}

// kDrawingSql has no field `system`, so looking it up raises. Unlike a failure in a check-box
// cell, which is logged while painting goes on, this exception leaves Repaint.
TEST_F(DrawingTest, SystemRowsWithoutTheSystemFieldRaiseToThePainter)
{
    Make();
    frame->hasSystemRows = true;
    EXPECT_THROW(Paint(), EDatabaseError);
}

// ---- check boxes ----

TEST_F(DrawingTest, ACheckBoxColumnShowsYesNoTextsOrBoxGlyphs)
{
    // Together with the existing rows this gives the three kinds of value: 270 on record 4, zero
    // on record 2 and NULL on the others.
    Sql("update szablon_trasy set km_zagr = 0 where id_sztr = 2");
    const String tak = GetResourceText("Resstrings_IDS_DrTygKBisTak");
    const String nie = GetResourceText("Resstrings_IDS_DrTygKBisNie");
    // With empty resource texts the comparisons below could pass although no text was shown.
    ASSERT_FALSE(tak.empty());
    struct Case {
        bool useCheckTexts;
        bool blankForNull;
        String onTrue, onZero, onNull;
    };
    // blankForNull matters only for texts, where NULL changes from the "no" text to a single
    // blank. With box glyphs NULL and zero both show an empty box.
    const Case cases[] = {
        {true, false, tak, nie, nie},
        {true, true, tak, nie, " "},
        {false, false, kTickedBox, kEmptyBox, kEmptyBox},
        {false, true, kTickedBox, kEmptyBox, kEmptyBox},
    };
    Make();
    GoTo(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "texts " << c.useCheckTexts << ", blank " << c.blankForNull);
        frame->useCheckTexts = c.useCheckTexts;
        frame->blankForNull = c.blankForNull;
        Paint();
        // Records 3 and 1 are both NULL, but 1 is the current row, so the glyph is also checked on
        // the highlight colours.
        const std::pair<int, String> rows[] = {{4, c.onTrue}, {2, c.onZero}, {3, c.onNull}, {1, c.onNull}};
        for (const auto& [recNo, text] : rows) {
            const TRect cell = Cell(2, recNo);
            const CellPaint paint = PaintOf(grid->Canvas(), cell);
            ASSERT_TRUE(paint.glyph) << recNo;
            EXPECT_EQ(paint.glyph->text, text) << recNo;
            // Over the cell's background, without its right pixel.
            ASSERT_TRUE(paint.glyphFill);
            // The second fill repeats the cell's own background, so that what was drawn there
            // before does not show behind the glyph.
            EXPECT_EQ(paint.glyphFill->brushColor, paint.fill->brushColor);
            TFont expected;
            expected.Assign(grid->Font());
            if (!c.useCheckTexts) {
                expected.SetName("Wingdings");
                expected.SetCharset(SYMBOL_CHARSET);
                expected.SetSize(expected.Size() + 2);
            }
            EXPECT_EQ(paint.glyph->font.name, expected.Name());
            EXPECT_EQ(paint.glyph->font.charset, expected.Charset());
            EXPECT_EQ(paint.glyph->font.height, expected.Height());
            EXPECT_EQ(paint.glyph->font.color, paint.text->font.color) << "the cell's text colour";
            // Each half is rounded down by itself, which can differ by a pixel from halving the
            // difference: a cell 50 wide and a glyph 13 wide give 25 - 6 = 19, not (50 - 13) / 2 =
            // 18. The height on the next line follows the same rule.
            EXPECT_EQ(paint.glyph->rect.Left, cell.Left + (cell.Width() / 2 - TextWidthOf(expected, text) / 2));
            EXPECT_EQ(paint.glyph->rect.Top, cell.Top + (cell.Height() / 2 - TextHeightOf(expected) / 2));
        }
    }
    // The canvas font is back to the cell's own after each glyph.
    EXPECT_EQ(grid->Canvas()->Font()->Name(), grid->Font()->Name());
}

TEST_F(DrawingTest, TheRowMarkColumnShowsAnArrowOrTickedBoxForAMarkedRow)
{
    struct Case {
        bool byCheckBoxOnly;
        String marked, unmarked;
    };
    // With ordinary marks an unmarked row shows a blank, not an empty box; boxes for both states
    // appear only when marks are set by check box alone.
    const Case cases[] = {{false, kMarkArrow, " "}, {true, kTickedBox, kEmptyBox}};
    Make(kDrawingSql, {{"czy_zaznaczono_ramka", "", 20}, {"nazwa", "Nazwa", 150}});
    frame->useCheckTexts = true;  // the row-mark column draws glyphs all the same
    MarkOnly({2});
    for (const Case& c : cases) {
        frame->marksByCheckBoxOnly = c.byCheckBoxOnly;
        Paint();
        for (int recNo : {1, 2, 3}) {
            const CellPaint paint = Painted(0, recNo);
            ASSERT_TRUE(paint.glyph) << recNo;
            EXPECT_EQ(paint.glyph->text, recNo == 2 ? c.marked : c.unmarked) << recNo;
            EXPECT_EQ(paint.glyph->font.name, "Wingdings");
            EXPECT_EQ(paint.glyph->font.charset, SYMBOL_CHARSET);
            ASSERT_TRUE(paint.text);
            EXPECT_EQ(paint.text->text, "") << "the row-mark column has no text";
        }
    }
}

TEST_F(DrawingTest, ACheckBoxValueThatIsNoNumberShowsATickedBoxAndIsLogged)
{
    Make();
    // Values such as "Warszawa - Kraków" cannot be read as a number, so every cell of this column
    // fails to convert. The ticked box is what such a cell shows.
    frame->RegisterCheckBoxColumn("nazwa", false);
    Paint();
    for (int recNo = 1; recNo <= 6; ++recNo) {
        const CellPaint paint = Painted(0, recNo);
        ASSERT_TRUE(paint.glyph) << recNo;
        EXPECT_EQ(paint.glyph->text, kTickedBox);
    }
    // Painting goes on after the failing cells.
    EXPECT_EQ(Painted(3, 1).text->text, "Przez Kielce, drogą S7.");
    ASSERT_TRUE(host->Exists("debug.log"));
    const std::string log = host->Read("debug.log");
    EXPECT_NE(log.find("CATCH | Tramka_lista_frame::RysujCheckBox : "), std::string::npos);
    EXPECT_NE(log.find("ramka_lista_drawing.cpp"), std::string::npos);
}

TEST_F(DrawingTest, ARowWhoseGuidDoesNotConvertIsPaintedUnmarkedAndItsMarkCellLogged)
{
    // The case expression has no else, so `guid` is NULL on every row but record 3, where the text
    // is no valid guid.
    Make("select id, nazwa, km, km_zagr, czas_j, opis, case when id = 3 then 'zly' end as guid "
         "from VListaSzablTras where id <= 6 order by id",
         {{"czy_zaznaczono_ramka", "", 20}, {"nazwa", "Nazwa", 150}});
    MarkOnly({2, 3});
    GoTo(1);
    Paint();
    // Record 3 was marked by its id, yet its row stays plain because the guid fails first. Only
    // two columns exist here, hence the 2.
    EXPECT_FALSE(RowHighlighted(3, 2));
    EXPECT_TRUE(RowHighlighted(2, 2));
    EXPECT_EQ(Painted(1, 3).text->text, "Warszawa - Poznań");
    // The failing mark cell falls back to the ticked box, while the properly marked record 2 shows
    // the arrow. The box is therefore a sign of the error, not of a mark.
    EXPECT_EQ(Painted(0, 3).glyph->text, kTickedBox);
    EXPECT_EQ(Painted(0, 2).glyph->text, kMarkArrow);
    EXPECT_NE(host->Read("debug.log").find("CATCH | Tramka_lista_frame::RysujCheckBox : "), std::string::npos);
}

// ---- colour and icon columns ----

TEST_F(DrawingTest, AColourColumnIsFilledWithItsValue)
{
    Make(kDrawingSql, {{"nazwa", "Nazwa", 150}, {"kolor", "Kolor", 40}});
    frame->colorColumns.Add("kolor");
    Paint();
    const std::pair<int, TColor> rows[] = {{1, 0x0000FF}, {2, 0x00FF00}, {3, 0xFF0000}};
    for (auto [recNo, colour] : rows) {
        // PaintOf keeps the last fill of the whole cell, so this proves the value's colour was
        // laid on after the ordinary background.
        const CellPaint paint = Painted(1, recNo);
        ASSERT_TRUE(paint.fill);
        EXPECT_EQ(paint.fill->brushColor, colour) << "the last fill covers the text";
    }
    EXPECT_NE(Painted(0, 1).fill->brushColor, 0x0000FF);
}

// A grey PNG picture, 2 by 2 pixels, in one stored deflate block.
std::string TinyPng()
{
    // The CRC-32 that PNG demands, worked out bit by bit. Subtracting the lowest bit from 0 gives
    // a mask of all ones or all zeros, so the polynomial is applied only when that bit was set.
    auto crc32 = [](const std::string& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char byte : bytes) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    // PNG stores its numbers with the highest byte first: 2 is written as 00 00 00 02.
    auto bigEndian = [](std::string& out, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((value >> shift) & 0xFF);
    };
    // The length counts the data alone, but the checksum covers the four-letter type and the data
    // together. Mixing the two up would make the file unreadable.
    auto chunk = [&](std::string& png, const char* type, const std::string& data) {
        bigEndian(png, static_cast<std::uint32_t>(data.size()));
        const std::string typed = type + data;
        png += typed;
        bigEndian(png, crc32(typed));
    };
    // Two rows, each a filter byte 0 followed by two grey samples. The explicit length 6 is needed
    // because the text contains zero bytes, at which a plain literal would end.
    const std::string raw("\0\x80\x80\0\x80\x80", 6);
    // The Adler-32 sum that closes a zlib stream, both halves modulo 65521. For these six bytes a
    // ends at 513 and b at 1542, which gives 0x06060201.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // The stored block carries the length of `raw` and its complement, so another picture size
    // needs both changed here as well as the size in the header.
    std::string zlib("\x78\x01\x01\x06\x00\xF9\xFF", 7);
    zlib += raw;
    bigEndian(zlib, (b << 16) | a);
    std::string header;
    bigEndian(header, 2);
    bigEndian(header, 2);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib);
    chunk(png, "IEND", "");
    return png;
}

TEST_F(DrawingTest, AnIconColumnDrawsThePictureOfItsTextBeforeTheText)
{
    Sql("update szablon_trasy set nazwa = 'Flaga (PL)' where id_sztr = 2");
    // The picture is written before the icon set is reloaded; otherwise the set would not know it.
    host->Write("gfx/icons/Flaga.png", TinyPng());
    Make();
    frame->iconSet->Reload(String());
    frame->iconColumns.Add("nazwa");
    Paint();
    for (int recNo : {1, 2}) {
        SCOPED_TRACE(recNo);
        const TRect cell = Cell(0, recNo);
        const CellPaint paint = PaintOf(grid->Canvas(), cell);
        ASSERT_TRUE(paint.text);
        // Text in an icon column starts at +22 whether or not a picture was found, so the texts of
        // the column stay in line. A picture takes +2 to +18, which leaves a gap of 4 pixels.
        EXPECT_EQ(paint.text->rect.Left, cell.Left + 22);
        if (recNo == 2) {
            ASSERT_EQ(paint.pictures.size(), 1u) << "the key is the text up to \" (\"";
            EXPECT_EQ(paint.pictures[0].rect, Rect(cell.Left + 2, cell.Top + 3, cell.Left + 18, cell.Bottom));
            EXPECT_EQ(paint.pictures[0].graphic, frame->iconSet->GetImage("Flaga"));
        } else {
            EXPECT_TRUE(paint.pictures.empty()) << "no picture for that text";
        }
    }
    EXPECT_EQ(Painted(3, 1).text->rect.Left, Cell(3, 1).Left + 8);
}

// ---- titles ----

TEST_F(DrawingTest, TheSortColumnsTitleShowsAnArrowUpAfterAnAscendingSortAndDownAfterADescendingOne)
{
    struct Case {
        const char* what;
        int sortDirection;
        bool selected;
        bool up;
    };
    // The arrow shows the order the rows are in now, so 0 draws it pointing up. Selection changes
    // the colours and not the direction.
    const Case cases[] = {
        {"ascending: the next sort descends", 0, false, true},
        {"descending: the next sort ascends", 1, false, false},
        {"ascending, on a selected column", 0, true, true},
        {"descending, on a selected column", 1, true, false},
    };
    Make();
    // Without funnels the arrow is the title's only shape.
    frame->columnFiltersOn = false;
    const TListColours& colours = frame->listColours;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->sortColumnIndex = 1;
        frame->sortDirection = c.sortDirection;
        // One entry per column; only the sorted column is then set, so column 0 can serve as the
        // plain title for comparison.
        frame->selectedColumns.assign(4, 0);
        frame->selectedColumns[1] = c.selected;
        Paint();

        const TRect title = Cell(1, 0);
        const TitlePaint paint = Title(1);
        ASSERT_TRUE(paint.fill);
        EXPECT_EQ(paint.fill->brushColor, c.selected ? colours.headerSelected : colours.headerPlain);
        ASSERT_EQ(paint.polygons.size(), 1u);
        const int x = title.Left, y = title.Top;
        // Both triangles fill the same box, from x + 5 to x + 11 and y + 8 to y + 15, with the tip
        // on the opposite side. The caption at +16 thus begins clear of them.
        const std::vector<TPoint> up{{x + 8, y + 8}, {x + 11, y + 15}, {x + 5, y + 15}};
        const std::vector<TPoint> down{{x + 8, y + 15}, {x + 11, y + 8}, {x + 5, y + 8}};
        EXPECT_EQ(paint.polygons[0].points, c.up ? up : down);
        // The arrow borrows the colour of an inactive funnel, with the second variant of that slot
        // on a selected title.
        const TColor arrow = c.selected ? colours.headerFilterInactive2 : colours.headerFilterInactive;
        EXPECT_EQ(paint.polygons[0].penColor, arrow);
        EXPECT_EQ(paint.polygons[0].brushColor, arrow);

        ASSERT_TRUE(paint.text);
        EXPECT_EQ(paint.text->text, "Czas");
        EXPECT_EQ(paint.text->rect.Left, title.Left + 16);
        EXPECT_EQ(paint.text->flags, kCellFlags);
        EXPECT_EQ(paint.text->font.color, c.selected ? colours.headerFontSelected : colours.headerFont);
        EXPECT_EQ(paint.text->brushColor, paint.fill->brushColor) << "the brush is back on the title background";

        // A title that is not sorted starts its caption 2 pixels in, without an arrow.
        const TitlePaint other = Title(0);
        EXPECT_TRUE(other.polygons.empty());
        EXPECT_EQ(other.text->rect.Left, Cell(0, 0).Left + 2);
        EXPECT_EQ(other.fill->brushColor, colours.headerPlain);
    }
    // The title font: the column's title font, two points smaller and bold.
    TFont expected;
    expected.Assign(grid->Columns()->Items(1)->Title()->Font());
    expected.SetSize(expected.Size() - 2);
    EXPECT_EQ(Title(1).text->font.height, expected.Height());
    EXPECT_TRUE(Title(1).text->font.style & fsBold);
    EXPECT_EQ(grid->Canvas()->Font()->Name(), grid->Font()->Name()) << "the canvas font is restored";
}

TEST_F(DrawingTest, TheTitleHandlerPaintsTheColumnItIsGiven)
{
    Make();
    frame->columnFiltersOn = false;
    // The record is emptied so that it holds only what the direct call of the handler draws, not
    // the titles of an earlier paint.
    grid->Canvas()->ClearOperations();
    frame->sortColumnIndex = 2;
    frame->sortDirection = 0;
    TColumn* column = grid->Columns()->Items(2);
    ASSERT_TRUE(grid->OnDrawColumnTitle);
    grid->OnDrawColumnTitle(grid, Cell(2, 0), 2, column);
    EXPECT_EQ(Title(2).text->text, "Zagr.");
    EXPECT_EQ(Title(2).polygons.size(), 1u);
    EXPECT_FALSE(Title(1).fill);

    // A column scrolled out of view has no title cell to paint.
    for (int col = 0; col < 4; ++col)
        grid->Columns()->Items(col)->SetWidth(500);
    // At 500 pixels a column the list no longer fits its window and can scroll. The next assertion
    // makes sure that it did, as otherwise column 0 would still be in view.
    grid->SetLeftCol(2);
    ASSERT_EQ(grid->LeftCol(), 2);
    grid->Canvas()->ClearOperations();
    frame->DrawColumnTitle(0);
    EXPECT_TRUE(grid->Canvas()->Operations().empty());
}

// Adds filters with chosen states to the drawing tests, so that funnels can be checked without
// filling real drop-downs.
class FunnelTest : public DrawingTest {
protected:
    // Filters for the four columns: filterable as given, on as given.
    void Filters(std::vector<bool> filterable, std::vector<bool> active)
    {
        // The old filters go first, then one is added per column in column order, because the
        // painter finds a column's filter by its index. `active` has to be at least as long as
        // `filterable`.
        frame->filterCollector->DeleteFilters();
        for (std::size_t i = 0; i < filterable.size(); ++i) {
            auto* filter = new TComboFiltr(frame->filterCollector.get(), grid->Columns()->Items(static_cast<int>(i))->FieldName());
            filter->filterable = filterable[i];
            filter->active = active[i];
            frame->filterCollector->filters.push_back(filter);
        }
    }
    static std::vector<TPoint> FunnelAt(int x0)
    {
        // The points run from the lower right of the stem around the shape; comparing vectors
        // makes that order part of the expectation. The rim spans +5 to +14 at height 8 and
        // narrows to the stem between 12 and 15. Heights are absolute, as the title row starts at
        // 0.
        return {{x0 + 10, 15}, {x0 + 10, 12}, {x0 + 14, 8}, {x0 + 5, 8}, {x0 + 9, 12}, {x0 + 9, 15}};
    }
    // Captions long enough to be cut short by their right limit.
    void LongCaptions()
    {
        for (int col = 0; col < 4; ++col)
            grid->Columns()->Items(col)->Title()->SetCaption("Bardzo długi nagłówek kolumny numer " + IntToStr(col));
    }
};

TEST_F(FunnelTest, AFilterableColumnShowsAFunnelInTheColourOfItsFilterState)
{
    Make(kDrawingSql, {{"nazwa", "Nazwa", 150}, {"czas_j", "Czas", 90}, {"rodzaj_faktury_sl", "Rodzaj", 90},
                       {"opis", "Opis", 90}});
    LongCaptions();
    // Column 0 has an inactive filter and column 1 an active one. Column 2 is filterable and
    // active but excluded by its field name, and column 3 is not filterable.
    Filters({true, true, true, false}, {false, true, true, false});
    const TListColours& colours = frame->listColours;

    struct Case {
        const char* what;
        bool selected;
        TColor inactive, active;
    };
    // Only the inactive colour depends on the selection; an active funnel keeps one colour on both
    // kinds of title.
    const Case cases[] = {
        {"not selected", false, colours.headerFilterInactive, colours.headerFilterActive},
        {"selected", true, colours.headerFilterInactive2, colours.headerFilterActive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->selectedColumns.assign(4, c.selected);
        Paint();
        for (int col = 0; col < 4; ++col) {
            SCOPED_TRACE(col);
            const TRect title = Cell(col, 0);
            const TitlePaint paint = Title(col);
            const bool funnel = col < 2;  // "rodzaj_faktury_sl" never has one, column 3 is not filterable
            ASSERT_TRUE(paint.text);
            // The dots prove the caption was really cut, so its right edge shows the limit and not
            // just the length of the text.
            EXPECT_TRUE(paint.text->text.ends_with("..."));
            if (!funnel) {
                EXPECT_TRUE(paint.polygons.empty());
                EXPECT_GT(paint.text->rect.Right, title.Right - 16) << "the caption may run to right - 1";
                EXPECT_LE(paint.text->rect.Right, title.Right - 1);
                continue;
            }
            EXPECT_LE(paint.text->rect.Right, title.Right - 16) << "the caption stops before the funnel";
            ASSERT_EQ(paint.polygons.size(), 1u);
            const TCanvasOp& shape = paint.polygons[0];
            // The funnel is placed from the title's right edge, so it moves with the column's
            // width.
            EXPECT_EQ(shape.points, FunnelAt(title.Right - frame->widthAdjustment + 1));
            const TColor colour = col == 1 ? c.active : c.inactive;
            EXPECT_EQ(shape.penColor, colour);
            EXPECT_EQ(shape.brushColor, colour);
            EXPECT_EQ(shape.penWidth, 1);
            for (const TCanvasOp& fill : paint.fills)
                EXPECT_NE(fill.brushColor, clWhite) << "white under an active funnel only in variant 3";
        }
    }
    EXPECT_TRUE(frame->HasFilterIcon(0));
    EXPECT_FALSE(frame->HasFilterIcon(2));
    EXPECT_FALSE(frame->HasFilterIcon(4)) << "beyond the filters";
    EXPECT_FALSE(frame->HasFilterIcon(-1));
}

TEST_F(FunnelTest, NoFunnelWithoutColumnFiltersOrFilterableFilters)
{
    Make();
    // Every filter could have a funnel and two are active, so their absence can only come from
    // columnFiltersOn.
    Filters({true, true, true, true}, {true, false, true, false});
    frame->columnFiltersOn = false;
    Paint();
    for (int col = 0; col < 4; ++col)
        EXPECT_TRUE(Title(col).polygons.empty()) << col;

    // As the frame is built today: the filters' drop-downs do not exist yet, so none is filterable.
    frame->columnFiltersOn = true;
    Filters({false, false, false, false}, {false, false, false, false});
    Paint();
    for (int col = 0; col < 4; ++col)
        EXPECT_TRUE(Title(col).polygons.empty()) << col;
}

TEST_F(FunnelTest, Variant3PutsAnActiveFunnelOfASelectedColumnOnWhite)
{
    SetVariant(3);
    Make();
    Filters({true, true, true, true}, {true, true, false, false});
    // With the filters above, columns 0 to 3 cover the four combinations: active and selected,
    // active only, selected only, neither.
    frame->selectedColumns = {1, 0, 1, 0};
    Paint();
    for (int col = 0; col < 4; ++col) {
        SCOPED_TRACE(col);
        const TRect title = Cell(col, 0);
        const int x0 = title.Right - frame->widthAdjustment + 1;
        const TitlePaint paint = Title(col);
        bool white = false;
        // The white patch reaches one pixel beyond the funnel's rim at the left and the top, and
        // further at the right and below. It is matched by exact place, so another white fill does
        // not count.
        for (const TCanvasOp& fill : paint.fills)
            white = white || (fill.rect == Rect(x0 + 4, 7, x0 + 16, 17) && fill.brushColor == clWhite);
        EXPECT_EQ(white, col == 0) << "active and selected";
        ASSERT_EQ(paint.polygons.size(), 1u);
    }
}

// ---- when nothing is painted ----

TEST_F(DrawingTest, NothingIsPaintedWhileBusyDisabledOrWithTheControlsOff)
{
    struct Case {
        const char* what;
        std::function<void(Tramka_testowa_frame*)> enter;
        std::function<void(Tramka_testowa_frame*)> leave;
    };
    const Case cases[] = {
        {"busy", [](Tramka_testowa_frame* f) { f->busy = true; }, [](Tramka_testowa_frame* f) { f->busy = false; }},
        {"grid disabled", [](Tramka_testowa_frame* f) { f->ListaGrid->SetEnabled(false); },
         [](Tramka_testowa_frame* f) { f->ListaGrid->SetEnabled(true); }},
        {"controls disabled", [](Tramka_testowa_frame* f) { f->Lista->DisableControls(); },
         [](Tramka_testowa_frame* f) { f->Lista->EnableControls(); }},
    };
    Make();
    // Taken before any of the states is entered, as the limit below which nothing may be drawn.
    const int dataTop = Cell(0, 1).Top;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->highlightTop = frame->highlightBottom = 0;
        c.enter(frame);
        Paint();
        for (const TCanvasOp& op : grid->Canvas()->Operations()) {
            // Lines and fills that start at the very top belong to the grid itself and are allowed
            // to reach over the rows.
            if (op.kind == TCanvasOp::Line || (op.kind == TCanvasOp::FillRect && op.rect.Top == 0))
                continue;
            EXPECT_LT(op.rect.Top, dataTop) << "only the titles: kind " << op.kind << ", text " << op.text;
        }
        EXPECT_TRUE(Title(0).text) << "titles are still painted";
        EXPECT_EQ(frame->highlightTop, 0);
        // Each state is undone and the list painted once more, which shows that the state alone
        // kept the rows away. DisableControls is counted, so it needs its matching EnableControls.
        c.leave(frame);
        Paint();
        EXPECT_TRUE(Painted(0, 1).text);
    }
}

TEST_F(DrawingTest, APendingRecordIdRefreshesTheListAndGoesToThatRecordAfterThePaint)
{
    Make();
    GoTo(2);
    // The database changes after the list was opened, so the new name can appear only through a
    // real reload.
    Sql("update szablon_trasy set nazwa = 'Gdańsk - Sopot' where id_sztr = 6");
    const int idBefore = frame->Lista->FieldByName("id")->AsInteger();
    ASSERT_NE(idBefore, 6);
    frame->pendingRecordId = 6;
    Paint();
    // The id is cleared within the paint, so a second paint before the refresh does not ask for it
    // again.
    EXPECT_EQ(frame->pendingRecordId, 0);
    EXPECT_EQ(frame->Lista->FieldByName("id")->AsInteger(), idBefore) << "no reload inside the paint";
    // The refresh waits in the message queue until here. Reloading inside the paint would change
    // the records while their rows are being drawn.
    Application->ProcessMessages();
    ASSERT_TRUE(frame->Lista->Active());
    EXPECT_EQ(frame->Lista->FieldByName("id")->AsInteger(), 6);
    EXPECT_EQ(frame->Lista->FieldByName("nazwa")->AsString(), "Gdańsk - Sopot") << "reloaded";
    EXPECT_FALSE(frame->busy);

    // The next paint shows the reloaded rows.
    Paint();
    EXPECT_EQ(Painted(0, 6).text->text, "Gdańsk - Sopot");
}

// ---- bookkeeping while painting ----

TEST_F(DrawingTest, TheFirstPaintedColumnIsTheSmallestOneShown)
{
    Make();
    for (int col = 0; col < 4; ++col)
        grid->Columns()->Items(col)->SetWidth(500);
    // 99 is larger than any column number here, so the paint has to bring it down.
    frame->firstPaintedColumn = 99;
    Paint();
    EXPECT_EQ(frame->firstPaintedColumn, 0);
    grid->SetLeftCol(2);
    // Set high again, so that the 0 left by the first paint cannot pass for the smallest column.
    frame->firstPaintedColumn = 99;
    Paint();
    EXPECT_EQ(frame->firstPaintedColumn, 2);
}

TEST_F(DrawingTest, TheHintOfAWindowWithoutParentIsCleared)
{
    Make();
    ASSERT_EQ(frame->Parent(), window->form.get());
    window->form->SetHint("Lista tras");
    Paint();
    EXPECT_EQ(window->form->Hint(), "");

    // Inside a control that has a parent, its hint stays.
    TPanel* panel = New<TPanel>(window->form.get());
    panel->SetParent(window->form.get());
    panel->SetAlign(alClient);
    panel->SetHint("Panel");
    // The frame's parent is now the panel, and the panel itself has the form as its parent, which
    // is the case where the hint is kept.
    frame->SetParent(panel);
    Paint();
    EXPECT_EQ(panel->Hint(), "Panel");
}

TEST_F(DrawingTest, ClientSummariesLayTheSummaryRowUnderTheColumnsAndCellsBelowItStayUnpainted)
{
    Make();
    frame->summaryColumns = {"km_zagr"};
    frame->PodsumowanieHeader->SetVisible(true);
    THeaderSections* sections = frame->PodsumowanieHeader->Sections();
    // The width 7 matches no column, so a section still at 7 was not touched by the paint.
    for (int i = 0; i < 4; ++i)
        sections->Add()->SetWidth(7);
    ASSERT_TRUE(frame->UsesClientSummaries());
    TPanel* panel = frame->pPanelDoRozPodsumowania;
    // Tall enough to reach up to the second data row.
    panel->SetHeight(grid->Top() + grid->ClientHeight() - 40);
    const TRect over1 = Cell(1, 1);
    frame->lastMouseX = over1.Left + 5;  // the mouse over column 1
    frame->lastMouseY = over1.Top + 5;
    Paint();

    EXPECT_EQ(panel->Width(), grid->ClientWidth());
    EXPECT_EQ(panel->Left(), grid->Left() + 1);
    // The panel's height was derived from the grid's, so the sizes cancel out: the top is 40 + 2 =
    // 42 whatever the size of the window.
    const int panelTop = grid->Top() + grid->ClientHeight() - panel->Height() + 2;
    EXPECT_EQ(panel->Top(), panelTop);
    EXPECT_EQ(frame->PodsumowanieHeader->Align(), alBottom);
    // Each section is one pixel wider than its cell.
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(sections->Items(col)->Width(), Cell(col, 1).Width() + 1) << col;
    // Rows reaching under the summary row are left unpainted.
    const int lastRow = grid->RowCount() - 1;
    for (int recNo = 1; recNo <= std::min(lastRow, 6); ++recNo)
        EXPECT_EQ(Painted(0, recNo).fill.has_value(), Cell(0, recNo).Bottom <= panelTop) << recNo;

    // Between before-scroll and after-scroll the sections are left alone.
    for (int i = 0; i < 4; ++i)
        sections->Items(i)->SetWidth(7);
    // The handlers are called directly, without moving the record, so that the paint falls between
    // the two just as during a scroll.
    frame->Lista->BeforeScroll(frame->Lista);
    EXPECT_TRUE(frame->scrolling);
    Paint();
    EXPECT_EQ(sections->Items(1)->Width(), 7);
    frame->Lista->AfterScroll(frame->Lista);
    EXPECT_FALSE(frame->scrolling);
    Paint();
    EXPECT_EQ(sections->Items(1)->Width(), Cell(1, 1).Width() + 1);
}

TEST_F(DrawingTest, WithoutClientSummariesAShownTogglePanelFollowsTheGridsWidth)
{
    Make();
    TPanel* panel = frame->pPanelDoRozPodsumowania;
    panel->SetVisible(true);
    Paint();
    // Here the panel is one pixel wider than in the summary case, and rows that lie beneath it are
    // not skipped.
    EXPECT_EQ(panel->Width(), grid->ClientWidth() + 1);
    EXPECT_EQ(panel->Top(), grid->Top() + grid->ClientHeight() - panel->Height() + 2);
    EXPECT_TRUE(Painted(0, 1).fill) << "every cell is painted";
}

}  // namespace
