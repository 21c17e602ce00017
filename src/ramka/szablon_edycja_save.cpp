// The edit-form template once shown: the base fill with its session row, saving through spZapisz,
// the unsaved-changes question, previous and next over the list, keyboard shortcuts, refreshing
// the owning list, the attached-documents button, and closing (modal and docked).
#include "hostapi/host_messages.h"
#include "ramka/powiaz_pliki_form.h"
#include "ramka/ramka_lista_fr.h"
#include "ramka/szablon_edycja_form.h"
#include "shared/scope_exit.h"

namespace {

// Carries an edited record from filling through saving to closing, with the enabled state of
// zapisz as the unsaved-changes flag. EnableSave raises that flag and DisableSave clears it;
// saving, leaving, navigation and closing read it rather than a separate variable. Save commands
// meet in zapiszClickFunk, which validates, calls ZapiszZmiany and then refreshes the list at once
// or leaves that to FormClose. Mode 0 stands for an existing record and mode 1 for a new one, and
// recordId links the form to its list row, session row and documents. Because messages are pumped
// along the way, busy and closeGuard keep button commands, moves and closing from starting twice.
constexpr const char* kSettingsModule = "YRB";

// A text between single quotes in SQL, its own quotes doubled.
String Quoted(const String& text)
{
    // O'Neil becomes 'O''Neil', and an empty text becomes a pair of quotes, which is still a valid
    // literal.
    String out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

bool Unsaved(const Tszablon_edycja_form* editor) { return editor->zapisz->Enabled(); }

// Every template-derived editor owned by `owner`, further down included.
void CollectOwnedEditors(TComponent* owner, std::vector<Tszablon_edycja_form*>& out)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        // An editor is added before the editors it owns, so outer ones come first in the result.
        if (auto* editor = dynamic_cast<Tszablon_edycja_form*>(c))
            out.push_back(editor);
        CollectOwnedEditors(c, out);
    }
}

// Searches depth first and returns the first picker that is both focused and in the middle of an
// edit, or null.
TQVRDateTimePickerEdit* FindEditingDatePicker(TComponent* owner)
{
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        if (auto* picker = dynamic_cast<TQVRDateTimePickerEdit*>(c))
            if (picker->Focused() && picker->State() == dpsEditing)
                return picker;
        if (TQVRDateTimePickerEdit* inner = FindEditingDatePicker(c))
            return inner;
    }
    return nullptr;
}

}  // namespace

// ---- filling and the session row ----

String Tszablon_edycja_form::SessionCondition() const
{
    // For user 7, module abc and record 12 this gives: id_u = 7 and nazwa_dll = 'abc' and id_ =
    // 12. It reads the current recordId, so that has to be set first.
    return "id_u = " + IntToStr(GetCurrentUserId()) + " and nazwa_dll = " + Quoted(dllName) +
           " and id_ = " + IntToStr(recordId);
}

void Tszablon_edycja_form::RegisterSessionRow()
{
    TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
    query->SetConnection(GetHostConnection());
    // Keeps a colon inside the quoted module name from being parsed as a parameter.
    query->SetParamCheck(false);
    query->SetCommandText("select top 1 id_sesji from sesja where " + SessionCondition());
    OpenDataSetWithRetry(query.get());
    // Inserts only when the query did open and found nothing; a query left closed adds no row, and
    // filling the same record again adds no second one.
    if (query->Active() && query->IsEmpty()) {
        query->Close();
        // No column list is given, so the order module, record, user has to match the table's
        // columns.
        ExecuteSql("insert into sesja values (" + Quoted(dllName) + ", " + IntToStr(recordId) + ", " +
                   IntToStr(GetCurrentUserId()) + ")");
    }
}

void Tszablon_edycja_form::DeleteSessionRow()
{
    if (!GetSwitch("cb_run_session", kSettingsModule))
        return;
    // The row outlives the form only when both of these switches are on.
    if (GetSwitch("cb_save_session_closing", kSettingsModule) && GetSwitch("cb_save_session", kSettingsModule))
        return;
    ExecuteSql("delete from sesja where " + SessionCondition());
}

