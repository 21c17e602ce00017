// The column chooser: its form resource and the moves it makes on the list's grid columns.
#include "ramka/ramka_dostosuj_form.h"

#include <functional>
#include <utility>

#include "vcl/design.h"

namespace {

// Width cap that LWD_dodajClick applies to a column it brings back: one stored at 900 returns at
// 700, one at 120 keeps its width.
constexpr int kMaxShownWidth = 700;

// Finds the grid column behind a list row through the text shown there. The first match in grid
// order wins, and null means no column carries that caption.
TColumn* ColumnByCaption(TDBGridColumns* columns, const String& caption)
{
    for (int i = 0; i < columns->Count(); ++i)
        if (columns->Items(i)->Title()->Caption() == caption)
            return columns->Items(i);
    return nullptr;
}

// Finds a column by field name. SwapVisibleEntries uses it because the field name moves between
// columns along with the list entry, so it still identifies the column after earlier moves.
TColumn* ColumnByField(TDBGridColumns* columns, const String& fieldName)
{
    for (int i = 0; i < columns->Count(); ++i)
        if (columns->Items(i)->FieldName() == fieldName)
            return columns->Items(i);
    return nullptr;
}

// Counts on the live grid at each call, so a caller that hides columns in a loop sees its own
// changes at once.
int VisibleColumnCount(TDBGridColumns* columns)
{
    int n = 0;
    for (int i = 0; i < columns->Count(); ++i)
        n += columns->Items(i)->Visible() ? 1 : 0;
    return n;
}

// Each button starts disabled, and UpdateChooserButtons decides later, from the rows and the
// selection, which ones may be pressed.
TSpeedButton* ChooserButton(TSpeedButton*& field, const char* name, TComponent* owner, TWinControl* parent,
                            int left, int top, int width, int height, std::function<void(TObject*)> onClick)
{
    return Design(field, name, owner, parent, [&](TSpeedButton* b) {
        b->SetBounds(left, top, width, height);
        b->SetEnabled(false);
        b->OnClick = std::move(onClick);
    });
}

}  // namespace

