// The status bar's own panels, read back from what its canvas records when it paints (the export's
// percent bar, the loading text), and the list's scroll handlers: the grid's selection, the
// highlighted row, the repaint and the delete command following the current row.
#include <optional>
#include <vector>

#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

constexpr const char* kSegmentsSql = "select id, nazwa, skad, dokad, km from VListaSzablTras where id <= 6";
// The row with id 2 is the one system row; the delete command test depends on that.
constexpr const char* kSystemRowsSql =
    "select id, nazwa, skad, dokad, km, case when id = 2 then 1 else 0 end as system "
    "from VListaSzablTras where id <= 6";

// Where a drawing call starts: a text may run past its panel's right edge.
bool Inside(const TRect& r, const TRect& area)
{
    // The right edge is included on purpose. At 100 % the white part of the export bar is an empty
    // rectangle starting exactly at panel.Right, and with a strict comparison the test would find
    // one fill instead of two. An operation of a neighbouring panel starting at that same place
    // would be counted as well.
    return r.Left >= area.Left && r.Left <= area.Right && r.Top >= area.Top && r.Top < area.Bottom;
}

std::vector<TCanvasOp> OpsInside(const TCanvas* canvas, const TRect& area, TCanvasOp::Kind kind)
{
    // Keeps the order of drawing, so the tests can tell the first fill from the second by index.
    std::vector<TCanvasOp> ops;
    for (const TCanvasOp& op : canvas->Operations())
        if (op.kind == kind && Inside(op.rect, area))
            ops.push_back(op);
    return ops;
}

class StatusTest : public RamkaTest {
protected:
    void TearDown() override
    {
        // The window goes first, while the base fixture it was built on is still set up.
        window.reset();
        RamkaTest::TearDown();
    }

    Tramka_testowa_frame* Make(const String& sql = kSegmentsSql)
    {
        window = std::make_unique<TestListWindow>(sql);
        // These pointers are borrowed from the window and die with it; a further call to Make
        // replaces them.
        frame = window->frame;
        window->SetUp();
        bar = frame->StatusBar;
        grid = frame->ListaGrid;
        return frame;
    }

    TStatusPanel* Panel(int index) const { return bar->Panels()->Items(index); }
    std::vector<TCanvasOp> InPanel(int index, TCanvasOp::Kind kind) const
    {
        return OpsInside(bar->Canvas(), bar->PanelRect(index), kind);
    }

    // Whether every cell of the grid row was filled on the highlight background.
    bool RowHighlighted(int row) const
    {
        // Stays false for a grid without columns, so an empty grid does not count as highlighted.
        bool any = false;
        for (int col = 0; col < grid->Columns()->Count(); ++col) {
            // Columns are counted without the grid's own leading cells, while CellRect takes raw
            // positions, hence the conversion. The row passed in is already a raw one, as
            // grid->Row() gives it.
            const TRect cell = grid->CellRect(grid->DataToRawColumn(col), row);
            std::optional<TCanvasOp> fill;
            // Runs through all operations and keeps the last match, because a later fill covers an
            // earlier one in the same cell.
            for (const TCanvasOp& op : grid->Canvas()->Operations())
                if (op.kind == TCanvasOp::FillRect && op.rect == cell)
                    fill = op;
            if (!fill || fill->brushColor != frame->listColours.rowSelected)
                return false;
            any = true;
        }
        return any;
    }

    std::unique_ptr<TestListWindow> window;
    Tramka_testowa_frame* frame = nullptr;
    TStatusBar* bar = nullptr;
    TQVRDBGrid* grid = nullptr;
};

// ---- the export's percent bar ----

