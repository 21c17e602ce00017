// The twelve colours of a list: title row, selected and alternating rows, filter marks.
//
// Reading them from the settings and "kolory.ini" is not built yet; a list takes the built-in
// colours below.
#pragma once

#include "vcl/graphics.h"

struct TListColours {
    TColor headerFont = 0x383430;
    TColor headerFontSelected = 0xF3F3F3;
    TColor headerSelected = 0x4123CE;
    TColor headerPlain = 0xF1F0EE;
    TColor headerFilterActive = 0x4123CE;
    TColor headerFilterInactive = 0x826459;
    TColor headerFilterInactive2 = 0xF3F3F3;
    TColor rowFont = 0x3A3A3A;
    TColor rowFontSelected = 0xFFFFFF;
    TColor rowSelected = 0xC3B7B0;
    TColor rowMain = 0xFFFFFF;
    TColor rowAlternate = 0xEAE4E1;
};
