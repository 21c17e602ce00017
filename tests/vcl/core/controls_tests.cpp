// Controls: parents, layout by alignment, inherited fonts and colours, input by window messages,
// focus, popup menus and their shortcuts, the replaceable window procedure.
#include <gtest/gtest.h>

#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/scripted_driver.h"

namespace {

// A plain windowed control to place and click.
class TBox : public TCustomControl {
    KYV_CLASS(TBox, TCustomControl)
public:
    explicit TBox(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 50, 20); }
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = UseScriptedDriver();
        form = New<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override
    {
        form->Free();
        SetInteractionDriver(nullptr);
        win::SetKeyDown(VK_CONTROL, false);
    }
    TBox* Box(TWinControl* parent, TAlign align, int w = 50, int h = 20)
    {
        TBox* b = New<TBox>(form);
        b->SetBounds(0, 0, w, h);
        b->SetParent(parent);
        b->SetAlign(align);
        return b;
    }
    void ClickAt(TWinControl* c, int x, int y)
    {
        SendMessageW(c->Handle(), WM_LBUTTONDOWN, 1, PointToLParam(x, y));
        SendMessageW(c->Handle(), WM_LBUTTONUP, 0, PointToLParam(x, y));
    }
    std::shared_ptr<TScriptedDriver> driver;
    TForm* form = nullptr;
};

TEST_F(ControlTest, AlignedChildrenShareTheClientAreaInAlignOrder)
{
    TBox* top = Box(form, alTop, 10, 30);
    TBox* bottom = Box(form, alBottom, 10, 25);
    TBox* left = Box(form, alLeft, 60, 10);
    TBox* right = Box(form, alRight, 40, 10);
    TBox* client = Box(form, alClient);
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 400, 30));
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 275, 400, 300));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 30, 60, 275));
    EXPECT_EQ(right->BoundsRect(), Rect(360, 30, 400, 275));
    EXPECT_EQ(client->BoundsRect(), Rect(60, 30, 360, 275));

    // A resize lays the children out again; a hidden child gives its room away.
    form->SetBounds(0, 0, 500, 300);
    EXPECT_EQ(client->BoundsRect(), Rect(60, 30, 460, 275));
    top->Hide();
    EXPECT_EQ(client->BoundsRect(), Rect(60, 0, 460, 275));
}

TEST_F(ControlTest, MarginsKeepRoomAroundAChildAlignedWithThem)
{
    TBox* top = Box(form, alTop, 10, 30);
    top->SetAlignWithMargins(true);
    EXPECT_EQ(top->BoundsRect(), Rect(3, 3, 397, 33));
    TBox* client = Box(form, alClient);
    EXPECT_EQ(client->Top(), 36);
}

TEST_F(ControlTest, FontsAndColoursComeFromTheParentUntilSetOnTheChild)
{
    TBox* panel = Box(form, alNone);
    panel->SetParentColor(true);
    form->Font()->SetName("Segoe UI");
    form->SetColor(clWhite);
    EXPECT_EQ(panel->Font()->Name(), "Segoe UI");
    EXPECT_EQ(panel->Color(), clWhite);
    panel->Font()->SetSize(12);
    EXPECT_FALSE(panel->ParentFont());
    form->Font()->SetName("Arial");
    EXPECT_EQ(panel->Font()->Name(), "Segoe UI");
    EXPECT_EQ(panel->Font()->Size(), 12);
}

TEST_F(ControlTest, AClickIsADownAndAnUpInsideTheControl)
{
    TBox* box = Box(form, alNone);
    std::vector<std::string> events;
    box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    box->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    box->OnClick = [&](TObject*) { events.push_back("click"); };
    ClickAt(box, 5, 6);
    EXPECT_EQ(events, (std::vector<std::string>{"down 5,6", "up", "click"}));
    events.clear();
    // Released outside: no click.
    SendMessageW(box->Handle(), WM_LBUTTONDOWN, 1, PointToLParam(5, 6));
    SendMessageW(box->Handle(), WM_LBUTTONUP, 0, PointToLParam(500, 6));
    EXPECT_EQ(events, (std::vector<std::string>{"down 5,6", "up"}));
}

TEST_F(ControlTest, ADisabledControlOrOneInADisabledParentTakesNoInput)
{
    TBox* panel = Box(form, alNone, 200, 100);
    TBox* inner = Box(panel, alNone);
    int clicks = 0;
    int keys = 0;
    inner->OnClick = [&](TObject*) { ++clicks; };
    inner->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++keys; };
    panel->SetEnabled(false);
    ClickAt(inner, 1, 1);
    SendMessageW(inner->Handle(), WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(keys, 0);
    panel->SetEnabled(true);
    ClickAt(inner, 1, 1);
    EXPECT_EQ(clicks, 1);
    inner->Click();  // the program may still click it
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlTest, TheFocusMovesWithEnterAndExitAndOnlyToControlsThatCanTakeIt)
{
    form->Show();
    TBox* a = Box(form, alNone);
    TBox* b = Box(form, alNone);
    std::vector<std::string> events;
    a->OnEnter = [&](TObject*) { events.push_back("enter a"); };
    a->OnExit = [&](TObject*) { events.push_back("exit a"); };
    b->OnEnter = [&](TObject*) { events.push_back("enter b"); };
    a->SetFocus();
    b->SetFocus();
    EXPECT_EQ(events, (std::vector<std::string>{"enter a", "exit a", "enter b"}));
    EXPECT_TRUE(b->Focused());
    EXPECT_FALSE(a->Focused());
    EXPECT_EQ(form->ActiveControl(), b);
    a->Hide();
    EXPECT_FALSE(a->CanFocus());
    EXPECT_THROW(a->SetFocus(), EInvalidOperation);
    b->Free();
    EXPECT_EQ(form->ActiveControl(), nullptr);
}

