// The date range of the filter bar: the preset list and how each preset computes its two dates,
// the date column the range applies to (and its place in the command text), the two pickers.
#include "ramka/ramka_lista_fr.h"

#include <algorithm>

namespace {

// Pairs a preset's code with the resource key of its caption. The code is what zakres_datChange
// switches on and what datePresetCode remembers; the position in the list carries no meaning.
struct TDatePreset {
    int code;
    const char* key;
};

// Codes 1 to 12 are used as a number of months in zakres_datChange. 90 has no case there and falls
// to the default, which removes both bounds.
constexpr TDatePreset kLastMonths[] = {
    {1, "Resstrings_IDS_ost_miesiac"},   {2, "Resstrings_IDS_ost_2_miesiace"},
    {3, "Resstrings_IDS_ost_3_miesiace"}, {6, "Resstrings_IDS_ost_6_miesiace"},
    {12, "Resstrings_IDS_ost_12_miesiace"}, {90, "Resstrings_IDS_StartKYV__main_unit__tbtnShowAll"},
};

// These are offered only in the full form; in the short form the single entry with code 100 stands
// in their place.
constexpr TDatePreset kFullForm[] = {
    {110, "Resstrings_IDS_DzienDzisiejszy"}, {120, "Resstrings_IDS_DzienWczorajszy"},
    {130, "Resstrings_IDS_BiezacyTydzien"},  {140, "Resstrings_IDS_PoprzedniTydzien"},
    {150, "Resstrings_IDS_BiezacyMiesiac"},  {160, "Resstrings_IDS_PoprzedniMiesiac"},
    {170, "Resstrings_IDS_BiezacyKwartal"},  {180, "Resstrings_IDS_BiezacyRok"},
    {200, "Resstrings_IDS_Nastepne_2_dni"},  {210, "Resstrings_IDS_Nastepne_7_dni"},
    {220, "Resstrings_IDS_Nastepne_14_dni"},
};

// The code travels as the item's object, so it can be read back whatever the language of the
// caption or the order of the items.
void AddPreset(TStrings* items, const TDatePreset& preset)
{
    items->AddObject(GetResourceText(preset.key), IntegerObject(preset.code));
}

}  // namespace

// Rebuilds the list from nothing, so a caller that wants a preset selected must select it again
// afterwards. The Tag records which form is loaded: 1 for short, 0 for full.
void Tramka_lista_frame::FillDatePresets(bool shortForm)
{
    TStrings* items = zakres_dat->Items();
    items->Clear();
    AddPreset(items, {0, "Resstrings_IDS_Kolvarine__jakie_pliki_unit__GroupBox2"});
    if (IsAppVersion2())
        AddPreset(items, {80, "Resstrings_IDS_Zakres_kontroli"});
    for (const TDatePreset& preset : kLastMonths)
        AddPreset(items, preset);
    if (shortForm) {
        AddPreset(items, {100, "Resstrings_IDS_Wiecej_od_duzej"});
    } else {
        for (const TDatePreset& preset : kFullForm)
            AddPreset(items, preset);
    }
    zakres_dat->Tag = shortForm ? 1 : 0;
}

// Selects by code and runs the change handler itself, with a null sender so that the list is not
// reloaded. A code absent from the present form, such as 130 in the short one, changes nothing.
void Tramka_lista_frame::SelectDatePreset(int code)
{
    TStrings* items = zakres_dat->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (ObjectInteger(items->Objects(i)) == code) {
            zakres_dat->SetItemIndex(i);
            zakres_datChange(nullptr);
            return;
        }
}

