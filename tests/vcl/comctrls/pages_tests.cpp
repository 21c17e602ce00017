// Page control and tab sheets made at run time: activation in code and by the user, hidden
// tabs, removing pages, the pages' own components; the tab set.
#include <gtest/gtest.h>

#include "vcl/comctrls.h"
#include "vcl/scripted_driver.h"
#include "vcl/typinfo.h"

namespace {

class PageControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = UseScriptedDriver();
        form = New<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 400, 300);
        pc = New<TPageControl>(form);
        pc->SetParent(form);
        pc->SetAlign(alClient);
        pc->OnChanging = [this](TObject*, bool& allow) {
            events.push_back("changing " + ActiveName());
            allow = allowChange;
        };
        pc->OnChange = [this](TObject*) { events.push_back("change " + ActiveName()); };
    }
    void TearDown() override
    {
        form->Free();
        SetInteractionDriver(nullptr);
    }
    // A page made the way the list frame makes its editor pages.
    TTabSheet* AddPage(const String& caption)
    {
        TTabSheet* sheet = New<TTabSheet>(pc);
        sheet->SetName("ts" + IntToStr(pc->PageCount()));
        sheet->SetPageControl(pc);
        sheet->SetCaption(caption);
        return sheet;
    }
    String ActiveName() const { return pc->ActivePage() ? pc->ActivePage()->Name() : String("none"); }
    void ClickTab(int tab)
    {
        TRect r = pc->TabRect(tab);
        ASSERT_GT(r.Width(), 0);
        LPARAM at = PointToLParam((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        SendMessageW(pc->Handle(), WM_LBUTTONDOWN, 1, at);
        SendMessageW(pc->Handle(), WM_LBUTTONUP, 0, at);
    }

    std::shared_ptr<TScriptedDriver> driver;
    TForm* form = nullptr;
    TPageControl* pc = nullptr;
    std::vector<String> events;
    bool allowChange = true;
};

TEST_F(PageControlTest, PagesMadeAtRunTimeFillThePageAreaAndOnlyTheActiveOneShows)
{
    TTabSheet* a = AddPage("Lista");
    TTabSheet* b = AddPage("Nowy");
    ASSERT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(pc->Pages(0), a);
    EXPECT_EQ(pc->Pages(1), b);
    EXPECT_EQ(a->PageControl(), pc);
    EXPECT_EQ(a->Parent(), pc);
    EXPECT_EQ(b->PageIndex(), 1);
    EXPECT_EQ(b->ClassName(), "TTabSheet");
    // The first page of an empty page control becomes the active one; the next stays hidden.
    EXPECT_EQ(pc->ActivePage(), a);
    EXPECT_TRUE(a->Visible());
    EXPECT_FALSE(b->Visible());
    // The tab row takes the top: 21 pixels high tabs (text height 13 + 8) from (2, 2).
    EXPECT_EQ(pc->TabRect(0), Rect(2, 2, 2 + TextWidthOf(*pc->Font(), "Lista") + 12, 23));
    EXPECT_EQ(pc->TabRect(1).Left, pc->TabRect(0).Right);
    EXPECT_EQ(pc->DisplayRect(), Rect(4, 24, 396, 296));
    EXPECT_EQ(a->BoundsRect(), Rect(4, 24, 396, 296));
    EXPECT_EQ(b->BoundsRect(), Rect(4, 24, 396, 296));
    EXPECT_THROW(pc->Pages(2), EListError);
}

TEST_F(PageControlTest, SettingTheActivePageInCodeFiresNoEvents)
{
    TTabSheet* a = AddPage("A");
    TTabSheet* b = AddPage("B");
    int shown = 0, hidden = 0;
    b->OnShow = [&](TObject*) { ++shown; };
    a->OnHide = [&](TObject*) { ++hidden; };
    pc->SetActivePage(b);
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_EQ(pc->ActivePageIndex(), 1);
    EXPECT_TRUE(b->Visible());
    EXPECT_FALSE(a->Visible());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);
    // The list frame's trick to bring a page forward: index 0, then back.
    pc->SetActivePageIndex(0);
    pc->SetActivePageIndex(1);
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_TRUE(events.empty());
    // Out of range leaves no page active; a page of another page control is ignored.
    pc->SetActivePageIndex(5);
    EXPECT_EQ(pc->ActivePage(), nullptr);
    EXPECT_EQ(pc->ActivePageIndex(), -1);
    TPageControl* other = New<TPageControl>(form);
    other->SetParent(form);
    TTabSheet* foreign = New<TTabSheet>(form);
    foreign->SetPageControl(other);
    pc->SetActivePage(foreign);
    EXPECT_EQ(pc->ActivePage(), nullptr);
}

