// Saving and reading the list settings per user, window and module: the sort order, the date
// range of the filter bar and the column layout, one row each in ust_form, written through the
// host's "zap_ust" template and read back all at once through "pob_ust2". Also the reset of the
// layout to its design.
//
// The other modules' list frames that save no sort and no columns, or that hide columns without
// drop-down rows on reset, are not windows of this module and are left out.
#include "ramka/ramka_lista_fr.h"
#include "shared/scope_exit.h"

namespace {

// A caption that starts with this is a resource key still to be translated; any other caption is
// taken as finished text.
constexpr const char* kResourceKeyPrefix = "Resstrings_IDS_";

// Can be run again on the same grid: a translated title no longer starts with the key prefix and
// is passed over.
void TranslateColumnCaptions(TDBGridColumns* columns)
{
    for (int i = 0; i < columns->Count(); ++i) {
        TColumnTitle* title = columns->Items(i)->Title();
        if (StartsStr(kResourceKeyPrefix, title->Caption()))
            title->SetCaption(GetResourceText(title->Caption()));
    }
}

// ParamByName raises an exception for a name the procedure does not have, so calls belong inside a
// try. A parameter keeps its value between executions, which matters when one procedure writes
// several rows.
void SetParam(TADOStoredProc* procedure, const char* name, const Variant& value)
{
    procedure->Parameters()->ParamByName(name)->SetValue(value);
}

// A picker's date as a row keeps it: an empty date (no whole day) is NULL.
Variant DateOrNull(TDateTime value) { return static_cast<int>(value) != 0 ? Variant(value) : Variant::Null(); }

// A saved date as a picker takes it: anything up to 1899-12-31 is the empty date.
TDateTime SavedDate(TField* field)
{
    if (field->IsNull())
        return 0;
    const TDateTime value = field->AsDateTime();
    return value > 1 ? value : TDateTime(0);
}

void FilterRows(TCustomADODataSet* rows, const String& filter, bool openWhenClosed)
{
    // The old filter is switched off before the text changes, so the rows are filtered once, by
    // the new condition.
    rows->SetFiltered(false);
    rows->SetFilter(filter);
    rows->SetFiltered(true);
    // Rows already open are filtered again without another trip to the database, which is how one
    // execution of "pob_ust2" serves several steps.
    if (openWhenClosed && !rows->Active())
        OpenDataSetWithRetry(rows);
}

}  // namespace

// Does nothing here. It is called once per save, after the form, user and module parameters are
// set and before the first row is written.
void Tramka_lista_frame::SaveExtraSettings(TADOStoredProc*) {}
// Does nothing here. It is called last when reading, with the filter removed, and an exception
// from it is swallowed.
void Tramka_lista_frame::LoadExtraSettings(TDataSet*) {}

// ---- saving ----

