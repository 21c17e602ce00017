// Row marks: clearing them before a reload, collecting the marked keys, select and deselect all.
#include <utility>

#include "ramka/ramka_lista_fr.h"
#include "shared/scope_exit.h"

void Tramka_lista_frame::ClearRowMarks() { rowMarks.Clear(); }

void Tramka_lista_frame::CollectSelectedKeys(std::vector<SCheck>& out)
{
    busy = true;
    TScopeExit idle([this] { busy = false; });
    rowMarks.CollectChecked(out, Lista, marksByCheckBoxOnly);
}

void Tramka_lista_frame::pZaznaczAllClick(TObject*)
{
    if (!pZaznaczAll->Visible())
        return;
    {
        // Each guard undoes one step of the preparation, in reverse order, whichever way the
        // walk ends: a row whose key does not convert must not leave the list busy, its
        // controls disabled or its scroll handlers gone.
        busy = true;
        TDataSetNotifyEvent beforeScroll = std::exchange(Lista->BeforeScroll, nullptr);
        TDataSetNotifyEvent afterScroll = std::exchange(Lista->AfterScroll, nullptr);
        TScopeExit reattach([&] {
            Lista->BeforeScroll = std::move(beforeScroll);
            Lista->AfterScroll = std::move(afterScroll);
            busy = false;
        });
        TBookmark bookmark = Lista->GetBookmark();
        Lista->DisableControls();
        TScopeExit enable([this] { Lista->EnableControls(); });
        TScopeExit back([&] {
            // Runs while an exception may be unwinding: failing to return must not end the
            // process, and the guards above must still run.
            try {
                if (Lista->Active() && Lista->BookmarkValid(bookmark))
                    Lista->GotoBookmark(bookmark);
            } catch (const Exception&) {
            }
            Lista->FreeBookmark(bookmark);
        });

        Lista->First();
        rowMarks.Clear();
        TField* idField = Lista->FindField("id");
        TField* guidField = Lista->FindField("guid");
        while (!Lista->Eof()) {
            rowMarks.Append(SCheck(idField, guidField), true);
            Lista->Next();
        }
    }
    rowMarks.CheckAll();
    ListaGrid->Repaint();
    ShowRecordCount();
}

void Tramka_lista_frame::pOdznaczAllClick(TObject*)
{
    rowMarks.UncheckAll();
    ListaGrid->Repaint();
    ShowRecordCount();
}