void Tramka_lista_frame::zakres_datChange(TObject* sender)
{
    const int index = zakres_dat->ItemIndex();
    if (index < 0)
        return;
    const int code = static_cast<int>(ObjectInteger(zakres_dat->Items()->Objects(index)));

    if (code == 100) {
        // "More": the full list, dropped down, with the preset in force still selected.
        FillDatePresets(false);
        // Code 100 returns before datePresetCode is stored, so this is still the preset that was
        // in force. If it is not in the full list, selected stays -1 and nothing is selected.
        if (datePresetCode >= 0) {
            int selected = -1;
            TStrings* items = zakres_dat->Items();
            for (int i = 0; i < items->Count() && selected < 0; ++i)
                if (ObjectInteger(items->Objects(i)) == datePresetCode)
                    selected = i;
            zakres_dat->SetItemIndex(selected);
        }
        zakres_dat->SetDroppedDown(true);
        return;
    }

    // Kept to tell at the end whether the preset really moved the range; picking one that gives
    // the same dates does not reload.
    const TDateTime oldFrom = okres_od->DateTime();
    const TDateTime oldTo = okres_do->DateTime();
    // The pickers are locked for computed ranges; only code 0 opens them again, leaving the dates
    // as they were for the user to edit.
    okres_od->SetEnabled(false);
    okres_do->SetEnabled(false);
    ktora_data->SetEnabled(true);
    const TDateTime today = Date();
    WORD year = 0, month = 0, day = 0;
    DecodeDate(today, year, month, day);
    // A fraction of a day: 0.99999 of 86400 seconds is 86399.1, so a range ends at 23:59:59 of its
    // last day and does not touch the next.
    constexpr double kEndOfDay = 0.99999;
    const TDateTime firstOfMonth = EncodeDate(year, month, 1);
    // Weeks run Monday to Sunday; DayOfWeek numbers Sunday 1.
    const int weekday = DayOfWeek(today);
    // Gives the Monday of the current week. On a Wednesday weekday is 4 and 2 days are taken off;
    // Sunday, being 1, would come out as the following Monday and so goes back 6 days.
    const TDateTime weekStart = weekday == 1 ? today - 6 : today - (weekday - 2);

    auto setRange = [this](TDateTime from, TDateTime to) {
        okres_od->SetDateTime(from);
        okres_do->SetDateTime(to);
    };

    switch (code) {
    case 0:
        okres_od->SetEnabled(true);
        okres_do->SetEnabled(true);
        break;
    case 1:
    case 2:
    case 3:
    case 6:
    case 12:
        // The current month counts as one of the months: code 3 in May goes back two and starts on
        // 1 March. The end date 0 leaves the range open.
        setRange(IncMonth(firstOfMonth, -(code - 1)), 0);
        break;
    case 80: {
        TDateTime from = 0;
        TDateTime to = 0;
        // Without a control period the answer differs from 1 and the previous dates stay.
        if (GetCompanyControlPeriod(from, to, Lista->Connection()) == 1)
            setRange(from, DateOf(to) + kEndOfDay);
        break;
    }
    case 110:
        setRange(today, today + kEndOfDay);
        break;
    case 120:
        setRange(today - 1, today - 1 + kEndOfDay);
        break;
    case 130:
        setRange(weekStart, weekStart + 6 + kEndOfDay);
        break;
    case 140:
        setRange(weekStart - 7, weekStart - 7 + 6 + kEndOfDay);
        break;
    case 150:
        // The first of the next month less one day is the last day of this one, whatever its
        // length.
        setRange(firstOfMonth, IncMonth(firstOfMonth, 1) - 1 + kEndOfDay);
        break;
    case 160: {
        const TDateTime from = IncMonth(firstOfMonth, -1);
        setRange(from, IncMonth(from, 1) - 1 + kEndOfDay);
        break;
    }
    case 170: {
        // Integer division finds the quarter's first month: for August (8 - 1) / 3 is 2, and 2 * 3
        // + 1 gives July. Three months on, less a day, is 30 September.
        const TDateTime from = EncodeDate(year, ((month - 1) / 3) * 3 + 1, 1);
        setRange(from, IncMonth(from, 3) - 1 + kEndOfDay);
        break;
    }
    case 180:
        setRange(EncodeDate(year, 1, 1), EncodeDate(year, 12, 31) + kEndOfDay);
        break;
    case 200:
        // Today is the first of the days counted, so two days add 1, seven add 6 and fourteen add
        // 13.
        setRange(today, today + 1 + kEndOfDay);
        break;
    case 210:
        setRange(today, today + 6 + kEndOfDay);
        break;
    case 220:
        setRange(today, today + 13 + kEndOfDay);
        break;
    default:
        // "Everything" and any unknown code: no bounds, and no date column to choose.
        setRange(0, 0);
        ktora_data->SetEnabled(false);
        break;
    }
    datePresetCode = code;

    // Only the user's pick reloads; set-up and the settings reader open the list once afterwards.
    if ((okres_od->DateTime() != oldFrom || okres_do->DateTime() != oldTo) && sender)
        odswiezClick(bOkres_zastosuj);
    ListaGrid->SetHeight(ListaGrid->Height() + 1);
    ListaGrid->SetHeight(ListaGrid->Height() - 1);
}

