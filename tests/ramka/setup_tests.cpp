// A list frame's one-time set-up on a small derived frame over the demo database: which tools
// it shows, where it sits, the date range it starts with, external data, the repeated set-up,
// the column layouts, the access mode, the shared-data link, the chained close handler, the
// multi-action popup item and help.
#include <functional>
#include <regex>

#include "ado/adodb.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// The manual clock's day.
const TDateTime kToday = EncodeDate(2026, 3, 2);

// The condition 1 = 0 gives a result without rows that still has the listed columns, so a list can
// be open and empty at once; the multi-action test needs that state apart from a closed list.
constexpr const char* kNoSegmentsSql =
    "select id, nazwa, skad, dokad, km, czas_j, czas_p, czy_duza from VListaSzablTras where 1 = 0 order by nazwa";

// Holds one window at a time. A test calls Open, changes the frame's fields or controls, then
// calls SetUp, because set-up reads what it finds at that moment. Each Open replaces window and
// frame, so a frame, column or menu pointer taken before it must not be used afterwards.
class SetUpListTest : public RamkaTest {
protected:
    // The window goes before the base class tears down, because freeing it can still write the
    // column layout to the database.
    void TearDown() override
    {
        window.reset();
        RamkaTest::TearDown();
    }

    // A new window; the host's settings are read by its construction, so switches and the
    // variant are set before.
    Tramka_testowa_frame* Open(const String& sql = ramkatest::kSegmentSql, bool onTabSheet = true)
    {
        // The new window is fully built before the assignment frees the old one, so for a moment
        // both exist, and whatever the old window does when freed happens after the new one's
        // construction but before the new one's SetUp.
        window = std::make_unique<TestListWindow>(sql, onTabSheet);
        frame = window->frame;
        return frame;
    }

    // SetSwitch for a switch that host.ini already has, with a value that may begin with a digit.
    void SetNumericSwitch(const std::string& key, const std::string& value)
    {
        // The pattern needs a line break before the key, so a key on the very first line is not
        // found, and the match runs to the end of that line. The replacement repeats the key
        // instead of using a group reference, since a reference followed by a digit could be read
        // as another group's number. A dollar sign in the value would still be special.
        settings = std::regex_replace(settings, std::regex("\\n" + key + "=[^\\n]*"), "\n" + key + "=" + value);
        host->WriteSettings(settings);
        // When the key is absent the replacement changes nothing, and reading the value back turns
        // that into a failure. The assertion leaves only this helper; the calling test runs on,
        // already marked as failed.
        ASSERT_EQ(GetVariable(key, "YRB").AsString(), value);
    }

    // The code is kept in the item's object slot, not derived from its position, so it stays right
    // after RemovePreset has shifted the items. With nothing selected the result is -1, which
    // keeps Objects from being called with a negative index.
    int PresetCodeShown() const
    {
        const int index = frame->zakres_dat->ItemIndex();
        return index < 0 ? -1 : static_cast<int>(ObjectInteger(frame->zakres_dat->Items()->Objects(index)));
    }

    // Walks from the end because Delete moves the later items down; going forwards would skip the
    // item after each deleted one. Every item with the code is removed, and a code that is not
    // there changes nothing.
    void RemovePreset(int code)
    {
        TStrings* items = frame->zakres_dat->Items();
        for (int i = items->Count() - 1; i >= 0; --i)
            if (ObjectInteger(items->Objects(i)) == code)
                items->Delete(i);
    }

    std::unique_ptr<TestListWindow> window;
    // Borrowed from window, which owns it; null until the first Open and stale once the window is
    // freed.
    Tramka_testowa_frame* frame = nullptr;
};

// ---- tools, popup items and shortcuts ----

TEST_F(SetUpListTest, HiddenToolsTakeTheirPopupItemsAndShortcutsAlongAndMakeEditorsModal)
{
    Open();
    // The argument is the hide-tools flag. Set-up stores it in hideListTools and, as checked
    // below, also turns editorsInWindows off.
    window->SetUp(true);

    for (TToolButton* button : {frame->zapisz, frame->podglad, frame->widoczne, frame->usunfiltry})
        EXPECT_FALSE(button->Visible()) << button->Name();
    for (TToolButton* button : {frame->nowy, frame->edycja, frame->usun, frame->odswiez, frame->reset})
        EXPECT_TRUE(button->Visible()) << button->Name();
    for (TMenuItem* item : {frame->pzapisz, frame->ppodglad, frame->pwidoczne})
        EXPECT_FALSE(item->Visible()) << item->Name();
    for (TMenuItem* item : {frame->pnowy, frame->pedycja, frame->pusun})
        EXPECT_TRUE(item->Visible()) << item->Name();
    // Zero means no shortcut. With the tools shown the same two items have Ctrl+S and Ctrl+P, so
    // hiding the tools has to clear the keys as well as the items.
    EXPECT_EQ(frame->pzapisz->ShortCut(), 0);
    EXPECT_EQ(frame->ppodglad->ShortCut(), 0);
    EXPECT_EQ(frame->pnowy->ShortCut(), ShortCut(VK_INSERT, 0));
    EXPECT_EQ(frame->pusun->ShortCut(), ShortCut(VK_DELETE, 0));
    EXPECT_TRUE(frame->hideListTools);
    EXPECT_FALSE(frame->editorsInWindows);
    // Visibility is recorded only when the tools are shown; in the hidden mode the map stays
    // empty.
    EXPECT_TRUE(frame->toolButtonVisibility.empty());
}