bool Tszablon_edycja_form::Wypelnij_Pola()
{
    try {
        // An editor shown without a list has no row to fill from.
        if (!listDataSet)
            throw EDatabaseError("No list data set");
        // Set before the session row is registered, since SessionCondition builds its text from
        // it.
        recordId = listDataSet->FieldByName("id")->AsInteger();
        if (GetSwitch("cb_run_session", kSettingsModule))
            RegisterSessionRow();
        return true;
    } catch (...) {
        WriteDebugLog(__FILE__, "Tszablon_edycja_form::Wypelnij_Pola", __LINE__, "CATCH");
        // The exception thrown above for a null list also ends here, so callers see false and no
        // exception.
        return false;
    }
}

// ---- saving ----

bool Tszablon_edycja_form::ZapiszZmiany(int saveMode)
{
    try {
        if (!CanSave())
            return false;
        // A null @id asks for a new record (saveMode 0); otherwise the id of the existing one goes
        // in.
        spZapisz->Parameters()->ParamByName("@id")->SetValue(saveMode == 0 ? Variant::Null() : Variant(recordId));
        // A deadlock victim's call did not happen (its transaction is gone): it fails like any
        // other failed call instead of reading parameters the procedure never set.
        if (ExecProcWithRetry(spZapisz) != 1)
            return false;
        // The procedure hands the id back through the same parameter, which is how a new record
        // gets its recordId. A null becomes 0, which LocateCurrentRecord ignores.
        const Variant id = spZapisz->Parameters()->ParamByName("@id")->Value();
        recordId = id.IsNull() ? 0 : id.AsInteger();
        const int code = spZapisz->Parameters()->ParamByName("@RETURN_VALUE")->Value().AsInteger();
        if (code != 0) {
            // Rolled back before any message box, so the transaction does not stay open while the
            // user reads it.
            TADOConnection* connection = spZapisz->Connection();
            if (connection && connection->InTransaction())
                connection->RollbackTrans();
            if (code == 101)
                AppMessageBox(GetResourceText("Resstrings_IDS_Rekord_usuniety"), MB_OK, Handle());
            else if (code == 102)
                AppMessageBox(GetResourceText("Resstrings_IDS_nie_mozna_zapisac_do_synchr"), MB_OK, Handle());
            else
                ShowSaveErrorMessage(code);
            // DisableSave has not run on this path, so the record still counts as unsaved and
            // SaveAndClose stays open.
            return false;
        }
    } catch (...) {
        // A rollback that fails as well must not keep the user from getting the save error below.
        try {
            TADOConnection* connection = spZapisz->Connection();
            if (connection && connection->InTransaction())
                connection->RollbackTrans();
        } catch (...) {
        }
        // Stays 0 when the parameter is absent, null, empty or unreadable.
        int code = 0;
        try {
            if (TParameter* result = spZapisz->Parameters()->FindParam("@RETURN_VALUE"))
                code = result->Value().IsNull() || result->Value().IsEmpty() ? 0 : result->Value().AsInteger();
        } catch (...) {
        }
        ShowSaveErrorMessage(code);
        WriteDebugLog(__FILE__, "Tszablon_edycja_form::ZapiszZmiany", __LINE__, "Zapis zmian");
        return false;
    }

    // The new record now exists, so the form turns into its editor: with mode 0 the next save
    // passes 1 and updates the same id instead of inserting again.
    if (saveMode == 0) {
        mode = 0;
        SetCaption(EditCaptionText());
    }
    if (!refreshAfterSave)
        listRefreshPending = true;
    // Runs after the mode change above, because navigation is allowed only in mode 0.
    UpdateNavigation();
    // Clears the unsaved flag, which tells SaveAndClose and QuerySaveChanges that the save worked.
    DisableSave();
    if (companyToRefresh != 0)
        RefreshCompanies(companyToRefresh);
    if (!dictionaryToRefresh.empty()) {
        UnicodeString name(dictionaryToRefresh);
        RefreshCompanyDictionary(&name);
    }
    return true;
}

void Tszablon_edycja_form::EnableSave()
{
    zapisz_zamknij->SetEnabled(true);
    zapisz->SetEnabled(true);
    // A nonzero Tag keeps save-and-next disabled even when there are changes to save.
    if (zapisz_nast->Tag == 0)
        zapisz_nast->SetEnabled(true);
}

