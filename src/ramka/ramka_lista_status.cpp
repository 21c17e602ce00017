// The status bar's own panels (the loading text while a list loads, the export's percent bar) and
// the list's scroll handlers, which keep the grid's selection, the highlighted row and the
// delete command in step with the current row.
#include "ramka/ramka_lista_fr.h"

namespace {

constexpr int kLoadingPanel = 0;
constexpr int kExportPanel = 2;
// Above this percent the text lies mostly on the navy part.
constexpr int kYellowTextAbove = 44;

}  // namespace

void Tramka_lista_frame::StatusBarDrawPanel(TStatusBar* statusBar, TStatusPanel* panel, const TRect& rect)
{
    TCanvas* canvas = statusBar->Canvas();
    if (panel->Index() == kLoadingPanel && !fullyLoaded) {
        DrawBusyFrame();
        String text = panel->Text();
        if (text.empty())
            text = GetResourceText("Resstrings_IDS_ramka_Wczytywanie_danych") + "...";
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextOut(rect.Left + 20, rect.Top, text);
        return;
    }
    if (panel->Index() == kExportPanel && exporting) {
        // The export writes whole percents; a text that is not a number paints as none done
        // rather than failing inside a paint.
        const int percent = static_cast<int>(StrToFloatDef(panel->Text(), 0));
        const int width = rect.Right - rect.Left;
        const int x = rect.Left + width * percent / 100;

        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clNavy);
        canvas->FillRect(Rect(rect.Left, rect.Top, x, rect.Bottom));
        canvas->Brush()->SetColor(clWhite);
        canvas->FillRect(Rect(x, rect.Top, rect.Right, rect.Bottom));

        canvas->Font()->SetName(statusBar->Font()->Name());
        canvas->Font()->SetColor(percent > kYellowTextAbove ? clYellow : clBlack);
        const String text = IntToStr(percent) + " %";
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextOut(rect.Left + width / 2 - canvas->TextWidth(text) / 2, rect.Top, text);

        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetColor(clNavy);
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(rect);
    }
}

void Tramka_lista_frame::ListaBeforeScroll(TDataSet*) { scrolling = true; }

void Tramka_lista_frame::ListaAfterScroll(TDataSet*)
{
    // The current row always counts as selected by the grid: the painting highlights it so.
    TBookmarkList* selected = ListaGrid->SelectedRows();
    selected->Clear();
    selected->SetCurrentRowSelected(true);
    if (!busy) {
        highlightTop = highlightBottom = 0;
        if (fullyLoaded)
            ListaGrid->Repaint();
    }
    scrolling = false;
    CheckSystemRowDelete();
}
