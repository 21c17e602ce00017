// A freshly constructed list frame: its components as designed, the members later steps rely
// on, the host's image lists, the date presets, and the interface through which other objects
// reach a derived frame.
#include <functional>

#include "ado/adodb.h"
#include "ramka/flags_images.h"
#include "ramka_fixture.h"

namespace {

using ramkatest::RamkaTest;
using ramkatest::TestListWindow;
using ramkatest::Tramka_testowa_frame;

// Every test gets its own window and frame, because GoogleTest builds a new fixture object per
// test. Tests may therefore change the frame freely, as several below do, without affecting one
// another.
class FrameConstructionTest : public RamkaTest {
protected:
    // The base fixture is set up first, so that the window, whose frame reads host objects while
    // it is being built, finds them in place.
    void SetUp() override
    {
        RamkaTest::SetUp();
        window = std::make_unique<TestListWindow>();
        frame = window->frame;
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the window goes before the base fixture
        // takes its own set-up apart.
        window.reset();
        RamkaTest::TearDown();
    }

    // Looks a component up by name among those the frame owns and casts it to T. Null means either
    // that no component has the name or that it is not a T, so callers check the result before
    // using it. With the default T the cast adds no condition.
    template <class T = TComponent>
    T* Component(const char* name)
    {
        return dynamic_cast<T*>(frame->FindComponent(name));
    }

    std::unique_ptr<TestListWindow> window;
    // A plain copy of window->frame, which does nothing to keep the frame alive. Use it only
    // between SetUp and the window.reset() in TearDown.
    Tramka_testowa_frame* frame = nullptr;
};

TEST_F(FrameConstructionTest, EveryComponentOfTheResourceSitsWhereItWasDesigned)
{
    // className is compared with the exact run-time class name, so replacing a component with one
    // of a derived class fails its row even though a cast would still succeed.
    struct Row {
        const char* name;
        const char* className;
        const char* parent;  // "" for components that are not controls
    };
    // The parent column spells out the nesting one level per row: bSzukany_tekst sits on
    // tbWyszukiwanieFrazy, that on pPanelFiltry, and that on the frame. Top-level controls name
    // the derived frame, lista_testowa_frame, since that is the name the hosted instance carries.
    const Row rows[] = {
        {"StatusBar", "TStatusBar", "lista_testowa_frame"},
        {"ListaGrid", "TQVRDBGrid", "lista_testowa_frame"},
        {"Lista", "TQVRADODataSet", ""},
        {"ListaDS", "TDataSource", ""},
        {"pPanelGlowny", "TPanel", "lista_testowa_frame"},
        {"ToolBar", "TToolBar", "pPanelGlowny"},
        {"ToolBarDodatkowy", "TToolBar", "pPanelGlowny"},
        {"pPanelFiltry", "TPanel", "lista_testowa_frame"},
        {"tbZapiszFiltryListy", "TToolBar", "pPanelFiltry"},
        {"bZapiszFiltryListy", "TToolButton", "tbZapiszFiltryListy"},
        {"zakres_dat", "TQVRComboBox", "pPanelFiltry"},
        {"ktora_data", "TQVRComboBox", "pPanelFiltry"},
        {"okres_od", "TQVRDateTimePickerEdit", "pPanelFiltry"},
        {"okres_do", "TQVRDateTimePickerEdit", "pPanelFiltry"},
        {"tbOkres_zastosuj", "TToolBar", "pPanelFiltry"},
        {"bOkres_zastosuj", "TToolButton", "tbOkres_zastosuj"},
        {"szukany_tekst", "TQVREdit", "pPanelFiltry"},
        {"tbWyszukiwanieFrazy", "TToolBar", "pPanelFiltry"},
        {"bWyszWgFrazyZastosuj", "TToolButton", "tbWyszukiwanieFrazy"},
        {"bSzukany_tekst", "TToolButton", "tbWyszukiwanieFrazy"},
        {"PodsumowanieHeader", "THeaderControl", "lista_testowa_frame"},
        {"pPanelDoRozPodsumowania", "TPanel", "lista_testowa_frame"},
        {"nh_sh_panel", "TPanel", "lista_testowa_frame"},
        {"nh_shape", "TShape", "nh_sh_panel"},
        {"nh_re_hint", "TRichEdit", "nh_sh_panel"},
        {"re_tmp", "TRichEdit", "lista_testowa_frame"},
        {"dostosuj_popup", "TPopupMenu", ""},
        {"pmWyszWgFrazy", "TPopupMenu", ""},
        {"pmPodsumowanie", "TPopupMenu", ""},
        {"SD", "TSaveDialog", ""},
        {"OD", "TOpenDialog", ""},
        {"usun_rekord", "TADOStoredProc", ""},
        {"usuwanie", "TADOStoredProc", ""},
        {"UsunPowiazPliki", "TADOStoredProc", ""},
        {"qListaPowiazPliki", "TADOQuery", ""},
        {"Timer1", "TTimer", ""},
        {"kwerkaSpeed", "TADOQuery", ""},
    };
    for (const Row& row : rows) {
        // Adds the component's name to any failure message in this pass; without it, a failed
        // check in the loop would not tell which row it belongs to.
        SCOPED_TRACE(row.name);
        TComponent* component = Component(row.name);
        // An assertion rather than an expectation, because the next line dereferences the pointer.
        // A missing component ends the whole test, so the rows after it are not checked in that
        // run.
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->ClassName(), row.className);
        // Data sets, menus, dialogs and the timer are not TControl descendants, so the cast gives
        // null and their parent text is not compared. If a row with "" turned out to hold a
        // control, the comparison would run and fail.
        if (auto* control = dynamic_cast<TControl*>(component)) {
            ASSERT_NE(control->Parent(), nullptr);
            EXPECT_EQ(control->Parent()->Name(), row.parent);
        }
    }