TEST_F(SetUpListTest, ShownToolsAreRecordedButtonByButtonWithTheFiltersButtonFollowingColumnFilters)
{
    for (bool filtersOn : {true, false}) {
        SCOPED_TRACE(filtersOn ? "column filters on" : "column filters off");
        Open();
        // Must be set before SetUp, which decides from it whether usunfiltry is shown.
        frame->columnFiltersOn = filtersOn;
        window->SetUp(false);

        EXPECT_FALSE(frame->hideListTools);
        EXPECT_TRUE(frame->editorsInWindows);
        EXPECT_EQ(frame->usunfiltry->Visible(), filtersOn);
        // The size is checked apart from the loop, because the loop looks only at buttons on the
        // tool bar and would not notice a surplus entry.
        ASSERT_EQ(frame->toolButtonVisibility.size(), 13u);
        for (int i = 0; i < frame->ToolBar->ButtonCount(); ++i) {
            TToolButton* button = frame->ToolBar->Buttons(i);
            // Checked first because at() throws for a name that is not in the map, which would end
            // the test without naming the button.
            ASSERT_EQ(frame->toolButtonVisibility.count(button->Name()), 1u) << button->Name();
            EXPECT_EQ(frame->toolButtonVisibility.at(button->Name()), button->Visible()) << button->Name();
        }
        // Showing the tools does not show every button: these two stay hidden, and the map records
        // them as false instead of leaving them out.
        EXPECT_FALSE(frame->toolButtonVisibility.at("nkopiowanie"));
        EXPECT_FALSE(frame->toolButtonVisibility.at("tbImportZPliku"));
        EXPECT_TRUE(frame->toolButtonVisibility.at("zapisz"));
        for (TMenuItem* item : {frame->pnowy, frame->pedycja, frame->pusun, frame->pzapisz, frame->ppodglad,
                                frame->pwidoczne})
            EXPECT_TRUE(item->Visible()) << item->Name();
        EXPECT_EQ(frame->pzapisz->ShortCut(), ShortCut('S', ssCtrl));
        EXPECT_EQ(frame->ppodglad->ShortCut(), ShortCut('P', ssCtrl));
    }
}

TEST_F(SetUpListTest, PopupItemsShortcutsAndFilterButtonsFollowWhatADerivedListHid)
{
    // The controls are hidden between Open and SetUp, as a derived list would do it. Set-up must
    // read those states and carry them over to the popup items, shortcuts and filter buttons, not
    // show everything again.
    Open();
    frame->nowy->SetVisible(false);
    frame->usun->SetVisible(false);
    frame->szukany_tekst->SetVisible(false);
    frame->okres_od->SetVisible(false);
    window->SetUp(false);

    EXPECT_FALSE(frame->pnowy->Visible());
    EXPECT_FALSE(frame->pusun->Visible());
    EXPECT_EQ(frame->pnowy->ShortCut(), 0);
    EXPECT_EQ(frame->pusun->ShortCut(), 0);
    EXPECT_TRUE(frame->pedycja->Visible());
    // Hiding the search text takes both of its buttons along, since neither has a use without the
    // text field.
    EXPECT_FALSE(frame->bSzukany_tekst->Visible());
    EXPECT_FALSE(frame->bWyszWgFrazyZastosuj->Visible());
    // One picker is enough for the apply button; the save button needs both.
    EXPECT_TRUE(frame->bOkres_zastosuj->Visible());
    EXPECT_FALSE(frame->bZapiszFiltryListy->Visible());
    EXPECT_FALSE(frame->toolButtonVisibility.at("nowy"));
}

TEST_F(SetUpListTest, SetUpWritesItsTextsStoresItsNamesAndSelectsTheFirstColumn)
{
    Open();
    struct Row {
        const char* what;
        // A function, not a stored text: the table is built before SetUp, and the captions and
        // hints must be read after it.
        std::function<String()> read;
        const char* expected;
    };
    const Row rows[] = {
        {"pnowy", [&] { return frame->pnowy->Caption(); }, "Dodaj nowy..."},
        {"pedycja", [&] { return frame->pedycja->Caption(); }, "Edytuj..."},
        {"pusun", [&] { return frame->pusun->Caption(); }, "Usuń"},
        {"pzapisz", [&] { return frame->pzapisz->Caption(); }, "Zapisz listę do pliku..."},
        {"ppodglad", [&] { return frame->ppodglad->Caption(); }, "Podgląd wydruku"},
        {"pwidoczne", [&] { return frame->pwidoczne->Caption(); }, "Dostosuj widoczne kolumny..."},
        {"bZapiszFiltryListy", [&] { return frame->bZapiszFiltryListy->Hint(); }, "Zapisz filtr dat"},
        {"bOkres_zastosuj", [&] { return frame->bOkres_zastosuj->Hint(); }, "Zastosuj"},
        {"bWyszWgFrazyZastosuj", [&] { return frame->bWyszWgFrazyZastosuj->Hint(); }, "Zastosuj"},
        {"tbImportZPliku", [&] { return frame->tbImportZPliku->Hint(); }, "Import z pliku"},
        {"tbExportDoPliku", [&] { return frame->tbExportDoPliku->Hint(); }, "Eksport"},
    };
    // The placeholder overwrites the designed texts, so an expected text can only come from SetUp.
    // Without it the test would also pass if set-up wrote nothing and the form's design happened
    // to hold the same words.
    for (TMenuItem* item : {frame->pnowy, frame->pedycja, frame->pusun, frame->pzapisz, frame->ppodglad,
                            frame->pwidoczne})
        item->SetCaption("?");
    for (TToolButton* button : {frame->bZapiszFiltryListy, frame->bOkres_zastosuj, frame->bWyszWgFrazyZastosuj,
                                frame->tbImportZPliku, frame->tbExportDoPliku})
        button->SetHint("?");

    window->SetUp(false);

    for (const Row& row : rows)
        EXPECT_EQ(row.read(), row.expected) << row.what;
    EXPECT_EQ(frame->dllName, "wirsaki.dll");
    EXPECT_EQ(frame->title, "Lista testowa");
    EXPECT_EQ(frame->settingsKey, "lista_testowa_form");
    // One entry for each of the four grid columns.
    EXPECT_EQ(frame->selectedColumns.size(), 4u);
    EXPECT_EQ(frame->Lista->Connection(), GetHostConnection());
    EXPECT_TRUE(frame->Lista->Active());
    EXPECT_EQ(frame->afterSetUpCalls, 1);
}

