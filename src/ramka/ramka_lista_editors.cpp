// Record editor windows: new, edit and copy, modally, in a tab sheet or in a container window;
// finding an editor already open for a record, editor captions, and the close question over all
// open editors. The derived list supplies the editors; the frame only decides where they go.
#include <algorithm>
#include <utility>

#include "hostapi/host_messages.h"
#include "ramka/pustak_child.h"
#include "ramka/ramka_lista_fr.h"
#include "ramka/szablon_edycja_form.h"
#include "shared/scope_exit.h"

namespace {

constexpr int kEditMode = 0;

HWND HostWindow()
{
    TForm* main = Application ? Application->MainForm() : nullptr;
    return main ? main->Handle() : nullptr;
}

void SendToHost(UINT message, WPARAM wParam)
{
    if (HWND host = HostWindow())
        SendMessageW(host, message, wParam, 0);
}

// The editor a container or a page holds: the first form it owns.
TCustomForm* FirstOwnedForm(TComponent* owner)
{
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TCustomForm*>(owner->Components(i)))
            return form;
    return nullptr;
}

bool ReportsRecord(TComponent* component, int id, int mode)
{
    auto* editor = dynamic_cast<Tszablon_edycja_form*>(component);
    return editor && editor->GetRecordId() == id && editor->GetMode() == mode;
}

String CopyCaption()
{
    return GetResourceText("Resstrings_IDS_urbis__ramka_lista_fr__pKopiowanie") + " - " +
           GetResourceText("Resstrings_IDS_Nowy");
}

// Brings a page forward the way the page control needs it to redraw the page's editor.
void ActivatePage(TPageControl* pages, int index)
{
    pages->SetActivePageIndex(0);
    pages->SetActivePageIndex(index);
}

// A caption template as pieces: the template's own text, in which "%" tokens are expanded, and
// field texts already put in, which are never looked into again.
struct TCaptionPiece {
    String text;
    bool fieldText = false;
};

}  // namespace

// ---- where the editors go ----

TCustomForm* Tramka_lista_frame::ListWindow() { return GetParentForm(this, false); }

namespace {

// The frame's own tab sheet when it sits on a page of a page control, else null.
TTabSheet* OwnTabSheet(Tramka_lista_frame* frame)
{
    auto* sheet = dynamic_cast<TTabSheet*>(frame->Parent());
    return sheet && sheet->PageControl() ? sheet : nullptr;
}

// The container and the editor it holds carry the list's window; the template finds the list
// frame through it.
void TagEditorWindow(TForm* container, TCustomForm* listWindow)
{
    const auto tag = reinterpret_cast<NativeInt>(listWindow);
    container->Tag = tag;
    if (TCustomForm* editor = FirstOwnedForm(container))
        editor->Tag = tag;
}

}  // namespace

TForm* Tramka_lista_frame::CreateEditorWindow()
{
    auto* container = New<Tpustak_child_form>(Application);
    TagEditorWindow(container, ListWindow());
    return container;
}

void Tramka_lista_frame::PrepareEditorWindow(TForm* container)
{
    if (container)
        TagEditorWindow(container, ListWindow());
}

// ---- the derived list's editor operations: nothing in the base ----

void Tramka_lista_frame::NewRecordModal() {}
void Tramka_lista_frame::NewRecordInTab(TTabSheet*) {}
void Tramka_lista_frame::NewRecordInWindow(TForm*) {}
void Tramka_lista_frame::EditRecordModal(bool) {}
void Tramka_lista_frame::EditRecordInTab(TTabSheet*, bool) {}
void Tramka_lista_frame::EditRecordInWindow(TForm*, bool) {}

// ---- commands ----

void Tramka_lista_frame::nowyClick(TObject*)
{
    if (!CheckResourceLimits(0, true))
        return;
    if (!editorsInWindows) {
        NewRecordModal();
        return;
    }
    if (TTabSheet* own = OwnTabSheet(this)) {
        TPageControl* pages = own->PageControl();
        auto* page = New<TTabSheet>(pages);
        page->SetPageControl(pages);
        NewRecordInTab(page);
        pages->SetActivePage(page);
        page->SetCaption(GetResourceText("Resstrings_IDS_Nowy"));
        ActivatePage(pages, page->PageIndex());
    } else {
        TForm* container = CreateEditorWindow();
        if (container)
            NewRecordInWindow(container);
        PrepareEditorWindow(container);
    }
    Application->ProcessMessages();
}