// Finds the column compared with the start parameter and puts fieldName in its place throughout
// the text after the first lower-case "where". In "where d.data >= :okres_od" the current column
// is "d.data". Without a "where", a start marker or a new name the command text stays as it is.
void Tramka_lista_frame::SwitchDateColumn(const String& fieldName)
{
    const String text = Lista->CommandText();
    const std::size_t where = text.find("where");
    if (where == String::npos)
        return;
    // The head keeps "where" and the character right after it.
    const std::size_t split = std::min(text.size(), where + 6);
    // The head is put back untouched, so the select list keeps its columns even where they bear
    // the replaced name.
    const String head = text.substr(0, split);
    String tail = text.substr(split);

    auto textBefore = [&tail](const char* marker) {
        const std::size_t at = tail.find(marker);
        return at == String::npos ? String() : tail.substr(0, at);
    };
    // The parameter may be written with a colon or with an at sign; the second spelling is tried
    // only when the first yields nothing.
    String before = textBefore(">= :okres_od");
    if (before.empty())
        before = textBefore(">= @okres_od");

    // The column ends one character before the marker (its single separator) and starts after
    // a blank, line feed, tab or parenthesis; a table qualifier stays part of it.
    String current;
    // Two characters are the least that can hold a one-letter column and its separator; anything
    // shorter would make end negative.
    if (before.size() >= 2) {
        // For "d.data " the size is 7 and end is 5, the last letter. The scan stops at -1 when no
        // delimiter precedes the name, so the name is taken from position 0.
        const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(before.size()) - 2;
        std::ptrdiff_t q = end;
        auto delimiter = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '(' || c == ')'; };
        while (q >= 0 && !delimiter(before[static_cast<std::size_t>(q)]))
            --q;
        current = before.substr(static_cast<std::size_t>(q + 1), static_cast<std::size_t>(end - q));
    }

    if (!current.empty() && !fieldName.empty()) {
        String replaced;
        std::size_t from = 0;
        // The search resumes after the replaced name in the old tail, so a new name that contains
        // the old one is not replaced again and the loop ends.
        for (std::size_t at; (at = tail.find(current, from)) != String::npos; from = at + current.size())
            replaced += tail.substr(from, at - from) + fieldName;
        replaced += tail.substr(from);
        tail = replaced;
    }
    // Setting the text parses the parameters anew; an unchanged text keeps them as they are.
    if (head + tail != text)
        Lista->SetCommandText(head + tail);
}

