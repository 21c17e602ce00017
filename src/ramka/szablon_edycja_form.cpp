// The edit-form template: construction, modes, showing, captions and the window procedure.
#include <algorithm>

#include "hostapi/host_messages.h"
#include "ramka/ramka_lista_fr.h"
#include "ramka/szablon_edycja_form.h"

namespace {

constexpr TColor kAlternativeColour = 14801369;

// A failed translation is logged and swallowed, so the form still opens with the texts of its
// resource. The log entry names the constructor because only the constructors call this.
void TranslateWindow(const String& moduleName, Tszablon_edycja_form* form)
{
    try {
        TranslateForm(moduleName, form);
    } catch (...) {
        WriteDebugLog(__FILE__, "Tszablon_edycja_form::Tszablon_edycja_form", __LINE__, "Inicjalizacja języka");
    }
}

}  // namespace

// Sets no module name and no captions, so an editor built this way has to supply newRecordCaption
// and editCaption itself. In version 3 only the additional bar is recoloured.
Tszablon_edycja_form::Tszablon_edycja_form(TComponent* owner) : TForm(owner)
{
    CreateFormResource();
    TranslateWindow("lexoni.dll", this);
    CommonSetUp();
    if (IsAppVersion3())
        ApplyAlternativeColours(false);
}

// The captions are passed as resource keys and resolved here, once; the window is translated with
// the caller's own module. In version 3 all three bars are recoloured.
Tszablon_edycja_form::Tszablon_edycja_form(TComponent* owner, const String& dllName_, const String& newCaptionKey,
                                           const String& editCaptionKey)
    : TForm(owner)
{
    CreateFormResource();
    dllName = dllName_;
    newRecordCaption = GetResourceText(newCaptionKey);
    editCaption = GetResourceText(editCaptionKey);
    TranslateWindow(dllName, this);
    CommonSetUp();
    if (IsAppVersion3())
        ApplyAlternativeColours(true);
}

// Needs the components, so it must follow CreateFormResource. An image list the host does not have
// is skipped and the bar keeps what it had.
void Tszablon_edycja_form::CommonSetUp()
{
    listRefreshPending = false;
    refreshHandler = nullptr;
    navigationOff = false;
    refreshAfterSave = true;
    closing = false;
    busy = false;
    captionShowsId = false;
    escDoesNotClose = false;
    bPowiazPliki->SetHint(GetResourceText("Resstrings_IDS_powiaz_pliki"));
    if (TCustomImageList* list = FindHostImageList("ilToBaSzEdycjiNewStd"))
        NewToolBarFrontAdditional->SetImages(list);
    if (TCustomImageList* list = FindHostImageList("ilToBaSzEdycjiNewSzare"))
        NewToolBarFrontAdditional->SetDisabledImages(list);
    if (TCustomImageList* list = FindHostImageList("ilToBaSzEdycjiNewAktyw"))
        NewToolBarFrontAdditional->SetHotImages(list);
    // Stays null when the host has no such list, so it must be tested before use.
    smallButtonsImages = FindHostImageList("SmallButtonsImageList");
}

void Tszablon_edycja_form::ApplyAlternativeColours(bool allBars)
{
    NewToolBarFrontAdditional->SetGradientStartColor(kAlternativeColour);
    NewToolBarFrontAdditional->SetGradientEndColor(kAlternativeColour);
    if (!allBars)
        return;
    NewToolBarFront->SetGradientStartColor(kAlternativeColour);
    NewToolBarFront->SetGradientEndColor(kAlternativeColour);
    BlueButton_NewToolBarBack->SetColor(kAlternativeColour);
}

void Tszablon_edycja_form::AfterConstruction()
{
    // The constructors end with AfterCreate; only here does the call reach the derived editor.
    AfterCreate();
    // The VCL raises OnCreate from here unless OldCreateOrder is set, so AfterCreate runs ahead of
    // an OnCreate handler.
    TForm::AfterConstruction();
}

// ---- default hooks ----

bool Tszablon_edycja_form::BeforeFillFrames() { return true; }
// PrepareForMode ignores the results of this hook, BeforeFillFrames and Wypelnij_Ramki. Returning
// false therefore does not stop the filling; only an exception does.
bool Tszablon_edycja_form::Wyczysc_Pola() { return true; }
void Tszablon_edycja_form::Wypelnij_Listy() {}
bool Tszablon_edycja_form::Wypelnij_Ramki() { return true; }
void Tszablon_edycja_form::AfterFillFields() {}
bool Tszablon_edycja_form::ValidateFields() { return true; }
bool Tszablon_edycja_form::CanSave() { return true; }
void Tszablon_edycja_form::DiscardChanges() {}
int Tszablon_edycja_form::GetRecordId() { return recordId; }
void Tszablon_edycja_form::AfterCreate() {}

// ---- creation ----

void Tszablon_edycja_form::FormCreate(TObject*)
{
    FormCreateFunk();
    if (linkedFilesTable.empty())
        bPowiazPliki->SetVisible(false);
}