TEST_F(StatusTest, TheExportPanelShowsThePercentAsANavyBarWithItsNumberCentred)
{
    struct Case {
        const char* text;
        int percent;
        TColor textColour;
    };
    // The number's colour changes between 44 and 45, where the bar gets near the text in the
    // middle. An empty text and one that is not a number both count as 0.
    const Case cases[] = {
        {"0", 0, clBlack},   {"44", 44, clBlack}, {"45", 45, clYellow},
        {"100", 100, clYellow}, {"", 0, clBlack},   {"abc", 0, clBlack},
    };
    Make();
    frame->exporting = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Panel(2)->SetText(c.text);  // paints the bar at once
        const TRect panel = bar->PanelRect(2);
        // The division drops the fraction: a panel 50 wide at 45 % gives 2250 / 100 = 22.
        const int x = panel.Left + panel.Width() * c.percent / 100;

        const std::vector<TCanvasOp> fills = InPanel(2, TCanvasOp::FillRect);
        // Nothing is cleared between the rounds here, so the exact counts hold only while the
        // record covers the last paint alone.
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(fills[0].rect, Rect(panel.Left, panel.Top, x, panel.Bottom));
        EXPECT_EQ(fills[0].brushColor, clNavy);
        EXPECT_EQ(fills[1].rect, Rect(x, panel.Top, panel.Right, panel.Bottom));
        EXPECT_EQ(fills[1].brushColor, clWhite);

        const std::vector<TCanvasOp> texts = InPanel(2, TCanvasOp::TextOut);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, IntToStr(c.percent) + " %");
        EXPECT_EQ(texts[0].font.color, c.textColour);
        EXPECT_EQ(texts[0].font.name, bar->Font()->Name());
        EXPECT_EQ(texts[0].brushStyle, bsClear);
        EXPECT_EQ(texts[0].rect.Top, panel.Top);
        // Both halves are rounded down separately. For a panel 100 wide and a text 31 wide the
        // offset is 50 - 15 = 35, whereas (100 - 31) / 2 would give 34.
        EXPECT_EQ(texts[0].rect.Left, panel.Left + panel.Width() / 2 - texts[0].rect.Width() / 2);

        const std::vector<TCanvasOp> frames = InPanel(2, TCanvasOp::Rectangle);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].rect, panel);
        EXPECT_EQ(frames[0].penColor, clNavy);
        EXPECT_EQ(frames[0].penStyle, psSolid);
        EXPECT_EQ(frames[0].brushStyle, bsClear);
    }
}

TEST_F(StatusTest, OutsideAnExportThePercentPanelIsLeftBlank)
{
    Make();
    // The same text that draws a yellow number during an export; only the exporting flag differs.
    Panel(2)->SetText("45");
    EXPECT_TRUE(InPanel(2, TCanvasOp::TextOut).empty());
    EXPECT_TRUE(InPanel(2, TCanvasOp::Rectangle).empty());
    // The bar may still fill its background, so fills are allowed as long as they are not navy.
    for (const TCanvasOp& fill : InPanel(2, TCanvasOp::FillRect))
        EXPECT_NE(fill.brushColor, clNavy);
}

// ---- the loading panel ----

TEST_F(StatusTest, WhileTheListLoadsTheLoadingPanelShowsItsTextOrTheLoadingText)
{
    struct Case {
        const char* what;
        const char* panelText;
        bool fullyLoaded;
        // Without a value, no text at all may be drawn, which differs from drawing an empty one.
        std::optional<String> shown;
    };
    const String loading = GetResourceText("Resstrings_IDS_ramka_Wczytywanie_danych") + "...";
    const Case cases[] = {
        {"no text of its own", "", false, loading},
        {"its own text", "Wczytano 120", false, String("Wczytano 120")},
        {"loaded", "", true, std::nullopt},
    };
    Make();
    // An empty resource would leave only the dots, and the comparison below would then prove
    // little.
    ASSERT_NE(loading, "...");
    // As an asynchronous load sets it.
    Panel(0)->SetStyle(psOwnerDraw);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->fullyLoaded = c.fullyLoaded;
        Panel(0)->SetText(c.panelText);
        // Painting is forced because changing fullyLoaded draws nothing by itself, and a text
        // equal to the old one need not cause a paint.
        bar->Repaint();
        const std::vector<TCanvasOp> texts = InPanel(0, TCanvasOp::TextOut);
        if (!c.shown) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, *c.shown);
        EXPECT_EQ(texts[0].rect.Left, bar->PanelRect(0).Left + 20);
        EXPECT_EQ(texts[0].rect.Top, bar->PanelRect(0).Top);
        EXPECT_EQ(texts[0].brushStyle, bsClear);
    }
}

