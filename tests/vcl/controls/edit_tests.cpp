// Edits, memos and labels: typing through window messages, OnChange by code and by the user,
// the limits on typing, focus, dialog keys, word wrap and auto-size.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "vcl/typinfo.h"

namespace {

using EditTest = ControlsTest;

struct TypingCase {
    const char* name;
    const char* text;
    int selStart;
    int selLength;
    std::vector<WORD> keys;  // VK_DELETE, VK_LEFT, ... as key presses
    const char* typed;       // then typed, "\b" for Backspace
    const char* expected;
    int caret;
};

class EditTypingTest : public ControlsTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(EditTypingTest, EditsTheTextAtTheCaret)
{
    const TypingCase& c = GetParam();
    auto* edit = Make<TEdit>();
    edit->SetText(c.text);
    edit->SetSelStart(c.selStart);
    edit->SetSelLength(c.selLength);
    for (WORD key : c.keys)
        SendMessageW(edit->Handle(), WM_KEYDOWN, key, 0);
    UserType(edit, c.typed);
    EXPECT_EQ(edit->Text(), c.expected);
    EXPECT_EQ(edit->SelStart(), c.caret);
    EXPECT_EQ(edit->SelLength(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditTypingTest,
    ::testing::Values(TypingCase{"AppendAtEnd", "ab", 2, 0, {}, "cd", "abcd", 4},
                      TypingCase{"InsertInMiddle", "ad", 1, 0, {}, "bc", "abcd", 3},
                      TypingCase{"ReplaceSelection", "abcdef", 1, 3, {}, "X", "aXef", 2},
                      TypingCase{"BackspaceBeforeCaret", "abc", 2, 0, {}, "\b", "ac", 1},
                      TypingCase{"BackspaceAtStartDoesNothing", "abc", 0, 0, {}, "\b", "abc", 0},
                      TypingCase{"BackspaceRemovesSelection", "abcdef", 1, 4, {}, "\b", "af", 1},
                      TypingCase{"DeleteAfterCaret", "abc", 1, 0, {VK_DELETE}, "", "ac", 1},
                      TypingCase{"DeleteAtEndDoesNothing", "abc", 3, 0, {VK_DELETE}, "", "abc", 3},
                      TypingCase{"HomeThenType", "bc", 2, 0, {VK_HOME}, "a", "abc", 1},
                      TypingCase{"LeftCollapsesSelectionToItsStart", "abcd", 1, 2, {VK_LEFT}, "X", "aXbcd", 2},
                      TypingCase{"PolishLettersCountAsOneCharacter", "żółw", 4, 0, {VK_LEFT}, "\bi", "żóiw", 3},
                      TypingCase{"ControlCharactersTypeNothing", "ab", 2, 0, {}, "\t\r", "ab", 2}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST_F(EditTest, TypingFiresOnChangeForEveryChangeAndMarksTheEditModified)
{
    auto* edit = Make<TEdit>();
    int changes = 0;
    edit->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, edit);
        ++changes;
    };
    UserType(edit, "ab\b");
    EXPECT_EQ(edit->Text(), "a");
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(edit->Modified());
}

TEST_F(EditTest, SettingTextInCodeFiresOnChangeOnlyWhenTheTextChanges)
{
    auto* edit = Make<TEdit>();
    UserType(edit, "typed");
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText("code");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_FALSE(edit->Modified());
    edit->SetText("code");
    EXPECT_EQ(changes, 1);
    // Text is a published property, set by name from text.
    SetPropValue(edit, "Text", "by name");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(edit->Text(), "by name");
}

TEST_F(EditTest, SelTextReplacesTheSelectionAndFiresOnChange)
{
    auto* edit = Make<TEdit>();
    edit->SetText("one two three");
    edit->SetSelStart(4);
    edit->SetSelLength(3);
    EXPECT_EQ(edit->SelText(), "two");
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetSelText("2");
    EXPECT_EQ(edit->Text(), "one 2 three");
    EXPECT_EQ(edit->SelStart(), 5);
    EXPECT_EQ(changes, 1);
}

TEST_F(EditTest, MaxLengthLimitsTypingButNotCode)
{
    auto* edit = Make<TEdit>();
    edit->SetMaxLength(3);
    UserType(edit, "abcd");
    EXPECT_EQ(edit->Text(), "abc");
    edit->SetText("longer text");
    EXPECT_EQ(edit->Text(), "longer text");
    // A full edit still takes a character in place of a selected one.
    edit->SetText("xyz");
    edit->SetSelStart(1);
    edit->SetSelLength(1);
    UserType(edit, "Q");
    EXPECT_EQ(edit->Text(), "xQz");
}

TEST_F(EditTest, ReadOnlyEditShowsKeysToOnKeyPressButKeepsItsText)
{
    auto* edit = Make<TEdit>();
    edit->SetText("fixed");
    edit->SetReadOnly(true);
    std::u16string seen;
    edit->OnKeyPress = [&](TObject*, char16_t& key) { seen += key; };
    edit->SetSelStart(5);
    UserType(edit, "x\b");
    SendMessageW(edit->Handle(), WM_KEYDOWN, VK_HOME, 0);
    SendMessageW(edit->Handle(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(edit->Text(), "fixed");
    EXPECT_EQ(seen, u"x\b");
    EXPECT_EQ(edit->SelStart(), 0);
}

TEST_F(EditTest, OnKeyPressSwallowsOrReplacesKeys)
{
    auto* edit = Make<TEdit>();
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->OnKeyPress = [](TObject*, char16_t& key) {
        if (key >= u'0' && key <= u'9')
            key = 0;
        else if (key >= u'a' && key <= u'z')
            key = static_cast<char16_t>(key - u'a' + u'A');
    };
    UserType(edit, "a1b2");
    EXPECT_EQ(edit->Text(), "AB");
    EXPECT_EQ(changes, 2);
}

TEST_F(EditTest, FormKeyPreviewSeesKeysFirstAndCanSwallowThem)
{
    auto* edit = Make<TEdit>();
    form->SetKeyPreview(true);
    form->OnKeyPress = [](TObject*, char16_t& key) {
        if (key == u'x')
            key = 0;
    };
    UserType(edit, "axb");
    EXPECT_EQ(edit->Text(), "ab");
}

TEST_F(EditTest, DisabledEditOrEditInDisabledParentTakesNoInput)
{
    auto* box = Make<TGroupBox>();
    auto* inBox = Make<TEdit>(box);
    auto* edit = Make<TEdit>();
    int events = 0;
    for (TEdit* e : {inBox, edit}) {
        e->SetText("keep");
        e->SetSelStart(4);
        e->OnChange = [&](TObject*) { ++events; };
        e->OnKeyPress = [&](TObject*, char16_t&) { ++events; };
        e->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++events; };
        e->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++events; };
    }
    edit->SetEnabled(false);
    box->SetEnabled(false);
    for (TEdit* e : {inBox, edit}) {
        UserClick(e);
        UserType(e, "zz\b");
        UserPressKey(e, VK_DELETE);
        EXPECT_EQ(e->Text(), "keep");
        EXPECT_FALSE(e->Focused());
    }
    EXPECT_EQ(events, 0);
    box->SetEnabled(true);
    UserType(inBox, "!");
    EXPECT_EQ(inBox->Text(), "keep!");
}

TEST_F(EditTest, PressingAnEditFocusesItAndTheFormFiresExitAndEnter)
{
    auto* first = Make<TEdit>();
    auto* second = Make<TEdit>();
    first->SetText("first");
    second->SetText("second");
    first->OnExit = Log("first exit");
    second->OnEnter = Log("second enter");
    first->SetFocus();
    // Entering in code selects the whole text; a press puts the caret where it was pressed.
    EXPECT_EQ(first->SelLength(), 5);
    UserClickAt(second, 1, 5);
    EXPECT_TRUE(second->Focused());
    EXPECT_EQ(form->ActiveControl(), second);
    EXPECT_EQ(events, (std::vector<std::string>{"first exit", "second enter"}));
    EXPECT_EQ(second->SelLength(), 0);
    EXPECT_EQ(second->SelStart(), 0);
}

TEST_F(EditTest, EnterAndEscReachTheDefaultAndCancelButtons)
{
    auto* edit = Make<TEdit>();
    auto* ok = Make<TButton>();
    auto* cancel = Make<TButton>();
    auto* other = Make<TButton>();
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    ok->OnClick = Log("ok");
    cancel->OnClick = Log("cancel");
    other->OnClick = Log("other");
    edit->SetFocus();
    UserPressKey(edit, VK_RETURN);
    EXPECT_EQ(form->ModalResult(), mrOk);
    UserPressKey(edit, VK_ESCAPE);
    EXPECT_EQ(form->ModalResult(), mrCancel);
    // A focused button takes Enter itself.
    other->SetFocus();
    UserPressKey(other, VK_RETURN);
    EXPECT_EQ(events, (std::vector<std::string>{"ok", "cancel", "other"}));
    // A handler that consumes the key keeps it from the buttons.
    edit->OnKeyDown = [](TObject*, WORD& key, TShiftState) { key = 0; };
    UserPressKey(edit, VK_RETURN);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(EditTest, MemoWantsEnterAsALineBreak)
{
    auto* memo = Make<TMemo>();
    auto* ok = Make<TButton>();
    ok->SetDefault(true);
    ok->OnClick = Log("ok");
    UserType(memo, "one");
    UserPressKey(memo, VK_RETURN);
    UserType(memo, "two");
    EXPECT_EQ(memo->Text(), "one\r\ntwo");
    EXPECT_TRUE(events.empty());
    memo->SetWantReturns(false);
    UserPressKey(memo, VK_RETURN);
    EXPECT_EQ(events, std::vector<std::string>{"ok"});
    EXPECT_EQ(memo->Text(), "one\r\ntwo");
}

// ---- memo lines ----

class MemoTest : public ControlsTest {
protected:
    // A memo whose text wraps at `wrapWidth` pixels.
    TMemo* MemoWrappingAt(int wrapWidth)
    {
        auto* memo = Make<TMemo>();
        memo->SetWidth(wrapWidth + 4);  // the 2-pixel border on both sides
        EXPECT_EQ(memo->WrapWidth(), wrapWidth);
        return memo;
    }
    static std::vector<String> LinesOf(TMemo* memo)
    {
        std::vector<String> lines;
        for (int i = 0; i < memo->Lines()->Count(); ++i)
            lines.push_back(memo->Lines()->Get(i));
        return lines;
    }
    int W(const String& text) { return TextWidthOf(*form->Font(), text); }
};

TEST_F(MemoTest, WordWrapBreaksAtBlanksToFitTheWidth)
{
    TMemo* memo = MemoWrappingAt(W("alpha beta"));
    memo->SetText("alpha beta alpha beta");
    EXPECT_EQ(LinesOf(memo), (std::vector<String>{"alpha beta ", "alpha beta"}));
    // One pixel less and "beta" no longer fits after "alpha".
    memo->SetWidth(memo->Width() - 1);
    EXPECT_EQ(LinesOf(memo), (std::vector<String>{"alpha ", "beta ", "alpha ", "beta"}));
}

TEST_F(MemoTest, AWordWiderThanALineIsBrokenInside)
{
    TMemo* memo = MemoWrappingAt(W("abcd"));
    memo->SetText("abcdefghij ab");
    EXPECT_EQ(LinesOf(memo), (std::vector<String>{"abcd", "efgh", "ij ab"}));
}

TEST_F(MemoTest, HardLineBreaksStayAndWrappingCanBeTurnedOff)
{
    TMemo* memo = MemoWrappingAt(W("alpha"));
    memo->SetText("alpha beta\n\nend\r\n");
    EXPECT_EQ(memo->Text(), "alpha beta\r\n\r\nend\r\n");
    EXPECT_EQ(LinesOf(memo), (std::vector<String>{"alpha ", "beta", "", "end"}));
    memo->SetWordWrap(false);
    EXPECT_EQ(LinesOf(memo), (std::vector<String>{"alpha beta", "", "end"}));
    // A horizontal scroll bar means no wrapping either.
    memo->SetWordWrap(true);
    memo->SetScrollBars(ssBoth);
    EXPECT_EQ(memo->Lines()->Count(), 3);
    // A vertical one takes its width from the text.
    memo->SetScrollBars(ssVertical);
    EXPECT_EQ(memo->WrapWidth(), W("alpha") - GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(MemoTest, LinesChangeTheTextAsTheClassLibrarysMemoDoes)
{
    auto* memo = Make<TMemo>();
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(memo->Lines()->Count(), 0);
    memo->Lines()->Add("first");
    EXPECT_EQ(memo->Text(), "first\r\n");
    memo->Lines()->Add("second");
    EXPECT_EQ(memo->Text(), "first\r\nsecond\r\n");
    memo->Lines()->Insert(1, "middle");
    memo->Lines()->Put(0, "FIRST");
    EXPECT_EQ(memo->Text(), "FIRST\r\nmiddle\r\nsecond\r\n");
    memo->Lines()->Delete(2);
    EXPECT_EQ(memo->Text(), "FIRST\r\nmiddle\r\n");
    EXPECT_EQ(changes, 5);
    // A last line without a line break gets one before the added line.
    memo->SetText("no break");
    memo->Lines()->Add("added");
    EXPECT_EQ(memo->Text(), "no break\r\nadded");
    memo->Lines()->Delete(1);
    EXPECT_EQ(memo->Text(), "no break\r\n");
    memo->Lines()->SetText("a\nb");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Lines()->Text(), "a\r\nb\r\n");
    memo->Lines()->Clear();
    EXPECT_EQ(memo->Text(), "");
    EXPECT_THROW(memo->Lines()->Get(0), EStringListError);
}

// ---- labels ----

TEST_F(EditTest, AutoSizedLabelTakesTheSizeOfItsCaption)
{
    auto* label = Make<TLabel>();
    int lineHeight = TextHeightOf(*label->Font());
    label->SetCaption("&Name");
    EXPECT_EQ(label->Width(), TextWidthOf(*label->Font(), "Name"));
    EXPECT_EQ(label->Height(), lineHeight);
    label->SetCaption("two\r\nlines");
    EXPECT_EQ(label->Height(), 2 * lineHeight);
    // A right-aligned label keeps its right edge.
    label->SetAlignment(taRightJustify);
    label->SetCaption("x");
    label->SetBounds(100, 0, label->Width(), label->Height());
    int right = label->Left() + label->Width();
    label->SetCaption("a longer caption");
    EXPECT_EQ(label->Left() + label->Width(), right);
    // A bigger font makes a bigger label.
    int width = label->Width();
    label->Font()->SetSize(16);
    EXPECT_GT(label->Width(), width);
}

TEST_F(EditTest, WordWrappedLabelKeepsItsWidthAndGrowsInHeight)
{
    auto* label = Make<TLabel>();
    label->SetWordWrap(true);
    int width = TextWidthOf(*label->Font(), "wrapped words");
    label->SetWidth(width);
    label->SetCaption("wrapped words wrapped words wrapped");
    EXPECT_EQ(label->Width(), width);
    EXPECT_EQ(label->DisplayLines(), (std::vector<String>{"wrapped words ", "wrapped words ", "wrapped"}));
    EXPECT_EQ(label->Height(), 3 * TextHeightOf(*label->Font()));
    label->SetWidth(width * 3);
    EXPECT_EQ(label->Height(), TextHeightOf(*label->Font()));
}

TEST_F(EditTest, LabelPaintsItsLinesWithItsAlignment)
{
    auto* label = Make<TLabel>();
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 200, 40);
    label->SetAlignment(taCenter);
    label->SetCaption("Centre");
    label->Font()->SetStyle(fsBold);
    label->Repaint();
    const auto& ops = label->Canvas()->Operations();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, TCanvasOp::FillRect);
    EXPECT_EQ(ops[1].kind, TCanvasOp::DrawText);
    EXPECT_EQ(ops[1].text, "Centre");
    EXPECT_TRUE(ops[1].flags & DT_CENTER);
    EXPECT_EQ(ops[1].font.style, fsBold);
    EXPECT_EQ(ops[1].rect.Left, (200 - TextWidthOf(*label->Font(), "Centre")) / 2);
}

}  // namespace
