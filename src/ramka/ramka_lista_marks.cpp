// Row marks: clearing them before a reload, collecting the marked keys, select and deselect all.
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
        busy = true;
        TDataSetNotifyEvent beforeScroll = std::move(Lista->BeforeScroll);
        TDataSetNotifyEvent afterScroll = std::move(Lista->AfterScroll);
        Lista->BeforeScroll = nullptr;
        Lista->AfterScroll = nullptr;
        TBookmark bookmark = Lista->GetBookmark();
        Lista->DisableControls();
        TScopeExit restore([&] {
            if (Lista->Active() && Lista->BookmarkValid(bookmark))
                Lista->GotoBookmark(bookmark);
            Lista->FreeBookmark(bookmark);
            Lista->EnableControls();
            Lista->BeforeScroll = std::move(beforeScroll);
            Lista->AfterScroll = std::move(afterScroll);
            busy = false;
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