void Tramka_lista_frame::ZapisUstawienListy(bool onlyDateFilter)
{
    // The handle is needed to create the procedure and the function supplies the user id each row
    // is stored under. With onlyDateFilter set, just the date row is written.
    if (!dataModuleHandle || !userIdFunction) {
        AppMessageBox(GetResourceText("Resstrings_IDS_Brak_danych"), 0);
        return;
    }
    TADOStoredProc* created = nullptr;
    const int result = CreateModuleProcedure(&dataModuleHandle, "zap_ust", this, &created);
    // Takes ownership before the result is looked at, so a procedure handed out together with an
    // error code is freed as well.
    TOwned<TADOStoredProc> procedure(created);
    if (result != 0) {
        AppMessageBox(GetResourceText("Resstrings_IDS_Nie_zapisano"), 0);
        return;
    }
    if (!procedure)
        return;

    try {
        TADOStoredProc* p = procedure.get();
        const String frameName = Name();
        const int userId = userIdFunction();
        SetParam(p, "@form", settingsKey);
        SetParam(p, "@id_u", userId);
        SetParam(p, "@kod_dll", GetModuleCode());
        SaveExtraSettings(p);

        // An unsorted list writes no sort row. The field goes to @filtr, the text to @napis and
        // the direction to @kolejnosc; OdczytUstawienListyPoczatek takes them back from the
        // columns of the same names.
        if (!onlyDateFilter && !filterCollector->sortText.empty()) {
            SetParam(p, "@typ", "TFilterCollector");
            SetParam(p, "@form", settingsKey);
            SetParam(p, "@nazwa", "filtr_sortowania");
            SetParam(p, "@kolejnosc", sortDirection);
            SetParam(p, "@id_u", userId);
            SetParam(p, "@filtr", filterCollector->sortField);
            SetParam(p, "@napis", filterCollector->sortText);
            SetParam(p, "@kod_dll", GetModuleCode());
            SetParam(p, "@menu", frameName);
            ExecProcWithRetry(p);
        }

        // The explicit save of the date filter skips the switch; a full save asks it. Either way
        // the range is stored just while both the filter panel and the range list are visible.
        const bool dateRowWanted = onlyDateFilter || GetSwitch("zapisuj_filtry_przy_zamknieciu", "YRB");
        if (dateRowWanted && pPanelFiltry->Visible() && zakres_dat->Visible()) {
            SetParam(p, "@typ", "TDateTimePicker");
            SetParam(p, "@form", settingsKey);
            SetParam(p, "@nazwa", "okres");
            SetParam(p, "@id_u", userId);
            // The name of the date column is kept only while its chooser is visible. NULL makes
            // the reader leave requestedDateColumn as it is.
            SetParam(p, "@napis",
                     ktora_data->Visible() && !dateColumnName.empty() ? Variant(dateColumnName) : Variant::Null());
            // The procedure may just have written the sort row, so what that row left in this
            // parameter is cleared.
            SetParam(p, "@filtr", Variant::Null());
            SetParam(p, "@czy_widoczny", Variant::Null());
            SetParam(p, "@kod_dll", GetModuleCode());
            SetParam(p, "@kolejnosc", datePresetCode);
            // A preset computes its dates anew when it is read.
            const bool preset = datePresetCode > 0;
            // With a code above 0 both dates are stored as NULL. With code 0 the pickers' dates
            // are stored, and an empty one becomes NULL.
            SetParam(p, "@data_od", preset ? Variant::Null() : DateOrNull(okres_od->DateTime()));
            SetParam(p, "@data_do", preset ? Variant::Null() : DateOrNull(okres_do->DateTime()));
            ExecProcWithRetry(p);
        }

        // A layout that has not been changed writes no column rows.
        if (!onlyDateFilter && ColumnsDiffer()) {
            TDBGridColumns* columns = ListaGrid->Columns();
            for (int i = 0; i < columns->Count(); ++i) {
                TColumn* column = columns->Items(i);
                // The mark column is not part of the saved layout; ApplySavedColumns puts it in
                // front again. It still counts in i, so with the mark at 0 the stored positions
                // start at 1.
                if (column->FieldName() == kRowMarkField)
                    continue;
                SetParam(p, "@typ", "TColumn");
                SetParam(p, "@form", settingsKey);
                SetParam(p, "@menu", frameName);
                SetParam(p, "@kolejnosc", i);
                // ImeName is used here to carry the caption as it was before translation. Saving
                // the visible title instead would tie the stored layout to the language in use.
                SetParam(p, "@napis", column->ImeName());
                SetParam(p, "@nazwa", column->FieldName());
                SetParam(p, "@czy_widoczny", column->Visible());
                SetParam(p, "@wyrownanie", static_cast<int>(column->Alignment()));
                // Stored without the adjustment and read with it added. With an adjustment of 4 a
                // column 120 wide is saved as 116 and comes back as 120.
                SetParam(p, "@szer", column->Width() - widthAdjustment);
                SetParam(p, "@id_u", userId);
                SetParam(p, "@kod_dll", GetModuleCode());
                ExecProcWithRetry(p);
            }
        }
    } catch (...) {
        // One handler covers the sort, date and column rows, so after a failure the remaining rows
        // are not attempted.
        AppMessageBox(GetResourceText("Resstrings_IDS_Nie_zapisano"), 0);
        WriteDebugLog(__FILE__, "Tramka_lista_frame::ZapisUstawienListy", __LINE__, "CATCH");
    }
}

void Tramka_lista_frame::bZapiszFiltryListyClick(TObject*) { ZapisUstawienListy(true); }

// ---- reading ----