void Tszablon_edycja_form::DisableSave()
{
    zapisz_zamknij->SetEnabled(false);
    zapisz->SetEnabled(false);
    zapisz_nast->SetEnabled(false);
    UpdateCaption();
}

// Returns nothing: callers learn the outcome from Unsaved. Leaving early for missing rights or
// failed validation does not touch lastSaveResult, which then still holds the result of an earlier
// save.
void Tszablon_edycja_form::zapiszClickFunk()
{
    try {
        if (rights == 0)
            return;
        if (!ValidateFields())
            return;
        // Turns the form's mode into the save mode: mode 0 gives 1 (update), any other mode gives
        // 0 (insert).
        lastSaveResult = ZapiszZmiany(mode == 0 ? 1 : 0);
        if (lastSaveResult) {
            if (refreshAfterSave)
                OdswiezGlobListe();
            else
                listRefreshPending = true;
            if (bPowiazPliki->Visible()) {
                bPowiazPliki->SetEnabled(rights != 0);
                UpdateDocumentsImage();
            }
        }
        // Runs after a refused save too, not only after a successful one.
        AfterFillFields();
        UpdateCaption();
    } catch (...) {
        // The flag may already be cleared when a later step throws; raising it again makes the
        // record count as unsaved.
        zapisz->SetEnabled(true);
        WriteDebugLog(__FILE__, "Tszablon_edycja_form::zapiszClickFunk", __LINE__, "CATCH");
    }
}

void Tszablon_edycja_form::SaveAndClose()
{
    zapiszClickFunk();
    // Closes only if the save cleared the flag, so a refused save leaves the form open with its
    // data.
    if (!Unsaved(this))
        CloseEditor();
}

void Tszablon_edycja_form::SaveAndNew()
{
    zapiszClickFunk();
    if (Unsaved(this))
        return;
    bool mayLeave = true;
    QuerySaveChanges(mayLeave);
    // Set before PrepareForMode, which sets the form up for the mode it finds.
    mode = 1;
    PrepareForMode();
}

void Tszablon_edycja_form::StartNewRecord()
{
    // Does nothing, without a message, while changes are unsaved.
    if (Unsaved(this))
        return;
    bool mayLeave = true;
    QuerySaveChanges(mayLeave);
    mode = 1;
    PrepareForMode();
}

// Sets mayLeave to true at once when nothing is unsaved. Otherwise Yes saves and allows leaving
// only if the flag was cleared, No drops the changes, and Cancel refuses.
void Tszablon_edycja_form::QuerySaveChanges(bool& mayLeave)
{
    Application->ProcessMessages();
    if (!Unsaved(this)) {
        mayLeave = true;
        return;
    }
    // Brings the container to the front, so the question appears over the record it is about.
    if (TWinControl* parent = Parent()) {
        Application->ProcessMessages();
        parent->SetVisible(true);
        parent->BringToFront();
    }
    switch (AppMessageBox(GetResourceText("Resstrings_IDS_Dane_nie_zapisane"), MB_YESNOCANCEL | MB_ICONQUESTION,
                          Handle())) {
    case IDYES:
        zapiszClickFunk();
        mayLeave = !Unsaved(this);
        break;
    case IDNO:
        DisableSave();
        DiscardChanges();
        mode = 0;
        mayLeave = true;
        break;
    default: mayLeave = false; break;
    }
}

// ---- buttons ----

bool Tszablon_edycja_form::RunSaveCommand(void (Tszablon_edycja_form::*command)())
{
    // Returns false only when another command is running. A command that throws still returns
    // true, and the scope exit clears busy either way.
    if (busy)
        return false;
    busy = true;
    TScopeExit done([this] { busy = false; });
    try {
        (this->*command)();
    } catch (...) {
    }
    return true;
}

void Tszablon_edycja_form::zapisz_zamknijClick(TObject*) { RunSaveCommand(&Tszablon_edycja_form::SaveAndClose); }

void Tszablon_edycja_form::zapiszClick(TObject*)
{
    if (RunSaveCommand(&Tszablon_edycja_form::zapiszClickFunk))
        Application->ProcessMessages();
}

