// Combo boxes and list boxes: user choices and the order of their events, what code changes
// fire, the item lists with objects, keyboard and wheel, drag and drop inside a list box.
#include <gtest/gtest.h>

#include <functional>

#include "controls_fixture.h"
#include "win/clock.h"

namespace {

class ComboTest : public ControlsTest {
protected:
    TComboBox* MakeCombo(std::initializer_list<const char*> items, TComboBoxStyle style = csDropDownList)
    {
        auto* combo = Make<TComboBox>();
        combo->SetStyle(style);
        for (const char* item : items)
            combo->Items()->Add(item);
        return combo;
    }
    void LogAll(TCustomComboBox* combo, bool withSelect)
    {
        combo->OnDropDown = Log("dropdown");
        combo->OnCloseUp = Log("closeup");
        combo->OnClick = Log("click");
        combo->OnChange = Log("change");
        if (withSelect)
            combo->OnSelect = Log("select");
    }
};

struct ChoiceCase {
    const char* name;
    bool withSelect;
    std::function<void(TComboBox*)> choose;  // chooses item 1 ("b")
    std::vector<std::string> expected;
};

class ComboChoiceTest : public ComboTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ComboChoiceTest, FiresItsEventsInTheClassLibrarysOrder)
{
    const ChoiceCase& c = GetParam();
    TComboBox* combo = MakeCombo({"a", "b", "c"});
    combo->SetItemIndex(0);
    LogAll(combo, c.withSelect);
    c.choose(combo);
    EXPECT_EQ(events, c.expected);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "b");
    EXPECT_FALSE(combo->DroppedDown());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ComboChoiceTest,
    ::testing::Values(ChoiceCase{"MouseWithOnSelect",
                                 true,
                                 [](TComboBox* c) { EXPECT_TRUE(UserChooseItem(c, 1)); },
                                 {"dropdown", "closeup", "click", "select"}},
                      ChoiceCase{"MouseWithoutOnSelect",
                                 false,
                                 [](TComboBox* c) { EXPECT_TRUE(UserChooseItem(c, 1)); },
                                 {"dropdown", "closeup", "click", "change"}},
                      ChoiceCase{"ArrowKey", true, [](TComboBox* c) { UserPressKey(c, VK_DOWN); }, {"click", "select"}},
                      ChoiceCase{"TypedCharacter", false, [](TComboBox* c) { UserType(c, "B"); }, {"click", "change"}},
                      ChoiceCase{"Wheel",
                                 true,
                                 [](TComboBox* c) {
                                     SendMessageW(c->Handle(), WM_MOUSEWHEEL,
                                                  static_cast<WPARAM>(static_cast<std::uint16_t>(-120)) << 16, 0);
                                 },
                                 {"click", "select"}},
                      ChoiceCase{"ArrowsInTheDroppedList",
                                 true,
                                 [](TComboBox* c) {
                                     UserPressKey(c, VK_F1 + 3);
                                     UserPressKey(c, VK_DOWN);
                                     UserPressKey(c, VK_RETURN);
                                 },
                                 {"dropdown", "click", "select", "closeup"}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST_F(ComboTest, ChangesInCodeFireNothing)
{
    TComboBox* combo = MakeCombo({"Kraków", "Poznań", "Warszawa"});
    LogAll(combo, true);
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), "Warszawa");
    combo->SetText("poznań");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "Poznań");
    combo->SetText("nowhere");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    SetPropValue(combo, "ItemIndex", "0");
    EXPECT_EQ(combo->Text(), "Kraków");
    combo->SetItemIndex(7);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_TRUE(events.empty());
}

TEST_F(ComboTest, KeepingTheSameItemFiresOnlyWhenChosenWithTheMouse)
{
    TComboBox* combo = MakeCombo({"a", "b"});
    combo->SetItemIndex(0);
    combo->OnClick = Log("click");
    UserPressKey(combo, VK_UP);
    EXPECT_TRUE(events.empty());
    UserChooseItem(combo, 0);
    EXPECT_EQ(events, std::vector<std::string>{"click"});
}

TEST_F(ComboTest, ItemsKeepObjectsAndTheChoiceFollowsItsItem)
{
    TComboBox* combo = MakeCombo({});
    int ids[] = {10, 20, 30};
    combo->Items()->AddObject("ten", reinterpret_cast<TObject*>(&ids[0]));
    combo->Items()->AddObject("thirty", reinterpret_cast<TObject*>(&ids[2]));
    combo->SetItemIndex(1);
    combo->Items()->InsertObject(1, "twenty", reinterpret_cast<TObject*>(&ids[1]));
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(*reinterpret_cast<int*>(combo->Items()->Objects(combo->ItemIndex())), 30);
    combo->Items()->Delete(0);
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->Items()->Delete(1);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    // Assign replaces the items and clears the choice.
    TStringList other;
    other.AddObject("x", reinterpret_cast<TObject*>(&ids[0]));
    combo->SetItemIndex(0);
    combo->Items()->Assign(&other);
    EXPECT_EQ(combo->Items()->Count(), 1);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Items()->Objects(0), reinterpret_cast<TObject*>(&ids[0]));
}

