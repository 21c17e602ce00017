// The list frame's command state over the stand-in database: tool buttons and popup items by
// access mode, the list's data and loading, the delete switch, the busy grid, the mark items,
// the dropped shortcuts, system rows, and the popup items forwarding to their buttons.
#include <functional>
#include <map>

#include "ado/adodb.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::kSegmentSql;
using ramkatest::RamkaTest;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// The condition is false for every row, so the list opens and is active with its columns but has
// no rows. That state differs from a closed list, as the command table below shows.
constexpr const char* kEmptySql = "select id, nazwa, skad, dokad, km from VListaSzablTras where 1 = 0";
// Segment 1 is a system row.
constexpr const char* kSystemRowsSql =
    "select id, nazwa, skad, dokad, km, case when id = 1 then 1 else 0 end as system "
    "from VListaSzablTras where id_m_skad is not null and czy_duza = 0 order by nazwa";

// Every command whose state the frame computes.
const char* const kCommands[] = {"nowy",           "edycja",       "usun",       "nkopiowanie", "zapisz",
                                 "podglad",        "reset",        "dostosuj_szerokosc",
                                 "tbImportZPliku", "tbExportDoPliku", "pnowy",    "pedycja",     "pusun",
                                 "pKopiowanie",    "pzapisz",      "ppodglad",   "pwidoczne",   "pZaznaczAll",
                                 "pOdznaczAll"};

// Where the frame sits when its commands are computed. The delete switch counts on a tab sheet and
// without a parent, but not on a form.
enum class Placement { TabSheet, Form, NoParent };