// ---- the frame's place ----

TEST_F(SetUpListTest, AFrameOnATabSheetMovesOntoItsFormUnlessEditorsAreModal)
{
    struct Row {
        const char* name;
        bool onTabSheet;
        bool hideListTools;
        bool editorsInWindows;
        bool endsOnForm;
    };
    // A frame leaves the tab sheet only if the tools are shown and editorsInWindows is still true.
    // Hiding the tools or asking for modal editors is each enough to keep it there, as rows two
    // and three show one at a time.
    const Row rows[] = {
        {"tab sheet, tools shown", true, false, true, true},
        {"tab sheet, tools hidden", true, true, true, false},
        {"tab sheet, modal editors asked for", true, false, false, false},
        {"already on the form", false, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open(ramkatest::kSegmentSql, row.onTabSheet);
        frame->editorsInWindows = row.editorsInWindows;
        window->SetUp(row.hideListTools);
        // Both branches are cast to the common base because the conditional operator cannot find
        // one type for pointers to two different control classes.
        EXPECT_EQ(frame->Parent(), row.endsOnForm ? static_cast<TWinControl*>(window->form.get())
                                                  : static_cast<TWinControl*>(window->tabSheet));
        EXPECT_EQ(frame->Align(), alClient);
        if (row.endsOnForm) {
            EXPECT_EQ(frame->Width(), window->form->ClientWidth());
        }
    }
}

// ---- the date range it starts with ----

TEST_F(SetUpListTest, TheStartingPresetFollowsTheApplicationVariant)
{
    struct Row {
        int variant;
        int preset;
    };
    const Row rows[] = {{2, 80}, {3, 12}, {1, 12}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.variant);
        SetVariant(row.variant);
        Open();
        window->SetUp(false);
        // The stored code and the combo box are separate state that set-up must keep in step. For
        // variant 2 both must give 80: the field directly, the box through the object of its
        // selected item.
        EXPECT_EQ(frame->datePresetCode, row.preset);
        EXPECT_EQ(PresetCodeShown(), row.preset);
    }
}

TEST_F(SetUpListTest, VariantFourStartsOnNewYear2004WithAnOpenEndAndLeavesThePresetAlone)
{
    SetVariant(4);
    Open();
    // Index and code are put on 3 beforehand so that any preset choice in SetUp would show.
    // Variants 1 to 3 overwrite both; variant 4 sets only the two pickers.
    frame->zakres_dat->SetItemIndex(3);
    frame->datePresetCode = 3;
    window->SetUp(false);

    EXPECT_EQ(frame->okres_od->DateTime(), EncodeDate(2004, 1, 1));
    // A zero date stands for no end.
    EXPECT_EQ(frame->okres_do->DateTime(), 0);
    EXPECT_EQ(frame->zakres_dat->ItemIndex(), 3);
    EXPECT_EQ(frame->datePresetCode, 3);
}

TEST_F(SetUpListTest, APresetRangeOfADerivedListSelectsTheOwnRangeAndMendsAnEndBeforeItsStart)
{
    struct Row {
        const char* name;
        TDateTime from;
        TDateTime to;
        TDateTime expectedTo;
    };
    // A missing or too early end becomes one month after the start, less a day: 15 March gives 15
    // April, then 14 April. From 31 January one month on is cut to 29 February, as 2024 is a leap
    // year, and less a day that is the 28th. An end equal to the start counts as valid and is
    // kept.
    const Row rows[] = {
        {"no end", EncodeDate(2024, 3, 15), 0, EncodeDate(2024, 4, 14)},
        {"one month on is the end of February", EncodeDate(2024, 1, 31), 0, EncodeDate(2024, 2, 28)},
        {"an end before the start", EncodeDate(2024, 3, 15), EncodeDate(2024, 3, 1), EncodeDate(2024, 4, 14)},
        {"an end after the start", EncodeDate(2024, 3, 15), EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 1)},
        {"an end on the start", EncodeDate(2024, 3, 15), EncodeDate(2024, 3, 15), EncodeDate(2024, 3, 15)},
    };
    // Variant 3 would otherwise start with preset 12, so code 0 below shows that a range given by
    // the derived list takes precedence over the variant's preset.
    SetVariant(3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open();
        frame->initialDateFrom = row.from;
        frame->initialDateTo = row.to;
        window->SetUp(false);
        EXPECT_EQ(frame->datePresetCode, 0);
        EXPECT_EQ(frame->zakres_dat->ItemIndex(), 0);
        EXPECT_EQ(frame->okres_od->DateTime(), row.from);
        // Opening the list stretches a whole-day end to the end of that day.
        EXPECT_EQ(static_cast<int>(frame->okres_do->DateTime()), static_cast<int>(row.expectedTo));
    }
}