void Tramka_lista_frame::OdczytUstawienListyPoczatek()
{
    try {
        // Without a key, a handle or a user function nothing is read and no message appears; the
        // captions are still translated at the end.
        if (!settingsKey.empty() && dataModuleHandle && userIdFunction) {
            TADOStoredProc* created = nullptr;
            const int result = CreateModuleProcedure(&dataModuleHandle, "pob_ust2", this, &created);
            // As in saving, ownership is taken before the result is tested.
            TOwned<TADOStoredProc> procedure(created);
            if (result != 0) {
                AppMessageBox(GetResourceText("Resstrings_IDS_Nie_udalo_sie_wczytac_ustawien_menu"), 0);
            } else if (procedure) {
                TADOStoredProc* rows = procedure.get();
                const String frameName = Name();
                rows->Close();
                SetParam(rows, "@form", settingsKey);
                SetParam(rows, "@kod_dll", GetModuleCode());
                SetParam(rows, "@id_u", userIdFunction());

                // A step that fails is reported and the next one still runs.
                auto step = [this](auto&& body) {
                    try {
                        body();
                    } catch (...) {
                        AppMessageBoxHwnd(Handle(), GetResourceText("Resstrings_IDS_Blad_programu"), 0);
                        WriteDebugLog(__FILE__, "Tramka_lista_frame::OdczytUstawienListyPoczatek", __LINE__, "CATCH");
                    }
                };

                // Nothing is taken from the grid rows; the filter opens the rows once.
                step([&] { FilterRows(rows, "typ = 'TDBGrid' and nazwa = '" + frameName + "'", true); });

                // The range is restored just when its controls are visible, the same condition
                // under which it is saved.
                step([&] {
                    if (!pPanelFiltry->Visible() || !zakres_dat->Visible())
                        return;
                    FilterRows(rows, "typ = 'TDateTimePicker' and nazwa = 'okres'", true);
                    if (rows->IsEmpty())
                        return;
                    rows->First();
                    TField* code = rows->FieldByName("kolejnosc");
                    // A code above 0 names a preset and the stored dates are not looked at. For
                    // codes above 100 the list of presets is refilled before the selection is
                    // made.
                    if (!code->IsNull() && code->AsInteger() > 0) {
                        if (code->AsInteger() > 100)
                            FillDatePresets(false);
                        SelectDatePreset(code->AsInteger());
                    } else {
                        TStrings* items = zakres_dat->Items();
                        // Looks for the list entry whose attached number is 0, the one for dates
                        // given by hand.
                        for (int i = 0; i < items->Count(); ++i)
                            if (ObjectInteger(items->Objects(i)) == 0) {
                                zakres_dat->SetItemIndex(i);
                                break;
                            }
                        okres_od->SetDateTime(SavedDate(rows->FieldByName("data_od")));
                        okres_do->SetDateTime(SavedDate(rows->FieldByName("data_do")));
                        // Setting the index from code raises no change event, so the handler is
                        // called by hand. It comes after both dates, so that it sees the restored
                        // range.
                        zakres_datChange(nullptr);
                    }
                    TField* column = rows->FieldByName("napis");
                    if (!column->IsNull() && !column->AsString().empty())
                        requestedDateColumn = column->AsString();
                });

                step([&] {
                    rows->SetFilter("typ = 'TColumn' and menu = '" + frameName + "'");
                    rows->SetFiltered(true);
                    if (!rows->Active())
                        OpenDataSetWithRetry(rows);
                    // With no saved rows the grid keeps the columns it has.
                    if (!rows->IsEmpty())
                        ApplySavedColumns(rows);
                });

                step([&] {
                    // The marks are cleared first, so a step that ends early leaves no column
                    // marked from before.
                    std::fill(selectedColumns.begin(), selectedColumns.end(), 0);
                    rows->SetFiltered(false);
                    rows->SetFilter("typ = 'TFilterCollector' and nazwa = 'filtr_sortowania' and menu='" + frameName +
                                    "'");
                    rows->SetFiltered(true);
                    OpenDataSetWithRetry(rows);
                    // No saved sort means the list falls back to its default sort column. A saved
                    // one sets the text first, and the column only if a field is stored.
                    if (rows->IsEmpty()) {
                        SetDefaultSortColumn();
                        return;
                    }
                    rows->First();
                    TField* text = rows->FieldByName("napis");
                    if (!text->IsNull())
                        filterCollector->sortText = text->AsString();
                    TField* field = rows->FieldByName("filtr");
                    if (field->IsNull())
                        return;
                    filterCollector->sortField = field->AsString();
                    TDBGridColumns* columns = ListaGrid->Columns();
                    int index = -1;
                    // Searches the grid as it stands after the column step, which may have changed
                    // the order. With saved columns C, A, B and sort field A the index is 1.
                    // Running this step earlier would mark the wrong column.
                    for (int i = 0; i < columns->Count() && index < 0; ++i)
                        if (columns->Items(i)->FieldName() == filterCollector->sortField)
                            index = i;
                    // If the sort field has no column in the grid, the text and field are kept,
                    // but index, direction and mark stay unset.
                    if (index < 0)
                        return;
                    sortColumnIndex = index;
                    TField* direction = rows->FieldByName("kolejnosc");
                    if (!direction->IsNull())
                        sortDirection = direction->AsInteger();
                    if (index < static_cast<int>(selectedColumns.size()))
                        selectedColumns[static_cast<std::size_t>(index)] = 1;
                });

                // LoadExtraSettings gets the full set of rows, not those left by the sort filter.
                rows->SetFilter("");
                rows->SetFiltered(false);
                try {
                    LoadExtraSettings(rows);
                } catch (...) {
                }
            }
        }
    } catch (...) {
        // Reached by what the separate steps do not catch, such as a failure to create the
        // procedure or to set its parameters. The grid is switched off rather than shown half set
        // up.
        ListaGrid->SetEnabled(false);
        UpdateCommandState();
        AppMessageBoxHwnd(Handle(), GetResourceText("Resstrings_IDS_Blad_lsity") + IntToStr(GetLastError()), 0);
        WriteDebugLog(__FILE__, "Tramka_lista_frame::OdczytUstawienListyPoczatek", __LINE__, "CATCH");
    }
    // Comes after loading because saved captions may be resource keys. It runs whether or not any
    // settings were read.
    if (!HasCustomColumnSetup())
        TranslateColumnCaptions(ListaGrid->Columns());
}