void Tszablon_edycja_form::FormCreateFunk()
{
    closeGuard = false;
    listDataSet = nullptr;
    AttachDataComponents(this);
    try {
        languageId = GetUserLanguageId();
    } catch (...) {
        // Language 1 is the fallback, so a failed lookup does not keep the editor from opening.
        languageId = 1;
        WriteDebugLog(__FILE__, "Tszablon_edycja_form::FormCreateFunk", __LINE__, "Pobieranie języka");
    }
}

void Tszablon_edycja_form::FormDestroy(TObject*)
{
    // The pending flag dies with the form, so a refresh still owed is done now, while listDataSet
    // is set. The data set belongs to the list: the pointer is dropped, not freed.
    if (listRefreshPending)
        OdswiezGlobListe();
    listDataSet = nullptr;
}

// ---- showing ----

bool Tszablon_edycja_form::ParentIsForm() const { return dynamic_cast<TCustomForm*>(Parent()) != nullptr; }
// Both parent tests are false when there is no parent, since a dynamic_cast of null gives null.
// ShowEditor then takes the modal path.
bool Tszablon_edycja_form::ParentIsTabSheet() const { return dynamic_cast<TTabSheet*>(Parent()) != nullptr; }

// The message carries the parent's window handle, not this form's, and is sent only when the
// editor sits in another form. SendMessageW waits until the main window has handled it.
void Tszablon_edycja_form::SendFormReady()
{
    TForm* main = Application->MainForm();
    if (main && ParentIsForm())
        SendMessageW(main->Handle(), WM_HOST_FORM_READY, reinterpret_cast<WPARAM>(Parent()->Handle()), 0);
}

// Mode 0 edits, 1 creates and 2 copies. Without a form or tab sheet as parent the editor runs
// modally and needs a list; with none it returns mrCancel unshown. Inside a parent it returns
// mrCancel as soon as it is shown, so that result says nothing about saving.
int Tszablon_edycja_form::ShowEditor(TDataSet* list, int editMode, bool maySave)
{
    mode = editMode;
    rights = maySave ? 1 : 0;
    listDataSet = list;
    if (!ParentIsForm() && !ParentIsTabSheet()) {
        if (!listDataSet)
            return mrCancel;
        return ShowModal();
    }
    SetPosition(poDesigned);
    SetLeft(0);
    SetTop(0);
    SetBorderStyle(bsNone);
    SetAlign(alClient);
    // Read before Show, because showing leads through FormShow to PrepareForMode, which builds the
    // caption from recordId.
    if (mode == 0 && listDataSet)
        recordId = listDataSet->FieldByName("id")->AsInteger();
    Show();
    if (ParentIsForm())
        Parent()->AlignControls();
    return mrCancel;
}

// Needs no list. PrepareForMode sets recordId to 0 for mode 1, so a later non-zero value is one
// assigned while the window was open.
int Tszablon_edycja_form::ShowNewRecordModal()
{
    mode = 1;
    rights = 1;
    ShowModal();
    return recordId;
}

void Tszablon_edycja_form::EditChange(TObject*)
{
    if (rights > 0)
        EnableSave();
    else
        DisableSave();
}

void Tszablon_edycja_form::FormShow(TObject*)
{
    // A show event that arrives while the form is closing must not clear and refill the fields.
    if (closing)
        return;
    closeGuard = false;
    PrepareForMode();
    if (linkedFilesTable.empty())
        bPowiazPliki->SetVisible(false);
}

// With editCaption "Item" and record 17 this gives "Item 17" when captionShowsId is set, otherwise
// "Item".
String Tszablon_edycja_form::EditCaptionText() const
{
    return captionShowsId ? editCaption + " " + IntToStr(recordId) : editCaption;
}

