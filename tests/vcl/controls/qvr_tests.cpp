// The maker's controls: the mask edit with a time mask, float and spin edits, the date picker
// edit, the hint shown inside, and how the classes are related.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "vcl/qvr.h"
#include "win/clock.h"

namespace {

using QvrTest = ControlsTest;

// ---- mask edit ----

struct MaskCase {
    const char* name;
    const char* mask;
    const char* value;
    const char* editText;
    const char* text;
};

class MaskValueTest : public ControlsTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskValueTest, AValueFillsTheMaskFieldByField)
{
    const MaskCase& c = GetParam();
    auto* edit = Make<TQVRMaskEdit>();
    edit->SetEditMask(c.mask);
    edit->SetText(c.value);
    EXPECT_EQ(edit->EditText(), c.editText);
    EXPECT_EQ(edit->Text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Values, MaskValueTest,
                         ::testing::Values(MaskCase{"ShortHoursLeadWithBlanks", "!999:99;1;_", "01:00", "_01:00",
                                                    " 01:00"},
                                           MaskCase{"Full", "!999:99;1;_", "123:45", "123:45", "123:45"},
                                           MaskCase{"OneDigitHours", "!999:99;1;_", "2:07", "__2:07", "  2:07"},
                                           MaskCase{"Empty", "!999:99;1;_", "", "___:__", "   :  "},
                                           MaskCase{"LettersDoNotFit", "!999:99;1;_", "ab:cd", "___:__", "   :  "},
                                           MaskCase{"Zeros", "!999:99;1;_", "000:20", "000:20", "000:20"},
                                           MaskCase{"WithoutBangBlanksTrail", "999:99;1;_", "1:30", "1__:30", "1  :30"},
                                           MaskCase{"LiteralsNotSaved", "!999:99;0;_", "0100", "_01:00", " 0100"},
                                           MaskCase{"UpperCaseLetters", ">LL-00;1;*", "pl-61", "PL-61", "PL-61"}),
                         [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

class MaskTypingTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        edit = Make<TQVRMaskEdit>();
        edit->SetEditMask("!999:99;1;_");
        edit->SetMaxLength(6);
        edit->OnChange = [this](TObject*) { ++changes; };
        // Entering the edit selects all of it, so typing starts at the first position.
        edit->SetFocus();
    }
    TQVRMaskEdit* edit = nullptr;
    int changes = 0;
};

TEST_F(MaskTypingTest, DigitsGoIntoThePositionsAndSkipTheLiteral)
{
    UserType(edit, "13045");
    EXPECT_EQ(edit->EditText(), "130:45");
    EXPECT_EQ(edit->SelStart(), 6);
    EXPECT_EQ(changes, 5);
    // The mask is full: more typing changes nothing.
    UserType(edit, "9");
    EXPECT_EQ(edit->EditText(), "130:45");
}

TEST_F(MaskTypingTest, TypingTheLiteralMovesToTheNextField)
{
    UserType(edit, "0:20");
    EXPECT_EQ(edit->EditText(), "0__:20");
    EXPECT_EQ(edit->Text(), "0  :20");
    // The editor turns blanks into zeros and puts the text back.
    edit->SetText(StringReplace(edit->Text(), " ", "0", rfReplaceAll));
    EXPECT_EQ(edit->EditText(), "000:20");
}

TEST_F(MaskTypingTest, OtherCharactersAreRefusedAfterOnKeyPressSawThem)
{
    std::u16string seen;
    edit->OnKeyPress = [&](TObject*, char16_t& key) {
        seen += key;
        if (key == u'5')
            key = 0;
    };
    UserType(edit, "x1y5 2");
    EXPECT_EQ(seen, u"x1y5 2");
    EXPECT_EQ(edit->EditText(), "12_:__");
}

TEST_F(MaskTypingTest, BackspaceAndDeleteBlankPositions)
{
    UserType(edit, "13045");
    UserType(edit, "\b\b");
    EXPECT_EQ(edit->EditText(), "130:__");
    EXPECT_EQ(edit->SelStart(), 4);
    // Backspace steps over the literal.
    UserType(edit, "\b");
    EXPECT_EQ(edit->EditText(), "13_:__");
    edit->SetSelStart(0);
    UserPressKey(edit, VK_DELETE);
    EXPECT_EQ(edit->EditText(), "_3_:__");
    EXPECT_TRUE(edit->IsEmptyMask() == false);
    edit->SelectAll();
    UserType(edit, "\b");
    EXPECT_TRUE(edit->IsEmptyMask());
}

TEST_F(MaskTypingTest, KeyUpReachesOnKeyUp)
{
    std::vector<WORD> keys;
    edit->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { keys.push_back(key); };
    UserPressKey(edit, VK_DELETE);
    EXPECT_EQ(keys, std::vector<WORD>{VK_DELETE});
}

// ---- float and spin edits ----

TEST_F(QvrTest, FloatEditShowsItsValueWithItsDecimals)
{
    auto* edit = Make<TQVRFloatEdit>();
    edit->SetValue(12.5);
    EXPECT_EQ(edit->Text(), "12,50");
    EXPECT_DOUBLE_EQ(edit->Value(), 12.5);
    edit->SetDecimals(0);
    EXPECT_EQ(edit->Text(), "13");
    edit->SetValue(-0.2);
    EXPECT_EQ(edit->Text(), "0");
    edit->SetText("");
    EXPECT_DOUBLE_EQ(edit->Value(), 0);
    edit->SetText("junk");
    EXPECT_DOUBLE_EQ(edit->Value(), 0);
}

TEST_F(QvrTest, FloatEditTakesOnlyANumberFromTheKeyboard)
{
    auto* edit = Make<TQVRFloatEdit>();
    int pressed = 0, changes = 0;
    edit->OnKeyPress = [&](TObject*, char16_t&) { ++pressed; };
    edit->OnChange = [&](TObject*) { ++changes; };
    UserType(edit, "-1a2.5,3-");
    EXPECT_EQ(edit->Text(), "-12,53");
    EXPECT_DOUBLE_EQ(edit->Value(), -12.53);
    EXPECT_EQ(pressed, 9);
    EXPECT_EQ(changes, 6);
    edit->SetDecimals(0);
    edit->SetText("");
    UserType(edit, "7,5");
    EXPECT_EQ(edit->Text(), "75");
}

TEST_F(QvrTest, SpinEditClampsWhatIsWrittenButReadsWhatIsTyped)
{
    auto* spin = Make<TQVRSpinEdit>();
    auto* other = Make<TEdit>();
    spin->SetMinValue(1);
    spin->SetMaxValue(10);
    spin->SetValue(15);
    EXPECT_EQ(spin->Text(), "10");
    spin->SetValue(-3);
    EXPECT_EQ(spin->Value(), 1);
    spin->SetFocus();
    UserType(spin, "25x");
    EXPECT_EQ(spin->Text(), "25");
    EXPECT_EQ(spin->Value(), 25);
    int seenOnExit = 0;
    spin->OnExit = [&](TObject*) { seenOnExit = spin->Value(); };
    other->SetFocus();
    EXPECT_EQ(seenOnExit, 25);
    EXPECT_EQ(spin->Text(), "10");
    // Up and Down step within the limits.
    UserPressKey(spin, VK_DOWN);
    EXPECT_EQ(spin->Value(), 9);
    spin->SetText("not a number");
    EXPECT_EQ(spin->Value(), 1);
    // Equal limits mean none.
    spin->SetMaxValue(1);
    spin->SetValue(500);
    EXPECT_EQ(spin->Value(), 500);
}

// ---- date picker ----

class PickerTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        clock = win::UseManualClock();  // today is 2026-03-02
        picker = Make<TQVRDateTimePickerEdit>();
        other = Make<TEdit>();
        picker->OnChange = Log("change");
        picker->OnCloseUp = Log("closeup");
        picker->OnDropDown = Log("dropdown");
    }
    void TearDown() override
    {
        ControlsTest::TearDown();
        win::SetClock(nullptr);
    }
    std::shared_ptr<win::ManualClock> clock;
    TQVRDateTimePickerEdit* picker = nullptr;
    TEdit* other = nullptr;
};

