// Printing the list through the host's report module: the report job, the report data file the
// template reads its rows from, and the call itself.
#include <cmath>
#include <cstdlib>

#include "hostapi/siblings.h"
#include "ramka/ramka_lista_fr.h"
#include "shared/Tautoreleaselock.h"
#include "shared/scope_exit.h"
#include "win/modules.h"

namespace {

// Grid pixels to report units; the report module was written against this single-precision value.
constexpr double kPrintScale = static_cast<double>(15.54401111602783203125f);
// A column starting this far right is beyond the page.
constexpr int kPageLimit = 62370;
// The template has this many value slots per row.
constexpr int kMaxPrintColumns = 25;

int ToReportUnits(double pixels) { return static_cast<int>(std::trunc(pixels * kPrintScale)); }

bool IsMarkColumn(const String& fieldName)
{
    return fieldName == "czy_zaznaczono" || fieldName == kRowMarkField;
}

// The first grid column that shows the field, hidden ones included; -1 when none.
int GridColumnOf(TQVRDBGrid* grid, const String& fieldName)
{
    TDBGridColumns* columns = grid->Columns();
    for (int i = 0; i < columns->Count(); ++i)
        if (SameText(columns->Items(i)->FieldName(), fieldName))
            return i;
    return -1;
}

// An integer setting of "YRB" as an absolute value; a missing or unreadable one reads as 0.
int AbsoluteSetting(const String& key)
{
    try {
        Variant v = GetVariable(key, "YRB");
        if (v.IsEmpty() || v.IsNull())
            return 0;
        return std::abs(v.AsInteger());
    } catch (...) {
        return 0;
    }
}

parm NamedParameter(const char* name, const String& value)
{
    parm p;
    p.name = UnicodeString(name);
    p.value = UnicodeString(value);
    return p;
}

String EscapeXml(String text)
{
    text = StringReplace(text, "&", "&amp;", rfReplaceAll);
    text = StringReplace(text, "<", "&lt;", rfReplaceAll);
    text = StringReplace(text, ">", "&gt;", rfReplaceAll);
    return StringReplace(text, "'", "&#39;", rfReplaceAll);
}

}  // namespace

String Tramka_lista_frame::FormatPrintValue(const String&, const String& value) { return value; }
String Tramka_lista_frame::GetPrintSummary() { return String(); }

void Tramka_lista_frame::podgladClick(TObject*) { DrukujListe(true); }

void Tramka_lista_frame::DrukujListe(bool preview)
{
    int answer = 0;
    try {
        answer = ChoosePrintColumns();
    } catch (...) {
        answer = 0;
    }

    ListaGrid->Refresh();
    const bool active = Lista->Active();
    TBookmark bookmark;
    if (active)
        bookmark = Lista->GetBookmark();
    ListaGrid->SetEnabled(false);
    Lista->DisableControls();
    busy = true;
    TScopeExit restore([&] {
        ListaGrid->SetEnabled(true);
        Lista->EnableControls();
        try {
            if (active && Lista->Active() && Lista->BookmarkValid(bookmark))
                Lista->GotoBookmark(bookmark);
        } catch (...) {
        }
        Lista->FreeBookmark(bookmark);
        busy = false;
        ListaGrid->Refresh();
    });

    try {
        TAutoReleaseLock lock;
        if (answer == 1)
            RunListReport(preview, reportOption, true);
        else if (answer == 2)
            RunListReport(preview, reportOption, false);
    } catch (...) {
        WriteDebugLog(__FILE__, "Tramka_lista_frame::DrukujListe", __LINE__, "CATCH");
    }
}

void Tramka_lista_frame::RunListReport(bool preview, int option, bool useChosenSet)
{
    if (!FileExists(HostPath("vorne\\Skrivos\\SYS_Q.rpt")))
        return;
    HMODULE reportModule = GetHostModuleHandle(HostPath("r_prism.dll"));
    if (!reportModule)
        return;
    auto runReport = win::GetProc<decltype(&_run_crystal_ext)>(reportModule, "_run_crystal_ext");
    if (!runReport)
        return;

    int fitCount = 0;
    crystal_param job = BuildReportJob(useChosenSet, fitCount);
    const String dataPath = HostPath("vorne\\Skrivos\\SYS_Q.xml");
    WriteReportData(fitCount, dataPath, useChosenSet);

    UnicodeString result;
    UnicodeString empty;
    int six = 6;
    runReport(&result, Parent(), Application, 0, job, option, preview, &empty, &six, 0, 0, 1, 0, 0, 0);
    DeleteFile(dataPath);
}

