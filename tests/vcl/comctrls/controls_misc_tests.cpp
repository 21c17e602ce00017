// The progress gauge, the rich edit, the string grid's fixed colour and cells,
// the progress bar.
#include <gtest/gtest.h>

#include "vcl/comctrls.h"
#include "vcl/gauges.h"
#include "vcl/grids.h"
#include "vcl/scripted_driver.h"
#include "vcl/typinfo.h"

namespace {

std::vector<TCanvasOp> OpsOf(const TCanvas* canvas, TCanvasOp::Kind kind)
{
    std::vector<TCanvasOp> ops;
    for (const TCanvasOp& op : canvas->Operations())
        if (op.kind == kind)
            ops.push_back(op);
    return ops;
}

// ---- gauge ----

TEST(GaugeTest, TheProgressBarFillsItsShareInTheForegroundColourWithoutABorder)
{
    TOwned<TCGauge> gauge(New<TCGauge>(nullptr));
    gauge->SetBounds(0, 0, 200, 25);
    gauge->SetBorderStyle(bsNone);
    gauge->SetBackColor(clBtnFace);
    gauge->SetForeColor(4144959);
    gauge->SetMaxValue(8);
    gauge->SetProgress(2);
    EXPECT_EQ(gauge->PercentDone(), 25);
    auto fills = OpsOf(gauge->Canvas(), TCanvasOp::FillRect);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].rect, Rect(0, 0, 200, 25));
    EXPECT_EQ(fills[0].brushColor, clBtnFace);
    EXPECT_EQ(fills[1].rect, Rect(0, 0, 50, 25));
    EXPECT_EQ(fills[1].brushColor, 4144959);
    auto texts = OpsOf(gauge->Canvas(), TCanvasOp::TextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "25%");
    EXPECT_TRUE(OpsOf(gauge->Canvas(), TCanvasOp::Rectangle).empty());
    // With a border: a frame around, the bar inside it.
    gauge->SetBorderStyle(bsSingle);
    EXPECT_EQ(OpsOf(gauge->Canvas(), TCanvasOp::Rectangle).size(), 1u);
    EXPECT_EQ(OpsOf(gauge->Canvas(), TCanvasOp::FillRect)[1].rect, Rect(1, 1, 50, 24));
}

TEST(GaugeTest, TheProgressStaysInItsRangeAndTheRangeStaysOrdered)
{
    TOwned<TCGauge> gauge(New<TCGauge>(nullptr));
    struct Case {
        int set;
        int progress;
        int percent;
    } cases[] = {{-5, 0, 0}, {50, 50, 50}, {100, 100, 100}, {150, 100, 100}};
    for (const Case& c : cases) {
        gauge->SetProgress(c.set);
        EXPECT_EQ(gauge->Progress(), c.progress) << c.set;
        EXPECT_EQ(gauge->PercentDone(), c.percent) << c.set;
    }
    gauge->SetMaxValue(40);
    EXPECT_EQ(gauge->Progress(), 40);
    EXPECT_THROW(gauge->SetMaxValue(-1), EInvalidOperation);
    EXPECT_THROW(gauge->SetMinValue(41), EInvalidOperation);
    gauge->SetMinValue(40);
    EXPECT_EQ(gauge->PercentDone(), 0);
    SetPropValue(gauge.get(), "ForeColor", "4144959");
    SetPropValue(gauge.get(), "BorderStyle", "bsNone");
    EXPECT_EQ(gauge->ForeColor(), 4144959);
    EXPECT_EQ(gauge->BorderStyle(), bsNone);
}

// ---- rich edit ----

