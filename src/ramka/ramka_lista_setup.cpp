// The list frame's one-time set-up and the operations that go with it: moving onto the owner
// form, the access mode, hiding the date filter, the set-up column layout, the shared-data link,
// help and the multi-action popup item.
#include "ado/adodb.h"
#include "hostapi/siblings.h"
#include "ramka/ramka_lista_fr.h"

namespace {

constexpr const char* kResourceKeyPrefix = "Resstrings_IDS_";

// The close handler the frame installs on its owner form; a type of its own, so that a repeated
// set-up recognises it and never chains the frame to itself.
struct TOwnerCloseHandler {
    Tramka_lista_frame* frame;
    void operator()(TObject* sender, TCloseAction& action) const { frame->OwnerFormClose(sender, action); }
};

int AbsIntegerSetting(const String& key)
{
    try {
        Variant value = GetVariable(key, "YRB");
        if (value.IsEmpty() || value.IsNull())
            return 0;
        return std::abs(value.AsInteger());
    } catch (const Exception&) {
        return 0;
    }
}

String QuotedSqlText(const String& text) { return "'" + StringReplace(text, "'", "''", rfReplaceAll) + "'"; }

TUstKolumna CaptureColumn(TColumn* column, int index, bool withCaptionKey)
{
    TUstKolumna layout;
    layout.index = index;
    layout.fieldName = column->FieldName();
    layout.caption = column->Title()->Caption();
    layout.width = column->Width();
    layout.visible = column->Visible();
    if (withCaptionKey)
        layout.captionKey = column->ImeName();
    layout.alignment = static_cast<std::uint8_t>(column->Alignment());
    return layout;
}

}  // namespace

