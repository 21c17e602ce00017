// The list view as the filter drop-down's check list uses it: report style, one auto-sized
// column, no headers, small images, rows supplied by OnData, custom-drawn fonts, the item under
// the mouse, keys and scrolling.
#include <gtest/gtest.h>

#include "vcl/comctrls.h"
#include "vcl/scripted_driver.h"
#include "vcl/typinfo.h"

namespace {

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = UseScriptedDriver();
        form = New<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 400, 300);
        form->Show();
        images = New<TImageList>(form);
        for (const char* image : {"unchecked", "checked", "partial"})
            images->Add(image);
        lv = New<TListView>(form);
        lv->SetParent(form);
        lv->SetBounds(0, 0, 200, 170);
        lv->SetViewStyle(vsReport);
        lv->SetReadOnly(true);
        lv->Columns()->Add()->SetAutoSize(true);
        lv->SetShowColumnHeaders(false);
        lv->SetSmallImages(images);
        lv->SetOwnerData(true);
        lv->SetFlatScrollBars(true);
        lv->SetDoubleBuffered(true);
        lv->Font()->SetSize(8);
        lv->OnData = [this](TObject*, TListItem* item) {
            ++dataCalls;
            item->SetCaption("value " + IntToStr(item->Index()));
            item->SetImageIndex(item->Index() % 3);
        };
    }
    void TearDown() override
    {
        form->Free();
        SetInteractionDriver(nullptr);
    }
    void Key(WORD key)
    {
        SendMessageW(lv->Handle(), WM_KEYDOWN, key, 0);
        SendMessageW(lv->Handle(), WM_KEYUP, key, 0);
    }
    String CaptionAt(int x, int y)
    {
        TListItem* item = lv->GetItemAt(x, y);
        return item ? item->Caption() : String("-");
    }

    std::shared_ptr<TScriptedDriver> driver;
    TForm* form = nullptr;
    TImageList* images = nullptr;
    TListView* lv = nullptr;
    int dataCalls = 0;
};