    // Size and name are read from a plain base frame, because the hosted one bears the derived
    // name and can be resized by its window. The frame has no owner component to free it, hence
    // the TOwned holder.
    TOwned<Tramka_lista_frame> designed(New<Tramka_lista_frame>(nullptr));
    EXPECT_EQ(designed->Width(), 900);
    EXPECT_EQ(designed->Height(), 608);
    EXPECT_EQ(designed->Name(), "ramka_lista_frame");
    // Items(0) on the next line needs at least one column, so a wrong count stops the test here.
    ASSERT_EQ(designed->ListaGrid->Columns()->Count(), 1);
    EXPECT_EQ(designed->ListaGrid->Columns()->Items(0)->Title()->Caption(), ".");
    EXPECT_EQ(frame->Color(), clWindow);
    EXPECT_EQ(frame->Font()->Name(), "Segoe UI");
    EXPECT_EQ(frame->Font()->Height(), -11);
    EXPECT_EQ(frame->ListaGrid->Align(), alClient);
    // Together with the next check this pins the data path: the grid reads from ListaDS, which
    // reads from Lista. A break in either link would leave the grid empty even with the data set
    // open.
    EXPECT_EQ(frame->ListaGrid->DataSource(), frame->ListaDS);
    EXPECT_EQ(frame->ListaDS->DataSet(), frame->Lista);
    // With default drawing off the grid leaves the painting of data cells to the drawing event
    // handlers, so turning it on would change who paints them.
    EXPECT_FALSE(frame->ListaGrid->DefaultDrawing());
    // The colour scheme replaces the designed title font and fixed colour at construction.
    EXPECT_EQ(frame->ListaGrid->TitleFont()->Name(), frame->ListaGrid->Font()->Name());
    EXPECT_TRUE(frame->ListaGrid->TitleFont()->Bold());
    // The whole set is compared, so an option that is not listed must be off. Adding dgEditing or
    // dgRowSelect, for example, fails here just as removing dgTitles does.
    EXPECT_EQ(frame->ListaGrid->Options(),
              dgTitles | dgColumnResize | dgColLines | dgConfirmDelete | dgCancelOnExit | dgTitleClick);
    EXPECT_EQ(frame->ListaGrid->PopupMenu(), frame->dostosuj_popup);
    EXPECT_TRUE(frame->ListaGrid->DoubleBuffered());
    EXPECT_EQ(frame->Lista->CursorType(), ctStatic);
    // Under batch optimistic locking, posted changes stay in the local recordset until a batch
    // update sends them, so values set in list rows do not reach the database by themselves.
    EXPECT_EQ(frame->Lista->LockType(), ltBatchOptimistic);
    EXPECT_EQ(frame->pPanelFiltry->Height(), 22);
    // This style lets the user pick an item but not type one, so the text shown is one of the
    // listed presets.
    EXPECT_EQ(frame->zakres_dat->Style(), csDropDownList);
    EXPECT_EQ(frame->zakres_dat->DropDownCount(), 9);
    EXPECT_EQ(frame->zakres_dat->Hint(), "Zakres dat");
    EXPECT_EQ(frame->szukany_tekst->PopupMenu(), frame->pmWyszWgFrazy);
    EXPECT_EQ(frame->bSzukany_tekst->DropdownMenu(), frame->pmWyszWgFrazy);
    EXPECT_FALSE(frame->bOkres_zastosuj->Enabled());
    EXPECT_FALSE(frame->bWyszWgFrazyZastosuj->Enabled());
    EXPECT_EQ(frame->pPanelDoRozPodsumowania->Caption(), "– – –");
    EXPECT_EQ(frame->PodsumowanieHeader->PopupMenu(), frame->pmPodsumowanie);
}