TEST_F(ControlTest, KeyPreviewLetsTheFormSeeAndConsumeKeysFirst)
{
    TBox* box = Box(form, alNone);
    std::vector<std::string> events;
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        events.push_back("form " + std::to_string(key));
        if (key == VK_ESCAPE)
            key = 0;
    };
    box->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { events.push_back("box " + std::to_string(key)); };
    SendMessageW(box->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    form->SetKeyPreview(true);
    SendMessageW(box->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(box->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"box 40", "form 40", "box 40", "form 27"}));
}

TEST_F(ControlTest, ARightClickOpensThePopupMenuAndTheChosenItemIsClicked)
{
    TBox* box = Box(form, alNone);
    TPopupMenu* menu = New<TPopupMenu>(form);
    TMenuItem* nowy = New<TMenuItem>(form);
    nowy->SetName("pnowy");
    nowy->SetCaption("Nowy");
    menu->Items()->Add(nowy);
    int popups = 0, clicks = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };
    nowy->OnClick = [&](TObject*) { ++clicks; };
    box->SetPopupMenu(menu);
    box->SetLeft(10);
    driver->ChooseMenuItem("pnowy");
    SendMessageW(box->Handle(), WM_RBUTTONDOWN, 2, PointToLParam(3, 4));
    SendMessageW(box->Handle(), WM_RBUTTONUP, 0, PointToLParam(3, 4));
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(menu->PopupPoint(), Point(13, 4));
    EXPECT_EQ(menu->PopupComponent(), box);
    // Dismissed: nothing clicked.
    SendMessageW(box->Handle(), WM_RBUTTONUP, 0, PointToLParam(3, 4));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlTest, APopupShortcutOfTheFocusedControlOrAParentHandlesTheKey)
{
    TBox* box = Box(form, alNone);
    TPopupMenu* menu = New<TPopupMenu>(form);
    TMenuItem* all = New<TMenuItem>(form);
    all->SetShortCut(ShortCut('A', ssCtrl));
    TMenuItem* del = New<TMenuItem>(form);
    del->SetShortCut(ShortCut(VK_DELETE, 0));
    del->SetEnabled(false);
    menu->Items()->Add(all);
    menu->Items()->Add(del);
    form->SetPopupMenu(menu);
    int selected = 0, deleted = 0, boxKeys = 0;
    all->OnClick = [&](TObject*) { ++selected; };
    del->OnClick = [&](TObject*) { ++deleted; };
    box->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++boxKeys; };
    win::SetKeyDown(VK_CONTROL, true);
    SendMessageW(box->Handle(), WM_KEYDOWN, 'A', 0);
    win::SetKeyDown(VK_CONTROL, false);
    SendMessageW(box->Handle(), WM_KEYDOWN, VK_DELETE, 0);  // disabled item: the key goes on
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(boxKeys, 1);
    EXPECT_EQ(ShortCutToText(ShortCut('A', ssCtrl)), "Ctrl+A");
    EXPECT_EQ(ShortCut('A', ssCtrl), 16449);
    EXPECT_EQ(ShortCut(VK_INSERT, 0), 45);
    EXPECT_EQ(ShortCutToText(46), "Del");
}

TEST_F(ControlTest, AReplacedWindowProcedureSeesEveryMessageAndCanChain)
{
    TBox* box = Box(form, alNone);
    TWndMethod previous = box->WindowProc;
    std::vector<UINT> seen;
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->WindowProc = [&](TMessage& m) {
        seen.push_back(m.Msg);
        if (m.Msg == WM_LBUTTONDOWN)
            return;  // swallowed
        previous(m);
    };
    ClickAt(box, 1, 1);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(clicks, 0);
    box->WindowProc = previous;
    ClickAt(box, 1, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlTest, ScreenCoordinatesAddUpThroughTheParents)
{
    form->SetBorderStyle(bsSingle);
    form->SetBounds(100, 50, 400, 300);
    TBox* panel = Box(form, alNone, 200, 100);
    panel->SetBounds(10, 20, 200, 100);
    TBox* inner = Box(panel, alNone);
    inner->SetBounds(5, 6, 10, 10);
    TPoint offset = form->ClientOffset();
    EXPECT_GT(offset.Y, offset.X);  // the caption bar lies above the client area
    TPoint origin = inner->ClientOrigin();
    EXPECT_EQ(origin, Point(100 + offset.X + 10 + 5, 50 + offset.Y + 20 + 6));
    EXPECT_EQ(inner->ScreenToClient(inner->ClientToScreen(Point(3, 4))), Point(3, 4));
    EXPECT_EQ(GetParentForm(inner), form);
}

TEST_F(ControlTest, FreeingAParentFreesItsChildControls)
{
    TBox* panel = Box(form, alNone);
    TBox* inner = Box(panel, alNone);
    bool innerGone = false;
    struct TWatch : TComponent {
        using TComponent::TComponent;
        bool* flag = nullptr;
        void Notification(TComponent*, TOperation op) override
        {
            if (op == opRemove && flag)
                *flag = true;
        }
    };
    TOwned<TWatch> watch(New<TWatch>(nullptr));
    watch->flag = &innerGone;
    watch->FreeNotification(inner);
    form->Handle();
    int before = win::WindowCount();
    inner->Handle();  // makes the panel's window too
    EXPECT_EQ(win::WindowCount(), before + 2);
    panel->Free();
    EXPECT_TRUE(innerGone);
    EXPECT_EQ(win::WindowCount(), before);
    EXPECT_EQ(form->ControlCount(), 0);
}

}  // namespace
