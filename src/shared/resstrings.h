// The module's own text table: texts the module reads directly by their resource-string name,
// not through the host's text service.
#pragma once

#include "vcl/system.h"

struct TResStringRec {
    const char* name;
    const char* text;
};

String LoadResString(const TResStringRec& rec);
// The host's translation of "Resstrings_" + the record's name; the module's own text when the
// host has none.
String TranslatedResString(const TResStringRec& rec);

namespace Resstrings {
extern const TResStringRec IDS_Win16API;
extern const TResStringRec IDS_Win32_MSDOS;
extern const TResStringRec IDS_Win32API;
extern const TResStringRec IDS_Nieznany;
extern const TResStringRec IDS_Aplikacja;
extern const TResStringRec IDS_Bibl_lacz_dyn;
extern const TResStringRec IDS_Ster;
extern const TResStringRec IDS_Drukarka;
extern const TResStringRec IDS_Klawiatura;
extern const TResStringRec IDS_Jezyk;
extern const TResStringRec IDS_Monitor;
extern const TResStringRec IDS_Mysz;
extern const TResStringRec IDS_Siec;
extern const TResStringRec IDS_Instalowany;
extern const TResStringRec IDS_Dzwiek;
extern const TResStringRec IDS_Nieznany1;
extern const TResStringRec IDS_Czcionka;
extern const TResStringRec IDS_Czcionka_rastrowa;
extern const TResStringRec IDS_Czcionka_wek;
extern const TResStringRec IDS_Czcionka_true;
extern const TResStringRec IDS_Nieznany2;
extern const TResStringRec IDS_Urz_wirt;
extern const TResStringRec IDS_Bibl_stat;
extern const TResStringRec IDS_Wer_test;
extern const TResStringRec IDS_Wer_beta;
extern const TResStringRec IDS_Plik_popr;
extern const TResStringRec IDS_Wer_pr;
extern const TResStringRec IDS_Zawiera_inf_wn;
extern const TResStringRec IDS_Wer_sp;
extern const TResStringRec IDS_Nie_mozna_us_del_cd;
extern const TResStringRec IDS_Usuniecie_nieudane;
extern const TResStringRec IDS_CzyKontynuujesz;
}  // namespace Resstrings