TEST_F(ComboTest, SortedComboAddsItemsInTheirPlace)
{
    TComboBox* combo = MakeCombo({"Łódź", "Gdańsk"});
    combo->SetItemIndex(0);
    combo->SetSorted(true);
    EXPECT_EQ(combo->Items()->Get(0), "Gdańsk");
    EXPECT_EQ(combo->Text(), "Łódź");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Items()->Add("Kraków"), 1);
    EXPECT_EQ(combo->Items()->Add("Zakopane"), 3);
    EXPECT_EQ(combo->ItemIndex(), 2);
}

TEST_F(ComboTest, DroppedWidthIsNeverNarrowerThanTheCombo)
{
    TComboBox* combo = MakeCombo({"a"});
    combo->SetWidth(300);
    EXPECT_EQ(SendMessageW(combo->Handle(), CB_SETDROPPEDWIDTH, 307, 0), 307);
    EXPECT_EQ(combo->DroppedWidth(), 307);
    EXPECT_EQ(SendMessageW(combo->Handle(), CB_SETDROPPEDWIDTH, 130, 0), 300);
    EXPECT_EQ(SendMessageW(combo->Handle(), CB_GETDROPPEDWIDTH, 0, 0), 300);
    combo->SetDroppedDown(true);
    EXPECT_EQ(combo->ListRect().Width(), 300);
}

TEST_F(ComboTest, TypedCharactersSearchFromTheStartOfTheItems)
{
    auto clock = win::UseManualClock();
    TComboBox* combo = MakeCombo({"Katowice", "Kielce", "Kraków", "Kutno"});
    UserType(combo, "Kr");
    EXPECT_EQ(combo->Text(), "Kraków");
    // After a pause a character starts a new search; the same letter again steps on.
    clock->Advance(1000);
    UserType(combo, "k");
    EXPECT_EQ(combo->Text(), "Kutno");
    UserType(combo, "k");
    EXPECT_EQ(combo->Text(), "Katowice");
    win::SetClock(nullptr);
}

TEST_F(ComboTest, AWheelHandlerUpTheParentsKeepsTheChoice)
{
    TComboBox* combo = MakeCombo({"a", "b", "c"});
    combo->SetItemIndex(0);
    bool handle = true;
    form->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool& handled) { handled = handle; };
    WPARAM down = static_cast<WPARAM>(static_cast<std::uint16_t>(-120)) << 16;
    SendMessageW(combo->Handle(), WM_MOUSEWHEEL, down, 0);
    EXPECT_EQ(combo->ItemIndex(), 0);
    handle = false;
    SendMessageW(combo->Handle(), WM_MOUSEWHEEL, down, 0);
    EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(ComboTest, ALongListScrollsTheItemIntoViewBeforeItIsClicked)
{
    TComboBox* combo = MakeCombo({});
    for (int i = 0; i < 30; ++i)
        combo->Items()->Add("item " + IntToStr(i));
    combo->SetDropDownCount(9);
    EXPECT_TRUE(UserChooseItem(combo, 25));
    EXPECT_EQ(combo->Text(), "item 25");
    // The list opens with the choice in view.
    combo->SetDroppedDown(true);
    EXPECT_EQ(combo->ListTopIndex(), 17);
    EXPECT_GT(combo->ListItemRect(25).Height(), 0);
    EXPECT_EQ(combo->ListItemRect(16).Height(), 0);
}

TEST_F(ComboTest, DisabledComboTakesNoChoice)
{
    TComboBox* combo = MakeCombo({"a", "b"});
    LogAll(combo, true);
    combo->SetEnabled(false);
    EXPECT_FALSE(UserChooseItem(combo, 1));
    UserPressKey(combo, VK_DOWN);
    UserType(combo, "b");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_TRUE(events.empty());
}

TEST_F(ComboTest, AnOpenListTakesEnterAndLeavingClosesIt)
{
    TComboBox* combo = MakeCombo({"a", "b"});
    auto* ok = Make<TButton>();
    ok->SetDefault(true);
    ok->OnClick = Log("ok");
    combo->OnCloseUp = Log("closeup");
    combo->SetFocus();
    combo->SetDroppedDown(true);
    UserPressKey(combo, VK_RETURN);
    EXPECT_FALSE(combo->DroppedDown());
    UserPressKey(combo, VK_RETURN);
    EXPECT_EQ(events, (std::vector<std::string>{"closeup", "ok"}));
    events.clear();
    combo->SetDroppedDown(true);
    ok->SetFocus();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(events, std::vector<std::string>{"closeup"});
}