TEST_F(PageControlTest, AUserClickOnATabAsksOnChangingThenChangesAndFiresOnChange)
{
    AddPage("A");
    TTabSheet* b = AddPage("B");
    allowChange = false;
    ClickTab(1);
    EXPECT_EQ(pc->ActivePage(), pc->Pages(0));
    allowChange = true;
    ClickTab(1);
    EXPECT_EQ(pc->ActivePage(), b);
    std::vector<String> expected = {"changing ts0", "changing ts0", "change ts1"};
    EXPECT_EQ(events, expected);
    // A click on the active tab, or outside the tabs, changes nothing.
    events.clear();
    ClickTab(1);
    SendMessageW(pc->Handle(), WM_LBUTTONDOWN, 1, PointToLParam(350, 10));
    EXPECT_TRUE(events.empty());
    // A disabled page control takes no clicks.
    pc->SetEnabled(false);
    ClickTab(0);
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_TRUE(events.empty());
}

TEST_F(PageControlTest, HiddenTabsAreSkippedAndHidingTheActiveTabSelectsTheTabInItsPlace)
{
    TTabSheet* a = AddPage("A");
    TTabSheet* b = AddPage("B");
    TTabSheet* c = AddPage("C");
    b->SetTabVisible(false);
    EXPECT_EQ(pc->TabCount(), 2);
    EXPECT_EQ(b->TabIndex(), -1);
    EXPECT_EQ(c->TabIndex(), 1);
    EXPECT_EQ(pc->IndexOfTabAt(pc->TabRect(1).Left + 1, 5), 1);
    ClickTab(1);
    EXPECT_EQ(pc->ActivePage(), c);
    // A page whose tab is hidden can still be made active in code.
    pc->SetActivePage(b);
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_EQ(pc->TabIndex(), -1);
    pc->SetActivePage(a);
    a->SetTabVisible(false);
    EXPECT_EQ(pc->ActivePage(), c);
    c->SetTabVisible(false);
    EXPECT_EQ(pc->ActivePage(), nullptr);
    EXPECT_EQ(pc->DisplayRect().Top, 4);
    EXPECT_EQ(pc->FindNextPage(nullptr, true, true), nullptr);
    EXPECT_EQ(pc->FindNextPage(a, true, false), b);
}

TEST_F(PageControlTest, RemovingTheActivePageActivatesTheNextOneAndFreeingAPageTakesItOut)
{
    TTabSheet* a = AddPage("A");
    TTabSheet* b = AddPage("B");
    TTabSheet* c = AddPage("C");
    pc->SetActivePage(b);
    b->SetPageControl(nullptr);
    EXPECT_EQ(b->PageControl(), nullptr);
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(pc->ActivePage(), c);
    EXPECT_EQ(c->PageIndex(), 1);
    // Removing a page that is not active leaves the active one.
    b->SetPageControl(pc);
    a->SetPageControl(nullptr);
    EXPECT_EQ(pc->ActivePage(), c);
    c->Free();
    EXPECT_EQ(pc->PageCount(), 1);
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_TRUE(b->Visible());
    a->Free();
    b->Free();
    EXPECT_EQ(pc->PageCount(), 0);
    EXPECT_EQ(pc->ActivePage(), nullptr);
}

TEST_F(PageControlTest, APageOwnsItsComponentsAndTheyGoWithIt)
{
    TTabSheet* page = AddPage("Edycja");
    TForm* editor = New<TForm>(page);
    editor->SetName("editor");
    editor->SetParent(page);
    EXPECT_EQ(page->ComponentCount(), 1);
    EXPECT_EQ(page->FindComponent("editor"), editor);
    EXPECT_EQ(editor->Parent()->ClassName(), "TTabSheet");
    int before = pc->ComponentCount();
    page->Free();
    EXPECT_EQ(pc->ComponentCount(), before - 1);
    EXPECT_EQ(pc->PageCount(), 0);
}