// Editors can rely on the hook order: Wyczysc_Pola, Wypelnij_Listy, Wypelnij_Pola,
// AfterFillFields, BeforeFillFrames, Wypelnij_Ramki. Mode 1 leaves out Wypelnij_Pola. An exception
// skips the rest of the sequence, but the layout check and SendFormReady after it still run.
void Tszablon_edycja_form::PrepareForMode()
{
    try {
        Wyczysc_Pola();
        Wypelnij_Listy();
        if (mode == 2) {
            Wypelnij_Pola();
            AfterFillFields();
            if (listDataSet)
                copySourceId = listDataSet->FieldByName("id")->AsInteger();
            SetCaption(GetResourceText("Resstrings_IDS_urbis__ramka_lista_fr__pKopiowanie") + " - " +
                       GetResourceText("Resstrings_IDS_Nowy"));
        } else {
            copySourceId = 0;
        }
        bPowiazPliki->SetVisible(!linkedFilesTable.empty());
        if (mode == 0) {
            // The id is taken from the list's current row before the refresh, so the record to
            // show is settled before the list changes.
            if (listRefreshPending) {
                if (listDataSet)
                    recordId = listDataSet->FieldByName("id")->AsInteger();
                OdswiezGlobListe();
            }
            Wypelnij_Pola();
            AfterFillFields();
            if (bPowiazPliki->Visible())
                UpdateDocumentsImage();
            SetCaption(EditCaptionText());
        } else if (mode == 1) {
            AfterFillFields();
            // AfterFillFields has already run, so in this mode that hook can still see the
            // previous record's id.
            recordId = 0;
            SetCaption(newRecordCaption);
            if (Parent())
                Parent()->SetCaption(newRecordCaption);
            // Documents are attached by record id, and a new record has none yet.
            if (bPowiazPliki->Visible()) {
                bPowiazPliki->SetEnabled(false);
                bPowiazPliki->SetImageIndex(3);
            }
        }
        BeforeFillFrames();
        Wypelnij_Ramki();
        UpdateNavigation();
        // Filling the fields can fire EditChange, which enables saving, so the state is reset only
        // after the last hook. A copy is unsaved from the start and may be saved without an edit.
        DisableSave();
        if (mode == 2)
            EnableSave();
    } catch (...) {
        // What could be filled stays shown.
    }

    const bool inContainer = Parent() && Parent()->ClassName() == "Tpustak_child_form";
    // A standalone window too tall for the screen gets its button bar at the top, where it stays
    // reachable: at height 760 on a 768-pixel screen, 768 < 780 moves it.
    if (!inContainer && Screen->Height() < Height() + 20)
        BlueButton_NewToolBarBack->SetAlign(alTop);
    SendFormReady();
}

// ---- captions ----

Tramka_lista_frame* Tszablon_edycja_form::FindListFrame() const
{
    if (!Tag)
        return nullptr;
    // The Tag may outlive the list's window: only a window that still exists is looked into.
    TCustomForm* window = nullptr;
    for (int i = 0; i < Screen->FormCount() && !window; ++i)
        if (reinterpret_cast<NativeInt>(Screen->Forms(i)) == Tag)
            window = Screen->Forms(i);
    if (!window)
        return nullptr;
    // Only direct children of the window are searched, and the first list frame wins; one nested
    // in a panel is not found.
    for (int i = 0; i < window->ControlCount(); ++i)
        if (auto* frame = dynamic_cast<Tramka_lista_frame*>(window->Controls(i)))
            return frame;
    return nullptr;
}

// For record 17 the list frame supplies the caption if the list stands on row 17; on another row
// editCaption is used, or the caption stays if that is empty. An id below 1 gives
// newRecordCaption. On a tab sheet, or without a list frame, the caption is untouched, but
// SendFormReady still runs.
void Tszablon_edycja_form::UpdateCaption()
{
    if (!ParentIsTabSheet()) {
        if (Tramka_lista_frame* frame = FindListFrame()) {
            if (recordId > 0 && listDataSet && listDataSet->Active() &&
                listDataSet->FieldByName("id")->AsInteger() == recordId)
                SetCaption(frame->GetRecordCaption(listDataSet));
            else if (recordId < 1)
                SetCaption(newRecordCaption);
            else if (!editCaption.empty())
                SetCaption(editCaption);
            if (ParentIsForm())
                Parent()->SetCaption(Caption());
        }
    }
    SendFormReady();
}

// ---- window procedure and the wheel ----

void Tszablon_edycja_form::WndProc(TMessage& message)
{
    if (TWinControl* parent = Parent()) {
        // This runs for every message, so the hint is written only when it is not already empty,
        // and only on a parent that has no parent itself.
        if (!parent->Parent() && !parent->Hint().empty())
            parent->SetHint("");
    }
    if (message.Msg == WM_MOUSEWHEEL) {
        // The wheel delta is the signed high word. Without the cast a downward notch of -120 would
        // read as 65416 and scroll up.
        const short delta = static_cast<short>(HIWORD(message.WParam));
        if (ScrollByWheel(delta)) {
            message.Result = 1;
            return;
        }
    }
    TForm::WndProc(message);
}

// Uses the nearest scroll box around the focused control, or else the form's own. Only the sign of
// the delta counts: 120 and 240 both move 25. Going up stops at 0, so 10 becomes 0.
bool Tszablon_edycja_form::ScrollByWheel(int wheelDelta)
{
    TScrollBox* box = nullptr;
    for (TWinControl* c = ActiveControl(); c && !box; c = c->Parent())
        box = dynamic_cast<TScrollBox*>(c);
    if (!box)
        box = szablonEdycjaScrollBox;
    TControlScrollBar& bar = box->VertScrollBar();
    if (wheelDelta < 0)
        bar.Position += 25;
    else if (wheelDelta > 0)
        bar.Position = std::max(0, bar.Position - 25);
    // Tells the callers whether the wheel was used up. With no visible bar they let the message go
    // on to its normal handling.
    return bar.Visible;
}

void Tszablon_edycja_form::FormMouseWheel(TObject*, TShiftState, int wheelDelta, TPoint, bool& handled)
{
    // While the scroll box can scroll, the wheel does not change a focused combo box's selection.
    if (HasFocusedComboBox(this))
        handled = ScrollByWheel(wheelDelta);
}
