// The grid's keys, type-ahead search, hints and window procedure over the stand-in database,
// driven by window messages to the grid as Windows delivers them: navigation at the ends of the
// list and what it does to the marks, Enter, the column selection with the arrows, Ctrl+Up/Down
// sorting, the type-ahead search, wheel turns, thumb tracking, right-clicks and the hint panel.
#include <algorithm>
#include <vector>

#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// Six route segments, record number k holding id k: "Warszawa - Kraków", "Kraków - Warszawa",
// "Warszawa - Poznań", "Poznań - Berlin", "Warszawa - Gdańsk", "Gdańsk - Gdynia".
constexpr const char* kSixSql = "select id, nazwa, km, opis from VListaSzablTras where id <= 6 order by id";

// Sends the grid the messages a user's input would cause and reads the outcome from the frame: the
// current record's id, the number of marks, the selected columns, the type-ahead text. Make has to
// come first in a test, since the helpers use the window it builds. Record numbers equal ids here,
// so one number serves for both.
class KeysTest : public RamkaTest {
protected:
    void TearDown() override
    {
        // The key state is kept outside the window. Key releases Ctrl itself, but an exception
        // other than EAbort would skip that, and the next test would start with Ctrl held.
        win::SetKeyDown(VK_CONTROL, false);
        window.reset();
        RamkaTest::TearDown();
    }

    // Returns nothing because ASSERT_TRUE can be used only in a void function. The window is kept
    // for the whole test, so loops over cases share it and must put back the record and the marks
    // themselves.
    void Make()
    {
        window = std::make_unique<TestListWindow>(kSixSql, false);
        frame = window->frame;
        grid = frame->ListaGrid;
        frame->DesignColumns({{"nazwa", "Nazwa", 150}, {"km", "Km", 60}, {"opis", "Opis", 200}});
        window->SetUp();
        ASSERT_TRUE(frame->Lista->Active());
        frame->Lista->First();
        // The commands' handlers are replaced by counters, so a test sees that a command was run
        // without opening anything.
        frame->edycja->OnClick = [this](TObject*) { ++editClicks; };
        frame->widoczne->OnClick = [this](TObject*) { ++chooserClicks; };
        // Enter depends on both properties of the edit command, so they are given a known start.
        frame->edycja->SetVisible(true);
        frame->edycja->SetEnabled(true);
    }

    HWND Grid() { return grid->Handle(); }
    // A key typed in the grid: down, the character it types, up. Answers the key code the
    // grid was left with.
    WPARAM Key(int vk, bool ctrl = false)
    {
        // Ctrl goes down before the key message, because it has to count as held while that
        // message is handled.
        if (ctrl)
            win::SetKeyDown(VK_CONTROL, true);
        const LRESULT left = KeyDown(vk);
        // A key that types nothing yields 0 and sends no character message, as with the arrows.
        // Backspace gets its character here by hand.
        if (char16_t ch = vk == VK_BACK ? u'\b' : win::CharacterOfKey(vk))
            SendMessageW(Grid(), WM_CHAR, ch, 0);
        SendMessageW(Grid(), WM_KEYUP, static_cast<WPARAM>(vk), 0);
        if (ctrl)
            win::SetKeyDown(VK_CONTROL, false);
        return static_cast<WPARAM>(left);
    }
    // Calls the window procedure directly instead of sending the message, so that the key code can
    // be read back after the handlers and an EAbort caught here. The answer -1 means the key was
    // ended by EAbort; it equals no key code.
    LRESULT KeyDown(int vk)
    {
        TMessage m{WM_KEYDOWN, static_cast<WPARAM>(vk), 0, 0};
        try {
            grid->WindowProc(m);
        } catch (const EAbort&) {
            return -1;
        }
        return static_cast<LRESULT>(m.WParam);
    }
    // Sends the characters alone, without key presses, so the search is tested apart from the
    // navigation keys, which would end it.
    void Type(const std::u16string& text)
    {
        for (char16_t ch : text)
            SendMessageW(Grid(), WM_CHAR, ch, 0);
    }
    void Wheel(int delta)
    {
        // The turn sits in the high word. The cast to 16 bits comes first, so that a negative turn
        // does not spill over: -120 becomes 0xFF88 and the parameter 0xFF880000.
        SendMessageW(Grid(), WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16, 0);
    }
    int CurrentId() const { return frame->Lista->FieldByName("id")->AsInteger(); }
    // Marks by id and not by row, without moving the current record; the ids 1 to 6 are those the
    // query returns.
    void MarkAll()
    {
        for (int id = 1; id <= 6; ++id)
            frame->rowMarks.Mark(SCheck(id));
    }
    int Marked() const { return frame->rowMarks.CountChecked(); }
    // Turns the flags into column indexes, so {0, 0, 1} reads as {2}.
    std::vector<int> SelectedColumns() const
    {
        std::vector<int> columns;
        for (std::size_t i = 0; i < frame->selectedColumns.size(); ++i)
            if (frame->selectedColumns[i])
                columns.push_back(static_cast<int>(i));
        return columns;
    }