TEST_F(FrameConstructionTest, TheStatusBarHasFourPanelsTheThirdOwnerDrawn)
{
    TStatusPanels* panels = frame->StatusBar->Panels();
    // Guards the indexed access below. Panels count from zero, so the owner-drawn third panel is
    // the one at index 2, 100 wide.
    ASSERT_EQ(panels->Count(), 4);
    const int widths[] = {110, 120, 100, 50};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panels->Items(i)->Width(), widths[i]);
        EXPECT_EQ(panels->Items(i)->Style(), i == 2 ? psOwnerDraw : psText);
    }
}

TEST_F(FrameConstructionTest, ToolButtonsComeInTheirOrderWithImagesHintsAndVisibility)
{
    struct Row {
        const char* name;
        const char* hint;
        bool visible;
        bool enabled;
    };
    const Row rows[] = {
        {"nowy", "Nowy wpis", true, true},
        {"edycja", "Edycja", true, true},
        {"usun", "Usuń wpis", true, true},
        {"nkopiowanie", "Kopiuj z", false, true},
        {"odswiez", "Odśwież listę", true, true},
        {"usunfiltry", "Wyłącz filtry kolumn", true, false},
        {"zapisz", "Zapisz listę do pliku", true, true},
        {"podglad", "Podgląd wydruku", true, true},
        {"widoczne", "Dostosuj widoczne kolumny", true, true},
        {"reset", "Resetuj ustawienia listy", true, true},
        {"dostosuj_szerokosc", "Dostosuj szerokość kolumn", true, true},
        {"tbImportZPliku", "Import z pliku", false, true},
        {"tbExportDoPliku", "Eksport", false, true},
    };
    TToolBar* bar = frame->ToolBar;
    // ButtonCount includes hidden buttons, so the three rows marked invisible count towards the
    // 13. The assertion also keeps the loop from asking for a button that does not exist.
    ASSERT_EQ(bar->ButtonCount(), 13);
    EXPECT_EQ(bar->ButtonHeight(), 30);
    EXPECT_EQ(bar->ButtonWidth(), 39);
    // The loop index is both the button's position and its expected image: "zapisz" is at position
    // 6 and must show image 6. A button inserted in the middle therefore shifts the expected image
    // of all buttons after it, and the image lists have to follow.
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(rows[i].name);
        TToolButton* button = bar->Buttons(i);
        EXPECT_EQ(button->Name(), rows[i].name);
        EXPECT_EQ(button->ImageIndex(), i);
        EXPECT_EQ(button->Visible(), rows[i].visible);
        EXPECT_EQ(button->Enabled(), rows[i].enabled);
        // The hints the constructor translates replace the design-time ones.
        if (String(rows[i].name) == "usunfiltry")
            EXPECT_EQ(button->Hint(), "Wyłącz filtry kolumn");
        else if (String(rows[i].name) == "dostosuj_szerokosc")
            EXPECT_EQ(button->Hint(), "Dostosuj szerokość kolumn");
        else
            EXPECT_EQ(button->Hint(), rows[i].hint);
    }
    EXPECT_EQ(frame->ToolBarDodatkowy->ButtonCount(), 0);
}