void Tramka_lista_frame::edycjaClick(TObject*)
{
    ctrlHeld = false;
    shiftHeld = false;
    SendToHost(WM_HOST_LIST_EDITING, 0);
    try {
        EditSelectedRecords(false);
    } catch (...) {
        // The host must hear the end of editing whatever happened.
    }
    SendToHost(WM_HOST_LIST_EDITING, 1);
}

void Tramka_lista_frame::nkopiowanieClick(TObject*) { EditSelectedRecords(true); }

void Tramka_lista_frame::pKopiowanieClick(TObject*)
{
    if (nkopiowanie->Enabled() && nkopiowanie->Visible())
        nkopiowanie->Click();
}

void Tramka_lista_frame::EditSelectedRecords(bool copy)
{
    if (!editorsInWindows) {
        EditRecordModal(copy);
        return;
    }
    const bool marked = rowMarks.CountChecked() > 0;
    std::vector<SCheck> keys;
    CollectSelectedKeys(keys);
    TTabSheet* own = OwnTabSheet(this);
    // A record asked for by id is opened even when the list shows no row to stand on.
    if (keys.empty() && !own && recordIdToOpen > 0)
        keys.emplace_back(recordIdToOpen);

    busy = true;
    TScopeExit idle([this] { busy = false; });
    const String copyCaption = copy ? CopyCaption() : String();
    auto rowId = [this] {
        TField* id = Lista->Active() && !Lista->IsEmpty() ? Lista->FindField("id") : nullptr;
        return id ? id->AsInteger() : 0;
    };

    for (std::size_t row = 0; row < keys.size(); ++row) {
        if (!CheckResourceLimits(0, true))
            break;
        if (marked)
            LocateByKey(keys[row]);

        if (own) {
            TPageControl* pages = own->PageControl();
            // A copy always starts a fresh editor: an open one never shows the copy of this row.
            const int open = copy ? 0 : FindEditorPage(rowId(), kEditMode);
            if (open > 0) {
                if (row + 1 == keys.size()) {
                    Application->ProcessMessages();
                    pages->SetActivePageIndex(open);
                    ActivatePage(pages, open);
                }
                continue;
            }
            auto* page = New<TTabSheet>(pages);
            page->SetPageControl(pages);
            if (copy)
                page->SetCaption(copyCaption);
            else
                SetEditorCaption(page);
            EditRecordInTab(page, copy);
            pages->SetActivePage(page);
            ActivatePage(pages, page->PageIndex());
            Application->ProcessMessages();
            continue;
        }

        const int id = recordIdToOpen > 0 ? recordIdToOpen : rowId();
        if (TForm* open = copy ? nullptr : FindEditorWindow(ListWindow(), id, kEditMode)) {
            Application->ProcessMessages();
            open->Show();
        } else if (TForm* container = CreateEditorWindow()) {
            EditRecordInWindow(container, copy);
            if (!copy || FirstOwnedForm(container)) {
                if (copy)
                    container->SetCaption(copyCaption);
                else if (recordIdToOpen <= 0)
                    SetEditorCaption(container);
                SendToHost(WM_HOST_FORM_READY, reinterpret_cast<WPARAM>(container->Handle()));
                PrepareEditorWindow(container);
            } else {
                PrepareEditorWindow(container);
                container->Close();
            }
        }
        Application->ProcessMessages();
    }
}

// ---- finding open editors ----

int Tramka_lista_frame::FindEditorPage(int id, int mode)
{
    TTabSheet* own = OwnTabSheet(this);
    if (!own)
        return 0;
    TPageControl* pages = own->PageControl();
    for (int p = 0; p < pages->PageCount(); ++p) {
        TTabSheet* page = pages->Pages(p);
        if (!page->TabVisible())
            continue;
        for (int c = 0; c < page->ComponentCount(); ++c)
            if (ReportsRecord(page->Components(c), id, mode))
                return p;
    }
    return 0;
}

TForm* Tramka_lista_frame::FindEditorWindow(TControl* listWindow, int id, int mode)
{
    std::vector<TForm*> forms;
    FindSubordinateForms(listWindow, forms);
    for (TForm* container : forms)
        if (TCustomForm* editor = FirstOwnedForm(container); editor && ReportsRecord(editor, id, mode))
            return container;
    return nullptr;
}

