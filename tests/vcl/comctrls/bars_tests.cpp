// Status bar panels and their owner drawing, tool bars with their layout, clicks and drop-down
// menus, header sections.
#include <gtest/gtest.h>

#include "vcl/comctrls.h"
#include "vcl/scripted_driver.h"
#include "vcl/typinfo.h"

namespace {

class BarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = UseScriptedDriver();
        form = New<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 500, 300);
    }
    void TearDown() override
    {
        form->Free();
        SetInteractionDriver(nullptr);
    }
    void Click(TWinControl* c, int x, int y)
    {
        SendMessageW(c->Handle(), WM_LBUTTONDOWN, 1, PointToLParam(x, y));
        SendMessageW(c->Handle(), WM_LBUTTONUP, 0, PointToLParam(x, y));
    }
    std::shared_ptr<TScriptedDriver> driver;
    TForm* form = nullptr;
};

// ---- status bar ----

class StatusBarTest : public BarTest {
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        bar = New<TStatusBar>(form);
        bar->SetParent(form);
        bar->Font()->SetName("Segoe UI");
        // The list frame's four panels.
        for (int w : {110, 120, 100, 50})
            bar->Panels()->Add()->SetWidth(w);
        bar->Panels()->Items(2)->SetStyle(psOwnerDraw);
        bar->OnDrawPanel = [this](TStatusBar* sb, TStatusPanel* panel, const TRect& rect) {
            draws.push_back({panel->Index(), rect, sb->Canvas()->Font()->Name(), sb->Canvas()->Brush()->Color()});
            sb->Canvas()->Brush()->SetColor(clNavy);
            sb->Canvas()->FillRect(Rect(rect.Left, rect.Top, rect.Left + 10, rect.Bottom));
        };
    }
    struct Draw {
        int panel;
        TRect rect;
        String font;
        TColor brush;
    };
    TStatusBar* bar = nullptr;
    std::vector<Draw> draws;
};

TEST_F(StatusBarTest, PanelsLieSideBySideAndTheLastReachesTheRightEdge)
{
    EXPECT_EQ(bar->BoundsRect(), Rect(0, 281, 500, 300));
    const TRect expected[] = {Rect(0, 2, 110, 19), Rect(110, 2, 230, 19), Rect(230, 2, 330, 19),
                              Rect(330, 2, 500, 19)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar->PanelRect(i), expected[i]) << i;
    EXPECT_EQ(bar->PanelRect(4), TRect{});
    EXPECT_THROW(bar->Panels()->Items(4), EListError);
}

TEST_F(StatusBarTest, ChangingTextRepaintsAtOnceAndOwnerDrawnPanelsDrawOnTheBarsCanvas)
{
    draws.clear();
    bar->Panels()->Items(2)->SetText("45");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].panel, 2);
    EXPECT_EQ(draws[0].rect, Rect(230, 2, 330, 19));
    EXPECT_EQ(draws[0].font, "Segoe UI");
    EXPECT_EQ(draws[0].brush, clBtnFace);
    // What the handler drew is on the canvas, after the text of the text panels.
    const auto& ops = bar->Canvas()->Operations();
    auto navy = std::find_if(ops.begin(), ops.end(), [](const TCanvasOp& op) {
        return op.kind == TCanvasOp::FillRect && op.brushColor == clNavy;
    });
    ASSERT_NE(navy, ops.end());
    EXPECT_EQ(navy->rect, Rect(230, 2, 240, 19));

    // The same text again repaints nothing; the export's "0.0001" then "0" forces a repaint.
    draws.clear();
    bar->Panels()->Items(2)->SetText("45");
    EXPECT_TRUE(draws.empty());
    bar->Panels()->Items(2)->SetText("0.0001");
    bar->Panels()->Items(2)->SetText("0");
    EXPECT_EQ(draws.size(), 2u);
    // Refresh paints again without a change.
    draws.clear();
    bar->Refresh();
    EXPECT_EQ(draws.size(), 1u);
}

TEST_F(StatusBarTest, TextPanelsShowTheirTextAndChangesInsideAnUpdateRepaintOnce)
{
    draws.clear();
    bar->Panels()->BeginUpdate();
    bar->Panels()->Items(0)->SetText("Wczytywanie...");
    bar->Panels()->Items(1)->SetText("12 / 3");
    EXPECT_TRUE(draws.empty());
    bar->Panels()->EndUpdate();
    EXPECT_EQ(draws.size(), 1u);
    std::vector<String> texts;
    for (const TCanvasOp& op : bar->Canvas()->Operations())
        if (op.kind == TCanvasOp::TextOut)
            texts.push_back(op.text);
    // Panel 2 is owner-drawn: its handler draws it, not its text.
    std::vector<String> expected = {"Wczytywanie...", "12 / 3", ""};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(bar->Panels()->Items(1)->Text(), "12 / 3");
}