    std::unique_ptr<TestListWindow> window;
    // Both pointers belong to the window and become invalid when it is reset.
    Tramka_testowa_frame* frame = nullptr;
    TQVRDBGrid* grid = nullptr;
    int editClicks = 0;
    int chooserClicks = 0;
};

using Ids = std::vector<int>;

// ---- navigation ----

TEST_F(KeysTest, UpAndPageUpOnTheFirstRowAndDownAndPageDownOnTheLastDoNothingAndKeepTheMarks)
{
    struct Case {
        const char* what;
        int recNo;
        int key;
        int idAfter;
        int markedAfter;
    };
    // An arrow drops the marks when it really moves, as from 3 to 4. At the ends it moves nothing
    // and keeps all six. The page keys, Home and End keep them in either case, and Page Down from
    // 3 stops at the last row.
    const Case cases[] = {
        {"Up on the first row", 1, VK_UP, 1, 6},
        {"Page Up on the first row", 1, VK_PRIOR, 1, 6},
        {"Down on the last row", 6, VK_DOWN, 6, 6},
        {"Page Down on the last row", 6, VK_NEXT, 6, 6},
        {"Down elsewhere moves and drops the marks", 3, VK_DOWN, 4, 0},
        {"Up elsewhere moves and drops the marks", 3, VK_UP, 2, 0},
        {"Page Down elsewhere moves and keeps them", 3, VK_NEXT, 6, 6},
        {"End goes to the last row", 2, VK_END, 6, 6},
        {"Home goes to the first row", 5, VK_HOME, 1, 6},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->Lista->SetRecNo(c.recNo);
        // Reached by moving, as the user gets there: not by First or Last.
        frame->Lista->MoveBy(c.recNo == 1 ? 1 : -1);
        // The two steps cancel out: record 1 goes to 2 and back, record 6 to 5 and back.
        frame->Lista->MoveBy(c.recNo == 1 ? -1 : 1);
        ASSERT_EQ(CurrentId(), c.recNo);
        // Marked anew for each case, since an earlier arrow may have dropped the marks.
        MarkAll();
        frame->typeAheadText = "x";
        Key(c.key);
        EXPECT_EQ(CurrentId(), c.idAfter);
        EXPECT_EQ(Marked(), c.markedAfter);
    }
}

TEST_F(KeysTest, ArrowsKeepTheMarksWhenMarksComeFromCheckBoxesOnly)
{
    Make();
    // The same Down from row 1 to row 2 would otherwise leave no mark.
    frame->marksByCheckBoxOnly = true;
    MarkAll();
    Key(VK_DOWN);
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_EQ(Marked(), 6);
}

TEST_F(KeysTest, EnterOpensTheRecordInsteadOfTheGridWhileTheEditCommandIsShown)
{
    Make();
    EXPECT_EQ(KeyDown(VK_RETURN), -1) << "ended silently";
    EXPECT_EQ(editClicks, 1);
    // A command that is shown but disabled still keeps Enter from the grid; it just is not run, so
    // the count stays at 1. The key goes through to the grid once the command is hidden.
    frame->edycja->SetEnabled(false);
    EXPECT_EQ(KeyDown(VK_RETURN), -1);
    EXPECT_EQ(editClicks, 1);
    frame->edycja->SetVisible(false);
    EXPECT_EQ(KeyDown(VK_RETURN), VK_RETURN) << "the grid's own processing";
    EXPECT_EQ(editClicks, 1);
}

TEST_F(KeysTest, RightAndLeftMoveTheColumnSelectionWithTheGridsColumn)
{
    Make();
    grid->SetSelectedIndex(0);
    // With column 1 hidden, Right has to go from 0 to 2 and Left from 2 to 0. The frame's flags
    // and the grid's own index must arrive at the same column.
    grid->Columns()->Items(1)->SetVisible(false);
    Key(VK_RIGHT);
    EXPECT_EQ(SelectedColumns(), Ids({2})) << "the hidden column is skipped";
    EXPECT_EQ(grid->SelectedIndex(), 2);
    Key(VK_RIGHT);
    EXPECT_EQ(SelectedColumns(), Ids({2})) << "the last column stays";
    Key(VK_LEFT);
    EXPECT_EQ(SelectedColumns(), Ids({0}));
}

