// Column summaries and the record count.
//
// Totals sit in the summary header, one section per grid column. Client totals are summed over
// the loaded rows; a derived list may instead build a summary query for the server and hand its
// result to ShowSummaryRow or ShowSummaryRows.
#include <cmath>
#include <utility>

#include "ramka/ramka_lista_fr.h"
#include "shared/funkcje.h"
#include "shared/scope_exit.h"
#include "vcl/clipbrd.h"

namespace {

// The variant type a summary goes by. Money and decimal fields hold doubles on this platform;
// they sum as the currency kind, as the server's fixed-point kinds do.
int SummaryVarType(TField* field)
{
    if (!field || field->IsNull())
        return varNull;
    if (dynamic_cast<TCurrencyField*>(field) || dynamic_cast<TBCDField*>(field))
        return varCurrency;
    return VarType(field->Value());
}

constexpr int kCustomNumericVarType = 271;

bool IsClientSummable(int varType)
{
    switch (varType) {
    case varSmallint:
    case varInteger:
    case varBoolean:
    case varSingle:
    case varDouble:
    case varCurrency:
    case kCustomNumericVarType:
    case varDate: return true;
    default: return false;
    }
}

// The field's own display format when it is numeric and has one, else "0.00".
String NumberFormat(TField* field)
{
    if (auto* numeric = dynamic_cast<TNumericField*>(field))
        if (!numeric->DisplayFormat().empty())
            return numeric->DisplayFormat();
    return "0.00";
}

THeaderSection* SectionAt(THeaderControl* header, int index)
{
    THeaderSections* sections = header->Sections();
    return index >= 0 && index < sections->Count() ? sections->Items(index) : nullptr;
}

void SetSectionText(THeaderControl* header, int index, const String& text)
{
    if (THeaderSection* section = SectionAt(header, index))
        section->SetText(text);
}

String SectionText(THeaderControl* header, int index)
{
    THeaderSection* section = SectionAt(header, index);
    return section ? section->Text() : String();
}

}  // namespace

String Tramka_lista_frame::BuildSummarySql(const String& listSql, const std::vector<String>& columns,
                                           const String& condition)
{
    if (!UsesClientSummaries())
        return listSql;
    String part;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const String& name = columns[i];
        if (i > 0)
            part = "," + part;
        if (name == "czas_trw")
            part = "cast(sum(cast(" + name + " as float)) as datetime) as " + name + " " + part;
        else
            part = "sum(" + name + ") as " + name + " " + part;
    }
    const std::size_t from = listSql.find("from");
    // Nothing to sum over without a FROM clause.
    if (from == String::npos)
        return listSql;
    String text = "select " + part + listSql.substr(from);
    const std::size_t orderBy = text.find("order by");
    if (orderBy != String::npos)
        text.erase(orderBy);
    if (!condition.empty()) {
        if (text.find("where") != String::npos)
            text += " and (" + condition + ") ";
        else
            text += " where " + condition + " ";
    }
    return text;
}

void Tramka_lista_frame::ShowSummaryRow(TDataSet* dataSet)
{
    OpenDataSetWithRetry(dataSet);
    if (!dataSet->Active())
        return;
    TScopeExit close([dataSet] { dataSet->Close(); });
    CopyDisplayFormats(dataSet, Lista);
    summarySections.resize(summaryColumns.size(), -1);
    for (std::size_t i = 0; i < summaryColumns.size(); ++i) {
        const String& name = summaryColumns[i];
        const int column = FindColumnByField(name, false);
        if (column < 0)
            continue;
        SetSectionText(PodsumowanieHeader, column, AddSummaryValue(name, dataSet->FindField(name), "0"));
        summarySections[i] = column;
    }
}

void Tramka_lista_frame::ShowSummaryRows(TDataSet* dataSet)
{
    OpenDataSetWithRetry(dataSet);
    if (!dataSet->Active())
        return;
    TScopeExit close([dataSet] { dataSet->Close(); });
    dataSet->DisableControls();
    TScopeExit enable([dataSet] { dataSet->EnableControls(); });
    dataSet->First();
    summarySections.resize(summaryColumns.size(), -1);
    const int rows = dataSet->RecordCount();
    for (int row = 0; row < rows; ++row) {
        for (std::size_t i = 0; i < summaryColumns.size(); ++i) {
            const String& name = summaryColumns[i];
            const int column = FindColumnByField(name, false);
            if (column < 0)
                continue;
            SetSectionText(PodsumowanieHeader, column,
                           AddSummaryValue(name, dataSet->FindField(name), SectionText(PodsumowanieHeader, column)));
            summarySections[i] = column;
        }
        dataSet->Next();
    }
}