// Fills the choice once; a list that already has items is left alone. dateColumnFields and the
// items of ktora_data are added to in step, and ktora_dataChange relies on the same index meaning
// the same column in both.
void Tramka_lista_frame::FillDateColumns()
{
    if (ktora_data->Items()->Count() > 0)
        return;
    dateColumnFields.Clear();
    TDBGridColumns* columns = ListaGrid->Columns();
    // Only a column with a caption in the grid can be offered; an empty answer makes offer skip
    // the field.
    auto titleOf = [columns](const String& name) {
        for (int i = 0; i < columns->Count(); ++i) {
            TColumn* column = columns->Items(i);
            if (SameText(column->FieldName(), name) && !column->Title()->Caption().empty())
                return column->Title()->Caption();
        }
        return String();
    };
    const String prefix = GetResourceText("Resstrings_IDS_wedlug_skrot") + " ";
    auto offer = [&](const String& name) {
        const String caption = titleOf(name);
        if (caption.empty())
            return;
        dateColumnFields.Add(name);
        ktora_data->Items()->Add(prefix + (StartsStr("Resstrings_IDS_", caption) ? GetResourceText(caption) : caption));
    };
    if (Lista->FieldCount() > 0) {
        for (int i = 0; i < Lista->FieldCount(); ++i) {
            TField* field = Lista->Fields()->Fields(i);
            // Lookup and calculated fields get their values on the client, so the command text
            // could not filter by them.
            if (field->DataType() == ftDateTime && field->FieldKind() != fkLookup && !field->Calculated())
                offer(field->FieldName());
        }
    } else {
        // With no field objects to go through, the field definitions supply the names and types
        // instead.
        TFieldDefs* definitions = Lista->FieldDefs();
        for (int i = 0; i < definitions->Count(); ++i)
            if (definitions->Items(i)->DataType() == ftDateTime)
                offer(definitions->Items(i)->Name());
    }

    if (ktora_data->Items()->Count() == 0)
        return;
    if (ktora_data->ItemIndex() < 0) {
        // The first column is the fallback when the requested one is not among those offered.
        int selected = 0;
        for (int i = 0; i < dateColumnFields.Count(); ++i)
            if (dateColumnFields[i] == requestedDateColumn) {
                selected = i;
                break;
            }
        ktora_data->SetItemIndex(selected);
    }
    // A single column leaves nothing to choose, so the box is hidden and the panel laid out again
    // without it.
    if (ktora_data->Items()->Count() == 1) {
        ktora_data->SetVisible(false);
        pPanelFiltry->AlignControls();
    }
}

void Tramka_lista_frame::ktora_dataChange(TObject*)
{
    const int index = ktora_data->ItemIndex();
    if (index < 0 || index >= dateColumnFields.Count())
        return;
    dateColumnName = dateColumnFields[index];
    // Remembered as the requested column too, so that filling the choice again would select the
    // user's pick.
    requestedDateColumn = dateColumnName;
    odswiezClick(bOkres_zastosuj);
}

void Tramka_lista_frame::ktora_dataClick(TObject*) { odswiezClick(bOkres_zastosuj); }
void Tramka_lista_frame::ktora_dataDropDown(TObject*) { FitComboDropDownWidth(ktora_data); }

// Leaving one picker (or closing its calendar) with the range reversed pulls the other end to the
// same day; an open end stays open.
void Tramka_lista_frame::okres_odExit(TObject*)
{
    // The cast drops the time of day, so an end of 0 counts as open and is not moved. With 10 May
    // left in the start and 3 May in the end, the end becomes 10 May.
    if (okres_od->DateTime() > okres_do->DateTime() && static_cast<int>(okres_do->DateTime()) > 0)
        okres_do->SetDate(okres_od->Date());
}

void Tramka_lista_frame::okres_doExit(TObject*)
{
    // Here the end wins: the same two dates bring the start back to 3 May.
    if (okres_od->DateTime() > okres_do->DateTime() && static_cast<int>(okres_do->DateTime()) > 0)
        okres_od->SetDate(okres_do->Date());
}

void Tramka_lista_frame::okres_odKeyDown(TObject*, WORD& key, TShiftState)
{
    if (key == 13)
        odswiezClick(bOkres_zastosuj);
}

// Editing a date only enables the apply button; the list is not reloaded from here.
void Tramka_lista_frame::okres_Change(TObject*) { bOkres_zastosuj->SetEnabled(true); }