TEST_F(ListViewTest, RowsComeFromOnDataAndThePointMapsToTheRowUnderIt)
{
    lv->Items()->SetCount(50);
    ASSERT_EQ(lv->Items()->Count(), 50);
    EXPECT_EQ(lv->RowHeight(), 17);
    EXPECT_EQ(lv->VisibleRowCount(), 10);
    struct Case {
        int x, y;
        const char* caption;
    } cases[] = {
        {5, 5, "value 0"},  {5, 16, "value 0"},  {5, 17, "value 1"},  {199, 3 * 17 + 1, "value 3"},
        {200, 5, "-"},      {5, 170, "-"},       {-1, 5, "-"},        {5, -1, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionAt(c.x, c.y), c.caption) << c.x << "," << c.y;
    EXPECT_EQ(lv->Items()->Item(3)->DisplayRect(drBounds), Rect(0, 51, 200, 68));
    EXPECT_EQ(lv->Items()->Item(3)->DisplayRect(drIcon), Rect(2, 51, 18, 68));
    EXPECT_THROW(lv->Items()->Item(50), EListError);

    // Fewer rows than fit: the point below the last one holds nothing.
    lv->Items()->SetCount(3);
    EXPECT_EQ(CaptionAt(5, 3 * 17 + 1), "-");
    EXPECT_THROW(lv->Items()->Add(), EInvalidOperation);
}

TEST_F(ListViewTest, ScrollMessagesMoveTheTopRowAndSbTopGoesBackToTheFirst)
{
    lv->Items()->SetCount(50);
    struct Case {
        WPARAM request;
        int top;
    } cases[] = {
        {SB_PAGEDOWN, 10}, {SB_LINEDOWN, 11}, {SB_LINEUP, 10}, {SB_BOTTOM, 40}, {SB_PAGEDOWN, 40},
        {MAKELONG(SB_THUMBPOSITION, 25), 25}, {SB_TOP, 0},     {SB_LINEUP, 0},
    };
    for (const Case& c : cases) {
        SendMessageW(lv->Handle(), WM_VSCROLL, c.request, 0);
        ASSERT_NE(lv->TopItem(), nullptr);
        EXPECT_EQ(lv->TopItem()->Index(), c.top) << c.request;
    }
    SendMessageW(lv->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(CaptionAt(5, 5), "value 10");
    EXPECT_EQ(lv->Items()->Item(10)->DisplayRect(drBounds).Top, 0);
    // Fewer rows than fit never scroll.
    lv->Items()->SetCount(5);
    EXPECT_EQ(lv->TopItem()->Index(), 0);
    SendMessageW(lv->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(lv->TopItem()->Index(), 0);
}

TEST_F(ListViewTest, TheColumnScrollsSidewaysAndSbLeftScrollsFullyLeft)
{
    lv->Items()->SetCount(5);
    TListColumn* column = lv->Columns()->Items(0);
    EXPECT_EQ(column->Width(), 200);
    // Switching the auto size off keeps the width; a wider column scrolls.
    column->SetAutoSize(false);
    EXPECT_EQ(column->Width(), 200);
    column->SetWidth(500);
    EXPECT_EQ(lv->ContentWidth(), 500);
    lv->Scroll(50, 0);
    EXPECT_EQ(lv->Items()->Item(0)->DisplayRect(drBounds), Rect(-50, 0, 450, 17));
    SendMessageW(lv->Handle(), WM_HSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(lv->Items()->Item(0)->DisplayRect(drBounds).Left, -300);
    SendMessageW(lv->Handle(), WM_HSCROLL, SB_TOP, 0);
    EXPECT_EQ(lv->Items()->Item(0)->DisplayRect(drBounds).Left, 0);
    // A narrower column: a point right of it is on no item.
    column->SetWidth(120);
    EXPECT_EQ(CaptionAt(119, 5), "value 0");
    EXPECT_EQ(CaptionAt(125, 5), "-");
}

TEST_F(ListViewTest, AReleasedMouseButtonReportsThePointAndTheItemThereIsFound)
{
    lv->Items()->SetCount(5);
    std::vector<String> toggled;
    lv->OnMouseUp = [&](TObject*, TMouseButton button, TShiftState, int x, int y) {
        if (button != mbLeft)
            return;
        TListItem* item = lv->GetItemAt(x, y);
        toggled.push_back(item ? item->Caption() : String("none"));
    };
    auto click = [&](int x, int y) {
        SendMessageW(lv->Handle(), WM_LBUTTONDOWN, 1, PointToLParam(x, y));
        SendMessageW(lv->Handle(), WM_LBUTTONUP, 0, PointToLParam(x, y));
    };
    click(10, 2 * 17 + 5);
    EXPECT_EQ(lv->ItemIndex(), 2);
    EXPECT_TRUE(lv->Focused());
    click(10, 120);
    EXPECT_EQ(lv->ItemIndex(), -1);
    std::vector<String> expected = {"value 2", "none"};
    EXPECT_EQ(toggled, expected);
    // The program clears the selection after a toggle.
    click(10, 5);
    ASSERT_NE(lv->Selected(), nullptr);
    EXPECT_EQ(lv->Selected()->Caption(), "value 0");
    lv->ClearSelection();
    EXPECT_EQ(lv->Selected(), nullptr);
    EXPECT_EQ(lv->SelCount(), 0);
    // A disabled list takes no clicks.
    lv->SetEnabled(false);
    click(10, 5);
    EXPECT_EQ(toggled.size(), 3u);
}

TEST_F(ListViewTest, KeysMoveTheSelectionAfterOnKeyDownUnlessItTakesTheKey)
{
    lv->Items()->SetCount(30);
    std::vector<WORD> ups;
    bool swallow = false;
    lv->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        if (swallow)
            key = 0;
    };
    lv->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { ups.push_back(key); };
    Key(VK_DOWN);
    EXPECT_EQ(lv->ItemIndex(), 0);
    Key(VK_DOWN);
    EXPECT_EQ(lv->ItemIndex(), 1);
    Key(VK_END);
    EXPECT_EQ(lv->ItemIndex(), 29);
    EXPECT_EQ(lv->TopItem()->Index(), 20);
    Key(VK_PRIOR);
    EXPECT_EQ(lv->ItemIndex(), 20);
    Key(VK_HOME);
    EXPECT_EQ(lv->ItemIndex(), 0);
    EXPECT_EQ(lv->TopItem()->Index(), 0);
    swallow = true;
    Key(VK_DOWN);
    EXPECT_EQ(lv->ItemIndex(), 0);
    EXPECT_EQ(ups.size(), 6u);
    EXPECT_EQ(ups.back(), VK_DOWN);
}

TEST_F(ListViewTest, CustomDrawingColoursTheTextOfTheRowsTheHandlerChooses)
{
    lv->Items()->SetCount(4);
    const TColor grey = 0x808080;
    std::vector<TCustomDrawState> states;
    lv->OnCustomDrawItem = [&](TCustomListView* sender, TListItem* item, TCustomDrawState state, bool& defaultDraw) {
        states.push_back(state);
        sender->Canvas()->Font()->SetColor(item->Index() % 2 ? grey : clBlack);
        defaultDraw = item->Index() != 3;
    };
    lv->SetItemIndex(1);
    dataCalls = 0;
    states.clear();
    lv->Repaint();
    EXPECT_EQ(dataCalls, 4);
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[1], cdsSelected | cdsFocused);
    EXPECT_EQ(states[0], 0);
    struct Seen {
        String text;
        TColor color;
    };
    std::vector<Seen> texts;
    std::vector<int> icons;
    for (const TCanvasOp& op : lv->Canvas()->Operations()) {
        if (op.kind == TCanvasOp::TextOut)
            texts.push_back({op.text, op.font.color});
        if (op.kind == TCanvasOp::ImageListDraw) {
            EXPECT_EQ(op.imageList, images);
            icons.push_back(op.imageIndex);
        }
    }
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "value 0");
    EXPECT_EQ(texts[0].color, clBlack);
    EXPECT_EQ(texts[1].text, "value 1");
    EXPECT_EQ(texts[1].color, grey);
    EXPECT_EQ(texts[2].text, "value 2");
    EXPECT_EQ(icons, (std::vector<int>{0, 1, 2}));
}

TEST_F(ListViewTest, StoredItemsKeepTheirSelectionWhenOthersGo)
{
    lv->SetOwnerData(false);
    for (const char* c : {"a", "b", "c"})
        lv->Items()->Add()->SetCaption(c);
    lv->Items()->Item(2)->SetSelected(true);
    lv->Items()->Delete(0);
    EXPECT_EQ(lv->ItemIndex(), 1);
    ASSERT_NE(lv->Selected(), nullptr);
    EXPECT_EQ(lv->Selected()->Caption(), "c");
    EXPECT_EQ(lv->Items()->Item(1)->Index(), 1);
    lv->Items()->Insert(0)->SetCaption("z");
    EXPECT_EQ(lv->Selected()->Caption(), "c");
    EXPECT_EQ(lv->ItemIndex(), 2);
    lv->Items()->Clear();
    EXPECT_EQ(lv->Selected(), nullptr);
    EXPECT_EQ(lv->Items()->Count(), 0);
}

TEST_F(ListViewTest, RowHeightFollowsTheFontAndTheImagesAndHeadersComeFirst)
{
    struct Case {
        int fontSize;
        bool images;
        int rowHeight;
    } cases[] = {{8, true, 17}, {8, false, 17}, {12, false, 23}, {6, true, 17}, {6, false, 14}};
    for (const Case& c : cases) {
        lv->Font()->SetSize(c.fontSize);
        lv->SetSmallImages(c.images ? images : nullptr);
        EXPECT_EQ(lv->RowHeight(), c.rowHeight) << c.fontSize << " " << c.images;
    }
    lv->Font()->SetSize(8);
    lv->Items()->SetCount(3);
    lv->SetShowColumnHeaders(true);
    EXPECT_EQ(lv->HeaderHeight(), 17);
    EXPECT_EQ(CaptionAt(5, 5), "-");
    EXPECT_EQ(CaptionAt(5, 18), "value 0");
    SetPropValue(lv, "ShowColumnHeaders", "False");
    SetPropValue(lv, "ViewStyle", "vsList");
    EXPECT_EQ(lv->ViewStyle(), vsList);
    EXPECT_EQ(lv->HeaderHeight(), 0);
    EXPECT_EQ(GetPropValue(lv, "FlatScrollBars"), "True");
    images->Free();
    EXPECT_EQ(lv->SmallImages(), nullptr);
}

}  // namespace