// Builds the window in code and wires its events. The lists stay empty until OnShow runs FormShow.
// `ramka` may be null: filling, adding, removing and moving then do nothing.
Tramka_dostosuj_form::Tramka_dostosuj_form(TComponent* owner, IRamka* ramka) : TForm(owner), ramka_(ramka)
{
    SetName("ramka_dostosuj_form");
    SetCaption("Dostosuj");
    SetBorderStyle(bsToolWindow);
    SetBorderIcons(biSystemMenu);
    SetFormStyle(fsStayOnTop);
    SetPosition(poMainFormCenter);
    SetClientWidth(772);
    SetClientHeight(345);
    Font()->SetName("Segoe UI");
    Font()->SetHeight(-11);
    OnShow = [this](TObject* s) { FormShow(s); };

    Design(pGora, "pGora", this, this, [](TPanel* p) {
        p->SetBounds(0, 0, 772, 17);
        p->SetAlign(alTop);
        p->SetBevelOuter(bvNone);
        p->SetShowCaption(false);
    });
    Design(lDostepne, "lDostepne", this, pGora, [](TPanel* p) {
        p->SetBounds(0, 0, 325, 17);
        p->SetAlign(alLeft);
        p->SetCaption("Dostępne");
    });
    Design(lWidoczne, "lWidoczne", this, pGora, [](TPanel* p) {
        p->SetBounds(447, 0, 325, 17);
        p->SetAlign(alRight);
        p->SetCaption("Widoczne");
    });
    Design(dostepne, "dostepne", this, this, [this](TListBox* l) {
        l->SetBounds(0, 17, 325, 328);
        l->SetAlign(alLeft);
        // Several rows may be selected in either list, so the handlers test Selected(i) row by row
        // and take SelCount for the number.
        l->SetMultiSelect(true);
        l->OnClick = [this](TObject* s) { dostepneClick(s); };
        l->OnDblClick = [this](TObject* s) { dostepneDblClick(s); };
    });
    Design(widoczne, "widoczne", this, this, [this](TListBox* l) {
        l->SetBounds(447, 17, 325, 328);
        l->SetAlign(alRight);
        l->SetMultiSelect(true);
        // With automatic drag mode a drag starts from the mouse press itself, with no BeginDrag
        // call in the handlers.
        l->SetDragMode(dmAutomatic);
        l->OnClick = [this](TObject* s) { widoczneClick(s); };
        l->OnDblClick = [this](TObject* s) { widoczneDblClick(s); };
        l->OnDragOver = [this](TObject* s, TObject* source, int x, int y, TDragState state, bool& accept) {
            widoczneDragOver(s, source, x, y, state, accept);
        };
        l->OnDragDrop = [this](TObject* s, TObject* source, int x, int y) { widoczneDragDrop(s, source, x, y); };
    });
    // Takes what the two side lists leave free: 772 - 325 - 325 = 122 pixels, the width set here.
    Design(pSrodek, "pSrodek", this, this, [](TPanel* p) {
        p->SetBounds(325, 17, 122, 328);
        p->SetAlign(alClient);
        p->SetColor(cl3DLight);
        p->SetShowCaption(false);
        p->SetShowHint(true);
    });
    ChooserButton(LWD_dodaj, "LWD_dodaj", this, pSrodek, 26, 8, 75, 25, [this](TObject* s) { LWD_dodajClick(s); });
    ChooserButton(LWD_dodaj_wszystkie, "LWD_dodaj_wszystkie", this, pSrodek, 26, 40, 75, 25,
                  [this](TObject* s) { LWD_dodaj_wszystkieClick(s); });
    ChooserButton(up, "up", this, pSrodek, 52, 97, 25, 40, [this](TObject* s) { upClick(s); });
    ChooserButton(down, "down", this, pSrodek, 52, 144, 25, 40, [this](TObject* s) { downClick(s); });
    ChooserButton(LWD_usun, "LWD_usun", this, pSrodek, 26, 208, 75, 25, [this](TObject* s) { LWD_usunClick(s); });
    ChooserButton(LWD_usun_wszystkie, "LWD_usun_wszystkie", this, pSrodek, 26, 240, 75, 25,
                  [this](TObject* s) { LWD_usun_wszystkieClick(s); });
    Design(zamknij, "zamknij", this, pSrodek, [this](TButton* b) {
        b->SetBounds(26, 284, 75, 25);
        b->SetCaption("Zamknij");
        b->OnClick = [this](TObject* s) { zamknijClick(s); };
    });

    try {
        TranslateForm("urbis.dll", this);
    } catch (...) {
        // An untranslated chooser still works.
        WriteDebugLog(__FILE__, "Tramka_dostosuj_form::Tramka_dostosuj_form", __LINE__, "CATCH");
    }
    // The hints are set after the guarded translation, so they are filled in even when
    // TranslateForm throws.
    LWD_dodaj->SetHint(GetResourceText("Resstrings_IDS_Dodaj"));
    LWD_dodaj_wszystkie->SetHint(GetResourceText("Resstrings_IDS_dodaj_wszystkie"));
    up->SetHint(GetResourceText("Resstrings_IDS_przenies_w_gore"));
    down->SetHint(GetResourceText("Resstrings_IDS_przenies_w_dol"));
    LWD_usun->SetHint(GetResourceText("Resstrings_IDS_Szablon_usun"));
    LWD_usun_wszystkie->SetHint(GetResourceText("Resstrings_IDS_Usun_wszystkie"));
}

// The list items carry bare pointers to the objects in entries_. The lists are emptied first so
// that no item outlives the entry it points to.
void Tramka_dostosuj_form::ClearLists()
{
    dostepne->Clear();
    widoczne->Clear();
    entries_.clear();
}

// Rebuilds both lists from the current state of the grid. The add and remove commands call it too,
// as their reload step, so the selection in both lists is gone after either command.
void Tramka_dostosuj_form::FormShow(TObject*)
{
    if (!ramka_)
        return;
    ClearLists();
    TDBGridColumns* columns = ramka_->GetColumns();
    for (int i = 0; i < columns->Count(); ++i) {
        // Columns the frame excludes appear in neither list, so the user can't show, hide or move
        // them here.
        if (ramka_->IsColumnExcluded(i))
            continue;
        TColumn* column = columns->Items(i);
        // entries_ owns the Tcols and the list item only borrows it. Each one is a separate heap
        // object, so the pointer stays valid while the container grows.
        entries_.push_back(std::make_unique<Tcols>(column->FieldName(), i));
        TListBox* list = column->Visible() ? widoczne : dostepne;
        list->Items()->AddObject(column->Title()->Caption(), entries_.back().get());
    }
    UpdateChooserButtons();
}

// Shows the grid columns of the selected rows, then reloads both lists. The rows themselves aren't
// touched inside the loop, so the indexes hold until FormShow rebuilds them.
void Tramka_dostosuj_form::LWD_dodajClick(TObject*)
{
    if (!ramka_ || dostepne->SelCount() <= 0)
        return;
    TDBGridColumns* columns = ramka_->GetColumns();
    for (int i = 0; i < dostepne->Count(); ++i) {
        if (!dostepne->Selected(i))
            continue;
        if (TColumn* column = ColumnByCaption(columns, dostepne->Items()->Strings(i))) {
            column->SetVisible(true);
            if (column->Width() > kMaxShownWidth)
                column->SetWidth(kMaxShownWidth);
        }
    }
    FormShow(this);
}