TEST_F(SetUpListTest, TheDateCheckMovesAStartAfterTodayAndAnEndBeforeTodayOntoToday)
{
    // How the preset list is prepared. firstShown removes code 12, the one variant 3 would select;
    // noneShown empties the list, so nothing can be selected; twelveShown leaves it as it is.
    enum class Presets { firstShown, noneShown, twelveShown };
    struct Row {
        const char* name;
        const char* setting;
        Presets presets;
        TDateTime from;
        TDateTime to;
        TDateTime expectedFrom;
        TDateTime expectedTo;
    };
    // The manual day is 2 March 2026, so the usual start is 7 March and the usual end 27 February.
    // With the check on, each is moved to 2 March on its own. Only 1 and -1 switch the check on; 0
    // and 2 leave both dates as they were. An end of zero is not taken for a date before today.
    const Row rows[] = {
        {"checked, own range", "1", Presets::firstShown, kToday + 5, kToday - 3, kToday, kToday},
        {"sign ignored, no preset", "-1", Presets::noneShown, kToday + 5, kToday - 3, kToday, kToday},
        {"not checked", "0", Presets::firstShown, kToday + 5, kToday - 3, kToday + 5, kToday - 3},
        {"another value", "2", Presets::firstShown, kToday + 5, kToday - 3, kToday + 5, kToday - 3},
        // The last twelve months' preset sets the range; the check leaves it alone.
        {"a preset shown", "1", Presets::twelveShown, kToday + 5, kToday - 3, EncodeDate(2025, 4, 1), 0},
        {"a past start, no end", "1", Presets::firstShown, kToday - 10, 0, kToday - 10, 0},
        {"a past start, a future end", "1", Presets::firstShown, kToday - 10, kToday + 4, kToday - 10, kToday + 4},
        {"starting today", "1", Presets::firstShown, kToday, kToday, kToday, kToday},
    };
    SetVariant(3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetNumericSwitch("sprawdz_date", row.setting);
        Open();
        if (row.presets == Presets::firstShown)
            RemovePreset(12);
        else if (row.presets == Presets::noneShown)
            frame->zakres_dat->Items()->Clear();
        // The dates are entered after Open and before SetUp, because the check runs during set-up
        // and has to find them in the pickers.
        frame->okres_od->SetDateTime(row.from);
        frame->okres_do->SetDateTime(row.to);
        window->SetUp(false);
        EXPECT_EQ(frame->okres_od->DateTime(), row.expectedFrom);
        // The whole part of a TDateTime is the day and the fraction the time, so the casts compare
        // days only and ignore the end-of-day time that opening the list adds.
        EXPECT_EQ(static_cast<int>(frame->okres_do->DateTime()), static_cast<int>(row.expectedTo));
    }
}

TEST_F(SetUpListTest, AHiddenDateFilterKeepsItsWideRangeWithoutPresetOrCheck)
{
    SetVariant(3);
    SetNumericSwitch("sprawdz_date", "1");
    Open();
    frame->HideDateFilter();
    // With a visible filter this start, or else variant 3's preset 12, would set the range. Hiding
    // the filter must keep both from touching the wide range checked below.
    frame->initialDateFrom = EncodeDate(2024, 3, 15);
    window->SetUp(false);

    EXPECT_EQ(frame->okres_od->DateTime(), EncodeDate(1900, 1, 1));
    EXPECT_EQ(frame->okres_do->DateTime(), EncodeDate(2980, 1, 1));
    EXPECT_EQ(frame->zakres_dat->ItemIndex(), 0);
    EXPECT_EQ(frame->datePresetCode, 0);
    // The list type is written out because the controls are of different classes, and a plain
    // braced list of them would have no single element type.
    for (TControl* control : std::initializer_list<TControl*>{frame->zakres_dat, frame->ktora_data, frame->okres_od,
                                                              frame->okres_do, frame->bZapiszFiltryListy,
                                                              frame->bOkres_zastosuj})
        EXPECT_FALSE(control->Visible()) << control->Name();
    // Only the date controls disappear; the panel stays because it also holds other filters.
    EXPECT_TRUE(frame->pPanelFiltry->Visible());
}

// ---- external data ----

TEST_F(SetUpListTest, ExternalDataHidesTheFilterBarAndRefreshAndLeavesTheDataSetToItsOwner)
{
    Open();
    // Makes sure that the item searched for below really is the refresh item before its absence is
    // taken as a result.
    ASSERT_EQ(frame->Odwiez1->Caption(), "Odśwież");
    window->SetUp(false, true);

    EXPECT_TRUE(frame->externalData);
    EXPECT_FALSE(frame->pPanelFiltry->Visible());
    EXPECT_FALSE(frame->odswiez->Visible());
    // The item is taken out of the popup, not just made invisible. The count of 14 is checked
    // again after the second set-up, which must not remove a further item.
    EXPECT_EQ(frame->dostosuj_popup->Items()->IndexOf(frame->Odwiez1), -1);
    EXPECT_EQ(frame->dostosuj_popup->Items()->Count(), 14);
    // With its own data set-up gives Lista the host's connection; with external data all three
    // data sets are left without one, so set-up can neither open nor query anything through them.
    EXPECT_EQ(frame->Lista->Connection(), nullptr);
    EXPECT_EQ(frame->kwerkaSpeed->Connection(), nullptr);
    EXPECT_EQ(frame->usun_rekord->Connection(), nullptr);
    EXPECT_FALSE(frame->Lista->Active());
    EXPECT_EQ(frame->afterSetUpCalls, 1);

    // The owner opens its list; a second set-up runs the whole way again and leaves it be.
    frame->Lista->SetConnection(GetHostConnection());
    frame->Lista->Open();
    ASSERT_GE(frame->Lista->RecordCount(), 3);
    // Two rows on from the first is the third, hence at least three records. A reopened list would
    // be back on its first row, so an unchanged record number proves that the second set-up did
    // not touch it.
    frame->Lista->MoveBy(2);
    const int recNo = frame->Lista->RecNo();
    frame->pnowy->SetCaption("?");
    window->SetUp(false, true);
    EXPECT_EQ(frame->afterSetUpCalls, 2);
    EXPECT_EQ(frame->pnowy->Caption(), "Dodaj nowy...");
    EXPECT_TRUE(frame->Lista->Active());
    EXPECT_EQ(frame->Lista->RecNo(), recNo);
    EXPECT_EQ(frame->dostosuj_popup->Items()->Count(), 14);
}

TEST_F(SetUpListTest, ARepeatedExternalSetUpNeverChainsTheFrameToItself)
{
    for (bool ownHandler : {false, true}) {
        SCOPED_TRACE(ownHandler ? "the form closes by its own handler" : "the form has no close handler");
        Open();
        int ownCalls = 0;
        if (ownHandler)
            window->form->OnClose = [&](TObject*, TCloseAction&) { ++ownCalls; };
        // The first call stores the form's handler, if there is one, and installs the frame's. The
        // second call then finds the frame's own handler on the form and must recognise it,
        // leaving the stored one as it was.
        window->SetUp(false, true);
        window->SetUp(false, true);

        ASSERT_TRUE(window->form->OnClose);
        // Stored, the frame's own handler would call itself for ever.
        ASSERT_EQ(static_cast<bool>(frame->previousOwnerClose), ownHandler);
        window->form->Show();
        window->form->Close();
        EXPECT_FALSE(window->form->Visible());
        // Exactly one call: the form's handler was neither lost nor chained twice by the second
        // set-up.
        EXPECT_EQ(ownCalls, ownHandler ? 1 : 0);
    }
}

