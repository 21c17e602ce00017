// The twelve colours of a list (title row, selected and alternating rows, filter marks and the
// sort arrow), configurable per installation: the colour settings of module "YRB", overridden by
// section [Listy] of "kolory.ini" in the host folder; application variant 3 has built-in colours
// and reads neither. Colours are class-library values (0x00BBGGRR).
#pragma once

#include "vcl/graphics.h"

// In slot order; the initial values are variant 3's built-in colours.
struct TListColours {
    static constexpr int kSlotCount = 12;

    TColor headerFont = 0x383430;            // 0  title text
    TColor headerFontSelected = 0xF3F3F3;    // 1  title text of a selected column
    TColor headerSelected = 0x4123CE;        // 2  title background of a selected column
    TColor headerPlain = 0xF1F0EE;           // 3  title row background (the grid's fixed colour)
    TColor headerFilterActive = 0x4123CE;    // 4  funnel of an active column filter
    TColor headerFilterInactive = 0x826459;  // 5  funnel of an inactive filter, sort arrow
    // 6  the same on a selected column: a copy of slot 5, except for variant 3's own colour.
    TColor headerFilterInactive2 = 0xF3F3F3;
    TColor rowFont = 0x3A3A3A;          // 7  cell text (the grid's font colour)
    TColor rowFontSelected = 0xFFFFFF;  // 8  cell text of highlighted rows
    TColor rowSelected = 0xC3B7B0;      // 9  background of highlighted rows
    TColor rowMain = 0xFFFFFF;          // 10 background of odd rows, the grid's colour
    TColor rowAlternate = 0xEAE4E1;     // 11 background of even rows

    // The colour of a slot, 0 to kSlotCount - 1.
    TColor& operator[](int slot);
    TColor operator[](int slot) const;
};

// Loads the whole set: variant 3's built-in colours, else the settings (a missing or empty
// setting gives 0; one that is no number raises EVariantTypeCastError) with "kolory.ini" over
// them.
void ReadListColours(TListColours& colours);
// Applies section [Listy] of "kolory.ini" when the host folder has that file: every key holding
// an integer overrides its slot, slot 6 follows slot 5; slots 1 and 8 have no key.
void ReadListColourOverrides(TListColours& colours);