TEST_F(StatusBarTest, AnErrorInTheDrawHandlerGoesToTheApplicationAndPaintingGoesOn)
{
    Application->SetTitle("Marvex");
    bar->OnDrawPanel = [](TStatusBar*, TStatusPanel*, const TRect&) { throw EConvertError("'x' is not a number"); };
    EXPECT_NO_THROW(bar->Panels()->Items(2)->SetText("x"));
    ASSERT_EQ(driver->Boxes().size(), 1u);
    EXPECT_EQ(driver->Boxes()[0].caption, "Marvex");
    int calls = 0;
    bar->OnDrawPanel = [&](TStatusBar*, TStatusPanel*, const TRect&) { ++calls; };
    bar->Repaint();
    EXPECT_EQ(calls, 1);
}

TEST_F(StatusBarTest, ADrawHandlerThatChangesAPanelDoesNotPaintInsideItsOwnPaint)
{
    int calls = 0;
    bar->OnDrawPanel = [&](TStatusBar* sb, TStatusPanel*, const TRect&) {
        ++calls;
        sb->Panels()->Items(0)->SetText("text " + IntToStr(calls));
    };
    bar->Repaint();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bar->Panels()->Items(0)->Text(), "text 1");
}

// ---- tool bar ----

class ToolBarTest : public BarTest {
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        bar = New<TToolBar>(form);
        bar->SetParent(form);
        bar->SetButtonHeight(30);
        bar->SetButtonWidth(39);
    }
    TToolButton* Button(const String& name, int image)
    {
        TToolButton* b = New<TToolButton>(form);
        b->SetName(name);
        b->SetImageIndex(image);
        b->SetParent(bar);
        b->OnClick = [this, name](TObject*) { clicks.push_back(name); };
        return b;
    }
    TToolBar* bar = nullptr;
    std::vector<String> clicks;
};