// Hides the grid columns of the selected rows, then reloads both lists as LWD_dodajClick does.
void Tramka_dostosuj_form::LWD_usunClick(TObject*)
{
    if (!ramka_ || widoczne->SelCount() <= 0)
        return;
    TDBGridColumns* columns = ramka_->GetColumns();
    // The count is taken again for each row. With three visible columns, all selected, the first
    // two are hidden and the third is skipped because the count has dropped to 1.
    for (int i = 0; i < widoczne->Count(); ++i) {
        // The grid never loses its last visible column.
        if (!widoczne->Selected(i) || VisibleColumnCount(columns) <= 1)
            continue;
        if (TColumn* column = ColumnByCaption(columns, widoczne->Items()->Strings(i)))
            column->SetVisible(false);
    }
    FormShow(this);
}

// Selects everything and runs the ordinary add command, so the width cap applies here as well.
// With an empty list SelCount is 0 and that command returns at once.
void Tramka_dostosuj_form::LWD_dodaj_wszystkieClick(TObject*)
{
    dostepne->SelectAll();
    LWD_dodajClick(LWD_dodaj);
    if (widoczne->CanFocus())
        widoczne->SetFocus();
}

// Runs the ordinary remove command on a full selection, so its guard for the last visible column
// still holds.
void Tramka_dostosuj_form::LWD_usun_wszystkieClick(TObject*)
{
    widoczne->SelectAll();
    LWD_usunClick(LWD_usun);
    // LWD_usunClick returns before its reload when nothing is selected, so the buttons are brought
    // up to date here in either case.
    UpdateChooserButtons();
    if (dostepne->CanFocus())
        dostepne->SetFocus();
}

// Exchanges rows i and j in the list and then the matching columns in the grid. Both indexes must
// exist, and row i is taken to be selected, as both callers check beforehand.
void Tramka_dostosuj_form::SwapVisibleEntries(int i, int j)
{
    // The selection travels with the entries, so a run of moves keeps moving the same ones.
    const bool targetSelected = widoczne->Selected(j);
    // The selected state of row j had to be read before this exchange. Afterwards j is marked
    // selected and i receives the state j had.
    widoczne->Items()->Exchange(i, j);
    widoczne->SetSelected(j, true);
    widoczne->SetSelected(i, targetSelected);

    // Read after the exchange, so `a` is the entry that has just arrived at i and `b` the one that
    // was moved to j.
    auto* a = dynamic_cast<Tcols*>(widoczne->Items()->Objects(i));
    auto* b = dynamic_cast<Tcols*>(widoczne->Items()->Objects(j));
    if (!a || !b)
        return;
    TDBGridColumns* columns = ramka_->GetColumns();
    TColumn* ca = ColumnByField(columns, a->fieldName);
    TColumn* cb = ColumnByField(columns, b->fieldName);
    if (!ca || !cb || ca == cb)
        return;
    // Field, caption, visibility and caption key move; width, alignment and the rest stay with
    // the position.
    const String fieldA = ca->FieldName(), captionA = ca->Title()->Caption(), keyA = ca->ImeName();
    const bool visibleA = ca->Visible();
    // The column objects keep their places in the grid and only their contents change hands. The
    // values of `ca` were copied first because these calls overwrite them.
    ca->SetFieldName(cb->FieldName());
    ca->Title()->SetCaption(cb->Title()->Caption());
    ca->SetVisible(cb->Visible());
    ca->SetImeName(cb->ImeName());
    cb->SetFieldName(fieldA);
    cb->Title()->SetCaption(captionA);
    cb->SetVisible(visibleA);
    cb->SetImeName(keyA);

    // Filters are stored by column index, and the indexes of `ca` and `cb` haven't changed.
    // Swapping the two slots keeps each filter with its field. The swap is skipped when either
    // index lies beyond the stored filters.
    if (TFilterCollector* collector = ramka_->GetFilterCollector()) {
        auto& filters = collector->filters;
        const auto ia = static_cast<std::size_t>(ca->Index());
        const auto ib = static_cast<std::size_t>(cb->Index());
        if (ia < filters.size() && ib < filters.size())
            std::swap(filters[ia], filters[ib]);
    }
}

