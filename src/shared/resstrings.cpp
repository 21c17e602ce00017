#include "resstrings.h"

#include "shared/funkcje.h"

String LoadResString(const TResStringRec& rec) { return rec.text; }

String TranslatedResString(const TResStringRec& rec)
{
    const String key = "Resstrings_" + String(rec.name);
    const String text = GetResourceText(key);
    return text == key ? LoadResString(rec) : text;
}

namespace Resstrings {
const TResStringRec IDS_Win16API{"IDS_Win16API", "Win16 API działające w MS-DOS"};
const TResStringRec IDS_Win32_MSDOS{"IDS_Win32_MSDOS", "Win32 API działające w MS-DOS"};
const TResStringRec IDS_Win32API{"IDS_Win32API", "Win32 API działające NT"};
const TResStringRec IDS_Nieznany{"IDS_Nieznany", "Nieznany"};
const TResStringRec IDS_Aplikacja{"IDS_Aplikacja", "Aplikacja"};
const TResStringRec IDS_Bibl_lacz_dyn{"IDS_Bibl_lacz_dyn", "Biblioteka łączona dynamicznie (DLL)"};
const TResStringRec IDS_Ster{"IDS_Ster", "Sterownik urządzenia"};
const TResStringRec IDS_Drukarka{"IDS_Drukarka", " - Drukarka"};
const TResStringRec IDS_Klawiatura{"IDS_Klawiatura", " - Klawiatura"};
const TResStringRec IDS_Jezyk{"IDS_Jezyk", " - Język"};
const TResStringRec IDS_Monitor{"IDS_Monitor", " - Monitor"};
const TResStringRec IDS_Mysz{"IDS_Mysz", " - Mysz"};
const TResStringRec IDS_Siec{"IDS_Siec", " - Sieć"};
const TResStringRec IDS_Instalowany{"IDS_Instalowany", " - Instalowalny"};
const TResStringRec IDS_Dzwiek{"IDS_Dzwiek", " - Dźwięk"};
const TResStringRec IDS_Nieznany1{"IDS_Nieznany1", "- nieznany"};
const TResStringRec IDS_Czcionka{"IDS_Czcionka", "Czcionka"};
const TResStringRec IDS_Czcionka_rastrowa{"IDS_Czcionka_rastrowa", " - Czcionka rastrowa"};
const TResStringRec IDS_Czcionka_wek{"IDS_Czcionka_wek", " - Czcionka wektorowa"};
const TResStringRec IDS_Czcionka_true{"IDS_Czcionka_true", " - Czcionka TrueType"};
const TResStringRec IDS_Nieznany2{"IDS_Nieznany2", "- nieznana"};
const TResStringRec IDS_Urz_wirt{"IDS_Urz_wirt", "Urządzenie wirtualne (VXD)"};
const TResStringRec IDS_Bibl_stat{"IDS_Bibl_stat", "Biblioteka statyczna"};
const TResStringRec IDS_Wer_test{"IDS_Wer_test", "Wersja testowa (Debug)"};
const TResStringRec IDS_Wer_beta{"IDS_Wer_beta", "Wersja beta"};
const TResStringRec IDS_Plik_popr{"IDS_Plik_popr", "Plik poprawiony"};
const TResStringRec IDS_Wer_pr{"IDS_Wer_pr", "Wersja prywatna"};
const TResStringRec IDS_Zawiera_inf_wn{"IDS_Zawiera_inf_wn", "Zawiera informacje wnioskowane"};
const TResStringRec IDS_Wer_sp{"IDS_Wer_sp", "Wersja specjalna"};
const TResStringRec IDS_Nie_mozna_us_del_cd{"IDS_Nie_mozna_us_del_cd", "Aby wykonać operację, usuń powiązania."};
const TResStringRec IDS_Usuniecie_nieudane{"IDS_Usuniecie_nieudane", "Usunięcie rekordu nie powiodło sie!"};
const TResStringRec IDS_CzyKontynuujesz{"IDS_CzyKontynuujesz", "Kontynuujesz?"};
}  // namespace Resstrings
