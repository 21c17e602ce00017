// Push buttons in modal forms, check boxes, radio buttons, speed and bitmap buttons, group boxes.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "vcl/buttons.h"
#include "vcl/scripted_driver.h"

namespace {

using ButtonsTest = ControlsTest;

constexpr WPARAM kLeftButton = 0x0001;

// A press and release at a point, as the mouse sends them.
void Press(TWinControl* control, int x, int y, int upX, int upY)
{
    SendMessageW(control->Handle(), WM_LBUTTONDOWN, kLeftButton, PointToLParam(x, y));
    SendMessageW(control->Handle(), WM_LBUTTONUP, 0, PointToLParam(upX, upY));
}

class ModalButtonsTest : public ButtonsTest {
protected:
    void SetUp() override
    {
        ButtonsTest::SetUp();
        driver = UseScriptedDriver();
        dialog = New<TForm>(nullptr);
        dialog->SetName("dialog");
    }
    void TearDown() override
    {
        dialog->Free();
        SetInteractionDriver(nullptr);
        ButtonsTest::TearDown();
    }
    TButton* AddButton(const char* name, TModalResult result)
    {
        auto* b = New<TButton>(dialog);
        b->SetName(name);
        b->SetParent(dialog);
        b->SetModalResult(result);
        b->OnClick = Log(name);
        return b;
    }
    // A modal step that presses the button with the mouse.
    static TScriptedDriver::ModalStep PressStep(TButton* button)
    {
        return [button](TCustomForm*) {
            Press(button, 5, 5, 5, 5);
            return true;
        };
    }