void Tszablon_edycja_form::zapisz_nastClick(TObject*) { RunSaveCommand(&Tszablon_edycja_form::SaveAndNew); }

void Tszablon_edycja_form::zamknijClick(TObject*) { CloseEditor(); }

void Tszablon_edycja_form::FlatSpeedButton1Click(TObject*) { ShowHelp(this); }

// ---- closing ----

void Tszablon_edycja_form::CloseEditor()
{
    if (closeGuard)
        return;
    closeGuard = true;
    // Cleared again by a refused close (FormCloseQuery) and by the next showing.
    TScopeExit onFailure([this] { closeGuard = false; });
    // A hosted editor does not close itself: it sends the main form its container's handle. The
    // message is posted, not sent, so the current handler can finish before the container closes.
    if (ParentIsForm()) {
        if (TForm* main = Application->MainForm())
            PostMessageW(main->Handle(), WM_HOST_CLOSE_CONTAINER, reinterpret_cast<WPARAM>(Parent()->Handle()), 0);
    } else {
        Close();
    }
    // Keeps the guard up once closing is under way; only an exception before this point lets the
    // scope exit lower it.
    onFailure.Dismiss();
}

void Tszablon_edycja_form::FormCloseQuery(TObject*, bool& canClose)
{
    Application->ProcessMessages();
    QuerySaveChanges(canClose);
    if (!canClose)
        closeGuard = false;
}

void Tszablon_edycja_form::FormClose(TObject*, TCloseAction&)
{
    Application->ProcessMessages();
    // Done while the form still has its parent, as the branches below may detach it.
    if (listRefreshPending)
        OdswiezGlobListe();

    if (auto* page = dynamic_cast<TTabSheet*>(Parent())) {
        closing = true;
        // Keeps later visibility changes from running FormShow on a form that is closing.
        OnShow = nullptr;
        TPageControl* pages = page->PageControl();
        // The form leaves the page before the page leaves its control, so it is not tied to a page
        // being removed.
        SetParent(nullptr);
        page->SetPageControl(nullptr);
        if (pages && pages->PageCount() > 0)
            pages->SetActivePageIndex(0);
    } else if (ParentIsForm()) {
        closing = true;
        OnShow = nullptr;
        std::vector<Tszablon_edycja_form*> owned;
        // Gathered into a separate list first, because closing an editor can change the component
        // list being walked.
        CollectOwnedEditors(this, owned);
        for (Tszablon_edycja_form* editor : owned) {
            // Clears the unsaved flag, so the Close below passes FormCloseQuery without a
            // question.
            editor->DisableSave();
            editor->Close();
        }
    }

    try {
        // An error here is swallowed so that it cannot stop the form from closing.
        DeleteSessionRow();
    } catch (...) {
    }
}

// ---- the owning list ----

void Tszablon_edycja_form::OdswiezGlobListe()
{
    if (!listDataSet)
        return;
    try {
        if (extraDataSet) {
            bool closed = true;
            try {
                extraDataSet->Close();
            } catch (...) {
                closed = false;
            }
            // Reopened only after a successful close. Trouble with this extra set does not stop
            // the main list's refresh.
            if (closed) {
                try {
                    extraDataSet->Open();
                } catch (...) {
                }
            }
        }
        // A handler takes over the refresh completely; otherwise closing and opening the set runs
        // its query again.
        if (refreshHandler) {
            refreshHandler(this);
        } else {
            listDataSet->Close();
            OpenDataSetWithRetry(listDataSet);
        }
        // Reached only when the refresh went through; after an exception a pending refresh stays
        // pending, and FormClose tries again.
        listRefreshPending = false;
        // Reopening puts the cursor on the first row, so the edited record has to be found again.
        LocateCurrentRecord();
    } catch (...) {
        WriteDebugLog(__FILE__, "Tszablon_edycja_form::OdswiezGlobListe", __LINE__, "Odświezanie listy");
    }
}

void Tszablon_edycja_form::LocateCurrentRecord()
{
    if (recordId < 1 || !listDataSet)
        return;
    // Spares a search and a cursor move when the list already stands on the record.
    if (listDataSet->Active() && listDataSet->FieldByName("id")->AsInteger() == recordId)
        return;
    listDataSet->Locate("id", Variant(recordId), 0);
}

