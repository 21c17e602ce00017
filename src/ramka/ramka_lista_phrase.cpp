// Phrase search: a text looked for in the chosen columns of the loaded rows. The phrase becomes a
// condition in the data set's filter syntax, handed to the filter collector, so it works together
// with the column value filters without asking the server again.
#include "ramka/ramka_lista_fr.h"

#include <cctype>

#include "vcl/sysutils.h"

namespace {

constexpr const char* kAllColumnsItem = "btnSzukajWszystkie";
constexpr const char* kResourceKeyPrefix = "Resstrings_IDS_";

// Only plain decimal digits count: a sign, a blank or a letter makes the phrase a text.
bool ParsePhraseNumber(const String& phrase, int& n)
{
    if (phrase.empty())
        return false;
    for (unsigned char c : phrase)
        if (!std::isdigit(c))
            return false;
    return TryStrToInt(phrase, n);
}

bool IsSearchableType(TFieldType type) { return type == ftString || type == ftWideString || type == ftInteger; }

}  // namespace

String Tramka_lista_frame::GetExtraSearchCondition(const String&) { return String(); }

void Tramka_lista_frame::ApplyPhraseSearch()
{
    const String boxText = szukany_tekst->Text();
    // An italic box shows the edit's hint text, not something the user typed.
    const bool used = !boxText.empty() && !szukany_tekst->Font()->Italic();

    String condition;
    if (used) {
        int n = 0;
        const bool numeric = ParsePhraseNumber(boxText, n);
        // Doubled quotes keep the phrase inside the filter's text literal.
        const String phrase = StringReplace(boxText, "'", "''", rfReplaceAll);
        bool integerColumnMet = false;
        for (int i = 0; i < searchColumns.Count(); ++i) {
            const String& entry = searchColumns[i];
            String piece;
            if (!entry.empty() && entry[0] == '#') {
                integerColumnMet = true;
                if (numeric)
                    piece = entry.substr(1) + "=" + IntToStr(n);
            } else {
                piece = entry + " like '%" + phrase + "%' ";
            }
            if (piece.empty())
                continue;
            if (!condition.empty())
                condition += " or ";
            condition += piece;
        }
        condition += GetExtraSearchCondition(phrase);
        if (!condition.empty())
            condition = "(" + condition + ")";
        else if (integerColumnMet)
            condition = "(id=0)";
        filterCollector->SetSearchText(boxText);
    } else {
        filterCollector->SetSearchText(String());
    }

    filterCollector->SetFilterText(condition);
    filterCollector->Apply();
    if (!fullyLoaded)
        rowMarks.Clear();

    ShowRecordCount();
    ListaGrid->SetHeight(ListaGrid->Height() + 1);
    ListaGrid->SetHeight(ListaGrid->Height() - 1);
    if (Lista->State() == dsBrowse)
        StatusBar->Panels()->Items(1)->SetText(GetResourceText("Resstrings_IDS_Ilosc_rekordow") +
                                               IntToStr(Lista->RecordCount()));
    if (UsesClientSummaries())
        CalculateSummaries();

    TMenuItem* items = pmWyszWgFrazy->Items();
    if (items->Count() > 0) {
        bool allColumnItemsTicked = true;
        for (int i = 1; i < items->Count(); ++i)
            if (!items->Items(i)->Checked())
                allColumnItemsTicked = false;
        bSzukany_tekst->SetImageIndex(items->Items(0)->Checked() || allColumnItemsTicked ? 3 : 4);
    }

    UpdateCommandState();
    bWyszWgFrazyZastosuj->SetEnabled(false);
}

void Tramka_lista_frame::RebuildSearchColumns()
{
    searchColumns.Clear();
    BuildSearchColumns(false);
}

void Tramka_lista_frame::BuildSearchColumns(bool fromMenu)
{
    TMenuItem* items = pmWyszWgFrazy->Items();
    if (fromMenu && items->Count() > 0 && !items->Items(0)->Checked()) {
        for (int i = 1; i < items->Count(); ++i) {
            TMenuItem* item = items->Items(i);
            if (item->Checked())
                searchColumns.Add((item->Tag != 0 ? "#" : "") + item->Name());
        }
        return;
    }

    TDBGridColumns* columns = ListaGrid->Columns();
    TFields* fields = Lista->Fields();
    for (int f = 0; f < fields->Count(); ++f) {
        TField* field = fields->Fields(f);
        if (field->Calculated() || field->FieldKind() == fkLookup || !IsSearchableType(field->DataType()))
            continue;
        const String upperName = UpperCase(field->FieldName());
        TColumn* shownBy = nullptr;
        for (int c = 0; c < columns->Count() && !shownBy; ++c)
            if (UpperCase(columns->Items(c)->FieldName()) == upperName)
                shownBy = columns->Items(c);
        if (!shownBy || !shownBy->Visible())
            continue;
        bool excluded = false;
        for (int e = 0; e < phraseExcludedFields.Count() && !excluded; ++e)
            excluded = UpperCase(phraseExcludedFields[e]) == upperName;
        if (excluded)
            continue;
        searchColumns.Add((field->DataType() == ftInteger ? "#" : "") + field->FieldName());
    }
}