TEST_F(ComboTest, AnEditPartTakesTypingAndFiresOnChange)
{
    TComboBox* combo = MakeCombo({"alpha", "beta"}, csDropDown);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    UserType(combo, "bet");
    EXPECT_EQ(combo->ItemIndex(), -1);
    UserType(combo, "a");
    EXPECT_EQ(combo->Text(), "beta");
    EXPECT_EQ(combo->ItemIndex(), 1);
    UserType(combo, "\b");
    EXPECT_EQ(changes, 5);
    // Setting the text in code fires nothing.
    combo->SetText("free text");
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(combo->Text(), "free text");
}

TEST_F(ComboTest, OwnerDrawnComboDrawsTheChosenItemThroughOnDrawItem)
{
    TComboBox* combo = MakeCombo({"100%", "200%"}, csOwnerDrawFixed);
    combo->SetItemIndex(1);
    std::vector<std::pair<int, TOwnerDrawState>> drawn;
    combo->OnDrawItem = [&](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        EXPECT_EQ(control, combo);
        static_cast<TComboBox*>(control)->Canvas()->TextOut(rect.Left, rect.Top, combo->Items()->Get(index));
        drawn.push_back({index, state});
    };
    combo->Repaint();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].first, 1);
    EXPECT_TRUE(drawn[0].second & odComboBoxEdit);
    EXPECT_EQ(combo->Canvas()->Operations().back().text, "200%");
}

// ---- list boxes ----

class ListBoxTest : public ControlsTest {
protected:
    TListBox* MakeList(int count)
    {
        auto* list = Make<TListBox>();
        list->SetBounds(0, 0, 120, 100);
        for (int i = 0; i < count; ++i)
            list->Items()->Add("line " + IntToStr(i));
        return list;
    }
    static std::vector<int> SelectedOf(TListBox* list)
    {
        std::vector<int> out;
        for (int i = 0; i < list->Count(); ++i)
            if (list->Selected(i))
                out.push_back(i);
        return out;
    }
};

TEST_F(ListBoxTest, PressingAnItemSelectsItAndFiresOnClick)
{
    TListBox* list = MakeList(3);
    list->OnClick = Log("click");
    EXPECT_TRUE(UserClickItem(list, 2));
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(SelectedOf(list), std::vector<int>{2});
    // The same item again fires again; the empty area below the items fires nothing.
    UserClickItem(list, 2);
    UserClickAt(list, 10, 90);
    EXPECT_EQ(events.size(), 2u);
    // In code nothing fires.
    list->SetItemIndex(0);
    list->SetSelected(1, true);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->SelCount(), -1);
    list->ClearSelection();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_THROW(list->Selected(3), EListError);
}

TEST_F(ListBoxTest, MultiSelectTakesCtrlAndShiftPresses)
{
    TListBox* list = MakeList(6);
    list->SetMultiSelect(true);
    UserClickItem(list, 1);
    UserClickItem(list, 3, ssCtrl);
    EXPECT_EQ(SelectedOf(list), (std::vector<int>{1, 3}));
    UserClickItem(list, 5, ssShift);
    EXPECT_EQ(SelectedOf(list), (std::vector<int>{3, 4, 5}));
    UserClickItem(list, 4, ssCtrl);
    EXPECT_EQ(SelectedOf(list), (std::vector<int>{3, 5}));
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_EQ(list->ItemIndex(), 4);
    UserClickItem(list, 0);
    EXPECT_EQ(SelectedOf(list), std::vector<int>{0});
    list->SelectAll();
    EXPECT_EQ(list->SelCount(), 6);
    list->ClearSelection();
    EXPECT_EQ(list->SelCount(), 0);
    // Setting ItemIndex moves only the focus rectangle.
    list->SetItemIndex(2);
    EXPECT_EQ(list->SelCount(), 0);
}