TEST_F(FrameConstructionTest, PopupItemsCarryTheirCaptionsShortcutsAndImages)
{
    // A shortCut of 0 means no shortcut and an imageIndex of -1 no image. The caption "-" is how a
    // VCL menu marks a separator line, so those rows have neither.
    struct Row {
        const char* name;
        const char* caption;
        TShortCut shortCut;
        int imageIndex;
        bool visible;
    };
    const Row rows[] = {
        {"pnowy", "Dodaj nowy...", 45, 13, true},
        {"pedycja", "Edytuj...", 0, 15, true},
        {"pusun", "Usuń", 46, 14, true},
        {"pKopiowanie", "Kopiowanie", 0, 40, false},
        {"N1", "-", 0, -1, true},
        {"Odwiez1", "Odśwież", ShortCut(VK_F5, 0), 20, true},
        {"NZaznaczKreska", "-", 0, -1, true},
        {"pZaznaczAll", "Zaznacz wszystkie pozycje", 16449, -1, true},
        {"pOdznaczAll", "Odznacz wszystkie pozycje", 0, -1, true},
        {"N2", "-", 0, -1, true},
        {"pzapisz", "Zapisz listę do pliku...", 16467, 6, true},
        {"N3", "-", 0, -1, true},
        {"ppodglad", "Podgląd wydruku", 16464, 11, true},
        {"N4", "-", 0, -1, true},
        {"pwidoczne", "Dostosuj widoczne kolumny...", 0, 8, true},
    };
    TMenuItem* items = frame->dostosuj_popup->Items();
    // Both sides must match before rows[i] is read in the loop, or a longer menu would index past
    // the table. The hidden pKopiowanie item is counted too.
    ASSERT_EQ(items->Count(), static_cast<int>(std::size(rows)));
    EXPECT_TRUE(frame->dostosuj_popup->OwnerDraw());
    for (int i = 0; i < items->Count(); ++i) {
        SCOPED_TRACE(rows[i].name);
        TMenuItem* item = items->Items(i);
        EXPECT_EQ(item->Name(), rows[i].name);
        EXPECT_EQ(item->Caption(), rows[i].caption);
        EXPECT_EQ(item->ShortCut(), rows[i].shortCut);
        EXPECT_EQ(item->ImageIndex(), rows[i].imageIndex);
        EXPECT_EQ(item->Visible(), rows[i].visible);
    }
    // The phrase-search menu has no designed items, although the search box and its drop-down
    // button already point to it at this stage.
    EXPECT_EQ(frame->pmWyszWgFrazy->Items()->Count(), 0);
    ASSERT_EQ(frame->pmPodsumowanie->Items()->Count(), 1);
    EXPECT_EQ(frame->Kopiujdoschowka->Caption(), "Kopiuj do schowka");
}

TEST_F(FrameConstructionTest, DataComponentsAreDesignedForTheirProcedures)
{
    // Collects the parameter names in collection order, so comparing the vectors checks order and
    // number as well as spelling. Order matters because ADO passes stored procedure arguments by
    // position unless named parameters are switched on. Taking the common ancestor lets one helper
    // serve any ADO data set with parameters.
    auto names = [](TCustomADODataSet* d) {
        std::vector<String> out;
        for (int i = 0; i < d->Parameters()->Count(); ++i)
            out.push_back(d->Parameters()->Items(i)->Name());
        return out;
    };
    EXPECT_EQ(frame->usun_rekord->ProcedureName(), "PUsunW;1");
    EXPECT_EQ(names(frame->usun_rekord),
              (std::vector<String>{"@RETURN_VALUE", "@tabela", "@nazwa_id", "@id_u", "@czy_wymuszenie", "@id"}));
    EXPECT_EQ(frame->usun_rekord->Parameters()->ParamByName("@tabela")->Size(), 50);
    EXPECT_EQ(frame->usun_rekord->Parameters()->ParamByName("@nazwa_id")->Size(), 20);
    EXPECT_EQ(frame->usuwanie->ProcedureName(), "PCanDel;1");
    EXPECT_EQ(names(frame->usuwanie),
              (std::vector<String>{"@RETURN_VALUE", "@id", "@tabela", "@id_jezyka", "@czy_wymuszenie", "@odp"}));
    TParameter* answer = frame->usuwanie->Parameters()->ParamByName("@odp");
    EXPECT_EQ(answer->Size(), 4000);
    // Rules out a pure input parameter, through which the procedure could not hand text back. The
    // check leaves open whether the direction is output or input-output.
    EXPECT_NE(answer->Direction(), pdInput);
    // These two values come with the component rather than from a caller. They name the same table
    // that qListaPowiazPliki selects from.
    EXPECT_EQ(frame->UsunPowiazPliki->Parameters()->ParamByName("@tabela")->Value().AsString(), "dokument_plik");
    EXPECT_EQ(frame->UsunPowiazPliki->Parameters()->ParamByName("@nazwa_id")->Value().AsString(), "id_dp");
    // TStrings ends each line with a line break when joined into Text, which explains the final
    // \r\n. The space before the first break belongs to the designed line and is part of the
    // comparison.
    EXPECT_EQ(frame->qListaPowiazPliki->SQL()->Text(),
              "select * from dokument_plik \r\nwhere tabela = :tabela and id_ = :id_\r\n");
    // The parameter comes from the :id_ marker in the SQL text, so renaming the marker would break
    // code that looks the parameter up by name.
    EXPECT_NE(frame->qListaPowiazPliki->Parameters()->FindParam("id_"), nullptr);
    EXPECT_FALSE(frame->Timer1->Enabled());
    // Interval is unsigned, so the literal is too, which avoids a signed and unsigned comparison.
    // The unit is milliseconds.
    EXPECT_EQ(frame->Timer1->Interval(), 300u);
    EXPECT_EQ(frame->kwerkaSpeed->Tag, -1);
    EXPECT_EQ(frame->SD->DefaultExt(), "csv");
    EXPECT_EQ(frame->OD->DefaultExt(), "csv");
    // Each filter entry is a label and a mask separated by a bar, so this text holds two entries,
    // CSV first and HTML second.
    EXPECT_EQ(frame->SD->Filter(), "Tekst CSV|*.csv|Strona internetowa|*.html");
}

