// What the frame does once its list has opened, and the refresh command that reloads the list
// and puts the user back on the same record.
#include "ado/adodb.h"
#include "ramka/ramka_lista_fr.h"
#include "shared/scope_exit.h"

namespace {

// Field names compare case-sensitively here, unlike the string list's own IndexOf.
int IndexOfExact(const TStringList& list, const String& name)
{
    // The position matters as well as the match: ListaAfterOpen uses it as an index into
    // decimalPlaces.
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == name)
            return i;
    return -1;
}

// Any text other than 4, 3 or 0, the empty one included, gives two decimals. The leading comma
// turns on thousands separators.
String DecimalFormat(const String& places)
{
    if (places == "4")
        return ",0.0000";
    if (places == "3")
        return ",0.000";
    if (places == "0")
        return ",0";
    return ",0.00";
}

}  // namespace

// Sets the display formats, then the load state, search menu, filter and record count. A
// synchronous list is also completed here, while an asynchronous one gets ListaFetchComplete from
// its own event.
void Tramka_lista_frame::ListaAfterOpen(TDataSet*)
{
    for (int i = 0; i < Lista->FieldCount(); ++i) {
        TField* field = Lista->Fields()->Fields(i);
        const String& name = field->FieldName();
        if (auto* dateField = dynamic_cast<TDateTimeField*>(field)) {
            // A format already set on the field is kept.
            if (field->DataType() == ftDateTime && dateField->DisplayFormat().empty())
                dateField->SetDisplayFormat(shortDateFormat);
            continue;
        }
        auto* numeric = dynamic_cast<TNumericField*>(field);
        if (!numeric)
            continue;
        const int decimal = IndexOfExact(decimalColumns, name);
        // decimalPlaces runs parallel to decimalColumns. A column with no entry there passes an
        // empty text and so gets two decimals.
        if (decimal >= 0)
            numeric->SetDisplayFormat(DecimalFormat(decimal < decimalPlaces.Count() ? decimalPlaces[decimal] : ""));
        // Comes second, so a column named in both lists ends up with this format.
        if (IndexOfExact(amountColumns, name) >= 0)
            numeric->SetDisplayFormat("#0.00");
    }

    // A synchronous open returns with all its rows, so the load counts as finished here.
    if (!asyncLoading) {
        fullyLoaded = true;
        rowMarks.listLoaded = true;
    }
    // Only a list still loading needs this now; for a synchronous one ListaFetchComplete updates
    // the commands below.
    if (!fullyLoaded)
        UpdateCommandState();

    if (pPanelFiltry->Visible())
        RebuildSearchColumns();
    // Filled on the first open only, so later reloads keep the user's choice of columns.
    if (pmWyszWgFrazy->Items()->Count() == 0) {
        TMenuItem* all = New<TMenuItem>(this);
        all->SetName("btnSzukajWszystkie");
        all->SetCaption("(" + GetResourceText("Resstrings_IDS_RapWszystkie") + ")");
        all->SetChecked(true);
        all->OnClick = [this](TObject* s) { btnSzukajWszystkieClick(s); };
        pmWyszWgFrazy->Items()->Add(all);
        BuildPhraseColumnMenu();
    }

    filterCollector->Apply();
    ShowRecordCount();

    // The timer starts for a session still to be restored or for queued records. An exception here
    // is swallowed so that the completion steps below still run.
    try {
        if ((GetSwitch("cb_run_session", "YRB") && !sessionRestored) || !queuedRecordIds.empty())
            Timer1->SetEnabled(true);
    } catch (...) {
    }

    // No fetch event reports the end of a synchronous load, so the completion is called directly;
    // it also clears the busy flag set by odswiezClick.
    if (!asyncLoading) {
        ListaFetchComplete(Lista);
        SCheck current(Lista->FindField("id"), Lista->FindField("guid"));
        if (!current.IsEmpty())
            rowMarks.AddIfMissing(current, true);
    }
    Screen->SetCursor(crDefault);
}

void Tramka_lista_frame::odswiezClick(TObject*)
{
    // While a period date is being edited the command only moves the focus off the date box and
    // reloads nothing.
    if (okres_od->State() == dpsEditing || okres_do->State() == dpsEditing) {
        if ((okres_od->Focused() || okres_do->Focused()) && Visible() && CanFocusControl(pPanelGlowny, false))
            pPanelGlowny->SetFocus();
        return;
    }
    if ((!Lista->Connection() && !externalData) || busy)
        return;
    // Only a synchronous reload blocks further ones through this flag.
    if (!asyncLoading)
        busy = true;

    // A reload that fails never runs the completion steps, which would clear busy: the list must
    // not stay refusing every later refresh and close.
    TScopeExit settle([this] {
        if (!asyncLoading && busy) {
            busy = false;
            ListaGrid->Repaint();
        }
    });

    try {
        SetCursor(crHourGlass);
        if (Lista->Active()) {
            // The key is copied before the reload because the current row is lost with it. The
            // guid field is optional.
            const SCheck key(Lista->FieldByName("id"), Lista->FindField("guid"));
            const bool returnByWindow = externalData && !asyncLoading && !key.IsEmpty();
            int row = 0;
            int visibleRows = 0;
            TBookmark remembered;
            if (returnByWindow) {
                // The row's place within the grid's visible window is kept too, so that the same
                // scroll position can be approached again.
                row = ListaGrid->DataLink()->CurrentRecord();
                visibleRows = ListaGrid->DataLink()->RecordCount();
                remembered = Lista->GetBookmark();
            }

            CancelLoad(true);
            OpenList();

            if (key.IsEmpty() || asyncLoading) {
                // an asynchronous list is still arriving; nothing to return to
            } else if (externalData) {
                TDataSet* shown = ListaGrid->DataSource()->DataSet();
                shown->DisableControls();
                TScopeExit enable([shown] { shown->EnableControls(); });
                if (shown->BookmarkValid(remembered))
                    shown->GotoBookmark(remembered);
                const int m = visibleRows - 1;
                // The two moves cancel out but scroll the grid. With 20 visible rows m is 19: row
                // 4 goes 15 down and back, row 15 goes 14 up and back.
                if (row < m / 2) {
                    shown->MoveBy(m - row);
                    shown->MoveBy(row - m);
                } else {
                    shown->MoveBy(-(row - 1));
                    shown->MoveBy(row - 1);
                }
                // Near either end of the data the first move can stop short and the way back then
                // overshoots, so the position is compared and corrected.
                TBookmark now = shown->GetBookmark();
                if (shown->BookmarkValid(now) && shown->CompareBookmarks(now, remembered) != 0 &&
                    shown->BookmarkValid(remembered))
                    shown->GotoBookmark(remembered);
                LocateByKey(shown, key, "id");
                shown->FreeBookmark(now);
                shown->FreeBookmark(remembered);
            } else if (Lista->Active()) {
                Lista->DisableControls();
                TScopeExit enable([this] { Lista->EnableControls(); });
                LocateByKey(Lista, key, "id");
            }
        } else {
            OpenList();
        }
    } catch (...) {
        WriteDebugLog(__FILE__, "Tramka_lista_frame::odswiezClick", __LINE__, "CATCH");
    }
    // Reached after success and failure alike, since the handler above swallows the exception.
    SetCursor(crDefault);
    bOkres_zastosuj->SetEnabled(false);
}
