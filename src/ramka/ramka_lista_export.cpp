// Saving the list to a CSV or HTML file: the rows the list shows, in its order, the visible grid
// columns in grid order, with the progress in the status bar.
#include <functional>
#include <vector>

#include "ramka/ramka_lista_fr.h"
#include "shared/scope_exit.h"
#include "vcl/sysutils.h"
#include "win/files.h"
#include "win/strings.h"

namespace {

constexpr int kTextPanel = 0;
constexpr int kPercentPanel = 2;
constexpr const char* kNoBreakSpace = "\xC2\xA0";
constexpr const char* kHtmlEmpty = "&nbsp";

std::vector<TColumn*> VisibleColumns(TQVRDBGrid* grid)
{
    std::vector<TColumn*> columns;
    TDBGridColumns* all = grid->Columns();
    for (int i = 0; i < all->Count(); ++i)
        if (all->Items(i)->Visible())
            columns.push_back(all->Items(i));
    return columns;
}

// Each column's share of the summed widths in whole percents. Columns that are all zero wide
// share the page equally.
std::vector<int> ColumnPercents(const std::vector<TColumn*>& columns)
{
    long long sum = 0;
    for (TColumn* column : columns)
        sum += column->Width();
    std::vector<int> percents;
    for (TColumn* column : columns)
        percents.push_back(sum > 0 ? static_cast<int>(column->Width() * 100LL / sum)
                                   : static_cast<int>(100 / columns.size()));
    return percents;
}

String ReplaceAll(String text, const String& from, const String& to)
{
    for (std::size_t at = text.find(from); at != String::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Walks the rows the list shows with its controls held still, writing each and showing the
// percent done; leaves the list on the row it was on.
void WalkExportRows(Tramka_lista_frame& frame, const std::function<void(int row)>& writeRow)
{
    TQVRADODataSet* list = frame.Lista;
    TStatusBar* statusBar = frame.StatusBar;
    const bool active = list->Active();
    TBookmark bookmark;
    if (active)
        bookmark = list->GetBookmark();
    list->DisableControls();
    frame.busy = true;
    TScopeExit back([&] {
        try {
            if (active && list->Active() && list->BookmarkValid(bookmark))
                list->GotoBookmark(bookmark);
        } catch (...) {
        }
        list->FreeBookmark(bookmark);
        frame.busy = false;
        list->EnableControls();
    });

    if (!active)
        return;
    if (!list->IsEmpty())
        list->First();
    TStatusPanel* percentPanel = statusBar->Panels()->Items(kPercentPanel);
    double shown = -1;
    for (int j = 0; j < list->RecordCount(); ++j) {
        writeRow(j);
        const double p = j * 100.0 / list->RecordCount();
        if (static_cast<long long>(p) != static_cast<long long>(shown)) {
            percentPanel->SetText(IntToStr(static_cast<int>(p)));
            statusBar->Repaint();
        }
        shown = p;
        list->Next();
    }
}

}  // namespace

void Tramka_lista_frame::zapiszClick(TObject*)
{
    StatusBar->Panels()->Items(kTextPanel)->SetText(GetResourceText("Resstrings_IDS_zapisywanie"));
    typeAheadText.clear();

    TScopeExit reset([this] {
        TStatusPanel* percent = StatusBar->Panels()->Items(kPercentPanel);
        // A changed text repaints the panel, so the bar of the last export goes away.
        if (percent->Text() == "0")
            percent->SetText("0.0001");
        percent->SetText("0");
        busy = false;
        Lista->EnableControls();
        exporting = false;
        StatusBar->Repaint();
        StatusBar->Panels()->Items(kTextPanel)->SetText("");
    });

    SD->SetFileName(ReplaceAll(title, "/", " "));
    if (!SD->Execute())
        return;
    const String fileName = SD->FileName();

    if (FileExists(fileName)) {
        const int answer = AppMessageBoxHwnd(Handle(), GetResourceText("Resstrings_IDS_plik_istnieje_czy_nadpisac"),
                                             MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDNO) {
            pzapisz->Click();
            return;
        }
        if (answer != IDYES)
            return;
        // The platform's delete, so a file another program holds open is refused as on Windows.
        if (!DeleteFileW(win::Utf8ToUtf16(fileName).c_str())) {
            AppMessageBoxHwnd(Handle(), GetResourceText("Resstrings_IDS_nie_mozna_nadpisac"), MB_ICONWARNING | MB_OK);
            return;
        }
    }

    exporting = true;
    const String ending = fileName.size() >= 3 ? fileName.substr(fileName.size() - 3) : String();
    if (ending == "csv")
        ExportCsv(fileName);
    else if (ending == "tml")
        ExportHtml(fileName);
}

int Tramka_lista_frame::ExportCsv(const String& fileName)
{
    const std::vector<TColumn*> columns = VisibleColumns(ListaGrid);
    TStringList lines;
    lines.Add(title);
    String captions;
    for (TColumn* column : columns)
        captions += column->Title()->Caption() + ";";
    lines.Add(captions);
    lines.Add("");

    WalkExportRows(*this, [&](int) {
        String line;
        for (TColumn* column : columns) {
            TField* field = column->Field();
            String value;
            if (!field) {
                // A column without its field in the data set has nothing to show.
            } else if (checkBoxColumns.IndexOf(column->FieldName()) >= 0) {
                value = !field->IsNull() && field->AsInteger() != 0 ? yesText : noText;
            } else {
                value = field->DisplayText();
                // Only the first: a thousands separator further on stays.
                if (std::size_t at = value.find(kNoBreakSpace); at != String::npos)
                    value.erase(at, 2);
            }
            line += value + ";";
        }
        lines.Add(ReplaceAll(line, "\r\n", " "));
    });

    lines.SaveToFile(fileName, TEncoding::ANSI());
    return 1;
}

int Tramka_lista_frame::ExportHtml(const String& fileName)
{
    const std::vector<TColumn*> columns = VisibleColumns(ListaGrid);
    const std::vector<int> percents = ColumnPercents(columns);
    TStringList lines;
    lines.Add("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">");
    lines.Add("<HTML>");
    lines.Add("<HEAD>");
    lines.Add("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=win-1250\" />");
    lines.Add("<TITLE>" + title + "</TITLE>");
    lines.Add("</HEAD>");
    lines.Add("<BODY LANG=\"pl-PL\" TEXT=\"#000000\">");
    lines.Add("<TABLE WIDTH=100% BORDER=0 BORDERCOLOR=\"#000080\" CELLPADDING=0 CELLSPACING=0>");
    lines.Add("<TR>");
    lines.Add("<TH COLSPAN=" + IntToStr(static_cast<int>(columns.size())) +
              " WIDTH=100% VALIGN=TOP BGCOLOR=\"#919191\">");
    lines.Add("<P ALIGN=CENTER STYLE=\"text-decoration: none\"><FONT COLOR=\"#000000\">"
              "<FONT FACE=\"Times, serif\"><FONT SIZE=5 STYLE=\"font-size: 20pt\"><I><B>" +
              title + "</B></I></FONT></FONT></FONT></P>");
    lines.Add("</TH>");
    lines.Add("</TR>");
    lines.Add("<TR VALIGN=TOP>");
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const String caption = columns[i]->Title()->Caption();
        lines.Add("<TH WIDTH=" + IntToStr(percents[i]) + "% BGCOLOR=\"#DCDCDC\">");
        lines.Add("<P ALIGN=CENTER STYLE=\"text-decoration: none\"><FONT COLOR=\"#000000\">"
                  "<FONT FACE=\"Times, serif\"><FONT SIZE=3><I><B>" +
                  (caption.empty() ? String(kHtmlEmpty) : caption) + "</B></I></FONT></FONT></FONT></P>");
        lines.Add("</TH>");
    }
    lines.Add("</TR>");

    WalkExportRows(*this, [&](int row) {
        const char* background = row % 2 == 0 ? "#FFFFFF" : "#F0F0F0";
        lines.Add("<TR>");
        for (std::size_t i = 0; i < columns.size(); ++i) {
            TField* field = columns[i]->Field();
            String value = field ? field->Text() : String();
            if (value.empty())
                value = kHtmlEmpty;
            else if (checkBoxColumns.IndexOf(columns[i]->FieldName()) >= 0)
                value = field->AsInteger() != 0 ? yesText : noText;
            lines.Add("<TD WIDTH=" + IntToStr(percents[i]) + "% VALIGN=TOP BGCOLOR=\"" + background + "\">");
            lines.Add("<P ALIGN=CENTER STYLE=\"font-style: normal; font-weight: medium; text-decoration: none\">");
            lines.Add("<FONT COLOR=\"#000000\"><FONT FACE=\"Times, serif\"><FONT SIZE=3>" + value +
                      "</FONT></FONT></FONT></P>");
            lines.Add("</TD>");
        }
        lines.Add("</TR>");
    });

    lines.Add("</TABLE>");
    lines.Add("</BODY>");
    lines.SaveToFile(fileName, TEncoding::Unicode());
    return 1;
}