TEST_F(PickerTest, ZeroIsNoDateAndSettingADateFiresOnChange)
{
    EXPECT_EQ(picker->DateTime(), 0);
    EXPECT_EQ(picker->Text(), "");
    picker->SetDateTime(EncodeDate(2024, 3, 15) + 0.5);
    EXPECT_EQ(picker->Text(), "15.03.2024");
    EXPECT_EQ(picker->Date(), EncodeDate(2024, 3, 15));
    // Setting the date keeps the time of day.
    picker->SetDate(EncodeDate(2024, 4, 1));
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2024, 4, 1) + 0.5);
    picker->SetDate(EncodeDate(2024, 4, 1));
    picker->SetDateTime(0);
    EXPECT_EQ(picker->Text(), "");
    EXPECT_EQ(events, (std::vector<std::string>{"change", "change", "change"}));
    EXPECT_EQ(picker->State(), dpsNormal);
}

TEST_F(PickerTest, ATypedDateIsTakenByEnterBeforeOnKeyDown)
{
    picker->SetFocus();
    EXPECT_EQ(picker->State(), dpsFocused);
    UserType(picker, "01.02.2024");
    EXPECT_EQ(picker->State(), dpsEditing);
    EXPECT_EQ(picker->DateTime(), 0);
    TDateTime seen = -1;
    picker->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        if (key == VK_RETURN)
            seen = picker->Date();
    };
    UserPressKey(picker, VK_RETURN);
    EXPECT_EQ(seen, EncodeDate(2024, 2, 1));
    EXPECT_EQ(picker->State(), dpsFocused);
    EXPECT_EQ(events, std::vector<std::string>{"change"});
}

