// The recording canvas: what is drawn, with which pen, brush and font; text metrics; DrawText.
#include <gtest/gtest.h>

#include "vcl/graphics.h"

namespace {

TEST(Canvas, RecordsEachCallWithTheToolsInForceThen)
{
    TCanvas canvas;
    canvas.Brush()->SetColor(clYellow);
    canvas.FillRect(Rect(0, 0, 10, 10));
    canvas.Brush()->SetColor(clRed);
    canvas.Pen()->SetColor(clBlue);
    canvas.Pen()->SetWidth(2);
    canvas.Polygon({Point(0, 0), Point(5, 0), Point(2, 4)});
    canvas.Font()->SetStyle(fsBold);
    canvas.Font()->SetColor(clWhite);
    canvas.TextOut(3, 4, "Trasa");
    const auto& ops = canvas.Operations();
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, TCanvasOp::FillRect);
    EXPECT_EQ(ops[0].brushColor, clYellow);
    EXPECT_EQ(ops[1].kind, TCanvasOp::Polygon);
    EXPECT_EQ(ops[1].points.size(), 3u);
    EXPECT_EQ(ops[1].penColor, clBlue);
    EXPECT_EQ(ops[1].penWidth, 2);
    EXPECT_EQ(ops[2].kind, TCanvasOp::TextOut);
    EXPECT_EQ(ops[2].text, "Trasa");
    EXPECT_EQ(ops[2].font.color, clWhite);
    EXPECT_EQ(ops[2].font.style, fsBold);
    EXPECT_EQ(ops[2].rect.Left, 3);
}

TEST(Canvas, TextMetricsDependOnlyOnFontAndText)
{
    TFont font;
    font.SetName("Arial");
    font.SetSize(11);
    int w = TextWidthOf(font, "Warszawa");
    EXPECT_EQ(w, TextWidthOf(font, "Warszawa"));
    EXPECT_GT(TextWidthOf(font, "WWW"), TextWidthOf(font, "iii"));
    font.SetStyle(fsBold);
    EXPECT_GT(TextWidthOf(font, "Warszawa"), w);
    EXPECT_EQ(font.Size(), 11);
    EXPECT_EQ(font.Height(), -15);
    font.SetHeight(-11);
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(TextHeightOf(font), 13);
}

struct DrawCase {
    UINT flags;
    int expectedLeft;
    const char* expectedText;
};

class DrawTextTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawTextTest, PlacesAndCutsTheText)
{
    TCanvas canvas;
    RECT r{10, 0, 110, 20};
    String text = "Gdańsk";
    int width = canvas.TextWidth(text);
    DrawTextW(canvas.Handle(), win::Utf8ToUtf16(text).c_str(), -1, &r, GetParam().flags);
    ASSERT_EQ(canvas.Operations().size(), 1u);
    const TCanvasOp& op = canvas.Operations()[0];
    EXPECT_EQ(op.text, GetParam().expectedText);
    int expected = GetParam().expectedLeft;
    if (expected == -1)
        expected = 10 + (100 - width) / 2;
    if (expected == -2)
        expected = 110 - width;
    EXPECT_EQ(op.rect.Left, expected);
    EXPECT_EQ(op.flags, GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(Flags, DrawTextTest,
                         ::testing::Values(DrawCase{DT_LEFT | DT_SINGLELINE, 10, "Gdańsk"},
                                           DrawCase{DT_CENTER | DT_SINGLELINE | DT_VCENTER, -1, "Gdańsk"},
                                           DrawCase{DT_RIGHT | DT_SINGLELINE, -2, "Gdańsk"}));

TEST(Canvas, EndEllipsisCutsTextThatDoesNotFit)
{
    TCanvas canvas;
    RECT r{0, 0, 40, 20};
    DrawTextW(canvas.Handle(), u"Szczebrzeszyn - Zamość", -1, &r, DT_END_ELLIPSIS | DT_SINGLELINE);
    const TCanvasOp& op = canvas.Operations().back();
    EXPECT_TRUE(EndsStr("...", op.text));
    EXPECT_LE(canvas.TextWidth(op.text), 40);
    RECT calc{0, 0, 0, 0};
    int h = DrawTextW(canvas.Handle(), u"abc", -1, &calc, DT_CALCRECT);
    EXPECT_EQ(calc.right, canvas.TextWidth("abc"));
    EXPECT_EQ(h, canvas.TextHeight("abc"));
    EXPECT_EQ(canvas.Operations().size(), 1u);  // measuring draws nothing
}

TEST(Colors, SystemColoursResolveThroughTheSchemeAndNamesRoundTrip)
{
    EXPECT_EQ(ColorToRGB(clBtnFace), static_cast<TColor>(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
    EXPECT_EQ(clMenuHighlight, TColorOf(0xFF00001D));
    EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
    EXPECT_EQ(StringToColor("clWhite"), clWhite);
    EXPECT_EQ(StringToColor("$000000FF"), clRed);
    EXPECT_THROW(StringToColor("rozowy"), EConvertError);
}

TEST(ImageLists, DrawTheirImagesByIndexAndIntoBitmaps)
{
    TOwned<TImageList> list(New<TImageList>(nullptr));
    list->SetWidth(16);
    list->SetHeight(16);
    list->Add("lejek");
    list->Add("lejek_pelny");
    TCanvas canvas;
    list->Draw(&canvas, 4, 5, 1, false);
    list->Draw(&canvas, 4, 5, 7);  // no such image: nothing
    ASSERT_EQ(canvas.Operations().size(), 1u);
    EXPECT_EQ(canvas.Operations()[0].imageIndex, 1);
    EXPECT_FALSE(canvas.Operations()[0].enabled);
    EXPECT_EQ(canvas.Operations()[0].rect, Rect(4, 5, 20, 21));
    TBitmap glyph;
    list->GetBitmap(0, &glyph);
    EXPECT_EQ(glyph.Width(), 16);
    ASSERT_EQ(glyph.Canvas()->Operations().size(), 1u);
    EXPECT_EQ(glyph.Canvas()->Operations()[0].text, "lejek");
}

}  // namespace