TEST_F(KeysTest, CtrlUpSortsTheSelectedColumnAscendingAndCtrlDownDescending)
{
    Make();
    grid->SetSelectedIndex(0);
    frame->lastMouseX = 5;  // away from every funnel
    Key(VK_UP, true);
    EXPECT_EQ(frame->filterCollector->sortText, "nazwa ASC,id  ASC");
    EXPECT_EQ(frame->sortColumnIndex, 0);
    Key(VK_DOWN, true);
    EXPECT_EQ(frame->filterCollector->sortText, "nazwa DESC,id  DESC");
    Key(VK_UP, true);
    EXPECT_EQ(frame->filterCollector->sortText, "nazwa ASC,id  ASC");

    // The first sort of a newly chosen column is ascending even though Ctrl+Down was pressed; the
    // key's own direction does not count there.
    grid->SetSelectedIndex(1);
    Key(VK_DOWN, true);
    EXPECT_EQ(frame->filterCollector->sortText, "km ASC,id  ASC") << "another column sorts ascending first";
    // The key was released after the last press, and the frame must have noticed, or plain arrows
    // would go on sorting.
    EXPECT_FALSE(frame->ctrlHeld);
}

// ---- type-ahead ----

TEST_F(KeysTest, TypeAheadLocatesByPrefixKeepsTheLastMatchAndBackspaceLocatesAgain)
{
    Make();
    // The search runs in the selected column, here the names.
    grid->SetSelectedIndex(0);
    // The text grows with each character and the list is searched again: "Warszawa - " fits
    // records 1, 3 and 5 and stops at 1, and the P moves on to 3.
    Type(u"Warszawa - P");
    EXPECT_EQ(frame->typeAheadText, "Warszawa - P");
    EXPECT_EQ(CurrentId(), 3);
    Type(u"x");
    EXPECT_EQ(frame->typeAheadText, "Warszawa - P") << "a character that matches nothing is dropped";
    EXPECT_EQ(CurrentId(), 3);
    // The shorter text is searched from the top again, so the list goes back to record 1 and does
    // not stay on 3, which would match as well.
    Type(u"\b");
    EXPECT_EQ(frame->typeAheadText, "Warszawa - ");
    EXPECT_EQ(CurrentId(), 1);
    Type(u"\x1b");
    EXPECT_EQ(frame->typeAheadText, "");

    Type(u"Gdań");
    EXPECT_EQ(frame->typeAheadText, "Gdań") << "characters, not bytes";
    EXPECT_EQ(CurrentId(), 6);
    // Emptying the text does not move the list: record 6 is still current in the checks below.
    Type(u"\b\b\b\b");
    EXPECT_EQ(frame->typeAheadText, "");
    Type(u"g");
    EXPECT_EQ(frame->typeAheadText, "") << "the prefix is case-sensitive";
    EXPECT_EQ(CurrentId(), 6);

    Type(u"K");
    ASSERT_EQ(frame->typeAheadText, "K");
    Key(VK_DOWN);
    EXPECT_EQ(frame->typeAheadText, "") << "navigation ends the search";
}

// ---- the window procedure ----

TEST_F(KeysTest, EachWheelNotchMovesOneRowAsTheArrowKeysDoMarksIncluded)
{
    struct Case {
        const char* what;
        int delta;
        int idAfter;
        int markedAfter;
    };
    // The turn is counted in notches of 120: -360 is three rows down, from 3 to 6, and 360 is
    // three rows up, which stops at 1. A turn of -100 is no full notch, so neither the row nor the
    // marks change.
    const Case cases[] = {
        {"one notch down", -120, 4, 0},
        {"three notches down", -360, 6, 0},
        {"one notch up", 120, 2, 0},
        {"less than a notch", -100, 3, 6},
        {"up at the top", 360, 1, 0},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->Lista->SetRecNo(3);
        MarkAll();
        Wheel(c.delta);
        EXPECT_EQ(CurrentId(), c.idAfter);
        EXPECT_EQ(Marked(), c.markedAfter);
    }
}