crystal_param Tramka_lista_frame::BuildReportJob(bool useChosenSet, int& fitCount)
{
    std::vector<SCheck> selected;
    CollectSelectedKeys(selected);
    const String tabsCaption = selected.size() == 1 ? String("PasteNewCaptionPrintPreview") : String();

    crystal_param job;
    job.report_file = UnicodeString(HostPath("vorne\\Skrivos\\SYS_Q.rpt"));
    const int dateSetting = AbsoluteSetting("daty_rap");
    const int userSetting = AbsoluteSetting("uzytk_rap");
    job.params.push_back(NamedParameter("@nazwa_programu", Application ? Application->Title() : String()));
    job.params.push_back(NamedParameter("@data_rap", IntToStr(dateSetting)));
    job.params.push_back(NamedParameter("@tytul", title));
    job.params.push_back(NamedParameter("@uzytk_rap", userSetting == 1 ? GetCurrentUserName() : String()));
    job.params.push_back(NamedParameter("@nazwa_pliku", title));
    job.params.push_back(NamedParameter("@nazwa_pliku2", PrintDateRangeText()));
    job.params.push_back(NamedParameter("@chrome_tabs_caption", tabsCaption));

    const bool summaries = UsesClientSummaries();
    THeaderSections* sections = PodsumowanieHeader->Sections();
    int x = ToReportUnits(10);
    int count = 0;
    fitCount = 0;
    for (const TPrintCandidate& candidate : PrintCandidates(useChosenSet)) {
        if (++count > kMaxPrintColumns)
            break;
        const int gridColumn = GridColumnOf(ListaGrid, candidate.fieldName);
        field_info info;
        info.key = UnicodeString("pole" + IntToStr(count));
        info.caption = UnicodeString(candidate.caption);
        // A chosen field that no grid column shows prints left-aligned.
        info.alignment =
            gridColumn < 0 ? 0 : static_cast<unsigned char>(ListaGrid->Columns()->Items(gridColumn)->Alignment());
        info.x = x;
        info.width = ToReportUnits(candidate.width);
        if (summaries && gridColumn >= 0 && ListaGrid->Columns()->Items(gridColumn)->Visible() &&
            gridColumn < sections->Count())
            info.summary = UnicodeString(sections->Items(gridColumn)->Text());
        if (x < kPageLimit) {
            fitCount = count;
        } else {
            info.caption = UnicodeString();
            info.summary = UnicodeString();
        }
        x = static_cast<int>(std::trunc((candidate.width + 2) * kPrintScale + x));
        job.fields.push_back(info);
    }

    const String summaryLine = GetPrintSummary();
    if (!summaryLine.empty()) {
        field_info info;
        info.key = UnicodeString("!podsumowanie");
        info.caption = UnicodeString(summaryLine);
        job.fields.push_back(info);
    }
    return job;
}

String Tramka_lista_frame::PrintDateRangeText()
{
    const bool fromVisible = okres_od->Visible();
    const bool toVisible = okres_do->Visible();
    if (!pPanelFiltry->Visible() || (!fromVisible && !toVisible))
        return String();
    const double fromDay = std::trunc(okres_od->Date());
    const double toDay = std::trunc(okres_do->Date());
    const bool fromSet = fromDay != 0;
    const bool toSet = toDay != 0;
    if (!fromSet && !toSet)
        return GetResourceText("Resstrings_IDS_DrukujTrAll");

    String text;
    if (fromVisible && fromSet) {
        if (!toSet)
            text += GetResourceText("Resstrings_IDS_Kolvarine__drukuj_czas_pracy_unit__Label4") + " ";
        text += FormatDateTime("dd-MM-yyyy", fromDay);
    }
    if (toVisible && toSet) {
        if (!text.empty())
            text += " - ";
        if (!fromSet)
            text += GetResourceText("Resstrings_IDS_Kolvarine__drukuj_czas_pracy_unit__Label3") + " ";
        text += FormatDateTime("dd-MM-yyyy", toDay);
    }
    return text.empty() ? text : "- " + text;
}

std::vector<Tramka_lista_frame::TPrintCandidate> Tramka_lista_frame::PrintCandidates(bool useChosenSet)
{
    std::vector<TPrintCandidate> candidates;
    if (useChosenSet) {
        for (const sData& entry : printColumns)
            if (entry.state != 0 && !IsMarkColumn(entry.fieldName))
                candidates.push_back({entry.fieldName, entry.caption, entry.width});
    } else {
        TDBGridColumns* columns = ListaGrid->Columns();
        for (int i = 0; i < columns->Count(); ++i) {
            TColumn* column = columns->Items(i);
            if (column->Visible() && !IsMarkColumn(column->FieldName()))
                candidates.push_back({column->FieldName(), column->Title()->Caption(), column->Width()});
        }
    }
    return candidates;
}

void Tramka_lista_frame::WriteReportData(int fitCount, const String& path, bool useChosenSet)
{
    std::vector<String> names;
    for (const TPrintCandidate& candidate : PrintCandidates(useChosenSet)) {
        if (static_cast<int>(names.size()) >= std::min(fitCount, kMaxPrintColumns))
            break;
        names.push_back(candidate.fieldName);
    }

    TStringList lines;
    lines.Add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    lines.Add("<xml>");
    for (Lista->First(); !Lista->Eof(); Lista->Next()) {
        String row = "<row>";
        for (int n = 1; n <= kMaxPrintColumns; ++n) {
            String value;
            if (n <= static_cast<int>(names.size())) {
                const String& name = names[static_cast<std::size_t>(n - 1)];
                TField* field = Lista->FieldByName(name);
                if (checkBoxColumns.IndexOf(name) < 0) {
                    value = EscapeXml(field->DisplayText());
                } else {
                    bool on = false;
                    if (!field->IsNull())
                        on = field->DataType() == ftBoolean ? field->AsBoolean() : field->AsInteger() >= 1;
                    value = on ? yesText : noText;
                }
                value = FormatPrintValue(name, value);
            }
            const String tag = "pole" + IntToStr(n);
            row += "<" + tag + ">" + value + "</" + tag + ">";
        }
        lines.Add(row + "</row>");
    }
    lines.Add("</xml>");
    lines.SaveToFile(path, TEncoding::UTF8());
}