TEST_F(FrameConstructionTest, MembersStartWithTheValuesLaterStepsRelyOn)
{
    // Each row pairs a description with a predicate on the frame. The description has no part in
    // the check and is printed when the predicate returns false.
    struct Row {
        const char* member;
        std::function<bool(const Tramka_lista_frame&)> holds;
    };
    // The value that means "none" differs by member: -1 for sortColumnIndex and anchorKey.id, 0
    // for recordIdToOpen and the two initial dates. Zero would not do for the sort column, since
    // column indexes start there.
    const Row rows[] = {
        {"no module name, title or settings key",
         [](auto& f) { return f.dllName.empty() && f.title.empty() && f.settingsKey.empty(); }},
        {"read-only access", [](auto& f) { return f.accessMode == 0; }},
        {"tools hidden until set-up", [](auto& f) { return f.hideListTools; }},
        {"editors in windows", [](auto& f) { return f.editorsInWindows; }},
        {"data set of its own", [](auto& f) { return !f.externalData; }},
        {"synchronous loading", [](auto& f) { return !f.asyncLoading; }},
        {"not loaded", [](auto& f) { return !f.fullyLoaded && !f.rowMarks.listLoaded; }},
        {"list closed", [](auto& f) { return !f.Lista->Active(); }},
        {"no shared-data link", [](auto& f) { return !f.userIdFunction && !f.sharedDataHandle && !f.dataModuleHandle; }},
        {"a filter collector on the list",
         [](auto& f) {
             // The pointer is tested first, and && stops at the first false part, so a missing
             // collector fails the row instead of being dereferenced.
             return f.filterCollector && f.filterCollector->dataSet == f.Lista &&
                    f.filterCollector->filtersOffButton == f.usunfiltry && f.filterCollector->filters.empty();
         }},
        {"no marks", [](auto& f) { return f.rowMarks.rows.empty(); }},
        {"no layouts yet", [](auto& f) { return f.defaultColumns.empty() && !f.setUpColumns && f.selectedColumns.empty(); }},
        {"no sort column, ascending next", [](auto& f) { return f.sortColumnIndex == -1 && f.sortDirection == 1; }},
        // The test frame turns the default sort off; a plain frame has it on.
        {"default sort on the first column",
         [](auto& f) {
             TOwned<Tramka_lista_frame> plain(New<Tramka_lista_frame>(nullptr));
             return f.defaultSortField.empty() && plain->defaultSortField.empty() && plain->defaultSortOn;
         }},
        {"no preset range", [](auto& f) { return f.initialDateFrom == 0 && f.initialDateTo == 0; }},
        {"no date column", [](auto& f) { return f.requestedDateColumn.empty() && f.dateColumnName.empty(); }},
        {"width adjustment 21", [](auto& f) { return f.widthAdjustment == 21; }},
        {"no tool visibility recorded", [](auto& f) { return f.toolButtonVisibility.empty(); }},
        {"the mark column drawn as a check box",
         [](auto& f) { return f.checkBoxColumns.Count() == 1 && f.checkBoxColumns[0] == kRowMarkField && !f.blankForNull; }},
        {"the mark column without a value filter",
         [](auto& f) { return f.unfilteredColumns.Count() == 1 && f.unfilteredColumns[0] == kRowMarkField; }},
        {"yes and no translated", [](auto& f) { return f.yesText == "Tak" && f.noText == "Nie"; }},
        {"editor caption by id", [](auto& f) { return f.editorCaptionTemplate == "Edycja %id" && !f.appendRecordNumber; }},
        {"copy hidden",
         [](auto& f) { return !f.copyShown && !f.nkopiowanie->Visible() && !f.pKopiowanie->Visible(); }},
        {"no record to open, no queue",
         [](auto& f) { return f.recordIdToOpen == 0 && f.queuedRecordIds.empty() && !f.openQueuedNotInList; }},
        {"no session restored", [](auto& f) { return !f.sessionRestored && !f.reopeningSession; }},
        {"no chained close", [](auto& f) { return !f.previousOwnerClose; }},
        {"no loading objects",
         [](auto& f) { return !f.asyncConnection && !f.busyImage && !f.busyRenderer && !f.cancelling; }},
        {"the process-wide icon set", [](auto& f) { return f.iconSet == GetFlagsImages(); }},
        {"column filters offered", [](auto& f) { return f.columnFiltersOn; }},
        {"edition values of variant 4", [](auto& f) { return f.appVersionCode == 4 && !f.appVersion2 && !f.appVersion3; }},
        {"not busy", [](auto& f) { return !f.busy; }},
        {"the locale's short date", [](auto& f) { return f.shortDateFormat == "dd.MM.yyyy"; }},
        {"summary header hidden",
         [](auto& f) { return !f.PodsumowanieHeader->Visible() && !f.pPanelDoRozPodsumowania->Visible(); }},
        {"marks enabled, by any click", [](auto& f) { return f.rowMarksEnabled && !f.marksByCheckBoxOnly; }},
        {"no anchor", [](auto& f) { return f.anchorKey.id == -1 && f.anchorKey.guid.IsEmpty(); }},
        {"commands managed, edit unlocked", [](auto& f) { return f.manageCommands && !f.editLocked; }},
        // The right edge column is found again by every resize, the frame's first sizing included.
        {"no system rows", [](auto& f) { return !f.hasSystemRows; }},
        {"a hidden measuring box on the grid",
         [](auto& f) { return f.measureBox && f.measureBox->Parent() == f.ListaGrid && !f.measureBox->Visible() &&
                              f.measureBox->Owner() == nullptr; }},
        {"fetch handlers detached", [](auto& f) { return !f.Lista->OnFetchComplete && !f.Lista->OnFetchProgress; }},
        {"the filter caption stored", [](auto& f) { return f.filterCaptionText == "Ustaw filtr"; }},
    };
    // Expectations rather than assertions, so one wrong member does not hide the others: a single
    // run reports every row that fails.
    for (const Row& row : rows)
        EXPECT_TRUE(row.holds(*frame)) << row.member;
}