void Tramka_lista_frame::BuildPhraseColumnMenu()
{
    TMenuItem* items = pmWyszWgFrazy->Items();
    TStringList ticked;
    for (int i = 1; i < items->Count(); ++i)
        if (items->Items(i)->Checked())
            ticked.Add(items->Items(i)->Name());
    for (int i = items->Count() - 1; i >= 1; --i)
        items->Delete(i);

    TDBGridColumns* columns = ListaGrid->Columns();
    for (int s = 0; s < searchColumns.Count(); ++s) {
        const String& entry = searchColumns[s];
        const bool integer = !entry.empty() && entry[0] == '#';
        const String name = integer ? entry.substr(1) : entry;
        String caption;
        const String upperName = UpperCase(name);
        for (int c = 0; c < columns->Count(); ++c)
            if (UpperCase(columns->Items(c)->FieldName()) == upperName) {
                caption = columns->Items(c)->Title()->Caption();
                break;
            }
        if (caption.rfind(kResourceKeyPrefix, 0) == 0)
            caption = GetResourceText(caption);
        if (Trim(caption).empty())
            continue;
        // Owned by the menu: field names are unique there, not among the frame's components.
        TMenuItem* item = New<TMenuItem>(pmWyszWgFrazy);
        item->SetName(name);
        item->Tag = integer ? 1 : 0;
        item->SetCaption(caption);
        item->SetChecked(ticked.IndexOf(name) >= 0);
        item->OnClick = [this](TObject* sender) { PhraseColumnMenuClick(dynamic_cast<TMenuItem*>(sender)); };
        items->Add(item);
    }

    if (items->Count() == 0)
        return;
    bool anyColumnTicked = false;
    for (int i = 1; i < items->Count(); ++i)
        anyColumnTicked = anyColumnTicked || items->Items(i)->Checked();
    if (!anyColumnTicked && !items->Items(0)->Checked())
        items->Items(0)->SetChecked(true);
}

void Tramka_lista_frame::PhraseColumnMenuClick(TMenuItem* item)
{
    if (!item)
        return;
    TMenuItem* items = pmWyszWgFrazy->Items();
    if (item->Checked()) {
        int tickedCount = 0;
        for (int i = 0; i < items->Count(); ++i)
            tickedCount += items->Items(i)->Checked() ? 1 : 0;
        if (tickedCount == 1)
            return;
    }
    item->SetChecked(!item->Checked());
    if (item->Name() == kAllColumnsItem) {
        if (item->Checked())
            for (int i = 0; i < items->Count(); ++i)
                if (items->Items(i) != item)
                    items->Items(i)->SetChecked(false);
    } else if (items->Count() > 0) {
        items->Items(0)->SetChecked(false);
    }
    searchColumns.Clear();
    BuildSearchColumns(true);
    ApplyPhraseSearch();
}

void Tramka_lista_frame::bWyszWgFrazyZastosujClick(TObject*) { ApplyPhraseSearch(); }
void Tramka_lista_frame::bSzukany_tekstClick(TObject*) { ApplyPhraseSearch(); }
void Tramka_lista_frame::btnSzukajWszystkieClick(TObject* sender)
{
    PhraseColumnMenuClick(dynamic_cast<TMenuItem*>(sender));
}

void Tramka_lista_frame::szukany_tekstKeyDown(TObject*, WORD& key, TShiftState)
{
    if (key == 13)
        ApplyPhraseSearch();
}

void Tramka_lista_frame::szukany_tekstChange(TObject*) { bWyszWgFrazyZastosuj->SetEnabled(true); }

void Tramka_lista_frame::szukany_tekstEnter(TObject*)
{
    CloseFilterDropDowns();
    TFont* font = szukany_tekst->Font();
    if (font->Italic()) {
        font->SetStyle(TFontStyles());
        szukany_tekst->SetText(String());
        font->SetColor(clWindowText);
    }
}
