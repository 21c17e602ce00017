// Fitting the columns to their contents: on the button, and once automatically per placement of
// a list and user, remembered in ustawienia. Also the toolbar layout and the import and export
// buttons, which the base frame leaves to derived lists.
//
// The other modules' lists that size a user-name column from every user name, or that skip the
// automatic fit, are not windows of this module and are left out.
#include <map>
#include <utility>

#include "ramka/filter_collector.h"
#include "ramka/ramka_lista_fr.h"
#include "shared/scope_exit.h"

namespace {

constexpr int kMaxPlacementKeyLength = 48;
// Room for the cell's margins, and for the picture of an icon column.
constexpr int kTextMargin = 15;
constexpr int kIconWidth = 16;

// A field's value as the fit measures it.
String MeasuredText(TField* field)
{
    if (field->Is<TNumericField>() && !field->Is<TIntegerField>())
        return FormatFloat(static_cast<TNumericField*>(field)->DisplayFormat(), field->AsFloat());
    if (field->Is<TDateTimeField>())
        return FormatDateTime(static_cast<TDateTimeField*>(field)->DisplayFormat(), field->AsDateTime());
    return VarToStr(field->AsVariant());
}

// Every column of the field (each column when fieldName is empty) as wide as its widest value,
// never narrower than its minimum. Walks the rows from the current one and comes back to it.
void MeasureColumns(Tramka_lista_frame& frame, const String& fieldName)
{
    TQVRADODataSet* list = frame.Lista;
    TDBGridColumns* columns = frame.ListaGrid->Columns();
    std::map<TField*, int> widths;
    for (int i = 0; i < columns->Count(); ++i) {
        TColumn* column = columns->Items(i);
        if (!fieldName.empty() && column->FieldName() != fieldName)
            continue;
        if (TField* field = column->Field())
            widths[field] = frame.GetMinColumnWidth(column);
    }

    TCanvas* canvas = frame.ListaGrid->Canvas();
    ApplyListFont(canvas->Font());
    if (frame.boldApplied)
        canvas->Font()->SetStyle(canvas->Font()->Style() | fsBold);

    {
        TBookmark bookmark = list->GetBookmark();
        TScopeExit back([&] {
            // Runs while an exception may be unwinding: failing to return must not stop the
            // caller's guards.
            try {
                if (list->Active() && list->BookmarkValid(bookmark))
                    list->GotoBookmark(bookmark);
            } catch (const Exception&) {
            }
            list->FreeBookmark(bookmark);
        });
        while (!list->Eof()) {
            for (auto& [field, width] : widths) {
                if (field->IsNull())
                    continue;
                int w = canvas->TextWidth(MeasuredText(field)) + kTextMargin;
                if (frame.iconColumns.IndexOf(field->FieldName()) >= 0)
                    w += kIconWidth;
                if (w > width)
                    width = w;
            }
            list->Next();
        }
    }

    for (int i = 0; i < columns->Count(); ++i) {
        TColumn* column = columns->Items(i);
        if (!fieldName.empty() && column->FieldName() != fieldName)
            continue;
        if (TField* field = column->Field(); field && widths.count(field))
            column->SetWidth(widths[field]);
    }
}

}  // namespace

void Tramka_lista_frame::FitColumnWidths(const String& fieldName)
{
    try {
        const SCheck key(Lista->FieldByName("id"), Lista->FindField("guid"));
        {
            // Each guard undoes one step of the preparation, whichever way the walk ends: a
            // failing row must not leave the list busy, unpainted, without its scroll handlers
            // or away from its row.
            busy = true;
            TScopeExit idle([this] { busy = false; });
            Lista->DisableControls();
            TScopeExit enable([this] { Lista->EnableControls(); });
            bool detached = false;
            TDataSetNotifyEvent beforeScroll;
            TDataSetNotifyEvent afterScroll;
            TScopeExit reattach([&] {
                if (detached) {
                    Lista->BeforeScroll = std::move(beforeScroll);
                    Lista->AfterScroll = std::move(afterScroll);
                }
            });
            try {
                Lista->First();
                beforeScroll = std::exchange(Lista->BeforeScroll, nullptr);
                afterScroll = std::exchange(Lista->AfterScroll, nullptr);
                detached = true;
                MeasureColumns(*this, fieldName);
            } catch (...) {
                // The widths set so far remain.
            }
        }
        // With the scroll handlers back, so the grid follows the row.
        if (!key.IsEmpty())
            LocateByKey(Lista, key, "id");
    } catch (...) {
    }
}

int Tramka_lista_frame::GetMinColumnWidth(TColumn*) { return 50; }

bool Tramka_lista_frame::IsColumnExcluded(int) { return false; }

void Tramka_lista_frame::FitColumnWidthsOnce()
{
    if (!dostosuj_szerokosc->Enabled() || !ShouldFitOnce())
        return;
    MarkFitDone();
    dostosuj_szerokoscClick(nullptr);
}

String Tramka_lista_frame::PlacementKey()
{
    TWinControl* parent = Parent();
    if (!parent)
        return String();
    String key;
    String formName;
    for (TWinControl* control = parent; control; control = control->Parent()) {
        key = control->Name() + "_" + key;
        formName = control->Name();
        if (control->Is<TCustomForm>())
            break;
    }
    if (Length(key) > kMaxPlacementKeyLength && parent->Name() != formName)
        key = formName + "_" + parent->Name() + "_" + Name();
    if (Length(key) > kMaxPlacementKeyLength)
        key = Copy(key, 1, kMaxPlacementKeyLength);
    return key;
}

bool Tramka_lista_frame::ShouldFitOnce()
{
    if (asyncLoading && completing)
        return false;
    if (!Lista || !Lista->Active() || Lista->IsEmpty())
        return false;
    if (fitOnceState == -1) {
        const String key = PlacementKey();
        if (key.empty())
            return false;
        const String done = SelectText("select wartosc from ustawienia where co=" + QuotedStr(key) +
                                           " and kod='ramka_lista_fr' and id_u=" + IntToStr(GetCurrentUserId()),
                                       "wartosc", Lista->Connection());
        fitOnceState = Trim(done) == "1" ? 0 : 1;
    }
    return fitOnceState > 0;
}

void Tramka_lista_frame::MarkFitDone()
{
    const String key = PlacementKey();
    if (!key.empty())
        ExecuteSql("insert into ustawienia (co, wartosc, kod, id_u, id_f) values(" + QuotedStr(key) +
                       ", '1', 'ramka_lista_fr', " + IntToStr(GetCurrentUserId()) + ", NULL)",
                   Lista->Connection());
    fitOnceState = 0;
}

// An open drop-down closes as its Cancel button does.
void Tramka_lista_frame::CancelOpenDropDowns()
{
    if (!filterCollector)
        return;
    for (TComboFiltr* filter : filterCollector->filters)
        if (filter && filter->DropDownVisible() && filter->cancelButton)
            filter->cancelButton->Perform(WM_LBUTTONUP, 0, 0);
}

void Tramka_lista_frame::dostosuj_szerokoscClick(TObject*)
{
    CancelOpenDropDowns();
    FitColumnWidths(String());
    ListaGrid->Repaint();
}

void Tramka_lista_frame::ToolBarResize(TObject*) { ToolBarDodatkowy->SetLeft(ToolBar->Width() + 20); }

void Tramka_lista_frame::tbImportZPlikuClick(TObject*) {}

void Tramka_lista_frame::tbExportDoPlikuClick(TObject*) {}