TEST_F(ListBoxTest, ItemChangesKeepTheSelectionOnItsItem)
{
    TListBox* list = MakeList(4);
    list->SetItemIndex(2);
    list->Items()->Insert(0, "new");
    EXPECT_EQ(list->ItemIndex(), 3);
    list->Items()->Delete(0);
    EXPECT_EQ(list->ItemIndex(), 2);
    // Exchanging two lines keeps the selection where it was (the line's place).
    list->Items()->Exchange(2, 1);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(list->Items()->Get(2), "line 1");
    list->Items()->Delete(2);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->Items()->Clear();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(ListBoxTest, ItemAtPosFindsTheLineUnderAPoint)
{
    TListBox* list = MakeList(3);
    int h = list->ItemHeight();
    EXPECT_EQ(h, TextHeightOf(*list->Font()));
    EXPECT_EQ(list->ItemAtPos(Point(5, 0), true), 0);
    EXPECT_EQ(list->ItemAtPos(Point(5, 2 * h + 1), true), 2);
    EXPECT_EQ(list->ItemAtPos(Point(5, 3 * h + 1), true), -1);
    EXPECT_EQ(list->ItemAtPos(Point(5, 3 * h + 1), false), 3);
    EXPECT_EQ(list->ItemRect(1), Rect(0, h, list->ClientWidth(), 2 * h));
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAfterOnKeyDownHadThem)
{
    TListBox* list = MakeList(3);
    list->OnClick = Log("click");
    list->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        events.push_back("key " + std::to_string(key));
        if (key == VK_DELETE)
            key = 0;
    };
    UserPressKey(list, VK_DOWN);
    UserPressKey(list, VK_END);
    UserPressKey(list, VK_DELETE);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"key 40", "click", "key 35", "click", "key 46"}));
}

TEST_F(ListBoxTest, DoubleClickOnAnItemFiresOnDblClick)
{
    TListBox* list = MakeList(2);
    list->OnDblClick = Log("dblclick");
    list->OnClick = Log("click");
    UserDoubleClickAt(list, 5, 1);
    UserDoubleClickAt(list, 5, 90);
    EXPECT_EQ(events, (std::vector<std::string>{"click", "dblclick"}));
}

TEST_F(ListBoxTest, AutomaticDragMovesAnItemWhereOnDragOverAccepts)
{
    TListBox* list = MakeList(4);
    list->SetDragMode(dmAutomatic);
    std::vector<TDragState> states;
    list->OnDragOver = [&](TObject* sender, TObject* source, int, int y, TDragState state, bool& accept) {
        EXPECT_EQ(sender, source);
        states.push_back(state);
        accept = list->ItemAtPos(Point(5, y), true) >= 0;
    };
    list->OnDragDrop = [&](TObject*, TObject*, int x, int y) {
        int to = list->ItemAtPos(Point(x, y), true);
        list->Items()->Move(list->ItemIndex(), to);
        list->SetItemIndex(to);
    };
    int h = list->ItemHeight();
    constexpr WPARAM left = 0x0001;
    HWND w = list->Handle();
    SendMessageW(w, WM_LBUTTONDOWN, left, PointToLParam(5, 1));
    // Two pixels are not a drag yet.
    SendMessageW(w, WM_MOUSEMOVE, left, PointToLParam(5, 3));
    EXPECT_FALSE(list->Dragging());
    SendMessageW(w, WM_MOUSEMOVE, left, PointToLParam(5, 2 * h + 1));
    EXPECT_TRUE(list->Dragging());
    SendMessageW(w, WM_MOUSEMOVE, left, PointToLParam(5, 3 * h + 1));
    SendMessageW(w, WM_LBUTTONUP, 0, PointToLParam(5, 3 * h + 1));
    EXPECT_EQ(states, (std::vector<TDragState>{dsDragEnter, dsDragMove}));
    EXPECT_EQ(list->Items()->Get(3), "line 0");
    EXPECT_FALSE(list->Dragging());
    // Dropped where the last OnDragOver refused: nothing happens.
    SendMessageW(w, WM_LBUTTONDOWN, left, PointToLParam(5, 1));
    SendMessageW(w, WM_MOUSEMOVE, left, PointToLParam(5, 4 * h + 5));
    SendMessageW(w, WM_LBUTTONUP, 0, PointToLParam(5, 4 * h + 5));
    EXPECT_EQ(list->Items()->Get(0), "line 1");
    // Without automatic drag mode a press does not drag.
    list->SetDragMode(dmManual);
    SendMessageW(w, WM_LBUTTONDOWN, left, PointToLParam(5, 1));
    SendMessageW(w, WM_MOUSEMOVE, left, PointToLParam(5, 3 * h));
    EXPECT_FALSE(list->Dragging());
    SendMessageW(w, WM_LBUTTONUP, 0, PointToLParam(5, 3 * h));
}

TEST_F(ListBoxTest, ClickingAnItemBelowTheShownLinesScrollsToIt)
{
    TListBox* list = MakeList(30);
    list->OnClick = Log("click");
    EXPECT_TRUE(UserClickItem(list, 25));
    EXPECT_EQ(list->ItemIndex(), 25);
    EXPECT_GT(list->TopIndex(), 0);
    EXPECT_EQ(events.size(), 1u);
}

}  // namespace