void Tramka_lista_frame::ShowRecordCount()
{
    TStatusPanel* panel = StatusBar->Panels()->Items(1);
    if (!Lista->Active()) {
        panel->SetText("");
        return;
    }
    String text = GetResourceText("Resstrings_IDS_Ilosc_rekordow");
    const int marked = rowMarks.CountChecked();
    if (rowMarksEnabled && marked > 1)
        text += IntToStr(marked) + "/";
    panel->SetText(text + IntToStr(Lista->RecordCount()));
}

String Tramka_lista_frame::FormatSummaryText(const String& text, const String&) { return text; }

String Tramka_lista_frame::FormatSummaryTotal(const String& fieldName, int varType, double total, const String& text)
{
    switch (varType) {
    case varSmallint:
    case varInteger:
    case varBoolean: return IntToStr(StrToInt(text) + static_cast<std::int64_t>(std::trunc(total)));
    case varSingle:
    case varDouble:
    case varCurrency:
    case kCustomNumericVarType:
        return FormatFloat(NumberFormat(Lista->FindField(fieldName)), StrToFloat(text) + total);
    case varDate: {
        TDateTime value(total);
        RoundToWholeMinute(value, true);
        const int days = static_cast<int>(std::trunc(value.Val())) - 2;
        String dayWord;
        if (fieldName == "czas_trw")
            dayWord = "d";
        else if (days > 1)
            dayWord = GetResourceText("Resstrings_IDS_Dni");
        else if (days == 1)
            dayWord = GetResourceText("Resstrings_IDS_Dzien");
        const String time = FormatDateTime("hh:nn", value);
        return days <= 0 ? time : IntToStr(days) + " " + dayWord + " " + time;
    }
    default: return String();
    }
}

String Tramka_lista_frame::AddSummaryValue(const String&, TField* field, const String& text)
{
    const int varType = SummaryVarType(field);
    switch (varType) {
    case varSmallint:
    case varInteger:
    case varBoolean: return IntToStr(static_cast<std::int64_t>(field->Value().AsInteger()) + StrToInt(text));
    case varSingle:
    case varDouble:
    case varCurrency: return FormatFloat(NumberFormat(field), StrToFloat(text) + field->Value().AsDouble());
    case varDate: {
        const TDateTime value = field->AsDateTime();
        const int days = static_cast<int>(std::trunc(value.Val())) - 2;
        const String time = FormatDateTime("hh:nn", value);
        return days < 1 ? time : IntToStr(days) + " " + GetResourceText("Resstrings_IDS_Dni") + " " + time;
    }
    default: return String();
    }
}

void Tramka_lista_frame::CalculateSummaries()
{
    if (!UsesClientSummaries())
        return;
    const int columnCount = ListaGrid->Columns()->Count();
    for (int i = 0; i < columnCount; ++i)
        SetSectionText(PodsumowanieHeader, i, "");
    if (!Lista->Active())
        return;

    struct TTotal {
        double sum = 0;
        int varType = varNull;
        TField* field = nullptr;
    };
    std::vector<TTotal> totals(summaryColumns.size());
    {
        TListRowWalk walk(*this);

        for (std::size_t i = 0; i < summaryColumns.size(); ++i)
            totals[i].field = Lista->FindField(summaryColumns[i]);
        Lista->First();
        while (!Lista->Eof()) {
            for (TTotal& total : totals) {
                if (!total.field)
                    continue;
                if (total.varType == varNull)
                    total.varType = SummaryVarType(total.field);
                // Texts and kinds without a total are never read as numbers.
                if (!IsClientSummable(total.varType) || total.field->IsNull())
                    continue;
                if (total.varType == varDate) {
                    // Durations are day numbers from 2; the total keeps that form.
                    if (total.sum == 0)
                        total.sum += 2;
                    total.sum += total.field->Value().AsDouble() - 2;
                } else {
                    total.sum += total.field->Value().AsDouble();
                }
            }
            Lista->Next();
        }
    }

    summarySections.resize(summaryColumns.size(), -1);
    for (std::size_t i = 0; i < summaryColumns.size(); ++i) {
        const String& name = summaryColumns[i];
        const int column = FindColumnByField(name, false);
        if (column < 0)
            continue;
        const String text = FormatSummaryTotal(name, totals[i].varType, totals[i].sum, "0");
        SetSectionText(PodsumowanieHeader, column, FormatSummaryText(text, name));
        summarySections[i] = column;
    }
    ListaGrid->Repaint();
}