TEST_F(PickerTest, LeavingTakesTheTypedDateBeforeOnExitOrGivesTheOldTextBack)
{
    picker->SetDate(EncodeDate(2024, 1, 10));
    TDateTime atExit = 0;
    picker->OnExit = [&](TObject*) { atExit = picker->Date(); };
    picker->SetFocus();
    UserType(picker, "20.01.2024");
    other->SetFocus();
    EXPECT_EQ(atExit, EncodeDate(2024, 1, 20));
    picker->SetFocus();
    UserType(picker, "32.13.2024");
    other->SetFocus();
    EXPECT_EQ(picker->Text(), "20.01.2024");
    EXPECT_EQ(picker->Date(), EncodeDate(2024, 1, 20));
    picker->SetFocus();
    UserType(picker, "\b");
    other->SetFocus();
    EXPECT_EQ(picker->DateTime(), 0);
}

TEST_F(PickerTest, TheCalendarChoosesADateWithTheKeys)
{
    picker->SetDate(EncodeDate(2024, 2, 27));
    events.clear();
    picker->SetFocus();
    UserPressKey(picker, VK_F1 + 3);
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(picker->State(), dpsDroppedDown);
    UserPressKey(picker, VK_RIGHT);
    UserPressKey(picker, VK_DOWN);
    EXPECT_EQ(picker->CalendarDate(), EncodeDate(2024, 3, 6));
    EXPECT_EQ(picker->Date(), EncodeDate(2024, 2, 27));
    UserPressKey(picker, VK_RETURN);
    EXPECT_EQ(picker->Date(), EncodeDate(2024, 3, 6));
    EXPECT_EQ(events, (std::vector<std::string>{"dropdown", "change", "closeup"}));
    // Esc closes without a change; an empty picker's calendar starts today.
    events.clear();
    picker->SetDateTime(0);
    UserClickAt(picker, picker->ClientWidth() - 5, 5);
    EXPECT_EQ(picker->CalendarDate(), EncodeDate(2026, 3, 2));
    UserPressKey(picker, VK_ESCAPE);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->DateTime(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "dropdown", "closeup"}));
}

TEST_F(PickerTest, MonthModeShowsAndReadsMonths)
{
    picker->SetDate(EncodeDate(2024, 3, 15));
    picker->SetMode(dpmMonth);
    EXPECT_EQ(picker->Mode(), 1);
    EXPECT_EQ(picker->Text(), "03.2024");
    picker->SetFocus();
    UserType(picker, "05.2024");
    UserPressKey(picker, VK_RETURN);
    EXPECT_EQ(picker->Date(), EncodeDate(2024, 5, 1));
    SetPropValue(picker, "Mode", "dpmDay");
    EXPECT_EQ(picker->Text(), "01.05.2024");
}