// Moves each selected row up by one. Ascending order matters: in A B C D with C and D selected, C
// passes B, then D passes B, giving A C D B. Row 0 has nothing above it, so the loop starts at 1.
void Tramka_dostosuj_form::upClick(TObject*)
{
    if (!ramka_)
        return;
    for (int i = 1; i < widoczne->Count(); ++i)
        if (widoczne->Selected(i))
            SwapVisibleEntries(i, i - 1);
    UpdateChooserButtons();
}

// The mirror of upClick, walking from the bottom so that a block stays together: in A B C D with A
// and B selected, B passes C, then A passes C, giving C A B D.
void Tramka_dostosuj_form::downClick(TObject*)
{
    if (!ramka_)
        return;
    for (int i = widoczne->Count() - 2; i >= 0; --i)
        if (widoczne->Selected(i))
            SwapVisibleEntries(i, i + 1);
    UpdateChooserButtons();
}

void Tramka_dostosuj_form::widoczneDragOver(TObject*, TObject*, int, int, TDragState, bool& accept)
{
    // Without this answer the drop event wouldn't fire.
    accept = true;
    widoczne->Repaint();
}

// Turns a drop into repeated single-row moves through upClick and downClick, so list, grid columns
// and filters change by the same path as with the buttons.
void Tramka_dostosuj_form::widoczneDragDrop(TObject*, TObject*, int x, int y)
{
    const int count = widoczne->Count();
    int from = widoczne->ItemIndex();
    if (count == 0 || from < 0)
        return;
    // ItemAtPos gives -1 below the last row, and such a drop counts as one on the last row.
    int to = widoczne->ItemAtPos(TPoint{x, y}, true);
    if (to < 0)
        to = count - 1;
    const bool several = widoczne->SelCount() > 1;
    // Moving up, the distance is measured from the first selected row. With rows 3 and 4 selected
    // and a drop on 1, two moves put them on 1 and 2. If the first selected row is already at or
    // above the target, nothing moves.
    if (to < from) {
        if (several)
            for (int i = 0; i < count; ++i)
                if (widoczne->Selected(i)) {
                    from = i;
                    break;
                }
        for (int k = 0; k < from - to; ++k)
            upClick(up);
    } else if (to > from) {
        // Moving down, the last selected row above the bottom one sets the distance, so this loop
        // has no break. In five rows with 0 and 1 selected and a drop on 3, two moves put them on
        // 2 and 3.
        if (several)
            for (int i = 0; i < count - 1; ++i)
                if (widoczne->Selected(i))
                    from = i;
        for (int k = 0; k < to - from; ++k)
            downClick(down);
    }
    widoczne->Repaint();
}

void Tramka_dostosuj_form::dostepneDblClick(TObject* sender) { LWD_dodajClick(sender); }

void Tramka_dostosuj_form::widoczneDblClick(TObject* sender)
{
    // A single remaining row ignores the double click, in line with the disabled remove buttons.
    if (widoczne->Count() > 1)
        LWD_usunClick(sender);
}

void Tramka_dostosuj_form::dostepneClick(TObject*) { UpdateChooserButtons(); }
void Tramka_dostosuj_form::widoczneClick(TObject*) { UpdateChooserButtons(); }
void Tramka_dostosuj_form::zamknijClick(TObject*) { Close(); }

// Derives every button's state from the two lists alone, so it has to run after each change of
// rows or selection.
void Tramka_dostosuj_form::UpdateChooserButtons()
{
    const bool anyAvailable = dostepne->Count() > 0;
    LWD_dodaj_wszystkie->SetEnabled(anyAvailable);
    LWD_dodaj->SetEnabled(anyAvailable && dostepne->SelCount() > 0);

    const int n = widoczne->Count();
    const int selected = widoczne->SelCount();
    // With fewer than two visible rows nothing may be removed.
    if (n < 2) {
        LWD_usun->SetEnabled(false);
        LWD_usun_wszystkie->SetEnabled(false);
    } else {
        LWD_usun_wszystkie->SetEnabled(true);
        LWD_usun->SetEnabled(selected > 0);
    }

    // The selection moves as a block, so its outermost rows decide. With four rows and 1 and 3
    // selected, up is enabled because 1 > 0, and down is not because 3 is the last row.
    bool canUp = false;
    bool canDown = false;
    if (n > 1 && selected > 0) {
        int first = -1;
        int last = -1;
        for (int i = 0; i < n; ++i)
            if (widoczne->Selected(i)) {
                if (first < 0)
                    first = i;
                last = i;
            }
        canUp = first > 0;
        canDown = last < n - 1;
    }
    up->SetEnabled(canUp);
    down->SetEnabled(canDown);
}