void Tramka_lista_frame::SetUpList(const String& dllName_, bool hideListTools_, const String& title_,
                                   const String& formName, bool externalData_)
{
    externalData = externalData_;

    TDBGridColumns* columns = ListaGrid->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TColumn* column = columns->Items(i);
        const String caption = column->Title()->Caption();
        if (column->ImeName().empty() && StartsStr(kResourceKeyPrefix, caption))
            column->SetImeName(caption);
    }

    if (hideListTools_)
        editorsInWindows = false;
    if (Parent() && Parent()->Is<TTabSheet>())
        MoveOntoOwnerForm();

    if (!externalData && Lista->Active()) {
        Application->ProcessMessages();
        CancelLoad(true);
        OpenList();
        return;
    }

    LinkSharedData();

    TranslateForm("urbis.dll", this);
    tbImportZPliku->SetHint(GetResourceText("Resstrings_IDS_Import_z_pliku"));
    tbExportDoPliku->SetHint(GetResourceText("Resstrings_IDS_StartKYV__wersje_dll_unit__mxFlatButton1"));

    dllName = dllName_;
    title = title_;
    settingsKey = StripNumericSuffix(formName);

    if (!externalData && !Lista->Connection())
        AttachDataComponents(this);

    if (asyncLoading && GetSwitch("cb_run_session", "YRB")) {
        TOwned<TADOQuery> sessions(New<TADOQuery>(nullptr));
        sessions->SetConnection(GetHostConnection());
        sessions->SQL()->SetText("select top 1 id_sesji from sesja where id_u = " + IntToStr(GetCurrentUserId()) +
                              " and nazwa_dll = " + QuotedSqlText(dllName));
        OpenDataSetWithRetry(sessions.get());
        SetAsyncLoading(!sessions->Active() || sessions->IsEmpty());
    }

    hideListTools = hideListTools_;
    if (hideListTools)
        for (TToolButton* button : {zapisz, podglad, widoczne, usunfiltry})
            button->SetVisible(false);

    const std::pair<TMenuItem*, TToolButton*> followers[] = {{pnowy, nowy},   {pedycja, edycja},
                                                             {pusun, usun},   {pzapisz, zapisz},
                                                             {ppodglad, podglad}, {pwidoczne, widoczne}};
    for (const auto& [item, button] : followers)
        item->SetVisible(button->Visible());
    if (externalData)
        pPanelFiltry->SetVisible(false);

    pnowy->SetShortCut(nowy->Visible() ? ShortCut(VK_INSERT, 0) : 0);
    pusun->SetShortCut(usun->Visible() ? ShortCut(VK_DELETE, 0) : 0);
    pzapisz->SetShortCut(zapisz->Visible() ? ShortCut('S', ssCtrl) : 0);
    ppodglad->SetShortCut(podglad->Visible() ? ShortCut('P', ssCtrl) : 0);

    if (selectedColumns.empty())
        selectedColumns.resize(columns->Count());
    std::fill(selectedColumns.begin(), selectedColumns.end(), 0);
    if (!selectedColumns.empty())
        selectedColumns[0] = 1;

    bZapiszFiltryListy->SetVisible(pPanelFiltry->Visible() && zakres_dat->Visible() && okres_od->Visible() &&
                                   okres_do->Visible());

    if (pPanelFiltry->Visible() && zakres_dat->Visible()) {
        if (appVersion2) {
            SelectDatePreset(80);
        } else if (appVersionCode == 4) {
            okres_od->SetDateTime(EncodeDate(2004, 1, 1));
            okres_do->SetDateTime(0);
        } else {
            SelectDatePreset(12);
        }
    }

    if (defaultColumns.empty())
        for (int i = 0; i < columns->Count(); ++i)
            defaultColumns.push_back(CaptureColumn(columns->Items(i), i, true));

    OdczytUstawienListyPoczatek();

    if (pPanelFiltry->Visible() && AbsIntegerSetting("sprawdz_date") == 1 && zakres_dat->Visible() &&
        zakres_dat->ItemIndex() <= 0 && okres_od->Visible() && okres_do->Visible()) {
        const TDateTime today = Date();
        if (okres_od->DateTime() > today)
            okres_od->SetDateTime(today);
        if (static_cast<int>(okres_do->DateTime()) >= 1 && okres_do->DateTime() < today)
            okres_do->SetDateTime(today);
    }

    if (pPanelFiltry->Visible() && zakres_dat->Visible() && initialDateFrom > 0) {
        SelectDatePreset(0);
        okres_od->SetDateTime(initialDateFrom);
        if (initialDateTo < initialDateFrom)
            initialDateTo = IncMonth(initialDateFrom, 1) - 1;
        okres_do->SetDateTime(initialDateTo);
    }

    if (pPanelFiltry->Visible() && ktora_data->Visible() && HasParameter(Lista->Parameters(), "okres_od")) {
        SwitchDateColumn(requestedDateColumn);
        dateColumnName = requestedDateColumn;
    }

    RememberLayout();

    pnowy->SetCaption(GetResourceText("Resstrings_IDS_Nowy"));
    pedycja->SetCaption(GetResourceText("Resstrings_IDS_Edytuj"));
    pusun->SetCaption(GetResourceText("Resstrings_IDS_Szablon_usun"));
    pzapisz->SetCaption(GetResourceText("Resstrings_IDS_ZapiszDoPliku"));
    ppodglad->SetCaption(GetResourceText("Resstrings_IDS_PodgladWydruku"));
    pwidoczne->SetCaption(GetResourceText("Resstrings_IDS_DostosujWidoczKol"));
    bZapiszFiltryListy->SetHint(GetResourceText("Resstrings_IDS_Zapisz_filtr_dat"));
    const String applyHint = GetResourceText("Resstrings_IDS_compro__ramka_filtr_unit__zastosuj");
    bOkres_zastosuj->SetHint(applyHint);
    bWyszWgFrazyZastosuj->SetHint(applyHint);

    bOkres_zastosuj->SetVisible(okres_od->Visible() || okres_do->Visible());
    bSzukany_tekst->SetVisible(szukany_tekst->Visible());
    bWyszWgFrazyZastosuj->SetVisible(szukany_tekst->Visible());

    if (!hideListTools && toolButtonVisibility.empty()) {
        usunfiltry->SetVisible(columnFiltersOn);
        for (int i = 0; i < ToolBar->ButtonCount(); ++i)
            toolButtonVisibility[ToolBar->Buttons(i)->Name()] = ToolBar->Buttons(i)->Visible();
    }

    if (TCustomForm* ownerForm = GetParentForm(Parent(), false)) {
        const auto* installed = ownerForm->OnClose.target<TOwnerCloseHandler>();
        if (!previousOwnerClose && !(installed && installed->frame == this)) {
            previousOwnerClose = ownerForm->OnClose;
            ownerForm->OnClose = TOwnerCloseHandler{this};
        }
    }

    OpenList();
    CreateColumnFilters();

    if (!asyncLoading)
        ListaGrid->Refresh();

    if (externalData) {
        odswiez->SetVisible(false);
        TMenuItem* items = dostosuj_popup->Items();
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->Caption() == "Odśwież") {
                items->Remove(items->Items(i));
                break;
            }
    }

    AfterSetUp();
}