// ---- hint inside, frame colours, classes ----

TEST_F(QvrTest, AnEmptyEditShowsItsHintInItalics)
{
    auto* edit = Make<TQVREdit>();
    edit->SetHint("Szukaj|Wyszukiwanie wg frazy");
    edit->SetRequired(true);
    auto shown = [&]() -> const TCanvasOp* {
        edit->Repaint();
        for (const TCanvasOp& op : edit->Canvas()->Operations())
            if (op.kind == TCanvasOp::TextOut)
                return &op;
        return nullptr;
    };
    auto frame = [&]() {
        edit->Repaint();
        return edit->Canvas()->Operations().back();
    };
    ASSERT_TRUE(shown());
    EXPECT_TRUE(edit->HintInsideShown());
    EXPECT_EQ(shown()->text, "Szukaj");
    EXPECT_TRUE(shown()->font.style & fsItalic);
    EXPECT_EQ(shown()->font.color, clGrayText);
    EXPECT_EQ(frame().brushColor, edit->BorderColors()->RequiredColor());
    UserType(edit, "abc");
    EXPECT_EQ(shown()->text, "abc");
    EXPECT_FALSE(shown()->font.style & fsItalic);
    EXPECT_EQ(frame().brushColor, edit->BorderColors()->NormalColor());
    edit->SetInvalid(true);
    EXPECT_EQ(frame().brushColor, edit->BorderColors()->ErrorColor());
    edit->SetText("");
    edit->SetFShowHintInside(false);
    EXPECT_FALSE(edit->HintInsideShown());
    EXPECT_EQ(shown()->text, "");
}

TEST_F(QvrTest, ComboAndMaskEditShowTheHintOnlyWithoutAValue)
{
    auto* combo = Make<TQVRComboBox>();
    combo->SetStyle(csDropDownList);
    combo->Items()->Add("Poznań");
    combo->SetHint("Miasto");
    EXPECT_TRUE(combo->HintInsideShown());
    combo->SetItemIndex(0);
    EXPECT_FALSE(combo->HintInsideShown());
    auto* mask = Make<TQVRMaskEdit>();
    mask->SetEditMask("!999:99;1;_");
    mask->SetHint("Czas");
    EXPECT_TRUE(mask->HintInsideShown());
    mask->SetText("01:00");
    EXPECT_FALSE(mask->HintInsideShown());
}

TEST_F(QvrTest, ClassesAnswerTheirNamesAndAncestors)
{
    auto* combo = Make<TQVRComboBox>();
    auto* comboNew = Make<TQVRComboBoxnew>();
    auto* edit = Make<TQVREdit>();
    auto* mask = Make<TQVRMaskEdit>();
    EXPECT_EQ(combo->ClassName(), "TQVRComboBox");
    EXPECT_EQ(combo->ClassParentName(), "TCustomComboBox");
    EXPECT_TRUE(combo->InheritsFrom("TWinControl"));
    EXPECT_FALSE(combo->InheritsFrom("TComboBox"));
    EXPECT_FALSE(comboNew->InheritsFrom("TQVRComboBox"));
    EXPECT_EQ(edit->ClassParentName(), "TCustomEdit");
    EXPECT_FALSE(edit->InheritsFrom("TEdit"));
    EXPECT_TRUE(mask->InheritsFrom("TCustomMaskEdit"));
    EXPECT_EQ(Make<TQVRDateTimePickerEdit>()->ClassParentName(), "TCustomEdit");
    EXPECT_EQ(Make<TQVRCheckBox>()->ClassParentName(), "TCustomCheckBox");
    EXPECT_EQ(Make<TQVRListBox>()->ClassParentName(), "TCustomListBox");
    EXPECT_EQ(Make<TQVRMemo>()->ClassParentName(), "TCustomMemo");
}

TEST_F(QvrTest, ABoundLabelIsForgottenWhenFreed)
{
    auto* edit = Make<TQVREdit>();
    auto* label = Make<TLabel>();
    edit->SetBoundLabel(label);
    EXPECT_EQ(edit->BoundLabel(), label);
    label->Free();
    EXPECT_EQ(edit->BoundLabel(), nullptr);
}

}  // namespace