TEST_F(ToolBarTest, ButtonsLieSideBySideInTheirOrderAtTheButtonSize)
{
    TToolButton* nowy = Button("nowy", 0);
    TToolButton* edycja = Button("edycja", 1);
    TToolButton* sep = Button("sep", -1);
    sep->SetStyle(tbsSeparator);
    TToolButton* szukaj = Button("szukaj", 3);
    szukaj->SetStyle(tbsDropDown);
    TToolButton* usun = Button("usun", 2);
    ASSERT_EQ(bar->ButtonCount(), 5);
    EXPECT_EQ(bar->Buttons(0), nowy);
    EXPECT_EQ(bar->Buttons(4), usun);
    EXPECT_EQ(usun->Index(), 4);
    struct Case {
        TToolButton* button;
        TRect bounds;
    } cases[] = {
        {nowy, Rect(0, 0, 39, 30)},    {edycja, Rect(39, 0, 78, 30)}, {sep, Rect(78, 0, 86, 30)},
        {szukaj, Rect(86, 0, 140, 30)}, {usun, Rect(140, 0, 179, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.button->BoundsRect(), c.bounds) << c.button->Name();
    // A hidden button takes no place; the indent moves them all.
    edycja->SetVisible(false);
    bar->SetIndent(8);
    EXPECT_EQ(nowy->Left(), 8);
    EXPECT_EQ(sep->Left(), 47);
    EXPECT_EQ(usun->Left(), 109);
    // A freed button leaves the bar.
    edycja->Free();
    EXPECT_EQ(bar->ButtonCount(), 4);
    EXPECT_EQ(bar->Buttons(1), sep);
    EXPECT_THROW(bar->Buttons(4), EListError);
}

TEST_F(ToolBarTest, AWrapableBarWrapsAndAnAutoSizedRightAlignedBarFitsItsButtons)
{
    bar->SetAlign(alNone);
    bar->SetBounds(0, 0, 100, 30);
    Button("a", 0);
    Button("b", 1);
    TToolButton* c = Button("c", 2);
    EXPECT_EQ(c->BoundsRect(), Rect(0, 30, 39, 60));
    bar->SetAutoSize(true);
    EXPECT_EQ(bar->Height(), 60);
    bar->SetWrapable(false);
    EXPECT_EQ(c->BoundsRect(), Rect(78, 0, 117, 30));
    EXPECT_EQ(bar->Height(), 30);

    // The editor template's bar of save buttons.
    TToolBar* front = New<TToolBar>(form);
    front->SetParent(form);
    front->SetAlign(alRight);
    front->SetAutoSize(true);
    front->SetButtonHeight(25);
    front->SetButtonWidth(76);
    front->SetList(true);
    front->SetShowCaptions(true);
    front->SetWrapable(false);
    TToolButton* save = New<TToolButton>(form);
    save->SetCaption("Zapisz");
    save->SetAutoSize(true);
    save->SetParent(front);
    TToolButton* close = New<TToolButton>(form);
    close->SetCaption("Zamknij");
    close->SetParent(front);
    int saveWidth = TextWidthOf(*front->Font(), "Zapisz") + 8;
    EXPECT_EQ(save->Width(), saveWidth);
    EXPECT_EQ(close->Left(), saveWidth);
    EXPECT_EQ(front->Width(), saveWidth + 76);
    EXPECT_EQ(front->Left(), 500 - front->Width());
    // A caption longer than the button width widens every button that does not size itself.
    TToolButton* next = New<TToolButton>(form);
    next->SetCaption("Zapisz i dodaj następny rekord");
    next->SetParent(front);
    int shared = TextWidthOf(*front->Font(), "Zapisz i dodaj następny rekord") + 8;
    ASSERT_GT(shared, 76);
    EXPECT_EQ(next->Width(), shared);
    EXPECT_EQ(close->Width(), shared);
    EXPECT_EQ(save->Width(), saveWidth);
    EXPECT_EQ(front->Width(), saveWidth + 2 * shared);
}

TEST_F(ToolBarTest, AClickOnTheBarReachesTheButtonUnderThePoint)
{
    Button("nowy", 0);
    TToolButton* edycja = Button("edycja", 1);
    Click(bar, 50, 10);
    Click(bar, 5, 5);
    Click(bar, 300, 5);  // no button there
    std::vector<String> expected = {"edycja", "nowy"};
    EXPECT_EQ(clicks, expected);
    // Released outside the button pressed: no click.
    clicks.clear();
    SendMessageW(bar->Handle(), WM_LBUTTONDOWN, 1, PointToLParam(50, 10));
    SendMessageW(bar->Handle(), WM_LBUTTONUP, 0, PointToLParam(5, 10));
    EXPECT_TRUE(clicks.empty());
    // Disabled buttons and buttons on a disabled bar take no clicks; Click() still fires.
    edycja->SetEnabled(false);
    Click(bar, 50, 10);
    EXPECT_TRUE(clicks.empty());
    edycja->SetEnabled(true);
    bar->SetEnabled(false);
    Click(bar, 50, 10);
    EXPECT_TRUE(clicks.empty());
    edycja->Click();
    EXPECT_EQ(clicks, std::vector<String>{"edycja"});
}

TEST_F(ToolBarTest, TheArrowOfADropDownButtonOpensItsMenuAndTheButtonPartClicks)
{
    TPopupMenu* menu = New<TPopupMenu>(form);
    TMenuItem* all = New<TMenuItem>(form);
    all->SetName("wszystkie");
    menu->Items()->Add(all);
    int chosen = 0, popups = 0;
    all->OnClick = [&](TObject*) { ++chosen; };
    menu->OnPopup = [&](TObject*) { ++popups; };
    Button("lead", 0);
    TToolButton* search = Button("bSzukany_tekst", 3);
    search->SetStyle(tbsDropDown);
    search->SetDropdownMenu(menu);
    ASSERT_EQ(search->Width(), 39 + TToolButton::DropDownArrowWidth);

    driver->ChooseMenuItem("wszystkie");
    Click(bar, search->Left() + search->Width() - 3, 10);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(menu->PopupComponent(), search);
    EXPECT_EQ(menu->PopupPoint(), search->ClientToScreen(Point(0, search->Height())));

    Click(bar, search->Left() + 5, 10);
    EXPECT_EQ(clicks, std::vector<String>{"bSzukany_tekst"});
    EXPECT_EQ(popups, 1);
    // A freed menu is forgotten.
    menu->Free();
    EXPECT_EQ(search->DropdownMenu(), nullptr);
    EXPECT_FALSE(search->CheckMenuDropdown());
}

TEST_F(ToolBarTest, CheckButtonsToggleAndGroupedOnesAreExclusive)
{
    TToolButton* a = Button("a", 0);
    TToolButton* b = Button("b", 1);
    for (TToolButton* t : {a, b}) {
        t->SetStyle(tbsCheck);
        t->SetGrouped(true);
    }
    Click(bar, 5, 5);
    EXPECT_TRUE(a->Down());
    Click(bar, 45, 5);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    // The down button of a group stays down unless all may be up.
    Click(bar, 45, 5);
    EXPECT_TRUE(b->Down());
    b->SetAllowAllUp(true);
    Click(bar, 45, 5);
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(clicks.size(), 4u);
}

TEST_F(ToolBarTest, ImagesComeFromTheListsAndAFreedListIsForgotten)
{
    TImageList* normal = New<TImageList>(form);
    TImageList* grey = New<TImageList>(form);
    for (int i = 0; i < 5; ++i) {
        normal->Add("std " + IntToStr(i));
        grey->Add("grey " + IntToStr(i));
    }
    bar->SetImages(normal);
    bar->SetDisabledImages(grey);
    bar->SetHotImages(normal);
    TToolButton* b = Button("b", 4);
    b->Repaint();
    ASSERT_EQ(b->Canvas()->Operations().size(), 1u);
    EXPECT_EQ(b->Canvas()->Operations()[0].imageList, normal);
    EXPECT_EQ(b->Canvas()->Operations()[0].imageIndex, 4);
    b->SetEnabled(false);
    ASSERT_EQ(b->Canvas()->Operations().size(), 1u);
    EXPECT_EQ(b->Canvas()->Operations()[0].imageList, grey);
    EXPECT_TRUE(b->Canvas()->Operations()[0].enabled);
    grey->Free();
    EXPECT_EQ(bar->DisabledImages(), nullptr);
    b->Repaint();
    EXPECT_EQ(b->Canvas()->Operations()[0].imageList, normal);
    EXPECT_FALSE(b->Canvas()->Operations()[0].enabled);
    normal->Free();
    EXPECT_EQ(bar->Images(), nullptr);
    EXPECT_EQ(bar->HotImages(), nullptr);
}

TEST_F(ToolBarTest, PublishedPropertiesOfTheBarAndItsButtons)
{
    TToolButton* b = Button("b", 0);
    SetPropValue(b, "Hint", "Zapisz zmiany | Zapisuje zmiany (CTRL+S)");
    SetPropValue(b, "Style", "tbsDropDown");
    SetPropValue(bar, "ButtonWidth", "30");
    SetPropValue(bar, "GradientEndColor", "16313570");
    EXPECT_EQ(b->Hint(), "Zapisz zmiany | Zapisuje zmiany (CTRL+S)");
    EXPECT_EQ(b->Style(), tbsDropDown);
    EXPECT_EQ(b->Width(), 30 + TToolButton::DropDownArrowWidth);
    EXPECT_EQ(bar->GradientEndColor(), 16313570);
    EXPECT_THROW(SetPropValue(b, "Style", "tbsRound"), EPropertyConvertError);
}

// ---- header control ----

TEST_F(BarTest, HeaderSectionsDeriveTheirLeftFromTheWidthsBefore)
{
    THeaderControl* header = New<THeaderControl>(form);
    header->SetParent(form);
    header->SetAlign(alBottom);
    for (int w : {120, 80, 60}) {
        THeaderSection* s = header->Sections()->Add();
        s->SetWidth(w);
        s->SetText(IntToStr(w * 10));
    }
    ASSERT_EQ(header->Sections()->Count(), 3);
    const int lefts[] = {0, 120, 200};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(header->Sections()->Items(i)->Left(), lefts[i]);
    EXPECT_EQ(header->Sections()->Items(2)->Right(), 260);
    EXPECT_EQ(header->BoundsRect(), Rect(0, 283, 500, 300));
    // A wider first section moves the others.
    header->Sections()->Items(0)->SetWidth(100);
    EXPECT_EQ(header->Sections()->Items(2)->Left(), 180);
    header->Sections()->Items(1)->SetMinWidth(90);
    EXPECT_EQ(header->Sections()->Items(1)->Width(), 90);
    EXPECT_EQ(header->SectionAt(150), header->Sections()->Items(1));
    EXPECT_EQ(header->SectionAt(400), nullptr);

    THeaderSection* clicked = nullptr;
    header->OnSectionClick = [&](THeaderControl*, THeaderSection* s) { clicked = s; };
    Click(header, 195, 5);
    EXPECT_EQ(clicked, header->Sections()->Items(2));
    // The texts are painted in the sections.
    header->Repaint();
    std::vector<String> texts;
    for (const TCanvasOp& op : header->Canvas()->Operations())
        if (op.kind == TCanvasOp::TextOut)
            texts.push_back(op.text);
    EXPECT_EQ(texts, (std::vector<String>{"1200", "800", "600"}));

    header->Sections()->Delete(0);
    EXPECT_EQ(header->Sections()->Items(0)->Left(), 0);
    header->SetBorderWidth(2);
    EXPECT_EQ(GetPropValue(header, "BorderWidth"), "2");
}

}  // namespace