void Tramka_lista_frame::ApplySavedColumns(TDataSet* rows)
{
    if (rows->IsEmpty())
        return;
    // From here setUpColumns serves as the list of columns still to be placed: a saved row takes
    // its entry out, and what is left is added afterwards. With A, B, C and the mark set up and C,
    // A saved, the grid becomes mark, C, A, B.
    BuildDefaultColumns();
    TDBGridColumns* columns = ListaGrid->Columns();
    {
        rows->DisableControls();
        // The inner block ends before FreeDefaultColumns, so the rows are enabled again by then,
        // also when an exception leaves the block.
        TScopeExit enable([rows] { rows->EnableControls(); });
        rows->First();
        columns->Clear();
        int n = 0;
        for (; !rows->Eof(); rows->Next()) {
            const String fieldName = rows->FieldByName("nazwa")->AsString();
            const int entry = FindSetUpColumn(fieldName);
            // Passes over a field the list no longer has, and a second row for the same field,
            // whose entry is already gone. n is not raised, so it stays the index of the next
            // column added.
            if (entry < 0)
                continue;
            // A row saved without a caption keeps the column's own: the column must not lose
            // its title.
            String caption = rows->FieldByName("napis")->AsString();
            if (caption.empty() && (*setUpColumns)[static_cast<std::size_t>(entry)].column)
                caption = (*setUpColumns)[static_cast<std::size_t>(entry)].column->caption;
            columns->Add();
            SetColumnFromSettings(n, fieldName, caption, rows->FieldByName("szerokosc")->AsInteger() + widthAdjustment,
                                  rows->FieldByName("czy_widoczny")->AsBoolean(),
                                  rows->FieldByName("wyrownanie")->AsInteger());
            // Comes last for the row: it shifts the later entries, and entry is still needed above
            // for the caption.
            DropSetUpColumn(entry);
            ++n;
        }
        // Columns without a saved row, for instance ones added to the list since the last save,
        // appear behind the saved ones with their design settings.
        for (const TUstKolumnaEntry& entry : *setUpColumns) {
            if (!entry.column)
                continue;
            const TUstKolumna& layout = *entry.column;
            int index = n;
            // The mark is never saved and belongs in front. Inserting it moves the others right,
            // and raising n for it as well keeps n equal to the number of columns.
            if (entry.fieldName == kRowMarkField) {
                columns->Insert(0);
                index = 0;
            } else {
                columns->Add();
            }
            SetColumnFromSettings(index, layout.fieldName, layout.caption, layout.width + widthAdjustment,
                                  layout.visible, layout.alignment);
            ++n;
        }
    }
    FreeDefaultColumns();
}

void Tramka_lista_frame::SetColumnFromSettings(int index, const String& fieldName, const String& caption, int width,
                                               bool visible, int alignment)
{
    TColumn* column = ListaGrid->Columns()->Items(index);
    column->SetFieldName(fieldName);
    column->Title()->SetCaption(caption);
    // Keeps the caption as given, since the title may be translated later; ZapisUstawienListy
    // saves this copy.
    column->SetImeName(caption);
    column->SetAlignment(static_cast<TAlignment>(alignment));
    // A column may not be wider than the grid less 10. In a grid 800 wide a saved 1000 becomes
    // 790, while narrower widths pass unchanged.
    const int widest = ListaGrid->ClientWidth() - 10;
    column->SetWidth(width < widest ? width : widest);
    column->SetVisible(visible);
}