// ---- the repeated set-up of an open list ----

struct TMarkerClose {
    // Does nothing; what counts is its named type, by which target<TMarkerClose>() can tell
    // whether OnClose still holds this very handler.
    void operator()(TObject*, TCloseAction&) const {}
};

TEST_F(SetUpListTest, ARepeatedSetUpOnAnOpenListOnlyReloadsIt)
{
    SetVariant(3);
    Open();
    window->SetUp(false);
    ASSERT_TRUE(frame->Lista->Active());
    ASSERT_EQ(frame->afterSetUpCalls, 1);

    // What a second full set-up would redo.
    frame->pnowy->SetCaption("?");
    frame->tbImportZPliku->SetHint("?");
    frame->pnowy->SetShortCut(0);
    // Variant 3 starts on 12, so a code of 3 afterwards means that the range was not chosen again.
    frame->SelectDatePreset(3);
    frame->toolButtonVisibility.clear();
    // Replaces the handler that the first set-up installed. A full set-up would move the marker to
    // previousOwnerClose and put the frame's handler back; both are checked below.
    window->form->OnClose = TMarkerClose{};
    frame->Lista->Last();
    const int lastId = frame->Lista->FieldByName("id")->AsInteger();
    // The row that sorts last by nazwa gets a name that sorts first. It is changed behind the open
    // list's back, so the new order can only appear if SetUp runs the query again.
    Sql("update szablon_trasy set nazwa = 'AAA pierwszy' where id_sztr = " + IntToStr(lastId));

    window->SetUp(false);

    EXPECT_EQ(frame->pnowy->Caption(), "?");
    EXPECT_EQ(frame->tbImportZPliku->Hint(), "?");
    EXPECT_EQ(frame->pnowy->ShortCut(), 0);
    EXPECT_EQ(frame->datePresetCode, 3);
    EXPECT_EQ(PresetCodeShown(), 3);
    EXPECT_TRUE(frame->toolButtonVisibility.empty());
    EXPECT_NE(window->form->OnClose.target<TMarkerClose>(), nullptr);
    EXPECT_FALSE(frame->previousOwnerClose);
    EXPECT_EQ(frame->afterSetUpCalls, 1);
    // Reopened: the renamed row now comes first.
    ASSERT_TRUE(frame->Lista->Active());
    frame->Lista->First();
    EXPECT_EQ(frame->Lista->FieldByName("id")->AsInteger(), lastId);
    EXPECT_EQ(frame->Lista->FieldByName("nazwa")->AsString(), "AAA pierwszy");
}

// ---- column layouts ----

TEST_F(SetUpListTest, ResourceKeyCaptionsBecomeCaptionKeysOthersKeepTheirs)
{
    Open();
    // The third column's own caption is also a resource key, but a different one. Giving it a key
    // beforehand shows that an existing key is kept and not overwritten from the caption.
    frame->ListaGrid->Columns()->Items(2)->SetImeName("Resstrings_IDS_Miejsce_docelowe");
    window->SetUp(false);

    // The first column had no key and takes its caption as one. The second and fourth have plain
    // captions, so their keys stay empty.
    const char* expected[] = {"Resstrings_IDS_Nazwa", "", "Resstrings_IDS_Miejsce_docelowe", ""};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frame->ListaGrid->Columns()->Items(i)->ImeName(), expected[i]);
        ASSERT_EQ(frame->defaultColumns.size(), 4u);
        EXPECT_EQ(frame->defaultColumns[i].captionKey, expected[i]);
    }
}

TEST_F(SetUpListTest, TheDesignedLayoutIsCapturedOnceTheSetUpLayoutAtEveryFullSetUp)
{
    Open();
    TDBGridColumns* columns = frame->ListaGrid->Columns();
    columns->Items(3)->SetAlignment(taRightJustify);
    // External data is used because such a set-up runs in full every time; with the frame's own
    // list open, the second call would only reload it and capture no layout.
    window->SetUp(false, true);

    struct Expected {
        const char* field;
        const char* caption;
        int width;
        const char* captionKey;
        int alignment;
    };
    const Expected designed[] = {
        {"nazwa", "Resstrings_IDS_Nazwa", 200, "Resstrings_IDS_Nazwa", 0},
        {"skad", "Skąd", 120, "", 0},
        {"dokad", "Resstrings_IDS_Dokad", 120, "Resstrings_IDS_Dokad", 0},
        {"km", "Km", 50, "", 1},
    };
    // Runs after both set-ups. The same expectations the second time, on a rearranged grid, prove
    // that defaultColumns is filled once and then left alone.
    auto checkDesigned = [&] {
        ASSERT_EQ(frame->defaultColumns.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(designed[i].field);
            const TUstKolumna& column = frame->defaultColumns[i];
            EXPECT_EQ(column.index, i);
            EXPECT_EQ(column.fieldName, designed[i].field);
            EXPECT_EQ(column.caption, designed[i].caption);
            EXPECT_EQ(column.width, designed[i].width);
            EXPECT_TRUE(column.visible);
            EXPECT_EQ(column.captionKey, designed[i].captionKey);
            EXPECT_EQ(column.alignment, designed[i].alignment);
            EXPECT_EQ(column.selectExpression, "");
        }
    };
    checkDesigned();
    ASSERT_TRUE(frame->setUpColumns);
    ASSERT_EQ(frame->setUpColumns->size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(designed[i].field);
        const TUstKolumnaEntry& entry = (*frame->setUpColumns)[i];
        EXPECT_EQ(entry.fieldName, designed[i].field);
        ASSERT_TRUE(entry.column);
        EXPECT_EQ(entry.column->index, i);
        EXPECT_EQ(entry.column->fieldName, designed[i].field);
        EXPECT_EQ(entry.column->caption, designed[i].caption);
        EXPECT_EQ(entry.column->width, designed[i].width);
        EXPECT_TRUE(entry.column->visible);
        EXPECT_EQ(entry.column->alignment, designed[i].alignment);
        // The set-up layout carries no caption key, even for the two columns whose designed record
        // has one, so the key must be taken from defaultColumns.
        EXPECT_EQ(entry.column->captionKey, "");
        EXPECT_EQ(entry.column->selectExpression, "");
    }
    EXPECT_FALSE(frame->ColumnsDiffer());

    // The user rearranges the grid; the next full set-up takes the new layout as its own.
    columns->Items(1)->SetWidth(77);
    columns->Items(2)->SetVisible(false);
    // Moving km to the front pushes the others back by one: nazwa to 1, skad with width 77 to 2,
    // and the hidden dokad to 3. The checks below look for the changes at these new positions.
    columns->Items(3)->SetIndex(0);
    EXPECT_TRUE(frame->ColumnsDiffer());
    window->SetUp(false, true);

    checkDesigned();
    ASSERT_EQ(frame->setUpColumns->size(), 4u);
    const char* order[] = {"km", "nazwa", "skad", "dokad"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((*frame->setUpColumns)[i].fieldName, order[i]);
        EXPECT_EQ((*frame->setUpColumns)[i].column->index, i);
    }
    EXPECT_EQ((*frame->setUpColumns)[2].column->width, 77);
    EXPECT_FALSE((*frame->setUpColumns)[3].column->visible);
    EXPECT_FALSE(frame->ColumnsDiffer());
}

