// Row marks: clearing them before a reload, collecting the marked keys, select and deselect all.
#include <utility>

#include "ramka/ramka_lista_fr.h"
#include "shared/scope_exit.h"

TListRowWalk::TListRowWalk(Tramka_lista_frame& frame) : frame_(frame)
{
    TQVRADODataSet* list = frame_.Lista;
    frame_.busy = true;
    beforeScroll_ = std::exchange(list->BeforeScroll, nullptr);
    afterScroll_ = std::exchange(list->AfterScroll, nullptr);
    bookmark_ = list->GetBookmark();
    list->DisableControls();
}

TListRowWalk::~TListRowWalk()
{
    TQVRADODataSet* list = frame_.Lista;
    // Runs while an exception may be unwinding: failing to return must not end the process,
    // and the steps after it must still run.
    try {
        if (list->Active() && list->BookmarkValid(bookmark_))
            list->GotoBookmark(bookmark_);
    } catch (const Exception&) {
    }
    list->FreeBookmark(bookmark_);
    list->EnableControls();
    list->BeforeScroll = std::move(beforeScroll_);
    list->AfterScroll = std::move(afterScroll_);
    frame_.busy = false;
}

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
        // A row whose key does not convert must not leave the list busy, its controls disabled or
        // its scroll handlers gone.
        TListRowWalk walk(*this);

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