TEST_F(FrameConstructionTest, ThePresetListStartsInItsShortFormOnItsFirstItem)
{
    // A preset is identified by the integer stored in the item's object slot, not by its position
    // or caption. Position 4 holds code 6 and position 7 holds code 100, so code that reads
    // ItemIndex as the preset would pick the wrong range.
    std::vector<int> codes;
    for (int i = 0; i < frame->zakres_dat->Items()->Count(); ++i)
        codes.push_back(static_cast<int>(ObjectInteger(frame->zakres_dat->Items()->Objects(i))));
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3, 6, 12, 90, 100}));
    EXPECT_EQ(frame->zakres_dat->ItemIndex(), 0);
    EXPECT_EQ(frame->zakres_dat->Items()->Strings(0), "Własny zakres");
    EXPECT_EQ(frame->zakres_dat->Tag, 1);
    // Agrees with the selected item: index 0 carries code 0, the user's own range.
    EXPECT_EQ(frame->datePresetCode, 0);
    EXPECT_EQ(frame->ktora_data->Items()->Count(), 0);
}

TEST_F(FrameConstructionTest, VariantTwoListsTheControlPeriodPreset)
{
    // The variant is set before the second window is built because the frame takes it in during
    // construction. The fixture's own frame already exists by now, so it cannot be used for this
    // check.
    SetVariant(2);
    TestListWindow variant2;
    TStrings* items = variant2.frame->zakres_dat->Items();
    // Objects(1) is read next, so at least two items must exist. In the default list position 1
    // holds code 1; here code 80 takes that place.
    ASSERT_GE(items->Count(), 2);
    EXPECT_EQ(ObjectInteger(items->Objects(1)), 80);
    EXPECT_TRUE(variant2.frame->appVersion2);
}