TEST_F(SetUpListTest, ColumnsDifferComparesPositionsFieldsVisibilityAndWidthsOnly)
{
    using Change = std::function<void(Tramka_testowa_frame*)>;
    auto column = [](Tramka_testowa_frame* f, int i) { return f->ListaGrid->Columns()->Items(i); };
    struct Row {
        const char* name;
        Change beforeSetUp;
        Change afterSetUp;
        bool differs;
    };
    // Only positions that both the layout and the grid have are compared. With four records, a
    // fifth column or a missing fourth goes unnoticed, while a new width at position 2 still
    // counts beside an added column. A null Change gives an empty function, which the loop skips.
    const Row rows[] = {
        {"nothing changed", nullptr, nullptr, false},
        {"a column moved", nullptr, [&](auto* f) { column(f, 0)->SetIndex(2); }, true},
        {"a column hidden", nullptr, [&](auto* f) { column(f, 1)->SetVisible(false); }, true},
        {"a column shown", [&](auto* f) { column(f, 1)->SetVisible(false); },
         [&](auto* f) { column(f, 1)->SetVisible(true); }, true},
        {"a column resized", nullptr, [&](auto* f) { column(f, 3)->SetWidth(51); }, true},
        {"another field", nullptr, [&](auto* f) { column(f, 0)->SetFieldName("czas_j"); }, true},
        {"a caption changed", nullptr, [&](auto* f) { column(f, 0)->Title()->SetCaption("Inna"); }, false},
        {"an alignment changed", nullptr, [&](auto* f) { column(f, 2)->SetAlignment(taCenter); }, false},
        {"a column added", nullptr, [&](auto* f) { f->ListaGrid->Columns()->Add()->SetFieldName("czas_j"); },
         false},
        {"the last column removed", nullptr, [&](auto* f) { f->ListaGrid->Columns()->Delete(3); }, false},
        {"a column added and one resized", nullptr,
         [&](auto* f) {
             f->ListaGrid->Columns()->Add()->SetFieldName("czas_j");
             column(f, 2)->SetWidth(10);
         },
         true},
        {"a changed position without a record", nullptr,
         [&](auto* f) {
             (*f->setUpColumns)[1].column.reset();
             // A position whose record is gone is passed over, so its new width does not count.
             // The next case shows that the comparison goes on to the positions after it.
             column(f, 1)->SetWidth(10);
         },
         false},
        {"a change after a position without a record", nullptr,
         [&](auto* f) {
             (*f->setUpColumns)[1].column.reset();
             column(f, 2)->SetWidth(10);
         },
         true},
        {"a record whose index is not its position", nullptr, [](auto* f) { (*f->setUpColumns)[0].column->index = 5; },
         true},
        {"a changed grid after the layout was freed", nullptr,
         [&](auto* f) {
             // This also drops the set-up layout, and with nothing to compare against the answer
             // is false whatever the grid looks like.
             f->FreeDefaultColumns();
             column(f, 0)->SetWidth(10);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous case's window saved its changed layout when it was freed.
        Sql("delete from ust_form");
        Open();
        if (row.beforeSetUp)
            row.beforeSetUp(frame);
        window->SetUp(false);
        if (row.afterSetUp)
            row.afterSetUp(frame);
        EXPECT_EQ(frame->ColumnsDiffer(), row.differs);
    }
}

TEST_F(SetUpListTest, WithoutASetUpLayoutColumnsNeverDiffer)
{
    // SetUp is left out here, so setUpColumns is still null and ColumnsDiffer must cope with that.
    Open();
    frame->ListaGrid->Columns()->Items(0)->SetWidth(10);
    EXPECT_FALSE(frame->setUpColumns);
    EXPECT_FALSE(frame->ColumnsDiffer());
}

TEST_F(SetUpListTest, TheRightEdgeColumnIsTheOneUnderTheGridsRightEdgeOrNoneWhenNoneIsShown)
{
    struct Row {
        const char* name;
        int width;
        std::vector<int> hidden;
        int expected;
    };
    // The designed widths add up to 490, short of the edge, so the last visible column is taken.
    // At 600 each, the first column ends before the edge and the second crosses it; with the
    // second hidden, the third takes its place. With no visible column the result is -1.
    const Row rows[] = {
        {"narrow columns end short of the edge", 0, {}, 3},
        {"the second wide column crosses the edge", 600, {}, 1},
        {"a hidden column is passed over", 600, {1}, 2},
        {"the last column hidden", 0, {3}, 2},
        {"every column hidden", 0, {0, 1, 2, 3}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open();
        TDBGridColumns* columns = frame->ListaGrid->Columns();
        // A width of zero ends the loop at once and keeps the designed widths.
        for (int i = 0; row.width && i < columns->Count(); ++i)
            columns->Items(i)->SetWidth(row.width);
        for (int i : row.hidden)
            columns->Items(i)->SetVisible(false);
        // No column has this index, so a result that set-up failed to write cannot pass for a
        // right one.
        frame->rightEdgeColumn = 99;
        window->SetUp(false);
        // Two 600-pixel columns must straddle the edge for the wide rows to mean anything.
        ASSERT_GT(frame->ListaGrid->ClientWidth(), 601);
        ASSERT_LT(frame->ListaGrid->ClientWidth(), 1202);
        EXPECT_EQ(frame->rightEdgeColumn, row.expected);
    }

    Open();
    frame->ListaGrid->Columns()->Clear();
    frame->rightEdgeColumn = 99;
    window->SetUp(false);
    EXPECT_EQ(frame->rightEdgeColumn, -1);
    // A grid without columns still gets a layout, an empty one; that differs from the null pointer
    // before any set-up.
    EXPECT_TRUE(frame->setUpColumns && frame->setUpColumns->empty());
}

// ---- access mode ----

TEST_F(SetUpListTest, TheAccessModeShowsItsTextInPanelThreeAndRefreshesTheCommands)
{
    struct Row {
        int mode;
        const char* text;
        bool newEnabled;
    };
    // Mode 5 allows writing and 0 does not. Mode -1 has no text of its own, so the panel keeps
    // what it showed, yet the command for a new record is enabled as for writing.
    const Row rows[] = {
        {5, "Tryb zapisu/odczytu", true},
        {0, "Tryb do odczytu", false},
        {-1, "(poprzedni)", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        Open();
        window->SetUp(false);
        TStatusPanel* panel = frame->StatusBar->Panels()->Items(3);
        panel->SetText("(poprzedni)");
        // Starts on the opposite of the expected state, so SetAccessMode itself has to bring about
        // the change.
        frame->nowy->SetEnabled(!row.newEnabled);
        frame->SetAccessMode(row.mode);
        EXPECT_EQ(frame->accessMode, row.mode);
        EXPECT_EQ(panel->Text(), row.text);
        EXPECT_EQ(frame->nowy->Enabled(), row.newEnabled);
    }
}

// ---- the shared-data link ----

TEST_F(SetUpListTest, TheSharedDataModuleIsLinkedForTheFramesLifetime)
{
    Open();
    window->SetUp(false);
    EXPECT_NE(frame->sharedDataHandle, nullptr);
    // An assertion, because the next line calls through this pointer.
    ASSERT_NE(frame->userIdFunction, nullptr);
    EXPECT_EQ(frame->userIdFunction(), 1);
    EXPECT_NE(frame->dataModuleHandle, nullptr);
    // Zero reports success, also for a frame that is already linked, and the handle stays set.
    // Without the module the same call returns 1.
    EXPECT_EQ(frame->LinkSharedData(), 0);
    EXPECT_NE(frame->sharedDataHandle, nullptr);
}

TEST_F(SetUpListTest, WithoutTheSharedDataModuleSetUpGoesOnUnlinked)
{
    host->Remove("Kelmont.dll");
    Open();
    window->SetUp(false);
    EXPECT_EQ(frame->sharedDataHandle, nullptr);
    EXPECT_EQ(frame->userIdFunction, nullptr);
    EXPECT_EQ(frame->dataModuleHandle, nullptr);
    EXPECT_EQ(frame->LinkSharedData(), 1);
    // Without the link no settings are read, so the first column stays the selected one.
    EXPECT_EQ(frame->selectedColumns, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_TRUE(frame->Lista->Active());
    EXPECT_EQ(frame->afterSetUpCalls, 1);
}

// ---- the session query ----

TEST_F(SetUpListTest, AStoredSessionOfTheModuleTurnsTheAskedForAsynchronousLoadingOff)
{
    struct Row {
        const char* name;
        const char* runSession;
        const char* sessionRow;  // nullptr: none
        bool asked;
        bool expected;
    };
    // The stored session counts only if module name, user and cb_run_session all match. The
    // doubled quote is SQL's way of writing the one apostrophe in o'wirsaki.dll, so the first row
    // also shows that set-up's query copes with an apostrophe in the name. User 1 is the current
    // user, so the row for user 2 leaves the loading on.
    const Row rows[] = {
        {"a session of the module", "True", "('o''wirsaki.dll', 7, 1)", true, false},
        {"no session", "True", nullptr, true, true},
        {"another user's session", "True", "('o''wirsaki.dll', 7, 2)", true, true},
        {"another module's session", "True", "('wirsaki.dll', 7, 1)", true, true},
        {"sessions not restored", "False", "('o''wirsaki.dll', 7, 1)", true, true},
        {"not asked for", "True", nullptr, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetSwitch("cb_run_session", row.runSession);
        // Session rows outlast a window, so one left from the previous case would decide this one.
        Sql("delete from sesja");
        if (row.sessionRow)
            Sql(String("insert into sesja (nazwa_dll, id_, id_u) values ") + row.sessionRow);
        Open();
        frame->SetAsyncLoading(row.asked);
        // Called directly because the window's SetUp passes wirsaki.dll, and this test needs its
        // own module name. Asynchronous loading is asked for just before, as set-up may only turn
        // it off.
        frame->SetUpList("o'wirsaki.dll", false, "Lista testowa", "lista_testowa_form_2", false);
        EXPECT_EQ(frame->asyncLoading, row.expected);
        EXPECT_EQ(frame->dllName, "o'wirsaki.dll");
    }
}

// ---- the owner form's close ----

TEST_F(SetUpListTest, TheOwnerFormsCloseHandlerRunsAfterTheFramesWithTheSameSenderAndAction)
{
    Open();
    int calls = 0;
    TObject* sender = nullptr;
    TCloseAction seen = caNone;
    window->form->OnClose = [&](TObject* s, TCloseAction& action) {
        ++calls;
        sender = s;
        seen = action;
        // Changed after it was recorded. The action is passed by reference through the frame's
        // handler, so the form must end up minimized and still visible; if the change were lost it
        // would be hidden by caHide.
        action = caMinimize;
    };
    window->SetUp(false);
    ASSERT_TRUE(frame->previousOwnerClose);

    window->form->Show();
    // Gives the frame's part of the close something to reset.
    Screen->SetCursor(crHourGlass);
    window->form->Close();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, window->form.get());
    EXPECT_EQ(seen, caHide);
    EXPECT_EQ(window->form->WindowState(), wsMinimized);
    EXPECT_TRUE(window->form->Visible());
    // The frame's own part ran first: the load was cancelled, the cursor reset.
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// ---- the multi-action popup item ----

TEST_F(SetUpListTest, TheMultiActionItemIsEnabledForWritingWithSelectedRows)
{
    // What is selected when the popup opens. In rows nothing is marked and the current row alone
    // counts as the selection.
    enum class State { rows, noneSelected, allMarked, empty, closed, hidden };
    struct Row {
        const char* name;
        int mode;
        int subItems;
        State state;
        bool before;
        bool after;
    };
    // Enabling takes a writing mode and a selection together. Where the handler must act, before
    // is the opposite of after, so doing nothing would fail. The hidden item starts disabled and
    // stays so although mode and rows would allow it, which shows that it is passed over.
    const Row rows[] = {
        {"writing, the current row", 5, 0, State::rows, false, true},
        {"read-only, the current row", 0, 0, State::rows, true, false},
        {"read-only, every row marked", 0, 0, State::allMarked, true, false},
        {"writing, every row marked", 5, 0, State::allMarked, false, true},
        {"writing, nothing selected", 5, 0, State::noneSelected, true, false},
        {"writing, an empty list", 5, 0, State::empty, true, false},
        {"writing, sub-items", 5, 2, State::rows, false, true},
        {"read-only, sub-items with every row marked", 0, 2, State::allMarked, true, false},
        {"list closed", 5, 0, State::closed, false, false},
        {"item hidden", 5, 0, State::hidden, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open(row.state == State::empty ? kNoSegmentsSql : ramkatest::kSegmentSql);
        TMenuItem* multi = New<TMenuItem>(frame);
        multi->SetName("miMultiakcje");
        multi->SetCaption("Multiakcje");
        frame->dostosuj_popup->Items()->Add(multi);
        std::vector<TMenuItem*> subs;
        for (int i = 0; i < row.subItems; ++i) {
            subs.push_back(New<TMenuItem>(frame));
            multi->Add(subs.back());
        }
        window->SetUp(false);
        frame->SetAccessMode(row.mode);
        ASSERT_EQ(frame->Lista->IsEmpty(), row.state == State::empty);
        if (row.state == State::allMarked) {
            frame->pZaznaczAllClick(nullptr);
            ASSERT_GT(frame->rowMarks.rows.size(), 1u);
        } else if (row.state == State::noneSelected) {
            // With this set the current row no longer counts as selected, so clearing the marks
            // really leaves nothing selected.
            frame->marksByCheckBoxOnly = true;
            frame->ClearRowMarks();
        } else if (row.state == State::closed) {
            frame->Lista->Close();
        } else if (row.state == State::hidden) {
            multi->SetVisible(false);
        }
        // Set after set-up, access mode and selection, so that only the popup handler can change
        // it before the checks.
        multi->SetEnabled(row.before);
        for (TMenuItem* sub : subs)
            sub->SetEnabled(row.before);

        frame->dostosuj_popupPopup(frame->dostosuj_popup);

        if (subs.empty()) {
            EXPECT_EQ(multi->Enabled(), row.after);
        } else {
            // With sub-items the state goes to each of them and the item itself is left alone, so
            // that its submenu can still be opened.
            EXPECT_EQ(multi->Enabled(), row.before);
            for (TMenuItem* sub : subs)
                EXPECT_EQ(sub->Enabled(), row.after);
        }
    }
}

TEST_F(SetUpListTest, TheFirstVisibleMultiActionItemIsTheOneSet)
{
    Open();
    TMenuItem* items = frame->dostosuj_popup->Items();
    TMenuItem* hidden = New<TMenuItem>(frame);
    // Added first under the same name, so a lookup that stopped at the first match would pick this
    // one and leave the visible item disabled.
    hidden->SetName("miMultiakcje");
    hidden->SetVisible(false);
    items->Add(hidden);
    // Not a component name of its own: the frame looks the item up by name among the popup's.
    TMenuItem* shown = New<TMenuItem>(window->form.get());
    shown->SetName("miMultiakcje");
    items->Add(shown);
    window->SetUp(false);
    // Mode 1 also counts as writing, and the current row serves as the selection, so the visible
    // item must be enabled.
    frame->SetAccessMode(1);
    hidden->SetEnabled(false);
    shown->SetEnabled(false);
    frame->dostosuj_popupPopup(nullptr);
    EXPECT_FALSE(hidden->Enabled());
    EXPECT_TRUE(shown->Enabled());
}

// ---- help ----

TEST_F(SetUpListTest, HelpOpensTheApplicationsMainHelp)
{
    Open();
    window->SetUp(false);
    frame->pomocClick(nullptr);
    // The whole log is compared, so a second help call, or another action logged during set-up,
    // would fail as well.
    EXPECT_EQ(host->Read("host_actions.log"), "help -1\n");
}

}  // namespace