// ---- scrolling ----

TEST_F(StatusTest, AfterAScrollTheNewCurrentRowIsTheOneHighlighted)
{
    Make();
    frame->rowMarks.Clear();
    frame->Lista->SetRecNo(2);
    // Has to be read between the two moves: it is the row whose highlight must be gone after the
    // second.
    const int previousRow = grid->Row();
    frame->Lista->SetRecNo(4);
    grid->Repaint();

    EXPECT_TRUE(RowHighlighted(grid->Row())) << "every cell, not only those from the focused one on";
    EXPECT_FALSE(RowHighlighted(previousRow));
    EXPECT_EQ(grid->SelectedRows()->Count(), 1);
    EXPECT_TRUE(grid->SelectedRows()->CurrentRowSelected());
}

TEST_F(StatusTest, AScrollResetsTheHighlightAndRepaintsOnlyWhenTheFrameIsNotBusy)
{
    struct Case {
        const char* what;
        bool busy;
        bool fullyLoaded;
        bool reset;
        bool painted;
    };
    // A busy frame skips both the reset and the repaint. A frame still loading resets but does not
    // repaint.
    const Case cases[] = {
        {"idle and loaded", false, true, true, true},
        {"idle, still loading", false, false, true, false},
        {"walking its rows", true, true, false, false},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Moves to the start before the flags and markers are set, since this may scroll too and
        // would disturb them.
        frame->Lista->First();
        frame->busy = c.busy;
        frame->fullyLoaded = c.fullyLoaded;
        // 777 is a marker that tells three outcomes apart: it stays if nothing was reset, becomes
        // 0 after a reset without a paint, and takes some other value once a paint has worked out
        // the highlight again.
        frame->highlightTop = frame->highlightBottom = 777;
        // Forgets the paints of the preparation, so anything recorded afterwards comes from
        // Next().
        grid->Canvas()->ClearOperations();

        frame->Lista->Next();

        const bool painted = !grid->Canvas()->Operations().empty();
        EXPECT_EQ(painted, c.painted);
        if (!c.reset) {
            EXPECT_EQ(frame->highlightTop, 777);
        } else if (painted) {
            EXPECT_NE(frame->highlightTop, 777) << "painted again from a reset highlight";
        } else {
            EXPECT_EQ(frame->highlightTop, 0);
        }
        EXPECT_FALSE(frame->scrolling);
        EXPECT_TRUE(grid->SelectedRows()->CurrentRowSelected()) << "even while busy";
        EXPECT_EQ(grid->SelectedRows()->Count(), 1);
    }
    // The last case leaves the flag set; it is taken back before the window is destroyed.
    frame->busy = false;
}

TEST_F(StatusTest, BetweenTheScrollHandlersTheFrameCountsAsScrolling)
{
    Make();
    bool seen = false;
    TDataSetNotifyEvent before = frame->Lista->BeforeScroll;
    frame->Lista->BeforeScroll = [&](TDataSet* dataSet) {
        // The frame's own handler runs first, so the sample shows the state it leaves for the rest
        // of the scroll.
        before(dataSet);
        seen = frame->scrolling;
    };
    frame->Lista->Next();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(frame->scrolling);
}

TEST_F(StatusTest, TheDeleteCommandFollowsTheCurrentRowOnAListWithSystemRows)
{
    Make(kSystemRowsSql);
    frame->hasSystemRows = true;
    frame->SetAccessMode(1);
    // Going 2, 3, 2 makes the command change in both directions: off on the system row, on for the
    // ordinary one, and off again.
    for (int id : {2, 3, 2}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(LocateById(frame->Lista, id, "id"));
        EXPECT_EQ(frame->usun->Enabled(), id != 2);
        EXPECT_EQ(frame->pusun->Enabled(), id != 2);
    }
}

}  // namespace
