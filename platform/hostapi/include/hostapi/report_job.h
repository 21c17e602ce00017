// The report job that a list hands, by value, to the host's report module.
#pragma once

#include <deque>

#include "vcl/system.h"

// One named parameter of the report template.
struct parm {
    parm() { Reset(); }
    // name empty, value "0", aux1 "0", aux2 empty, aux_int 0.
    void Reset()
    {
        name = UnicodeString();
        value = UnicodeString("0");
        aux1 = UnicodeString("0");
        aux2 = UnicodeString();
        aux_int = 0;
    }

    UnicodeString name;
    UnicodeString value;
    UnicodeString aux1;
    UnicodeString aux2;
    int aux_int = 0;
};

// One printed column.
struct field_info {
    UnicodeString key;      // "pole" + running number, or "!podsumowanie" for the summary entry
    UnicodeString caption;
    UnicodeString summary;
    int x = 0;              // left position in report units
    int width = 0;          // width in report units
    unsigned char alignment = 0;  // 0 left, 1 right, 2 centre
};

// One print job: the template, its named parameters and the printed columns. It owns every text
// and queue; copying copies them all.
struct crystal_param {
    UnicodeString report_file;
    UnicodeString aux_text1;
    int aux_int1 = 0;
    bool aux_flag = false;
    std::deque<parm> params;
    std::deque<parm> aux_params;
    std::deque<field_info> fields;
    UnicodeString aux_text2;
    int aux_int2 = 0;
};
