// The virtual tree driven by window messages, as a user drives it: clicks on check boxes and
// cells with the order of the events they raise, the keyboard focus, keys, the wheel, and a
// tree that takes no input.
#include "tree_fixture.h"

namespace {

using namespace vtreetest;

constexpr WPARAM kLeft = 0x0001;     // MK_LBUTTON
constexpr WPARAM kControl = 0x0008;  // MK_CONTROL

// Another control on the form that can have the focus.
class TOther : public TCustomControl {
    KYV_CLASS(TOther, TCustomControl)
public:
    explicit TOther(TComponent* owner) : TCustomControl(owner) { SetBounds(450, 10, 80, 20); }
};

class TreeInputTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        form->Show();
        tree->SetRootNodeCount(5);
        tree->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { Log("mouse up"); };
        tree->OnClick = [this](TObject*) { Log("click"); };
        TakeLog();
    }
    void Press(int x, int y, WPARAM keys = kLeft)
    {
        SendMessageW(tree->Handle(), WM_LBUTTONDOWN, keys, PointToLParam(x, y));
    }
    void Release(int x, int y) { SendMessageW(tree->Handle(), WM_LBUTTONUP, 0, PointToLParam(x, y)); }
    void ClickAt(int x, int y, WPARAM keys = kLeft)
    {
        Press(x, y, keys);
        Release(x, y);
    }
    void Key(WORD key) { SendMessageW(tree->Handle(), WM_KEYDOWN, key, 0); }
    // Centre of a row, in client coordinates.
    static int Row(int n) { return n * 18 + 9; }
};

TEST_F(TreeInputTest, AClickOnACheckBoxTogglesItAndLeavesFocusAndSelectionAlone)
{
    ClickAt(10, Row(1));
    EXPECT_EQ(TakeLog(), std::vector<String>({"checking 1 to 0", "checked 1 0", "node click 1 column 0", "mouse up",
                                              "click"}));
    EXPECT_EQ(Node(1)->CheckState, csUncheckedNormal);
    EXPECT_TRUE(lastHit.HitPositions & hiOnItemCheckbox);
    EXPECT_EQ(tree->FocusedNode(), nullptr);
    EXPECT_EQ(tree->SelectedCount(), 0u);
    EXPECT_TRUE(tree->Focused()) << "the press took the keyboard focus";

    ClickAt(10, Row(2));
    EXPECT_EQ(Node(2)->CheckState, csCheckedNormal);
    refuseChecks = true;
    ClickAt(10, Row(2));
    EXPECT_EQ(Node(2)->CheckState, csCheckedNormal) << "OnChecking refused";
}

TEST_F(TreeInputTest, ACheckToggleNeedsTheReleaseOverTheSameBox)
{
    Press(10, Row(0));
    Release(200, Row(0));
    Press(10, Row(0));
    Release(10, Row(1));
    EXPECT_EQ(Node(0)->CheckState, csCheckedNormal);
    EXPECT_EQ(Node(1)->CheckState, csCheckedNormal);
    EXPECT_EQ(TakeLog(), std::vector<String>({"node click 0 column 0", "mouse up", "click", "node click 0 column 0",
                                              "mouse up", "click"}));
}

TEST_F(TreeInputTest, AClickOnACellFocusesAndSelectsItsNodeBeforeTheNodeClick)
{
    ClickAt(300, Row(3));
    EXPECT_EQ(TakeLog(), std::vector<String>({"focus changing none/-1 to 3/0", "focus changed 3/0", "change 3",
                                              "node click 3 column 2", "mouse up", "click"}));
    EXPECT_EQ(lastHit.HitNode, Node(3));
    EXPECT_EQ(lastHit.HitColumn, 2);
    EXPECT_EQ(lastHit.HitPoint, ::Point(300, Row(3)));
    EXPECT_EQ(tree->FocusedNode(), Node(3));
    EXPECT_TRUE(tree->Selected(Node(3)));
    EXPECT_EQ(Node(3)->CheckState, csCheckedNormal) << "only the box toggles the check";

    ClickAt(100, Row(1));
    EXPECT_EQ(tree->FocusedNode(), Node(1));
    EXPECT_FALSE(tree->Selected(Node(3)));
    EXPECT_EQ(tree->SelectedCount(), 1u);

    tree->TreeOptions()->SelectionOptions |= toMultiSelect | toExtendedFocus;
    ClickAt(300, Row(4), kLeft | kControl);
    EXPECT_EQ(tree->SelectedCount(), 2u);
    EXPECT_EQ(tree->FocusedColumn(), 2) << "extended focus follows the clicked column";
    ClickAt(300, Row(4), kLeft | kControl);
    EXPECT_FALSE(tree->Selected(Node(4))) << "a second control click deselects";
}

TEST_F(TreeInputTest, AClickBelowTheNodesClearsTheSelectionWithoutANodeClick)
{
    ClickAt(100, Row(2));
    TakeLog();
    ClickAt(100, Row(7));
    EXPECT_EQ(TakeLog(), std::vector<String>({"change none", "mouse up", "click"}));
    EXPECT_EQ(tree->FocusedNode(), Node(2)) << "the focus stays";
}

TEST_F(TreeInputTest, ThePressMovesTheKeyboardFocusBeforeTheTreeActs)
{
    auto* other = New<TOther>(form);
    other->SetParent(form);
    other->OnExit = [this](TObject*) { Log("other exit"); };
    other->SetFocus();
    ClickAt(300, Row(3));
    std::vector<String> got = TakeLog();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "other exit");
    EXPECT_TRUE(tree->Focused());
}

