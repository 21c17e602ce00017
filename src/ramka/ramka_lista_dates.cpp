// The date range of the filter bar: the preset list, the date column, the two pickers.
//
// Not built yet: applying a preset only records its code (the dates stay as they are); the date
// column chooser stays empty and the command text's date column is never switched.
#include "ramka/ramka_lista_fr.h"

namespace {

struct TDatePreset {
    int code;
    const char* key;
};

constexpr TDatePreset kLastMonths[] = {
    {1, "Resstrings_IDS_ost_miesiac"},   {2, "Resstrings_IDS_ost_2_miesiace"},
    {3, "Resstrings_IDS_ost_3_miesiace"}, {6, "Resstrings_IDS_ost_6_miesiace"},
    {12, "Resstrings_IDS_ost_12_miesiace"}, {90, "Resstrings_IDS_StartKYV__main_unit__tbtnShowAll"},
};

constexpr TDatePreset kFullForm[] = {
    {110, "Resstrings_IDS_DzienDzisiejszy"}, {120, "Resstrings_IDS_DzienWczorajszy"},
    {130, "Resstrings_IDS_BiezacyTydzien"},  {140, "Resstrings_IDS_PoprzedniTydzien"},
    {150, "Resstrings_IDS_BiezacyMiesiac"},  {160, "Resstrings_IDS_PoprzedniMiesiac"},
    {170, "Resstrings_IDS_BiezacyKwartal"},  {180, "Resstrings_IDS_BiezacyRok"},
    {200, "Resstrings_IDS_Nastepne_2_dni"},  {210, "Resstrings_IDS_Nastepne_7_dni"},
    {220, "Resstrings_IDS_Nastepne_14_dni"},
};

void AddPreset(TStrings* items, const TDatePreset& preset)
{
    items->AddObject(GetResourceText(preset.key), IntegerObject(preset.code));
}

}  // namespace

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

void Tramka_lista_frame::zakres_datChange(TObject*)
{
    int index = zakres_dat->ItemIndex();
    if (index < 0)
        return;
    int code = static_cast<int>(ObjectInteger(zakres_dat->Items()->Objects(index)));
    if (code == 100)
        return;
    datePresetCode = code;
}

void Tramka_lista_frame::SwitchDateColumn(const String&) {}
void Tramka_lista_frame::FillDateColumns() {}
void Tramka_lista_frame::ktora_dataChange(TObject*) {}
void Tramka_lista_frame::ktora_dataClick(TObject*) {}
void Tramka_lista_frame::ktora_dataDropDown(TObject*) {}
void Tramka_lista_frame::okres_odExit(TObject*) {}
void Tramka_lista_frame::okres_doExit(TObject*) {}
void Tramka_lista_frame::okres_odKeyDown(TObject*, WORD&, TShiftState) {}
void Tramka_lista_frame::okres_Change(TObject*) { bOkres_zastosuj->SetEnabled(true); }