    std::shared_ptr<TScriptedDriver> driver;
    TForm* dialog = nullptr;
};

TEST_F(ModalButtonsTest, PressingAButtonWithAModalResultEndsTheModalLoopWithIt)
{
    TButton* ok = AddButton("ok", mrOk);
    AddButton("cancel", mrCancel);
    driver->OnModal("dialog", PressStep(ok));
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(events, std::vector<std::string>{"ok"});
    ASSERT_EQ(driver->ModalForms().size(), 1u);
    EXPECT_EQ(driver->ModalForms()[0].modalResult, mrOk);
    EXPECT_TRUE(driver->ModalForms()[0].scripted);
    EXPECT_FALSE(dialog->Visible());
}

TEST_F(ModalButtonsTest, AButtonWithoutModalResultKeepsTheFormOpen)
{
    TButton* apply = AddButton("apply", mrNone);
    TButton* cancel = AddButton("cancel", mrCancel);
    // A plain button's click resets the form's result before its handler runs.
    apply->OnClick = [this](TObject*) {
        events.push_back("apply");
        EXPECT_EQ(dialog->ModalResult(), mrNone);
    };
    driver->OnModal("dialog", PressStep(apply));
    driver->OnModal("dialog", [this](TCustomForm*) {
        EXPECT_TRUE(dialog->Visible());
        return true;
    });
    driver->OnModal("dialog", PressStep(cancel));
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(events, (std::vector<std::string>{"apply", "cancel"}));
    EXPECT_EQ(driver->PendingSteps(), 0);
}

TEST_F(ModalButtonsTest, DisabledButtonIgnoresThePress)
{
    TButton* ok = AddButton("ok", mrOk);
    ok->SetEnabled(false);
    driver->OnModal("dialog", PressStep(ok));
    driver->OnModal("dialog", [](TCustomForm* f) {
        f->SetModalResult(mrAbort);
        return true;
    });
    EXPECT_EQ(dialog->ShowModal(), mrAbort);
    EXPECT_TRUE(events.empty());
}

TEST_F(ButtonsTest, AButtonClicksOnlyWhenReleasedOverIt)
{
    auto* button = Make<TButton>();
    button->OnClick = Log("click");
    button->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    Press(button, 5, 5, 200, 200);
    EXPECT_EQ(events, std::vector<std::string>{"up"});
    Press(button, 5, 5, 6, 6);
    EXPECT_EQ(events, (std::vector<std::string>{"up", "up", "click"}));
    EXPECT_TRUE(button->Focused());
    // A release alone raises OnMouseUp but is no click.
    SendMessageW(button->Handle(), WM_LBUTTONUP, 0, PointToLParam(5, 5));
    EXPECT_EQ(events, (std::vector<std::string>{"up", "up", "click", "up"}));
}

TEST_F(ButtonsTest, SpaceAndBmClickActLikeAPress)
{
    auto* button = Make<TButton>();
    button->OnClick = Log("click");
    button->SetFocus();
    UserPressKey(button, VK_SPACE);
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(events.size(), 2u);
}

struct CheckStep {
    bool allowGrayed;
    TCheckBoxState before;
    TCheckBoxState after;
};

std::string CheckStepName(const ::testing::TestParamInfo<CheckStep>& info)
{
    const char* names[] = {"Unchecked", "Checked", "Grayed"};
    return std::string(info.param.allowGrayed ? "AllowGrayed_" : "") + names[info.param.before] + "To" +
           names[info.param.after];
}

class CheckBoxToggleTest : public ControlsTest, public ::testing::WithParamInterface<CheckStep> {};

TEST_P(CheckBoxToggleTest, AUserClickMovesToTheNextState)
{
    const CheckStep& step = GetParam();
    auto* box = Make<TCheckBox>();
    box->SetAllowGrayed(step.allowGrayed);
    box->SetState(step.before);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    UserClick(box);
    EXPECT_EQ(box->State(), step.after);
    EXPECT_EQ(box->Checked(), step.after == cbChecked);
    EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(States, CheckBoxToggleTest,
                         ::testing::Values(CheckStep{false, cbUnchecked, cbChecked},
                                           CheckStep{false, cbChecked, cbUnchecked},
                                           CheckStep{true, cbUnchecked, cbGrayed}, CheckStep{true, cbGrayed, cbChecked},
                                           CheckStep{true, cbChecked, cbUnchecked}),
                         CheckStepName);

TEST_F(ButtonsTest, CheckedInCodeFiresOnClickWhenItChanges)
{
    auto* box = Make<TCheckBox>();
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->SetChecked(true);
    box->SetChecked(true);
    EXPECT_EQ(clicks, 1);
    // Click() in code fires OnClick without toggling.
    box->Click();
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(box->Checked());
    // The window's own check mark changes silently.
    SendMessageW(box->Handle(), BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(clicks, 2);
    box->SetEnabled(false);
    UserClick(box);
    UserPressKey(box, VK_SPACE);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonsTest, RadioButtonsAreExclusiveWithinTheirParent)
{
    auto* group = Make<TGroupBox>();
    auto* a = Make<TRadioButton>(group);
    auto* b = Make<TRadioButton>(group);
    auto* outside = Make<TRadioButton>();
    a->OnClick = Log("a");
    b->OnClick = Log("b");
    outside->OnClick = Log("outside");
    outside->SetChecked(true);
    a->SetChecked(true);
    EXPECT_TRUE(outside->Checked());
    EXPECT_EQ(events, (std::vector<std::string>{"outside", "a"}));
    events.clear();
    UserClick(b);
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(outside->Checked());
    // Only the newly checked button fires; a click on a checked one changes nothing.
    UserClick(b);
    EXPECT_EQ(events, std::vector<std::string>{"b"});
    b->SetChecked(false);
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(events, std::vector<std::string>{"b"});
    // Checked is published, set by name.
    SetPropValue(a, "Checked", "True");
    EXPECT_TRUE(a->Checked());
    EXPECT_EQ(events, (std::vector<std::string>{"b", "a"}));
}

TEST_F(ButtonsTest, SpeedButtonClicksAndTracksTheMouse)
{
    auto* button = Make<TSpeedButton>();
    button->OnClick = Log("click");
    button->OnMouseEnter = Log("enter");
    button->OnMouseLeave = Log("leave");
    button->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(button->MouseInControl());
    UserClick(button);
    button->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "click", "leave"}));
    events.clear();
    button->SetEnabled(false);
    button->Perform(CM_MOUSEENTER, 0, 0);
    UserClick(button);
    button->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(ButtonsTest, SpeedButtonsOfAGroupStayDownOneAtATime)
{
    auto* first = Make<TSpeedButton>();
    auto* second = Make<TSpeedButton>();
    auto* loose = Make<TSpeedButton>();
    first->SetGroupIndex(1);
    second->SetGroupIndex(1);
    UserClick(first);
    EXPECT_TRUE(first->Down());
    UserClick(second);
    EXPECT_TRUE(second->Down());
    EXPECT_FALSE(first->Down());
    // Without AllowAllUp the down button stays down.
    UserClick(second);
    EXPECT_TRUE(second->Down());
    second->SetAllowAllUp(true);
    UserClick(second);
    EXPECT_FALSE(second->Down());
    // Without a group a button never stays down.
    loose->SetDown(true);
    EXPECT_FALSE(loose->Down());
}

TEST_F(ButtonsTest, SpeedButtonPaintsItsGlyphAndCaption)
{
    auto* button = Make<TSpeedButton>();
    button->SetBounds(0, 0, 60, 22);
    TBitmap glyph;
    glyph.SetSize(32, 16);
    button->SetGlyph(&glyph);
    button->SetNumGlyphs(2);
    button->SetMargin(3);
    button->SetCaption("Go");
    button->Repaint();
    const TCanvasOp* draw = nullptr;
    const TCanvasOp* text = nullptr;
    for (const TCanvasOp& op : button->Canvas()->Operations()) {
        if (op.kind == TCanvasOp::Draw)
            draw = &op;
        if (op.kind == TCanvasOp::TextOut)
            text = &op;
    }
    ASSERT_TRUE(draw && text);
    EXPECT_EQ(draw->graphic, button->Glyph());
    EXPECT_EQ(draw->rect.Left, 3);
    EXPECT_EQ(draw->rect.Top, 3);
    // The caption follows one glyph image (32 / 2) and the spacing.
    EXPECT_EQ(text->rect.Left, 3 + 16 + 4);
    EXPECT_EQ(text->text, "Go");
}

TEST_F(ButtonsTest, BitBtnKindSetsCaptionResultAndDefault)
{
    auto* ok = Make<TBitBtn>();
    ok->SetKind(bkOK);
    EXPECT_EQ(ok->Caption(), "OK");
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_TRUE(ok->Default());
    auto* no = Make<TBitBtn>();
    SetPropValue(no, "Kind", "bkNo");
    EXPECT_EQ(no->ModalResult(), mrNo);
    EXPECT_TRUE(no->Cancel());
    // A close button closes its form instead of firing OnClick.
    auto* close = Make<TBitBtn>();
    close->SetKind(bkClose);
    close->OnClick = Log("click");
    UserClick(close);
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(events.empty());
}

TEST_F(ButtonsTest, GroupBoxLaysOutItsChildrenBelowTheCaption)
{
    auto* group = Make<TGroupBox>();
    group->SetBounds(0, 0, 200, 100);
    auto* child = Make<TEdit>(group);
    child->SetAlign(alClient);
    int caption = TextHeightOf(*group->Font());
    EXPECT_EQ(child->BoundsRect(), Rect(2, caption + 2, 198, 98));
}

}  // namespace