TEST_F(KeysTest, DraggingTheScrollThumbMovesTheListAsItGoes)
{
    Make();
    // The high word carries the thumb position, which is taken as the record number, so 5 leads to
    // record 5 before the thumb is let go.
    SendMessageW(Grid(), WM_VSCROLL, SB_THUMBTRACK | (5u << 16), 0);
    EXPECT_EQ(CurrentId(), 5);
}

TEST_F(KeysTest, ARightClickOnTheTitlesOpensTheColumnChooserAndOnARowNothingInTheGrid)
{
    Make();
    // Row 0 of the grid is the title row and the records start at row 1, so row 3 further down is
    // the third record.
    const TRect title = grid->CellRect(0, 0);
    SendMessageW(Grid(), WM_RBUTTONDOWN, 0x0002, PointToLParam(10, title.Top + 2));
    EXPECT_EQ(chooserClicks, 1);
    const TRect row = grid->CellRect(0, 3);
    SendMessageW(Grid(), WM_RBUTTONDOWN, 0x0002, PointToLParam(10, row.Top + 2));
    EXPECT_EQ(chooserClicks, 1);
    EXPECT_EQ(CurrentId(), 1) << "the press never reached the grid";
}

TEST_F(KeysTest, APressOnAColumnBorderStartsABorderDragThatHidesNoHint)
{
    Make();
    const TRect title = grid->CellRect(0, 0);
    // One pixel past the title's right edge still counts as its border. The release comes at the
    // same point, so the drag begins and ends without any movement.
    SendMessageW(Grid(), WM_LBUTTONDOWN, 0x0001, PointToLParam(title.Right + 1, title.Top + 2));
    EXPECT_TRUE(frame->columnBorderDrag);
    SendMessageW(Grid(), WM_LBUTTONUP, 0, PointToLParam(title.Right + 1, title.Top + 2));
    EXPECT_FALSE(frame->columnBorderDrag);
}

// ---- hints ----

TEST_F(KeysTest, ACellTextCutByItsColumnShowsInTheHintPanelWrappedForLongTexts)
{
    Make();
    // At 40 pixels, down from 200, the description no longer fits, and that is what makes the
    // panel appear.
    grid->Columns()->Items(2)->SetWidth(40);
    const TRect opis = grid->CellRect(2, 1);  // record 1 has a description
    SendMessageW(Grid(), WM_MOUSEMOVE, 0, PointToLParam(opis.Left + 5, opis.Top + 3));
    EXPECT_TRUE(frame->nh_sh_panel->Visible());
    EXPECT_EQ(frame->nh_re_hint->Text(), "Przez Kielce, drogą S7.");
    EXPECT_GT(frame->nh_sh_panel->Left(), grid->Left() + opis.Left);

    // A cell whose text fits hides the panel.
    const TRect km = grid->CellRect(1, 1);
    SendMessageW(Grid(), WM_MOUSEMOVE, 0, PointToLParam(km.Left + 5, km.Top + 3));
    EXPECT_FALSE(frame->nh_sh_panel->Visible());

    // A very long text wraps to at most 600 pixels.
    const String longText(3000, 'x');
    // Two words of 3000 characters each are far wider than the limit, so the text has to break
    // into several lines. The panel may be up to 9 pixels wider than the 600 of the text.
    frame->ShowHintPanel(longText + " " + longText, false);
    EXPECT_EQ(frame->re_tmp->Width(), 600);
    EXPECT_GT(frame->re_tmp->Lines()->Count(), 1);
    EXPECT_LE(frame->nh_sh_panel->Width(), 600 + 9);

    frame->ListaGridMouseLeave(grid);
    EXPECT_FALSE(frame->nh_sh_panel->Visible());
}

TEST_F(KeysTest, ATitleShowsItsCaptionAsAHint)
{
    Make();
    const TRect title = grid->CellRect(1, 0);
    SendMessageW(Grid(), WM_MOUSEMOVE, 0, PointToLParam(title.Left + 5, title.Top + 3));
    EXPECT_TRUE(frame->nh_sh_panel->Visible());
    // The column's caption is shown and not its field name, which is km in lower case.
    EXPECT_EQ(frame->nh_re_hint->Text(), "Km");
    frame->hintsOff = true;
    // The panel is still up from the first move, so it is hidden by hand; what is tested is that
    // the next move does not bring it back. That move goes one pixel further, so that the position
    // really changes.
    frame->nh_sh_panel->Hide();
    SendMessageW(Grid(), WM_MOUSEMOVE, 0, PointToLParam(title.Left + 6, title.Top + 3));
    EXPECT_FALSE(frame->nh_sh_panel->Visible());
}

}  // namespace