// ---- navigation ----

void Tszablon_edycja_form::UpdateNavigation()
{
    if (!listDataSet || !listDataSet->Active()) {
        poprzButton->SetEnabled(false);
        nastButton->SetEnabled(false);
        return;
    }
    const bool allowed = mode == 0 && !navigationOff;
    const int recNo = listDataSet->RecNo();
    // RecNo counts from 1. In a list of three, row 1 enables only next, row 2 both and row 3 only
    // previous.
    poprzButton->SetEnabled(allowed && recNo >= 2);
    nastButton->SetEnabled(allowed && recNo != listDataSet->RecordCount() &&
                           listDataSet->FieldByName("id")->AsInteger() > 0);
}

void Tszablon_edycja_form::GoToNextRecord() { MoveInList(&TDataSet::Next); }

void Tszablon_edycja_form::GoToPriorRecord() { MoveInList(&TDataSet::Prior); }

void Tszablon_edycja_form::MoveInList(void (TDataSet::*move)())
{
    if (busy)
        return;
    // Held through the question and the reload, both of which can pump messages, so a second move
    // cannot start inside this one.
    busy = true;
    TScopeExit done([this] { busy = false; });
    bool mayLeave = true;
    QuerySaveChanges(mayLeave);
    // Leaves before the cursor moves, so after Cancel the list still stands where it was.
    if (!mayLeave)
        return;
    if (listDataSet)
        (listDataSet->*move)();
    ReloadAfterNavigation();
}

void Tszablon_edycja_form::poprzButtonClick(TObject*) { GoToPriorRecord(); }
void Tszablon_edycja_form::nastButtonClick(TObject*) { GoToNextRecord(); }

// Brings the form in line with the row the list has just moved to. An editor already open for that
// row is shown instead; otherwise this form loads the row. How such an editor is looked for
// depends on the host: tab page, list window or neither.
void Tszablon_edycja_form::ReloadAfterNavigation()
{
    const int currentId = listDataSet && listDataSet->Active() ? listDataSet->FieldByName("id")->AsInteger() : 0;
    if (auto* ownPage = dynamic_cast<TTabSheet*>(Parent())) {
        TPageControl* pages = ownPage->PageControl();
        Tramka_lista_frame* frame = nullptr;
        for (int p = 0; pages && p < pages->PageCount() && !frame; ++p) {
            TTabSheet* page = pages->Pages(p);
            if (page == ownPage)
                continue;
            for (int c = 0; c < page->ControlCount() && !frame; ++c)
                frame = dynamic_cast<Tramka_lista_frame*>(page->Controls(c));
        }
        // Only a positive index counts as an open editor, so 0 covers both no match and no list
        // frame.
        const int open = frame && pages ? frame->FindEditorPage(currentId, 0) : 0;
        if (open > 0) {
            Application->ProcessMessages();
            pages->SetActivePageIndex(open);
            pages->SetActivePageIndex(0);
            pages->SetActivePageIndex(open);
        } else {
            if (frame)
                frame->SetEditorCaption(ownPage);
            mode = 0;
            PrepareForMode();
        }
    } else if (Tramka_lista_frame* frame = FindListFrame()) {
        // Tag carries the address of the list control this editor belongs to, so it must hold a
        // valid pointer or zero.
        auto* listWindow = reinterpret_cast<TControl*>(Tag);
        if (TForm* other = Tramka_lista_frame::FindEditorWindow(listWindow, currentId, 0)) {
            // This editor keeps its own record while the list stands on the other one.
            other->Show();
        } else {
            mode = 0;
            PrepareForMode();
            if (listDataSet)
                SetCaption(frame->GetRecordCaption(listDataSet));
            if (ParentIsForm())
                Parent()->SetCaption(Caption());
        }
    } else {
        mode = 0;
        PrepareForMode();
    }
    // Sent on every path that gets here, also when another editor was brought up.
    SendFormReady();
}

// ---- keyboard ----

bool Tszablon_edycja_form::HoldBackForDatePicker()
{
    // True tells the caller to skip the command this time, because the date being typed has not
    // been taken over yet.
    if (!FindEditingDatePicker(this))
        return false;
    // The form takes the focus, so the picker takes over its text; the user presses again.
    SetFocusedControl(nullptr);
    return true;
}