const char* PlacementName(Placement placement)
{
    switch (placement) {
    case Placement::TabSheet: return "tab sheet";
    case Placement::Form: return "form";
    case Placement::NoParent: return "no parent";
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return "?";
}

// The fixture holds one window at a time. Tests that loop over cases reset it and call SetUpList
// again, so each case gets a new frame.
class CommandStateTest : public RamkaTest {
protected:
    void TearDown() override
    {
        // The window goes before the base tears down, so the frame is destroyed while what the
        // base prepared is still there.
        window.reset();
        RamkaTest::TearDown();
    }

    // A set-up list. On a tab sheet the editors are modal, so that set-up leaves the frame there.
    void SetUpList(const String& sql = kSegmentSql, Placement placement = Placement::Form,
                   bool hideListTools = false)
    {
        window = std::make_unique<TestListWindow>(sql, placement == Placement::TabSheet);
        frame = window->frame;
        if (placement == Placement::TabSheet)
            frame->editorsInWindows = false;
        // editorsInWindows must already have its value at this point, because set-up uses it to
        // decide whether the frame stays on the tab sheet.
        window->SetUp(hideListTools);
        // A frame without a parent is first set up like one on a form and detached only
        // afterwards. The state is then computed without a parent when the test sets the access
        // mode.
        if (placement == Placement::NoParent)
            frame->SetParent(nullptr);
        // A failing ASSERT leaves only this helper, not the test that called it, so the test goes
        // on after the reported failure.
        ASSERT_TRUE(frame->Lista->Active());
        // The delete rule depends on the parent, so the placement is confirmed here; otherwise a
        // test could pass for the wrong parent.
        switch (placement) {
        case Placement::TabSheet: ASSERT_EQ(frame->Parent(), window->tabSheet); break;
        case Placement::Form: ASSERT_EQ(frame->Parent(), window->form.get()); break;
        case Placement::NoParent: ASSERT_EQ(frame->Parent(), nullptr); break;
        }
    }

    bool Enabled(const char* name)
    {
        // Buttons and menu items are reached by component name and need separate casts. A missing
        // component gives null, fails both casts and ends in the failure below.
        TComponent* component = frame->FindComponent(name);
        if (auto* control = dynamic_cast<TControl*>(component))
            return control->Enabled();
        if (auto* item = dynamic_cast<TMenuItem*>(component))
            return item->Enabled();
        // ADD_FAILURE is used because an ASSERT cannot be used in a function that returns a value.
        // The false that follows is only a filler.
        ADD_FAILURE() << "no command " << name;
        return false;
    }

    // The commands that are enabled, out of kCommands.
    std::vector<String> EnabledCommands()
    {
        // The names come out in the order of kCommands, and vectors compare element by element, so
        // expected lists must keep that order.
        std::vector<String> names;
        for (const char* name : kCommands)
            if (Enabled(name))
                names.push_back(name);
        return names;
    }

    std::unique_ptr<TestListWindow> window;
    // Points to the frame of window and is valid only until window is reset; the next SetUpList
    // sets it again.
    Tramka_testowa_frame* frame = nullptr;
};

// ---- access mode, data and loading ----

TEST_F(CommandStateTest, BeforeTheAccessModeIsSetTheWritingCommandsAreDisabled)
{
    SetUpList();
    // Set-up alone leaves the mode at 0, the value that the next test's table treats as read only.
    ASSERT_EQ(frame->accessMode, 0);
    for (const char* name :
         {"nowy", "usun", "pnowy", "pusun", "nkopiowanie", "pKopiowanie", "tbImportZPliku"})
        EXPECT_FALSE(Enabled(name)) << name;
    // Editing stays available in mode 0; only creating, deleting, copying and importing need a
    // writing mode.
    for (const char* name : {"edycja", "zapisz", "podglad", "reset", "tbExportDoPliku", "pZaznaczAll"})
        EXPECT_TRUE(Enabled(name)) << name;
}

// Each case sets up its own list and compares the complete set of enabled commands, so a command
// that is wrongly enabled fails just like one that is missing.
TEST_F(CommandStateTest, CommandsFollowTheAccessModeTheDataAndTheLoading)
{
    struct Case {
        const char* what;
        const char* sql;
        // Zero is read only; the other values tried, 1, 5 and -1, all allow writing.
        int mode;
        // While this is false, save, reset, column fitting, import and export are off, but
        // commands on the rows already shown stay on.
        bool fullyLoaded;
        // The lock takes away edit and copy with their popup items; new and delete stay.
        bool editLocked;
        // A closed list differs from an open, empty one by import and export, which need the list
        // to be open.
        bool closed;
        std::vector<String> enabled;
    };
    const std::vector<String> everything(std::begin(kCommands), std::end(kCommands));
    // This is the full list less seven: new, delete and copy, each as button and popup item, and
    // the import button.
    const std::vector<String> readOnly = {"edycja",     "zapisz",        "podglad",         "reset",
                                          "dostosuj_szerokosc", "tbExportDoPliku", "pedycja", "pzapisz",
                                          "ppodglad",   "pwidoczne",     "pZaznaczAll",     "pOdznaczAll"};
    const Case cases[] = {
        {"read and write", kSegmentSql, 1, true, false, false, everything},
        {"another writing mode", kSegmentSql, 5, true, false, false, everything},
        {"a negative mode writes too", kSegmentSql, -1, true, false, false, everything},
        {"read only", kSegmentSql, 0, true, false, false, readOnly},
        {"open but empty",
         kEmptySql,
         1,
         true,
         false,
         false,
         {"nowy", "reset", "dostosuj_szerokosc", "tbImportZPliku", "tbExportDoPliku", "pnowy", "pwidoczne"}},
        {"open but empty, read only",
         kEmptySql,
         0,
         true,
         false,
         false,
         {"reset", "dostosuj_szerokosc", "tbExportDoPliku", "pwidoczne"}},
        {"rows shown, not fully loaded",
         kSegmentSql,
         1,
         false,
         false,
         false,
         {"nowy", "edycja", "usun", "nkopiowanie", "podglad", "pnowy", "pedycja", "pusun", "pKopiowanie", "ppodglad",
          "pwidoczne", "pZaznaczAll", "pOdznaczAll"}},
        {"edit locked",
         kSegmentSql,
         1,
         true,
         true,
         false,
         {"nowy", "usun", "zapisz", "podglad", "reset", "dostosuj_szerokosc", "tbImportZPliku", "tbExportDoPliku",
          "pnowy", "pusun", "pzapisz", "ppodglad", "pwidoczne", "pZaznaczAll", "pOdznaczAll"}},
        {"closed", kSegmentSql, 1, true, false, true, {"nowy", "reset", "dostosuj_szerokosc", "pnowy", "pwidoczne"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUpList(c.sql);
        // Writing these fields does not recompute anything. They have to be set, and the list
        // closed, before SetAccessMode, which brings the commands up to date.
        frame->fullyLoaded = c.fullyLoaded;
        frame->editLocked = c.editLocked;
        if (c.closed)
            frame->Lista->Close();
        frame->SetAccessMode(c.mode);
        EXPECT_EQ(EnabledCommands(), c.enabled);
        window.reset();
    }
}

TEST_F(CommandStateTest, TheStateFollowsTheListWhenItIsRecomputed)
{
    SetUpList(kEmptySql);
    frame->SetAccessMode(1);
    EXPECT_FALSE(Enabled("edycja"));
    frame->Lista->Close();
    frame->Lista->SetCommandText(kSegmentSql);
    // The mode was set once, while the list was empty, and no recompute is called after this line,
    // so the new state can only come from the open itself.
    frame->Lista->Open();
    // The completion of the open recomputes it.
    EXPECT_TRUE(Enabled("edycja"));
    EXPECT_TRUE(Enabled("usun"));
    EXPECT_TRUE(Enabled("zapisz"));
}

TEST_F(CommandStateTest, PopupItemsTakeTheStateTheirButtonsWereGiven)
{
    SetUpList();
    frame->SetAccessMode(1);
    // Nothing here decides about the column chooser: a derived list may switch it off.
    frame->widoczne->SetEnabled(false);
    // The recompute leaves the button as it was set and copies its state to the popup item, which
    // is why both are checked.
    frame->UpdateCommandState();
    EXPECT_FALSE(Enabled("widoczne"));
    EXPECT_FALSE(Enabled("pwidoczne"));
    frame->widoczne->SetEnabled(true);
    frame->UpdateCommandState();
    EXPECT_TRUE(Enabled("pwidoczne"));
}

// ---- the delete switch ----

TEST_F(CommandStateTest, TheDeleteSwitchBindsAFrameOnATabSheetOrWithoutParentUnlessToolsAreHidden)
{
    struct Case {
        Placement placement;
        bool hideListTools;
        const char* switchValue;  // null: no such line
        bool deleteEnabled;
    };
    // "True" and "1" grant deleting. "False", "0", "tak" and a missing line all refuse it where
    // the switch counts, and with hidden tools or on a form the value makes no difference.
    const Case cases[] = {
        {Placement::TabSheet, false, nullptr, false}, {Placement::TabSheet, false, "False", false},
        {Placement::TabSheet, false, "True", true},   {Placement::TabSheet, false, "1", true},
        {Placement::TabSheet, false, "0", false},     {Placement::TabSheet, false, "tak", false},
        {Placement::TabSheet, true, nullptr, true},   {Placement::TabSheet, true, "False", true},
        {Placement::NoParent, false, nullptr, false}, {Placement::NoParent, false, "False", false},
        {Placement::NoParent, false, "True", true},   {Placement::NoParent, true, "False", true},
        // Only a tab sheet: no other parent's class gets the right here.
        {Placement::Form, false, nullptr, true},      {Placement::Form, false, "False", true},
    };
    const std::string original = settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(PlacementName(c.placement)) + (c.hideListTools ? ", tools hidden" : "") +
                     ", switch " + (c.switchValue ? c.switchValue : "missing"));
        // A null value writes nothing, so these cases rely on settings having no such line when
        // they start.
        if (c.switchValue)
            SetSwitch("upr_usun_rekord", c.switchValue);
        SetUpList(kSegmentSql, c.placement, c.hideListTools);
        frame->SetAccessMode(1);
        EXPECT_EQ(Enabled("usun"), c.deleteEnabled);
        EXPECT_EQ(Enabled("pusun"), c.deleteEnabled);
        // Nothing else depends on the switch.
        EXPECT_TRUE(Enabled("edycja"));
        EXPECT_TRUE(Enabled("nowy"));
        window.reset();
        // Both the string and the written file go back to the start, or a later case without a
        // line would still find the value of this one.
        settings = original;
        host->WriteSettings(settings);
    }
}

TEST_F(CommandStateTest, TheDeleteSwitchIsReadAgainEveryTime)
{
    SetSwitch("upr_usun_rekord", "True");
    SetUpList(kSegmentSql, Placement::TabSheet);
    frame->SetAccessMode(1);
    EXPECT_TRUE(Enabled("usun"));
    // The same frame sees the new value at its next recompute, so the switch must not be
    // remembered from set-up or from the first reading.
    SetSwitch("upr_usun_rekord", "False");
    frame->UpdateCommandState();
    EXPECT_FALSE(Enabled("usun"));
    EXPECT_FALSE(Enabled("pusun"));
}

TEST_F(CommandStateTest, TheSwitchDoesNotGrantDeletingInReadOnlyMode)
{
    SetSwitch("upr_usun_rekord", "True");
    SetUpList(kSegmentSql, Placement::TabSheet);
    // Deleting needs both a writing mode and the switch: with the switch granted, mode 0 still
    // refuses.
    frame->SetAccessMode(0);
    EXPECT_FALSE(Enabled("usun"));
    EXPECT_FALSE(Enabled("pusun"));
}

TEST_F(CommandStateTest, AFrameNeverSetUpOnATabSheetConsultsTheSwitch)
{
    // A window made with the defaults puts the frame on the tab sheet. SetUp is left out, so the
    // connection, the open list and the fields are supplied by hand below.
    window = std::make_unique<TestListWindow>();
    frame = window->frame;
    ASSERT_EQ(frame->Parent(), window->tabSheet);
    frame->Lista->SetConnection(GetHostConnection());
    frame->Lista->Open();
    frame->hideListTools = false;
    // The field is written directly, without SetAccessMode, so the state changes only at the
    // explicit recompute.
    frame->accessMode = 1;
    frame->UpdateCommandState();
    // The switch line is still missing here, which on a tab sheet means no deleting.
    EXPECT_FALSE(Enabled("usun"));
    SetSwitch("upr_usun_rekord", "True");
    frame->UpdateCommandState();
    EXPECT_TRUE(Enabled("usun"));
}

// ---- manageCommands, the busy grid, the mark items ----

TEST_F(CommandStateTest, WithoutManagedCommandsOnlyNewAndTheAlwaysStepsChangeAnything)
{
    SetUpList();
    frame->SetAccessMode(0);
    // Switched off only after the mode has been applied, so that the presets below are the last
    // word before the recompute.
    frame->manageCommands = false;
    // Several presets contradict what mode 0 would give: delete is on and edit is off. The edit
    // item is also on while its button is off, so copying a button's state to its item would show
    // up too.
    const std::map<String, bool> preset = {
        {"edycja", false},     {"usun", true},      {"zapisz", true},   {"podglad", false},
        {"reset", false},      {"tbImportZPliku", true}, {"tbExportDoPliku", false}, {"pnowy", false},
        {"pusun", true},       {"pedycja", true},   {"pZaznaczAll", false}, {"pOdznaczAll", false},
        {"nkopiowanie", true}, {"pKopiowanie", true}};
    for (const auto& [name, on] : preset) {
        TComponent* component = frame->FindComponent(name);
        if (auto* control = dynamic_cast<TControl*>(component))
            control->SetEnabled(on);
        else
            static_cast<TMenuItem*>(component)->SetEnabled(on);
    }
    frame->nowy->SetEnabled(false);
    frame->pZaznaczAll->SetVisible(false);
    // A disabled save item is what makes the shortcut step clear Ctrl+S, which is checked at the
    // end.
    frame->pzapisz->SetEnabled(false);

    frame->UpdateCommandState();

    // Step one runs whatever the mode.
    EXPECT_TRUE(Enabled("nowy"));
    for (const auto& [name, on] : preset)
        EXPECT_EQ(Enabled(name.c_str()), on) << name;
    // The mark items and the shortcuts are still looked after.
    EXPECT_TRUE(frame->pZaznaczAll->Visible());
    EXPECT_EQ(frame->pzapisz->ShortCut(), 0);
}

// A tool button of a class derived from the tool button.
class TWlasnyToolButton : public TToolButton {
    // The busy-grid test goes by the exact class name, so this class must report a name other than
    // "TToolButton".
    KYV_CLASS(TWlasnyToolButton, TToolButton)
public:
    using TToolButton::TToolButton;
};

// Four added buttons each test one condition of the rule: an ordinary one, one placed on ToolBar1,
// one of a derived class and one owned by the form.
TEST_F(CommandStateTest, ABusyGridDisablesTheFramesToolButtonsButNotThoseOnToolBar1NorThePopupItems)
{
    SetUpList();
    frame->SetAccessMode(1);
    TToolBar* toolBar1 = New<TToolBar>(frame);
    toolBar1->SetName("ToolBar1");
    toolBar1->SetParent(frame->pPanelGlowny);
    TToolButton* onToolBar1 = New<TToolButton>(frame);
    onToolBar1->SetName("tbNaToolBar1");
    onToolBar1->SetParent(toolBar1);
    TToolButton* extra = New<TToolButton>(frame);
    extra->SetName("tbDodatkowy");
    extra->SetParent(frame->ToolBarDodatkowy);
    auto* derived = New<TWlasnyToolButton>(frame);
    derived->SetName("tbWlasny");
    derived->SetParent(frame->ToolBarDodatkowy);
    // The form owns this button although it sits on the frame's tool bar. It is therefore not
    // among the frame's components, and the rule goes by those and not by what is shown on the
    // bar.
    TToolButton* foreign = New<TToolButton>(window->form.get());
    foreign->SetName("tbCudzy");
    foreign->SetParent(frame->ToolBarDodatkowy);

    // A disabled grid is what counts as busy.
    frame->ListaGrid->SetEnabled(false);
    frame->UpdateCommandState();

    int disabledButtons = 0;
    for (int i = 0; i < frame->ComponentCount(); ++i) {
        auto* button = dynamic_cast<TToolButton*>(frame->Components(i));
        // The cast alone would let the derived button through, so the class name is compared as
        // well, leaving the same buttons as the rule.
        if (!button || button->ClassName() != "TToolButton")
            continue;
        if (button == onToolBar1) {
            EXPECT_TRUE(button->Enabled());
        } else {
            EXPECT_FALSE(button->Enabled()) << button->Name();
            ++disabledButtons;
        }
    }
    // The thirteen of the tool bar, four of the filter bar and the extra one.
    EXPECT_EQ(disabledButtons, 18);
    EXPECT_TRUE(derived->Enabled());
    EXPECT_TRUE(foreign->Enabled());

    // The popup items keep what their buttons had before the grid's rule.
    EXPECT_TRUE(Enabled("pnowy"));
    EXPECT_TRUE(Enabled("pwidoczne"));
    // These four are off while new and columns stay on: for edit, delete, marking and copying, the
    // disabled grid already counts before the rule for the tool buttons runs.
    EXPECT_FALSE(Enabled("pedycja"));
    EXPECT_FALSE(Enabled("pusun"));
    EXPECT_FALSE(Enabled("pZaznaczAll"));
    EXPECT_FALSE(Enabled("pKopiowanie"));
}

// The items show when row marks are enabled and the first check-box column is
// czy_zaznaczono_ramka. Further columns and manageCommands do not matter.
TEST_F(CommandStateTest, MarkItemsShowOnlyForListsWhoseFirstCheckBoxColumnIsTheRowMarkColumn)
{
    SetUpList();
    struct Case {
        const char* what;
        std::vector<String> checkBoxColumns;
        bool rowMarksEnabled;
        bool manageCommands;
        bool shown;
    };
    const Case cases[] = {
        {"the row-mark column", {"czy_zaznaczono_ramka"}, true, true, true},
        {"the row-mark column, commands not managed", {"czy_zaznaczono_ramka"}, true, false, true},
        {"marks switched off", {"czy_zaznaczono_ramka"}, false, true, false},
        {"marks switched off, commands not managed", {"czy_zaznaczono_ramka"}, false, false, false},
        {"no check-box column", {}, true, true, false},
        {"another check-box column first", {"czy_aktywny", "czy_zaznaczono_ramka"}, true, true, false},
        {"the row-mark column first of two", {"czy_zaznaczono_ramka", "czy_aktywny"}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One frame serves all cases, so the columns are cleared and both flags are assigned each
        // time.
        frame->checkBoxColumns.Clear();
        for (const String& field : c.checkBoxColumns)
            frame->checkBoxColumns.Add(field);
        frame->rowMarksEnabled = c.rowMarksEnabled;
        frame->manageCommands = c.manageCommands;
        // Start from the opposite, so that the step has to set each one.
        for (TMenuItem* item : {frame->pZaznaczAll, frame->pOdznaczAll, frame->NZaznaczKreska})
            item->SetVisible(!c.shown);
        frame->UpdateCommandState();
        EXPECT_EQ(frame->pZaznaczAll->Visible(), c.shown);
        EXPECT_EQ(frame->pOdznaczAll->Visible(), c.shown);
        EXPECT_EQ(frame->NZaznaczKreska->Visible(), c.shown);
    }
}

// ---- shortcuts ----

constexpr TShortCut kCtrlS = 16467;
// A shortcut is the key code plus 16384 for Ctrl: P is 80, giving 16464, and S is 83, giving
// 16467.
constexpr TShortCut kCtrlP = 16464;

TEST_F(CommandStateTest, SaveAndPrintKeepTheirShortcutsWhileEnabledAndShown)
{
    SetUpList();
    frame->SetAccessMode(1);
    EXPECT_EQ(frame->pzapisz->ShortCut(), kCtrlS);
    EXPECT_EQ(frame->ppodglad->ShortCut(), kCtrlP);
    EXPECT_EQ(frame->pnowy->ShortCut(), ShortCut(VK_INSERT, 0));
}

TEST_F(CommandStateTest, AnEmptyFirstLoadDropsCtrlSAndCtrlPForGood)
{
    SetUpList(kEmptySql);
    frame->SetAccessMode(1);
    // The empty list disables both items, and a disabled item loses its shortcut.
    EXPECT_EQ(frame->pzapisz->ShortCut(), 0);
    EXPECT_EQ(frame->ppodglad->ShortCut(), 0);

    frame->Lista->Close();
    frame->Lista->SetCommandText(kSegmentSql);
    frame->Lista->Open();
    frame->UpdateCommandState();
    // Both items must be enabled again at this point; otherwise the zero shortcuts below could be
    // put down to the items still being disabled. The step clears shortcuts and does not put them
    // back.
    ASSERT_TRUE(Enabled("pzapisz"));
    ASSERT_TRUE(Enabled("ppodglad"));
    EXPECT_EQ(frame->pzapisz->ShortCut(), 0);
    EXPECT_EQ(frame->ppodglad->ShortCut(), 0);
    // Other items keep theirs.
    EXPECT_EQ(frame->pnowy->ShortCut(), ShortCut(VK_INSERT, 0));
    EXPECT_EQ(frame->pZaznaczAll->ShortCut(), ShortCut('A', ssCtrl));
}

TEST_F(CommandStateTest, ANotYetLoadedListDropsCtrlSOnlyAndItStaysDropped)
{
    SetUpList();
    frame->SetAccessMode(1);
    // A list still loading disables save but not print, so only Ctrl+S is lost.
    frame->fullyLoaded = false;
    frame->UpdateCommandState();
    EXPECT_EQ(frame->pzapisz->ShortCut(), 0);
    EXPECT_EQ(frame->ppodglad->ShortCut(), kCtrlP);
    frame->fullyLoaded = true;
    frame->UpdateCommandState();
    EXPECT_TRUE(Enabled("pzapisz"));
    // The item is enabled again, but the shortcut was cleared in the earlier recompute and does
    // not return.
    EXPECT_EQ(frame->pzapisz->ShortCut(), 0);
}

TEST_F(CommandStateTest, AHiddenPrintItemLosesCtrlPForGood)
{
    SetUpList();
    frame->SetAccessMode(1);
    // The item stays enabled, so being hidden is by itself enough to lose the shortcut.
    frame->ppodglad->SetVisible(false);
    frame->UpdateCommandState();
    EXPECT_EQ(frame->ppodglad->ShortCut(), 0);
    EXPECT_EQ(frame->pzapisz->ShortCut(), kCtrlS);
    frame->ppodglad->SetVisible(true);
    frame->UpdateCommandState();
    EXPECT_EQ(frame->ppodglad->ShortCut(), 0);
}

TEST_F(CommandStateTest, HiddenToolsLeaveSaveAndPrintWithoutShortcuts)
{
    // The third argument hides the list tools during set-up, which leaves the save item invisible
    // and so, by the same rule, without its shortcut.
    SetUpList(kSegmentSql, Placement::Form, true);
    frame->SetAccessMode(1);
    EXPECT_FALSE(frame->pzapisz->Visible());
    EXPECT_EQ(frame->pzapisz->ShortCut(), 0);
    EXPECT_EQ(frame->ppodglad->ShortCut(), 0);
}

// ---- system rows ----

class SystemRowsTest : public CommandStateTest {
protected:
    void SetUpSystemList(Placement placement = Placement::Form, int mode = 1)
    {
        SetUpList(kSystemRowsSql, placement);
        // The flag must be set before SetAccessMode, whose recompute is the first to apply the row
        // rule.
        frame->hasSystemRows = true;
        frame->SetAccessMode(mode);
    }
    // Locate makes the row with this id current. In kSystemRowsSql, id 1 is a system row, and the
    // tests use id 5 as an ordinary one.
    void GoTo(int id) { ASSERT_TRUE(frame->Lista->Locate("id", Variant(id), 0)); }
};

TEST_F(SystemRowsTest, DeletingFollowsTheCurrentRow)
{
    SetUpSystemList();
    // No recompute is called after this move or the next, so moving to another row must itself
    // update deleting.
    GoTo(1);
    EXPECT_FALSE(Enabled("usun"));
    EXPECT_FALSE(Enabled("pusun"));
    GoTo(5);
    EXPECT_TRUE(Enabled("usun"));
    EXPECT_TRUE(Enabled("pusun"));
    GoTo(1);
    // An explicit recompute on the system row must come to the same result as the move did.
    frame->UpdateCommandState();
    EXPECT_FALSE(Enabled("usun"));
    EXPECT_FALSE(Enabled("pusun"));
    // Nothing else follows the system flag.
    EXPECT_TRUE(Enabled("edycja"));
}

TEST_F(SystemRowsTest, AnOrdinaryRowInReadOnlyModeMayNotBeDeleted)
{
    // For an ordinary row the rule still asks for the access mode, so mode 0 refuses.
    SetUpSystemList(Placement::Form, 0);
    GoTo(5);
    EXPECT_FALSE(Enabled("usun"));
    EXPECT_FALSE(Enabled("pusun"));
}

TEST_F(SystemRowsTest, AnOrdinaryRowReplacesWhatTheSwitchAndTheBusyGridGaveDeleting)
{
    // On a tab sheet without the switch line, the earlier step refuses deleting, so an enabled
    // button can only come from the row rule.
    SetUpSystemList(Placement::TabSheet);
    GoTo(5);
    frame->UpdateCommandState();
    // The switch is missing, yet the row's rule comes last.
    EXPECT_TRUE(Enabled("usun"));
    EXPECT_TRUE(Enabled("pusun"));

    frame->ListaGrid->SetEnabled(false);
    frame->UpdateCommandState();
    // Edit shows that the busy grid was applied; delete is on again because the row rule runs
    // after it.
    EXPECT_FALSE(Enabled("edycja"));
    EXPECT_TRUE(Enabled("usun"));
}

TEST_F(SystemRowsTest, AnEmptyListLeavesDeletingAsTheOtherStepsSetIt)
{
    // This query has no system column, and still nothing is thrown: the field is not needed while
    // there is no current row, either in an empty list or in a closed one.
    SetUpList(kEmptySql);
    frame->hasSystemRows = true;
    frame->SetAccessMode(1);
    EXPECT_FALSE(Enabled("usun"));
    frame->Lista->Close();
    frame->UpdateCommandState();
    EXPECT_FALSE(Enabled("usun"));
}

TEST_F(SystemRowsTest, AListWithoutTheSystemFieldIsASetUpError)
{
    SetUpList();
    frame->hasSystemRows = true;
    // With rows present the recompute has to read the field, and its absence raises instead of
    // counting as an ordinary row.
    EXPECT_THROW(frame->UpdateCommandState(), EDatabaseError);
}

// ---- the popup items ----

TEST_F(CommandStateTest, PopupItemsForwardToTheirButtonsOnlyWhenTheButtonMayRun)
{
    SetUpList();
    frame->SetAccessMode(1);
    std::map<String, int> clicks;
    TToolButton* const buttons[] = {frame->nowy,    frame->edycja,  frame->usun,
                                    frame->zapisz,  frame->podglad, frame->widoczne};
    // Each button's own action is replaced by a counter, so a forwarded click is recorded without
    // opening an editor or touching the data.
    for (TToolButton* button : buttons)
        button->OnClick = [&clicks, button](TObject*) { ++clicks[button->Name()]; };

    using Handler = void (Tramka_lista_frame::*)(TObject*);
    struct Case {
        const char* what;
        Handler handler;
        const char* button;
        // Changes the frame just before the handler runs, after the buttons and the columns item
        // have been put back to enabled and visible.
        std::function<void(Tramka_lista_frame*)> prepare;
        int clicks;
    };
    // The button is named by a pointer to member, so the table can say which one to change, and
    // the returned function applies that to the frame it is given.
    auto disable = [](TToolButton* Tramka_lista_frame::*b) {
        return [b](Tramka_lista_frame* f) { (f->*b)->SetEnabled(false); };
    };
    auto hide = [](TToolButton* Tramka_lista_frame::*b) {
        return [b](Tramka_lista_frame* f) { (f->*b)->SetVisible(false); };
    };
    auto nothing = [](Tramka_lista_frame*) {};
    // The handlers differ in what stops them. A disabled button stops each one, a hidden button
    // stops new but not edit or columns, and for columns a hidden popup item stops it as well.
    const Case cases[] = {
        {"new", &Tramka_lista_frame::pnowyClick, "nowy", nothing, 1},
        {"new disabled", &Tramka_lista_frame::pnowyClick, "nowy", disable(&Tramka_lista_frame::nowy), 0},
        {"new hidden", &Tramka_lista_frame::pnowyClick, "nowy", hide(&Tramka_lista_frame::nowy), 0},
        {"edit", &Tramka_lista_frame::pedycjaClick, "edycja", nothing, 1},
        {"edit disabled", &Tramka_lista_frame::pedycjaClick, "edycja", disable(&Tramka_lista_frame::edycja), 0},
        {"edit hidden", &Tramka_lista_frame::pedycjaClick, "edycja", hide(&Tramka_lista_frame::edycja), 1},
        {"delete", &Tramka_lista_frame::pusunClick, "usun", nothing, 1},
        {"delete disabled", &Tramka_lista_frame::pusunClick, "usun", disable(&Tramka_lista_frame::usun), 0},
        {"save", &Tramka_lista_frame::pzapiszClick, "zapisz", nothing, 1},
        {"save disabled", &Tramka_lista_frame::pzapiszClick, "zapisz", disable(&Tramka_lista_frame::zapisz), 0},
        {"print", &Tramka_lista_frame::ppodgladClick, "podglad", nothing, 1},
        {"print disabled", &Tramka_lista_frame::ppodgladClick, "podglad", disable(&Tramka_lista_frame::podglad), 0},
        {"columns", &Tramka_lista_frame::pwidoczneClick, "widoczne", nothing, 1},
        {"columns disabled", &Tramka_lista_frame::pwidoczneClick, "widoczne",
         disable(&Tramka_lista_frame::widoczne), 0},
        {"columns, the item hidden", &Tramka_lista_frame::pwidoczneClick, "widoczne",
         [](Tramka_lista_frame* f) { f->pwidoczne->SetVisible(false); }, 0},
        {"columns, the button hidden", &Tramka_lista_frame::pwidoczneClick, "widoczne",
         hide(&Tramka_lista_frame::widoczne), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The changes of the case before are undone for all six buttons, not only for the one it
        // used.
        for (TToolButton* button : buttons) {
            button->SetEnabled(true);
            button->SetVisible(true);
        }
        frame->pwidoczne->SetVisible(true);
        clicks.clear();
        c.prepare(frame);
        std::invoke(c.handler, static_cast<Tramka_lista_frame*>(frame), nullptr);
        // Indexing a map adds a zero entry for a button that was not clicked, so cases that expect
        // no click compare 0 with 0.
        EXPECT_EQ(clicks[c.button], c.clicks);
        int total = 0;
        for (const auto& [name, count] : clicks)
            total += count;
        // The total equals the expected count only when no other button was clicked, which catches
        // a handler that forwards to the wrong button or to several.
        EXPECT_EQ(total, c.clicks) << "another button ran";
    }
}

}  // namespace