TEST_F(PageControlTest, AFrameMovesFromItsTabSheetOntoTheForm)
{
    TTabSheet* page = AddPage("TabSheet1");
    TFrame* frame = New<TFrame>(form);
    frame->SetParent(page);
    frame->SetAlign(alClient);
    EXPECT_EQ(frame->BoundsRect(), Rect(0, 0, page->Width(), page->Height()));
    frame->SetParent(form);
    EXPECT_EQ(frame->Parent(), form);
    EXPECT_EQ(page->ControlCount(), 0);
    EXPECT_EQ(frame->BoundsRect(), Rect(0, 0, 400, 300));
}

TEST_F(PageControlTest, ParentingASheetOnAPageControlMakesItAPageAndPageIndexMovesIt)
{
    TTabSheet* a = AddPage("A");
    TTabSheet* b = New<TTabSheet>(form);
    b->SetParent(pc);
    EXPECT_EQ(b->PageControl(), pc);
    EXPECT_EQ(pc->PageCount(), 2);
    b->SetPageIndex(0);
    EXPECT_EQ(pc->Pages(0), b);
    EXPECT_EQ(a->PageIndex(), 1);
    EXPECT_EQ(pc->TabRect(0).Right - pc->TabRect(0).Left, TextWidthOf(*pc->Font(), "") + 12);
    // Put on another parent, the sheet stops being a page.
    b->SetParent(form);
    EXPECT_EQ(b->PageControl(), nullptr);
    EXPECT_EQ(pc->PageCount(), 1);
}

TEST_F(PageControlTest, PublishedPropertiesAreSetByName)
{
    TTabSheet* a = AddPage("A");
    TTabSheet* b = AddPage("B");
    SetPropValue(pc, "ActivePage", "ts1");
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_EQ(GetPropValue(pc, "ActivePage"), "ts1");
    EXPECT_THROW(SetPropValue(pc, "ActivePage", "nothing"), EPropertyConvertError);
    SetPropValue(a, "Caption", "Lista tras");
    SetPropValue(a, "TabVisible", "False");
    EXPECT_EQ(a->Caption(), "Lista tras");
    EXPECT_FALSE(a->TabVisible());
    EXPECT_THROW(SetPropValue(a, "TabVisible", "maybe"), EPropertyConvertError);
}

TEST_F(PageControlTest, FreeingThePageControlFreesItsSheets)
{
    AddPage("A");
    AddPage("B");
    int before = form->ComponentCount();
    pc->Free();
    pc = nullptr;
    // The page control and both sheets it owned are gone.
    EXPECT_EQ(form->ComponentCount(), before - 1);
}

// ---- the tab set ----

TEST(TabSetTest, TheTabIndexAsksOnChangeAlsoInCodeAndPaintsOnTheBackgroundColour)
{
    TOwned<TTabSet> tabs(New<TTabSet>(nullptr));
    tabs->Tabs()->Add("Jeden");
    tabs->Tabs()->Add("Dwa");
    std::vector<String> seen;
    bool allow = true;
    tabs->OnChange = [&](TObject*, int newTab, bool& allowChange) {
        seen.push_back("change " + IntToStr(newTab));
        allowChange = allow;
    };
    tabs->OnClick = [&](TObject*) { seen.push_back("click"); };
    tabs->SetTabIndex(1);
    allow = false;
    tabs->SetTabIndex(0);
    EXPECT_EQ(tabs->TabIndex(), 1);
    std::vector<String> expected = {"change 1", "click", "change 0"};
    EXPECT_EQ(seen, expected);
    EXPECT_THROW(tabs->SetTabIndex(2), EListError);

    allow = true;
    TRect first = tabs->ItemRect(0);
    SendMessageW(tabs->Handle(), WM_LBUTTONDOWN, 1, PointToLParam(first.Left + 2, first.Top + 2));
    EXPECT_EQ(tabs->TabIndex(), 0);

    SetPropValue(tabs.get(), "BackgroundColor", "clWhite");
    tabs->Repaint();
    ASSERT_FALSE(tabs->Canvas()->Operations().empty());
    const TCanvasOp& back = tabs->Canvas()->Operations().front();
    EXPECT_EQ(back.kind, TCanvasOp::FillRect);
    EXPECT_EQ(back.brushColor, clWhite);
    // Removing tabs keeps the index inside the list.
    tabs->Tabs()->Clear();
    EXPECT_EQ(tabs->TabIndex(), -1);
}

}  // namespace