// Compares names exactly and returns the first match, or -1 when there is none or no list is set
// up.
int Tramka_lista_frame::FindSetUpColumn(const String& fieldName) const
{
    if (!setUpColumns)
        return -1;
    for (std::size_t i = 0; i < setUpColumns->size(); ++i)
        if ((*setUpColumns)[i].fieldName == fieldName)
            return static_cast<int>(i);
    return -1;
}

void Tramka_lista_frame::DropSetUpColumn(int index)
{
    // An index out of range, such as the -1 of a failed search, is ignored. Indexes found earlier
    // are stale after the erase.
    if (setUpColumns && index >= 0 && index < static_cast<int>(setUpColumns->size()))
        setUpColumns->erase(setUpColumns->begin() + index);
}

// ---- reset ----

void Tramka_lista_frame::ResetUstawienListy()
{
    if (!userIdFunction)
        return;
    try {
        // Covers the sort and column rows under the same user, window, module and frame they were
        // saved with. The saved date range has another typ and survives a reset.
        const String sql = "delete from ust_form where id_u = " + IntToStr(userIdFunction()) +
                           "AND typ in ('TColumn', 'TFilterCollector') AND formularz = " + QuotedStr(settingsKey) +
                           " AND kod_dll = " + QuotedStr(GetModuleCode()) + " and menu = " + QuotedStr(Name());
        // A result of 0 is treated as a failure, but it goes to the log alone and the reset of the
        // visible grid continues.
        if (ExecuteSql(sql) == 0)
            WriteDebugLog(__FILE__, "Tramka_lista_frame::ResetUstawienListy", __LINE__, "CATCH");
    } catch (...) {
        WriteDebugLog(__FILE__, "Tramka_lista_frame::ResetUstawienListy", __LINE__, "CATCH");
    }
}

void Tramka_lista_frame::resetClick(TObject*)
{
    reset->SetEnabled(false);
    // Enables the button again on every way out, also when a later step throws.
    TScopeExit enable([this] { reset->SetEnabled(true); });
    ResetUstawienListy();

    TDBGridColumns* columns = ListaGrid->Columns();
    // Design entries are applied by position, so entries for columns the grid no longer has must
    // go first. With design A, B, C and a grid without B, what remains is A at 0 and C at 1.
    if (static_cast<int>(defaultColumns.size()) != columns->Count()) {
        std::vector<TUstKolumna> kept;
        for (const TUstKolumna& entry : defaultColumns) {
            bool present = false;
            for (int i = 0; i < columns->Count() && !present; ++i)
                present = columns->Items(i)->FieldName() == entry.fieldName;
            if (present) {
                kept.push_back(entry);
                // Renumbered without gaps, because the index is used below to address a column of
                // the grid.
                kept.back().index = static_cast<int>(kept.size()) - 1;
            }
        }
        defaultColumns = std::move(kept);
    }

    // No column is moved: each position is given the field and look it has in the design, which
    // restores the order as well. An entry that fails is skipped and the rest are still applied.
    for (const TUstKolumna& entry : defaultColumns) {
        try {
            TColumn* column = columns->Items(entry.index);
            column->SetFieldName(entry.fieldName);
            column->Title()->SetCaption(entry.caption);
            // With the list tools hidden the current visibility is left alone.
            if (!hideListTools)
                column->SetVisible(entry.visible);
            // The key goes where saving looks for the caption; the visible title is translated
            // below.
            column->SetImeName(entry.captionKey);
            column->SetWidth(entry.width);
            column->SetAlignment(static_cast<TAlignment>(entry.alignment));
        } catch (...) {
        }
    }

    if (!HasCustomColumnSetup()) {
        TranslateColumnCaptions(columns);
        // Has to follow the loop above, which would otherwise make an excluded column visible
        // again.
        for (int i = 0; i < columns->Count(); ++i)
            if (IsColumnExcluded(i))
                columns->Items(i)->SetVisible(false);
    }

    // The rest follows once the columns are final: default sort, filters cleared, column filters
    // created for the new layout, and the refresh last, so that the list is loaded under the reset
    // state.
    SetDefaultSortColumn();
    usunfiltryClick(nullptr);
    CreateColumnFilters();
    BuildDefaultColumns();
    odswiezClick(nullptr);
}