bool Tramka_lista_frame::UsesClientSummaries()
{
    return !summaryColumns.empty() && PodsumowanieHeader->Visible() && !summariesSuspended;
}

void Tramka_lista_frame::KopiujdoschowkaClick(TObject*)
{
    const TPoint point = pmPodsumowanie->PopupPoint();
    TWinControl* parent = PodsumowanieHeader->Parent();
    const int headerLeft =
        parent ? parent->ClientToScreen(TPoint{PodsumowanieHeader->Left(), 0}).X : PodsumowanieHeader->Left();
    THeaderSections* sections = PodsumowanieHeader->Sections();
    THeaderSection* hit = nullptr;
    for (int i = 0; i < sections->Count(); ++i) {
        THeaderSection* section = sections->Items(i);
        const int left = headerLeft + section->Left();
        if (point.X >= left && point.X <= left + section->Width())
            hit = section;
    }
    if (hit)
        Clipboard()->SetAsText(hit->Text());
}

void Tramka_lista_frame::HideSummaryHeader()
{
    pPanelDoRozPodsumowania->SetVisible(false);
    PodsumowanieHeader->SetVisible(false);
}

void Tramka_lista_frame::pPanelDoRozPodsumowaniaClick(TObject*)
{
    PodsumowanieHeader->SetVisible(!PodsumowanieHeader->Visible());
    if (PodsumowanieHeader->Visible())
        CalculateSummaries();
    ListaGrid->Repaint();
}

int Tramka_lista_frame::FindColumnByField(const String& fieldName, bool anyVisibility)
{
    TDBGridColumns* columns = ListaGrid->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TColumn* column = columns->Items(i);
        if (column->FieldName() == fieldName && (anyVisibility || column->Visible()))
            return i;
    }
    return -1;
}

int Tramka_lista_frame::FindSummarySection(const String& fieldName)
{
    for (std::size_t i = 0; i < summaryColumns.size(); ++i)
        if (summaryColumns[i] == fieldName)
            return i < summarySections.size() ? summarySections[i] : -1;
    return -1;
}

void Tramka_lista_frame::SwapSummarySections(int fromSection, int toSection)
{
    summarySections.resize(summaryColumns.size(), -1);
    // Found before either changes: the column that kept fromSection must not be taken for the
    // one that kept toSection.
    int fromOwner = -1;
    int toOwner = -1;
    for (std::size_t i = 0; i < summarySections.size(); ++i) {
        if (fromOwner < 0 && summarySections[i] == fromSection)
            fromOwner = static_cast<int>(i);
        else if (toOwner < 0 && summarySections[i] == toSection)
            toOwner = static_cast<int>(i);
    }
    if (fromOwner >= 0)
        summarySections[fromOwner] = toSection;
    if (toOwner >= 0)
        summarySections[toOwner] = fromSection;
    THeaderSection* from = SectionAt(PodsumowanieHeader, fromSection);
    THeaderSection* to = SectionAt(PodsumowanieHeader, toSection);
    if (from && to) {
        const String text = from->Text();
        from->SetText(to->Text());
        to->SetText(text);
    }
}

void Tramka_lista_frame::FollowSummarySection(int columnIndex)
{
    TDBGridColumns* columns = ListaGrid->Columns();
    if (columnIndex < 0 || columnIndex >= columns->Count())
        return;
    const int kept = FindSummarySection(columns->Items(columnIndex)->FieldName());
    if (kept >= 0 && kept != columnIndex)
        SwapSummarySections(kept, columnIndex);
}

void Tramka_lista_frame::ClearHiddenSummarySections()
{
    TDBGridColumns* columns = ListaGrid->Columns();
    for (int i = 0; i < columns->Count(); ++i)
        if (!columns->Items(i)->Visible())
            if (THeaderSection* section = SectionAt(PodsumowanieHeader, i))
                section->SetWidth(0);
}