void Tszablon_edycja_form::FormKeyDown(TObject*, WORD& key, TShiftState shift)
{
    // On Windows AltGr arrives as Ctrl+Alt. Without the Alt test, typing a Polish letter such as ś
    // or ń would trigger the S or N shortcut.
    const bool ctrlOnly = (shift & ssCtrl) && !(shift & ssAlt);
    switch (key) {
    case VK_ESCAPE:
        if (!escDoesNotClose)
            CloseEditor();
        return;
    case VK_PRIOR:
        if (poprzButton->Visible() && poprzButton->Enabled())
            GoToPriorRecord();
        // Zeroed even when no move was possible, so the focused control does not act on Page Up
        // itself.
        key = 0;
        return;
    case VK_NEXT:
        if (nastButton->Visible() && nastButton->Enabled())
            GoToNextRecord();
        key = 0;
        return;
    default: break;
    }
    if (!ctrlOnly)
        return;
    // A tool button takes no focus; moving the focus off the edit commits its text as
    // focusing the button would.
    if (key == 'W' && zapisz->Enabled()) {
        if (!HoldBackForDatePicker()) {
            SetFocusedControl(nullptr);
            SaveAndClose();
        }
    } else if (key == 'S' && zapisz->Enabled() && zapisz->Visible()) {
        if (!HoldBackForDatePicker()) {
            SetFocusedControl(nullptr);
            zapiszClickFunk();
        }
    } else if (key == 'N') {
        // With changes pending, Ctrl+N saves and starts the next record. Otherwise it goes
        // straight to a new one, provided nastButton is visible.
        if (zapisz->Enabled() && zapisz_nast->Visible()) {
            if (!HoldBackForDatePicker()) {
                SetFocusedControl(nullptr);
                SaveAndNew();
            }
        } else if (nastButton->Visible()) {
            StartNewRecord();
        }
    }
}

void Tszablon_edycja_form::SzablonKeyDown(TObject*, WORD& key, TShiftState)
{
    if (key == VK_RETURN) {
        if (rights != 0 && !HoldBackForDatePicker())
            zapiszClickFunk();
    } else if (key == VK_ESCAPE) {
        // Cleared before closing, so nothing after this handler acts on the same Esc.
        key = 0;
        CloseEditor();
    }
}

// ---- attached documents ----

void Tszablon_edycja_form::UpdateDocumentsImage()
{
    const int table = SelectInt("select tabela from definicja_tabela where tabela_slownie = " +
                                    Quoted(linkedFilesTable),
                                "tabela");
    // For samochod, documents stored under table 8 or 0 both count; any other name uses the number
    // looked up above.
    const String condition = linkedFilesTable == "samochod" ? String("(tabela=8 or tabela=0)")
                                                            : "tabela = " + IntToStr(table);
    bool any = false;
    try {
        TOwned<TADOQuery> query(New<TADOQuery>(nullptr));
        query->SetConnection(GetHostConnection());
        query->SetParamCheck(false);
        // One row is enough, since only the existence of a document matters.
        query->SetCommandText("select top 1 * from VListaDokPlik where " + condition +
                              " and id_ = " + IntToStr(recordId));
        OpenDataSetWithRetry(query.get());
        any = query->Active() && !query->IsEmpty();
    } catch (...) {
    }
    // A failed query leaves any at false, so the button then shows the same image as for no
    // documents.
    bPowiazPliki->SetImageIndex(any ? 4 : 3);
}

void Tszablon_edycja_form::bPowiazPlikiClick(TObject*)
{
    // Without a table name there is nothing to link to, so the button hides itself instead of
    // opening the dialog.
    if (linkedFilesTable.empty()) {
        bPowiazPliki->SetVisible(false);
        return;
    }
    {
        // The inner block destroys the dialog before messages are pumped and the image is read
        // again, so the image reflects what was changed in it.
        TOwned<Tpowiaz_pliki_form> dialog(New<Tpowiaz_pliki_form>(this));
        dialog->ShowForRecord(linkedFilesTable, recordId, rights);
    }
    Application->ProcessMessages();
    UpdateDocumentsImage();
    Application->ProcessMessages();
}