TEST_F(TreeInputTest, HandlersThatEmptyTheTreeDuringAClickEndItQuietly)
{
    tree->OnFocusChanged = [this](TBaseVirtualTree*, PVirtualNode, TColumnIndex) { tree->Clear(); };
    ClickAt(300, Row(3));
    EXPECT_EQ(tree->RootNodeCount(), 0u);
    EXPECT_EQ(TakeLog(), std::vector<String>({"focus changing none/-1 to 3/0", "free 3", "mouse up", "click"}))
        << "only the clicked node was ever initialised; no selection or node click for a gone node";
}

TEST_F(TreeInputTest, ADisabledOrReadOnlyTreeLeavesChecksAlone)
{
    tree->SetEnabled(false);
    ClickAt(10, Row(0));
    ClickAt(300, Row(3));
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(Node(0)->CheckState, csCheckedNormal);
    tree->SetEnabled(true);

    form->SetEnabled(false);
    ClickAt(10, Row(0));
    EXPECT_TRUE(TakeLog().empty()) << "a disabled parent";
    form->SetEnabled(true);

    tree->TreeOptions()->MiscOptions |= toReadOnly;
    ClickAt(10, Row(0));
    EXPECT_EQ(Node(0)->CheckState, csCheckedNormal);
    tree->TreeOptions()->MiscOptions &= ~(toReadOnly | toCheckSupport);
    ClickAt(10, Row(0));
    EXPECT_EQ(Node(0)->CheckState, csCheckedNormal) << "without check support there is no box";
    EXPECT_EQ(tree->FocusedNode(), Node(0));
}

TEST_F(TreeInputTest, KeysMoveTheFocusAndSpaceTogglesTheCheck)
{
    tree->SetFocus();
    Key(VK_DOWN);
    EXPECT_EQ(tree->FocusedNode(), Node(0)) << "the first key focuses the first node";
    Key(VK_DOWN);
    EXPECT_EQ(tree->FocusedNode(), Node(1));
    EXPECT_TRUE(tree->Selected(Node(1)));
    Key(VK_END);
    EXPECT_EQ(tree->FocusedNode(), Node(4));
    Key(VK_DOWN);
    EXPECT_EQ(tree->FocusedNode(), Node(4));
    Key(VK_HOME);
    EXPECT_EQ(tree->FocusedNode(), Node(0));
    TakeLog();
    Key(VK_SPACE);
    EXPECT_EQ(TakeLog(), std::vector<String>({"checking 0 to 0", "checked 0 0"}));

    tree->OnKeyDown = [](TObject*, WORD& key, TShiftState) {
        if (key == VK_DOWN)
            key = 0;
    };
    Key(VK_DOWN);
    EXPECT_EQ(tree->FocusedNode(), Node(0)) << "a handler consumed the key";
}

TEST_F(TreeInputTest, PageDownMovesAPageAndScrollsTheFocusedNodeIntoView)
{
    Fill(30);
    tree->SetFocus();
    tree->SetFocusedNode(Node(0));
    // A page is the client height in rows less one: 379 / 18 - 1 = 20.
    Key(VK_NEXT);
    EXPECT_EQ(tree->FocusedNode(), Node(20));
    EXPECT_EQ(tree->OffsetY(), 0) << "row 20 still fits";
    Key(VK_NEXT);
    EXPECT_EQ(tree->FocusedNode(), Node(29));
    EXPECT_EQ(tree->OffsetY(), 379 - 30 * 18);
    Key(VK_PRIOR);
    EXPECT_EQ(tree->FocusedNode(), Node(9));
    EXPECT_EQ(tree->OffsetY(), 379 - 30 * 18) << "row 9 is in view";
    Key(VK_HOME);
    EXPECT_EQ(tree->OffsetY(), 0);
}

TEST_F(TreeInputTest, TheWheelScrollsThreeRowsUnlessAHandlerTakesIt)
{
    Fill(30);
    auto wheel = [this](short delta) {
        SendMessageW(tree->Handle(), WM_MOUSEWHEEL, MAKELONG(0, static_cast<WORD>(delta)), 0);
    };
    wheel(-120);
    EXPECT_EQ(tree->OffsetY(), -54);
    ClickAt(300, 5);
    EXPECT_EQ(tree->FocusedNode(), Node(3)) << "a click hits the scrolled rows";
    wheel(120);
    EXPECT_EQ(tree->OffsetY(), 0);
    tree->OnMouseWheel = [](TObject*, TShiftState, int, TPoint, bool& handled) { handled = true; };
    wheel(-120);
    EXPECT_EQ(tree->OffsetY(), 0);
}

TEST_F(TreeInputTest, ADoubleClickReportsTheNodeAndRightClicksSelectOnlyWhenAsked)
{
    int doubles = 0;
    tree->OnDblClick = [&](TObject*) { ++doubles; };
    PVirtualNode doubled = nullptr;
    tree->OnNodeDblClick = [&](TBaseVirtualTree*, const THitInfo& hit) { doubled = hit.HitNode; };
    SendMessageW(tree->Handle(), WM_LBUTTONDBLCLK, kLeft, PointToLParam(100, Row(2)));
    Release(100, Row(2));
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(doubled, Node(2));

    auto rightClick = [this](int y) {
        SendMessageW(tree->Handle(), WM_RBUTTONDOWN, 0x0002, PointToLParam(100, y));
        SendMessageW(tree->Handle(), WM_RBUTTONUP, 0, PointToLParam(100, y));
    };
    rightClick(Row(4));
    EXPECT_FALSE(tree->Selected(Node(4)));
    tree->TreeOptions()->SelectionOptions |= toRightClickSelect;
    rightClick(Row(4));
    EXPECT_TRUE(tree->Selected(Node(4)));
    EXPECT_EQ(tree->FocusedNode(), Node(4));
}

}  // namespace
