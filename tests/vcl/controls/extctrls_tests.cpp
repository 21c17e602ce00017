// Panels (the area their children get, auto-size), shapes and images.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "vcl/extctrls.h"

namespace {

using ExtCtrlsTest = ControlsTest;

struct PanelCase {
    const char* name;
    TPanelBevel outer;
    TPanelBevel inner;
    int bevelWidth;
    int borderWidth;
    TBorderStyle border;
    int clientWidth;  // of the 185 x 41 panel
    TRect childArea;  // where an alClient child goes, in client coordinates
};

class PanelAreaTest : public ControlsTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelAreaTest, ChildrenGetTheAreaInsideBorderAndBevels)
{
    const PanelCase& c = GetParam();
    auto* panel = Make<TPanel>();
    panel->SetBounds(0, 0, 185, 41);
    auto* child = Make<TPanel>(panel);
    child->SetAlign(alClient);
    panel->SetBevelOuter(c.outer);
    panel->SetBevelInner(c.inner);
    panel->SetBevelWidth(c.bevelWidth);
    panel->SetBorderWidth(c.borderWidth);
    panel->SetBorderStyle(c.border);
    EXPECT_EQ(panel->ClientWidth(), c.clientWidth);
    EXPECT_EQ(child->BoundsRect(), c.childArea);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelAreaTest,
    ::testing::Values(PanelCase{"Plain", bvNone, bvNone, 1, 0, bsNone, 185, Rect(0, 0, 185, 41)},
                      PanelCase{"RaisedByDefault", bvRaised, bvNone, 1, 0, bsNone, 185, Rect(1, 1, 184, 40)},
                      PanelCase{"BothBevelsWide", bvRaised, bvLowered, 2, 0, bsNone, 185, Rect(4, 4, 181, 37)},
                      PanelCase{"BorderWidth", bvNone, bvNone, 1, 5, bsNone, 185, Rect(5, 5, 180, 36)},
                      PanelCase{"Everything", bvRaised, bvSpace, 2, 3, bsNone, 185, Rect(7, 7, 178, 34)},
                      PanelCase{"SingleBorder", bvRaised, bvNone, 1, 0, bsSingle, 183, Rect(1, 1, 182, 38)}),
    [](const ::testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

TEST_F(ExtCtrlsTest, AnAutoSizedPanelTakesTheHeightOfItsWrappedLabels)
{
    auto* top = Make<TPanel>();
    top->SetBevelOuter(bvNone);
    top->SetAlign(alTop);
    top->SetAutoSize(true);
    auto* title = Make<TLabel>(top);
    title->SetAlign(alTop);
    title->SetCaption("Title");
    auto* description = Make<TLabel>(top);
    description->SetTop(100);
    description->SetAlign(alTop);
    description->SetWordWrap(true);
    auto* rest = Make<TPanel>();
    rest->SetAlign(alClient);
    int line = TextHeightOf(*form->Font());
    EXPECT_EQ(top->Height(), 2 * line);
    EXPECT_EQ(rest->Top(), 2 * line);
    // A longer description wraps into more lines; the panel and what is below it follow.
    String words;
    while (TextWidthOf(*form->Font(), words) < 2 * form->ClientWidth())
        words += "word ";
    description->SetCaption(words);
    int lines = static_cast<int>(description->DisplayLines().size());
    EXPECT_GE(lines, 3);
    EXPECT_EQ(description->Width(), form->ClientWidth());
    EXPECT_EQ(top->Height(), (1 + lines) * line);
    EXPECT_EQ(rest->Top(), top->Height());
    EXPECT_EQ(rest->Height(), form->ClientHeight() - top->Height());
}

TEST_F(ExtCtrlsTest, PanelPaintsItsOwnColourOnlyWithoutParentBackground)
{
    auto* panel = Make<TPanel>();
    panel->SetCaption("Suma");
    panel->SetColor(0xD28B56);
    panel->Repaint();
    auto kinds = [&] {
        std::vector<TCanvasOp::Kind> out;
        for (const TCanvasOp& op : panel->Canvas()->Operations())
            out.push_back(op.kind);
        return out;
    };
    EXPECT_EQ(kinds(), (std::vector<TCanvasOp::Kind>{TCanvasOp::FrameRect, TCanvasOp::DrawText}));
    panel->SetParentBackground(false);
    panel->Repaint();
    EXPECT_EQ(kinds().front(), TCanvasOp::FillRect);
    EXPECT_EQ(panel->Canvas()->Operations().front().brushColor, 0xD28B56);
    const TCanvasOp& text = panel->Canvas()->Operations().back();
    EXPECT_EQ(text.text, "Suma");
    EXPECT_TRUE(text.flags & DT_CENTER);
    EXPECT_TRUE(text.flags & DT_VCENTER);
}

TEST_F(ExtCtrlsTest, ShapeDrawsItsFigureWithItsBrushAndTakesMouseUp)
{
    auto* shape = Make<TShape>();
    shape->SetBounds(0, 0, 100, 60);
    shape->SetShape(stCircle);
    EXPECT_EQ(shape->FigureRect(), Rect(20, 0, 80, 60));
    shape->SetShape(stRectangle);
    shape->Pen()->SetWidth(3);
    EXPECT_EQ(shape->FigureRect(), Rect(1, 1, 99, 59));
    shape->Brush()->SetColor(9870591);
    shape->Repaint();
    ASSERT_EQ(shape->Canvas()->Operations().size(), 1u);
    const TCanvasOp& op = shape->Canvas()->Operations()[0];
    EXPECT_EQ(op.kind, TCanvasOp::Rectangle);
    EXPECT_EQ(op.brushColor, 9870591);
    EXPECT_EQ(op.penWidth, 3);
    int ups = 0;
    shape->OnMouseUp = [&](TObject*, TMouseButton button, TShiftState, int x, int y) {
        EXPECT_EQ(button, mbLeft);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 20);
        ++ups;
    };
    UserClickAt(shape, 10, 20);
    EXPECT_EQ(ups, 1);
}

struct ImageCase {
    const char* name;
    int pictureWidth, pictureHeight;
    bool stretch, proportional, center;
    TRect expected;  // in the 100 x 100 image
};

class ImagePlacementTest : public ControlsTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ImagePlacementTest, PlacesThePictureAsAsked)
{
    const ImageCase& c = GetParam();
    auto* image = Make<TImage>();
    image->SetBounds(0, 0, 100, 100);
    auto* bitmap = New<TBitmap>();
    bitmap->SetSize(c.pictureWidth, c.pictureHeight);
    image->Picture()->SetGraphic(bitmap);
    image->SetStretch(c.stretch);
    image->SetProportional(c.proportional);
    image->SetCenter(c.center);
    EXPECT_EQ(image->DestRect(), c.expected);
    image->Repaint();
    ASSERT_EQ(image->Canvas()->Operations().size(), 1u);
    const TCanvasOp& op = image->Canvas()->Operations()[0];
    bool natural = c.expected.Width() == c.pictureWidth && c.expected.Height() == c.pictureHeight;
    EXPECT_EQ(op.kind, natural ? TCanvasOp::Draw : TCanvasOp::StretchDraw);
    EXPECT_EQ(op.rect, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImagePlacementTest,
    ::testing::Values(ImageCase{"NaturalSize", 200, 100, false, false, false, Rect(0, 0, 200, 100)},
                      ImageCase{"Stretched", 200, 100, true, false, false, Rect(0, 0, 100, 100)},
                      ImageCase{"ProportionalShrinksALargePicture", 200, 100, false, true, false, Rect(0, 0, 100, 50)},
                      ImageCase{"ProportionalCentred", 200, 100, false, true, true, Rect(0, 25, 100, 75)},
                      ImageCase{"ProportionalTall", 50, 200, true, true, true, Rect(37, 0, 62, 100)},
                      ImageCase{"SmallPictureStaysSmall", 50, 20, false, true, true, Rect(25, 40, 75, 60)}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

TEST_F(ExtCtrlsTest, ClearedPictureDrawsNothing)
{
    auto* image = Make<TImage>();
    auto* bitmap = New<TBitmap>();
    bitmap->SetSize(10, 10);
    image->Picture()->SetGraphic(bitmap);
    image->Picture()->Clear();
    image->Repaint();
    EXPECT_TRUE(image->Canvas()->Operations().empty());
    EXPECT_EQ(image->DestRect(), Rect(0, 0, 0, 0));
}

}  // namespace
