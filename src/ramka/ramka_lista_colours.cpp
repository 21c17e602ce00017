// The list's colour scheme: reading the colour set and applying the list font and grid colours.
#include "ramka/list_colours.h"

#include <array>

#include "ramka/ramka_lista_fr.h"

namespace {

// One row per colour slot, tying the member that holds the colour to the two places it can be read
// from. A null in either name means that source is skipped for the slot.
struct TColourSlot {
    TColor TListColours::*member;
    const char* setting;  // module "YRB"; null: the slot copies slot 5
    const char* iniKey;   // "kolory.ini" [Listy]; null: no key
};

// The position in this table is the slot number, so the order is a contract: kFilterInactiveSlot
// (5) and kFilterInactiveCopySlot (6) count into it from 0. Moving or inserting a row means
// adjusting both constants.
const std::array<TColourSlot, TListColours::kSlotCount> kSlots{{
    {&TListColours::headerFont, "lista_kolor_naglowek_czcionka", "lista_naglowek_czcionka"},
    {&TListColours::headerFontSelected, "lista_kolor_naglowek_czcionka_zaznaczona", nullptr},
    {&TListColours::headerSelected, "lista_kolor_naglowek_zaznaczony", "lista_naglowek_zaznaczony"},
    {&TListColours::headerPlain, "lista_kolor_naglowek_niezaznaczony", "lista_naglowek_niezaznaczony"},
    {&TListColours::headerFilterActive, "lista_kolor_naglowek_filtr_aktywny", "lista_naglowek_filtr_aktywny"},
    {&TListColours::headerFilterInactive, "lista_kolor_naglowek_filtr_nieaktywny", "lista_naglowek_filtr_nieaktywny"},
    {&TListColours::headerFilterInactive2, nullptr, nullptr},
    {&TListColours::rowFont, "lista_kolor_czcionka", "lista_czcionka"},
    {&TListColours::rowFontSelected, "lista_kolor_czcionka_zaznaczona", nullptr},
    {&TListColours::rowSelected, "lista_kolor_zaznaczone", "lista_zaznaczone"},
    {&TListColours::rowMain, "lista_kolor_niezaznaczony_gl", "lista_niezaznaczony_gl"},
    {&TListColours::rowAlternate, "lista_kolor_niezaznaczony_pom", "lista_niezaznaczony_pom"},
}};

constexpr int kFilterInactiveSlot = 5;
constexpr int kFilterInactiveCopySlot = 6;

// The host answers Null for a setting it does not have; that reads as 0, like an empty value.
int ColourSetting(const char* key)
{
    const Variant value = GetVariable(key, "YRB");
    if (value.IsNull() || (value.IsText() && value.AsString().empty()))
        return 0;
    return value.AsInteger();
}

}  // namespace

// The cast turns a negative slot into a huge index, so at() throws for -1 just as it does for a
// slot past the end.
TColor& TListColours::operator[](int slot) { return this->*kSlots.at(static_cast<std::size_t>(slot)).member; }

TColor TListColours::operator[](int slot) const { return this->*kSlots.at(static_cast<std::size_t>(slot)).member; }

void ReadListColours(TListColours& colours)
{
    // In this version the scheme is the defaults of TListColours; neither the settings nor
    // "kolory.ini" is consulted.
    if (IsAppVersion3()) {
        colours = TListColours();
        return;
    }
    for (int slot = 0; slot < TListColours::kSlotCount; ++slot) {
        if (const char* setting = kSlots[static_cast<std::size_t>(slot)].setting)
            colours[slot] = ColourSetting(setting);
    }
    // The copy is needed here as well as in ReadListColourOverrides, because that function returns
    // early when there is no "kolory.ini".
    colours[kFilterInactiveCopySlot] = colours[kFilterInactiveSlot];
    ReadListColourOverrides(colours);
}

void ReadListColourOverrides(TListColours& colours)
{
    const String fileName = HostPath("kolory.ini");
    if (!FileExists(fileName))
        return;
    TOwned<TIniFile> ini(New<TIniFile>(fileName));
    for (int slot = 0; slot < TListColours::kSlotCount; ++slot) {
        // The present colour is passed as the default, so a key missing from the file keeps what
        // the settings gave.
        if (const char* key = kSlots[static_cast<std::size_t>(slot)].iniKey)
            colours[slot] = ini->ReadInteger("Listy", key, colours[slot]);
        if (slot == kFilterInactiveSlot)
            colours[kFilterInactiveCopySlot] = colours[kFilterInactiveSlot];
    }
}

void Tramka_lista_frame::ApplyColourScheme()
{
    ReadListColours(listColours);
    ApplyListFont(ListaGrid->Font());
    // Assign overwrites the whole title font, colour included, so the size, bold style and title
    // colour have to be set after it. With a grid font of 8 the title gets 10.
    ListaGrid->TitleFont()->Assign(ListaGrid->Font());
    ListaGrid->TitleFont()->SetSize(ListaGrid->Font()->Size() + 2);
    ListaGrid->TitleFont()->SetStyle(ListaGrid->TitleFont()->Style() | fsBold);

    ListaGrid->TitleFont()->SetColor(listColours.headerFont);
    ListaGrid->Font()->SetColor(listColours.rowFont);
    ListaGrid->SetFixedColor(listColours.headerPlain);
    ListaGrid->SetColor(listColours.rowMain);
    rowBackground = listColours.rowMain;
}