void Tramka_lista_frame::MoveOntoOwnerForm()
{
    if (!Parent() || !Parent()->Is<TTabSheet>() || !editorsInWindows)
        return;
    if (TCustomForm* ownerForm = GetParentForm(this, false))
        SetParent(ownerForm);
}

void Tramka_lista_frame::SetAccessMode(int mode)
{
    accessMode = mode;
    if (mode > 0)
        StatusBar->Panels()->Items(3)->SetText(GetResourceText("Resstrings_IDS_Tryb_zapisodczyt"));
    else if (mode == 0)
        StatusBar->Panels()->Items(3)->SetText(GetResourceText("Resstrings_IDS_Tryb_do_odczytu"));
    UpdateCommandState();
}

void Tramka_lista_frame::HideDateFilter()
{
    for (TControl* control : std::initializer_list<TControl*>{bOkres_zastosuj, zakres_dat, ktora_data, okres_do,
                                                              okres_od, bZapiszFiltryListy})
        control->SetVisible(false);
    okres_od->SetDateTime(EncodeDate(1900, 1, 1));
    okres_do->SetDateTime(EncodeDate(2980, 1, 1));
}

void Tramka_lista_frame::RememberLayout()
{
    rightEdgeColumn = -1;
    for (int x = ListaGrid->ClientWidth(); x >= 0; x -= 2) {
        TGridCoord cell = ListaGrid->MouseCoord(x, 2);
        if (cell.X >= ListaGrid->FixedCols()) {
            rightEdgeColumn = ListaGrid->RawToDataColumn(cell.X);
            break;
        }
    }
    BuildDefaultColumns();
}

void Tramka_lista_frame::BuildDefaultColumns()
{
    if (setUpColumns)
        FreeDefaultColumns();
    else
        setUpColumns = std::make_unique<TUstKolumnaList>();
    TDBGridColumns* columns = ListaGrid->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TColumn* column = columns->Items(i);
        setUpColumns->push_back(
            {column->FieldName(), std::make_unique<TUstKolumna>(CaptureColumn(column, i, false))});
    }
}

void Tramka_lista_frame::FreeDefaultColumns()
{
    if (setUpColumns)
        setUpColumns->clear();
}

bool Tramka_lista_frame::ColumnsDiffer() const
{
    if (!setUpColumns)
        return false;
    TDBGridColumns* columns = ListaGrid->Columns();
    const int count = std::min(columns->Count(), static_cast<int>(setUpColumns->size()));
    for (int i = 0; i < count; ++i) {
        const TUstKolumna* recorded = (*setUpColumns)[i].column.get();
        if (!recorded)
            continue;
        TColumn* column = columns->Items(i);
        if (recorded->index != i || recorded->fieldName != column->FieldName() ||
            recorded->visible != column->Visible() || recorded->width != column->Width())
            return true;
    }
    return false;
}

int Tramka_lista_frame::LinkSharedData()
{
    HMODULE kelmont = LoadLibraryW(UnicodeString(HostPath("Kelmont.dll")).c_str());
    if (!kelmont)
        return 1;
    if (sharedDataHandle)
        FreeLibrary(sharedDataHandle);
    sharedDataHandle = kelmont;
    dataModuleHandle = GetHostModuleHandle(HostPath("vorne.dll"));
    userIdFunction = win::GetProc<decltype(&GetIdu)>(kelmont, "GetIdu");
    return 0;
}

void Tramka_lista_frame::pomocClick(TObject*) { ShowHelp(Parent()); }

void Tramka_lista_frame::dostosuj_popupPopup(TObject*)
{
    if (!Lista->Active() || Lista->State() == dsOpening)
        return;
    TMenuItem* items = dostosuj_popup->Items();
    TMenuItem* multiAction = nullptr;
    for (int i = 0; i < items->Count() && !multiAction; ++i)
        if (items->Items(i)->Visible() && items->Items(i)->Name() == "miMultiakcje")
            multiAction = items->Items(i);
    if (!multiAction)
        return;
    std::vector<SCheck> selected;
    CollectSelectedKeys(selected);
    const bool enabled = accessMode != 0 && !selected.empty();
    if (multiAction->Count() > 0)
        for (int i = 0; i < multiAction->Count(); ++i)
            multiAction->Items(i)->SetEnabled(enabled);
    else
        multiAction->SetEnabled(enabled);
}