// The rich edit as the editors use it: a read-only text box that is cleared and filled.
TEST(RichEditTest, AReadOnlyRichEditIsAMemoThatIsFilledInCodeAndTakesNoTyping)
{
    auto driver = UseScriptedDriver();
    TOwned<TRichEdit> edit(New<TRichEdit>(nullptr));
    EXPECT_TRUE(edit->InheritsFrom("TCustomMemo"));
    EXPECT_EQ(edit->ClassParentName(), "TCustomRichEdit");
    EXPECT_EQ(edit->Color(), clWindow);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    SetPropValue(edit.get(), "ReadOnly", "True");
    SetPropValue(edit.get(), "ScrollBars", "ssVertical");
    EXPECT_TRUE(edit->ReadOnly());
    EXPECT_EQ(edit->ScrollBars(), ssVertical);
    edit->Lines()->Add("Uwagi do trasy");
    edit->Lines()->Add("druga linia");
    ASSERT_EQ(edit->Lines()->Count(), 2);
    EXPECT_EQ(edit->Lines()->Get(1), "druga linia");
    EXPECT_GT(changes, 0);
    SendMessageW(edit->Handle(), WM_CHAR, u'x', 0);
    EXPECT_EQ(edit->Lines()->Get(0), "Uwagi do trasy");
    changes = 0;
    edit->Clear();
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(changes, 1);
    edit->SetText("jeden\r\ndwa");
    EXPECT_EQ(edit->Lines()->Count(), 2);
    SetInteractionDriver(nullptr);
}

// ---- string grid ----

TEST(StringGridTest, FixedCellsArePaintedInTheFixedColourAndCellsHoldTheirText)
{
    TOwned<TStringGrid> grid(New<TStringGrid>(nullptr));
    grid->SetColCount(3);
    grid->SetRowCount(2);
    grid->SetFixedColor(0xF8EDE6);
    grid->SetColWidths(1, 100);
    grid->SetCells(1, 1, "Kraków");
    EXPECT_EQ(grid->Cells(1, 1), "Kraków");
    EXPECT_EQ(grid->Cells(2, 1), "");
    EXPECT_EQ(grid->CellRect(1, 1), Rect(65, 25, 165, 49));
    EXPECT_EQ(grid->CellRect(3, 0), TRect{});
    struct Case {
        int x, y;
        TGridCoord cell;
    } cases[] = {{0, 0, {0, 0}}, {64, 24, {0, 0}}, {65, 25, {1, 1}}, {166, 10, {2, 0}}, {300, 10, {-1, -1}},
                 {10, 60, {-1, -1}}};
    for (const Case& c : cases)
        EXPECT_EQ(grid->MouseCoord(c.x, c.y), c.cell) << c.x << "," << c.y;
    grid->Repaint();
    // Each cell's background: the first fill of its rectangle.
    auto background = [&](int col, int row) {
        for (const TCanvasOp& op : grid->Canvas()->Operations())
            if (op.kind == TCanvasOp::FillRect && op.rect == grid->CellRect(col, row))
                return op.brushColor;
        return clNone;
    };
    EXPECT_EQ(background(0, 0), 0xF8EDE6);
    EXPECT_EQ(background(1, 0), 0xF8EDE6);  // the fixed row
    EXPECT_EQ(background(0, 1), 0xF8EDE6);  // the fixed column
    EXPECT_EQ(background(1, 1), clWindow);
    EXPECT_EQ(background(2, 1), clWindow);
    auto texts = OpsOf(grid->Canvas(), TCanvasOp::TextOut);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const TCanvasOp& op) { return op.text == "Kraków"; }));
    // Shrinking drops the cells outside.
    grid->SetColCount(1);
    grid->SetColCount(3);
    EXPECT_EQ(grid->Cells(1, 1), "");
    EXPECT_THROW(grid->SetFixedRows(2), EInvalidOperation);
    SetPropValue(grid.get(), "FixedColor", "clSilver");
    EXPECT_EQ(grid->FixedColor(), clSilver);
}

// ---- progress bar ----

TEST(ProgressBarTest, ThePositionStaysInTheRangeAndStepItStartsOver)
{
    TOwned<TProgressBar> bar(New<TProgressBar>(nullptr));
    bar->SetMax(50);
    bar->SetPosition(70);
    EXPECT_EQ(bar->Position(), 50);
    bar->SetPosition(45);
    bar->StepIt();
    EXPECT_EQ(bar->Position(), 5);
    bar->StepBy(-20);
    EXPECT_EQ(bar->Position(), 0);
    bar->SetMin(10);
    EXPECT_EQ(bar->Position(), 10);
}

}  // namespace