TEST_F(FrameConstructionTest, ToolBarsTakeTheHostsImageListsAndGoOnWithoutAMissingOne)
{
    TForm* main = Application->MainForm();
    // Finds an image list on the main form by component name, the same names the frame's tool bars
    // depend on. An unknown name gives null.
    auto list = [main](const char* name) { return dynamic_cast<TCustomImageList*>(main->FindComponent(name)); };
    EXPECT_EQ(frame->ToolBar->Images(), list("ilToBaGlownyStd"));
    EXPECT_EQ(frame->ToolBar->DisabledImages(), list("ilToBaGlownySzare"));
    EXPECT_EQ(frame->ToolBar->HotImages(), list("ilToBaGlownyAktyw"));
    EXPECT_EQ(frame->ToolBarDodatkowy->Images(), list("ilToBaDodatkStd"));
    for (TToolBar* bar : {frame->tbZapiszFiltryListy, frame->tbOkres_zastosuj, frame->tbWyszukiwanieFrazy}) {
        EXPECT_EQ(bar->Images(), list("ilToBaFiltrStd"));
        EXPECT_EQ(bar->DisabledImages(), list("ilToBaFiltrSzare"));
        EXPECT_EQ(bar->HotImages(), list("ilToBaFiltrAktyw"));
    }
    // The comparisons above would also hold if both sides were null; this check proves that a real
    // list was assigned to the main tool bar.
    EXPECT_NE(frame->ToolBar->Images(), nullptr);
    EXPECT_EQ(frame->filterCollector->imageList, list("ilObrazkiDoLejkow"));

    // Without the main tool bar's grey list the frame is built all the same.
    TCustomImageList* grey = list("ilToBaGlownySzare");
    // Renaming hides the list from a lookup by name without destroying it, so other users of the
    // list keep a valid object.
    grey->SetName("ilOdlozona");
    TestListWindow without;
    // The name is restored as soon as the second frame exists, before any check can fail. The
    // frame looked for the list while it was being built, so DisabledImages stays null even though
    // the list can be found again.
    grey->SetName("ilToBaGlownySzare");
    EXPECT_EQ(without.frame->ToolBar->DisabledImages(), nullptr);
    EXPECT_EQ(without.frame->ToolBar->Images(), list("ilToBaGlownyStd"));
}

TEST_F(FrameConstructionTest, CallsThroughTheInterfaceReachTheDerivedFrame)
{
    IRamka* ramka = frame->Ramka();
    EXPECT_EQ(ramka->GetControl(), frame);
    EXPECT_EQ(ramka->GetColumns(), frame->ListaGrid->Columns());
    EXPECT_EQ(ramka->GetName(), "lista_testowa_frame");
    EXPECT_EQ(ramka->GetFilterCollector(), frame->filterCollector.get());
    EXPECT_FALSE(ramka->IsColumnExcluded(0));
    // The collector holds a link back to its frame through the interface, and it must be the very
    // pointer that Ramka() returns.
    EXPECT_EQ(frame->filterCollector->list, ramka);
    // Pins the interface's identifier. Objects that ask for the interface by this GUID would stop
    // finding it if it changed.
    EXPECT_EQ(GUIDToString(IRamka::IID()), "{4D7F1E49-75C3-412A-AB5E-9CA7AA72E7FE}");

    // The derived frame refuses row 5; the base frame accepts every row.
    frame->refusedIds = {5};
    TOwned<TADOQuery> rows(New<TADOQuery>(nullptr));
    rows->SetConnection(GetHostConnection());
    // The ordering makes the walk predictable: the first row is id 4, which is accepted, and Next
    // moves to id 5, which the derived frame refuses.
    rows->SQL()->SetText("select id from VListaSzablTras where id in (4, 5) order by id");
    rows->Open();
    EXPECT_TRUE(ramka->AcceptRecord(rows.get()));
    rows->Next();
    EXPECT_FALSE(ramka->AcceptRecord(rows.get()));
    // The form is the owner and frees this frame, so the raw pointer needs no holder. The cursor
    // still stands on id 5, so both frames judge the same row and the different answer comes from
    // the override alone.
    Tramka_lista_frame* base = New<Tramka_lista_frame>(window->form.get());
    EXPECT_TRUE(base->Ramka()->AcceptRecord(rows.get()));
}