bool Tramka_lista_frame::LocateById(int id) { return LocateById(Lista, id, "id"); }
bool Tramka_lista_frame::LocateByKey(const SCheck& key) { return LocateByKey(Lista, key, "id"); }

// ---- captions ----

void Tramka_lista_frame::SetEditorCaption(TControl* target)
{
    if (target)
        target->SetCaption(GetRecordCaption(Lista));
}

String Tramka_lista_frame::GetRecordCaption(TDataSet* dataSet)
{
    return ZwrocTekstOpis(editorCaptionTemplate, dataSet);
}

namespace {

String FieldText(TDataSet* dataSet, const String& fieldName)
{
    if (!dataSet)
        throw Exception("no data set");
    return dataSet->FieldByName(fieldName)->DisplayText();
}

}  // namespace

String Tramka_lista_frame::ZwrocTekstOpis(const String& captionTemplate, TDataSet* dataSet)
{
    String text = captionTemplate;
    if (appendRecordNumber)
        text += SameText(dllName, "partex.dll") ? " %nr_czesci" : " %id";
    if (SameText(dllName, "polnav.dll")) {
        const String edit = GetResourceText("Resstrings_IDS_Edycja");
        if (text == edit + " %boxid %nazwa_pelna") {
            try {
                if (FieldText(dataSet, "boxid") == FieldText(dataSet, "nazwa_pelna"))
                    text = edit + " %boxid";
            } catch (const std::exception&) {
                // Without the fields the template stays; its expansion logs the missing ones.
            }
        }
    }

    // Token by token, each "%token" of the template replaced everywhere at once; a field text
    // that itself holds "%name" is put in as it is, so the expansion always ends.
    std::vector<TCaptionPiece> pieces{{text, false}};
    for (;;) {
        auto first = std::find_if(pieces.begin(), pieces.end(), [](const TCaptionPiece& p) {
            return !p.fieldText && p.text.find('%') != String::npos;
        });
        if (first == pieces.end())
            break;
        const std::size_t at = first->text.find('%');
        const std::size_t end = first->text.find_first_of(" \n", at + 1);
        const String token = first->text.substr(at + 1, end == String::npos ? String::npos : end - at - 1);
        String value;
        try {
            value = FieldText(dataSet, token);
        } catch (const std::exception&) {
            WriteDebugLog(__FILE__, "Tramka_lista_frame::ZwrocTekstOpis", __LINE__, "CATCH");
        }
        const String placeholder = "%" + token;
        std::vector<TCaptionPiece> next;
        for (TCaptionPiece& piece : pieces) {
            if (piece.fieldText) {
                next.push_back(std::move(piece));
                continue;
            }
            std::size_t from = 0;
            for (std::size_t hit; (hit = piece.text.find(placeholder, from)) != String::npos;
                 from = hit + placeholder.size()) {
                next.push_back({piece.text.substr(from, hit - from), false});
                next.push_back({value, true});
            }
            next.push_back({piece.text.substr(from), false});
        }
        pieces = std::move(next);
    }
    String caption;
    for (const TCaptionPiece& piece : pieces)
        caption += piece.text;
    return caption;
}

// ---- the owner window's close question ----

void Tramka_lista_frame::QueryCloseEditors(bool& mayClose)
{
    if (busy) {
        mayClose = false;
        return;
    }
    if (!editorsInWindows)
        return;
    std::vector<TForm*> windows;
    FindSubordinateForms(ListWindow(), windows);
    for (TForm* window : windows) {
        if (!window->CloseQuery()) {
            window->Show();
            mayClose = false;
            return;
        }
    }
    if (TTabSheet* own = OwnTabSheet(this)) {
        TPageControl* pages = own->PageControl();
        for (int p = 0; p < pages->PageCount(); ++p) {
            TTabSheet* page = pages->Pages(p);
            auto* editor = page->ComponentCount() > 0 ? dynamic_cast<TCustomForm*>(page->Components(0)) : nullptr;
            if (!editor)
                continue;
            pages->SetActivePage(page);
            if (!editor->CloseQuery()) {
                mayClose = false;
                return;
            }
        }
    }
}