TEST_F(FrameConstructionTest, TheModuleCodeIsTheOwnModulesDllCode)
{
    // The code is asked for straight after construction, while dllName is still empty, so it has
    // to be available without the later set-up.
    EXPECT_EQ(frame->GetModuleCode(), ramkatest::kTestDllCode);
}

TEST_F(FrameConstructionTest, DefaultHooksAnswerTheirBaseValues)
{
    // A plain base frame is used so that overrides in the test frame cannot answer in place of the
    // defaults.
    Tramka_lista_frame* base = New<Tramka_lista_frame>(window->form.get());
    EXPECT_FALSE(base->HasCustomColumnSetup());
    EXPECT_EQ(base->GetMinColumnWidth(nullptr), 50);
    EXPECT_EQ(base->FormatPrintValue("nazwa", "Kraków"), "Kraków");
    // The default returns the value text unchanged and leaves out the second argument, so "km"
    // does not appear in the result.
    EXPECT_EQ(base->FormatSummaryText("12,5", "km"), "12,5");
    EXPECT_EQ(base->GetExtraSearchCondition("abc"), "");
    EXPECT_EQ(base->GetCellHint(1, 1), "");
    EXPECT_EQ(base->GetPrintSummary(), "");
    EXPECT_EQ(base->GetDeleteQuestion(), "Czy usunąć zaznaczone pozycje?");
    EXPECT_TRUE(base->BeforeDeleteRecord(7));
    WORD key = VK_DOWN;
    EXPECT_FALSE(base->HandleGridKeyDown(key, 0));
    EXPECT_FALSE(base->SkipIncrementalSearch());
    // Client summaries need three things at once: at least one summary column, a visible summary
    // header and no suspension. The steps below add the column, then show the header, which gives
    // the first true answer, and then suspend.
    EXPECT_FALSE(base->UsesClientSummaries());
    base->summaryColumns = {"km"};
    EXPECT_FALSE(base->UsesClientSummaries());  // the header is hidden
    base->PodsumowanieHeader->SetVisible(true);
    EXPECT_TRUE(base->UsesClientSummaries());
    // Suspension outweighs the other two conditions, which both still hold here.
    base->summariesSuspended = true;
    EXPECT_FALSE(base->UsesClientSummaries());
}

TEST_F(FrameConstructionTest, RegisteringACheckBoxColumnBlankForNullSwitchesEveryColumn)
{
    // blankForNull is one flag for the whole frame, not one per column. Registering a column with
    // false leaves it off, while the next call with true turns it on for the columns registered
    // earlier as well.
    frame->RegisterCheckBoxColumn("czy_aktywny", false);
    EXPECT_FALSE(frame->blankForNull);
    frame->RegisterCheckBoxColumn("czy_duza", true);
    EXPECT_TRUE(frame->blankForNull);
    // The mark column is registered at construction, so two more make three. In the same way the
    // filter exclusions below go from one to two.
    EXPECT_EQ(frame->checkBoxColumns.Count(), 3);
    frame->ExcludeFromColumnFilters("opis");
    EXPECT_EQ(frame->unfilteredColumns.Count(), 2);
    // One call must reveal both the tool button and the popup item, which start hidden, so that
    // the two ways to the command stay in step.
    frame->ShowCopyCommand(true);
    EXPECT_TRUE(frame->nkopiowanie->Visible());
    EXPECT_TRUE(frame->pKopiowanie->Visible());
}

}  // namespace
