// The list frame's construction, its default hooks and the interface sub-object.
#include "ramka/ramka_lista_fr.h"

#include "hostapi/module_exports.h"
#include "ramka/flags_images.h"

TGUID IRamka::IID()
{
    static const TGUID iid = StringToGUID("{4D7F1E49-75C3-412A-AB5E-9CA7AA72E7FE}");
    return iid;
}

Tramka_lista_frame::Tramka_lista_frame(TComponent* owner) : TFrame(owner)
{
    CreateFormResource();
    shortDateFormat = FormatSettings().ShortDateFormat;
    rowMarks.listLoaded = fullyLoaded;
    iconSet = GetFlagsImages();

    AssignToolBarImages(ToolBar, "ilToBaGlownyStd", "ilToBaGlownySzare", "ilToBaGlownyAktyw");
    AssignToolBarImages(ToolBarDodatkowy, "ilToBaDodatkStd", "ilToBaDodatkSzare", "ilToBaDodatkAktyw");
    for (TToolBar* filterBar : {tbZapiszFiltryListy, tbOkres_zastosuj, tbWyszukiwanieFrazy})
        AssignToolBarImages(filterBar, "ilToBaFiltrStd", "ilToBaFiltrSzare", "ilToBaFiltrAktyw");

    yesText = GetResourceText("Resstrings_IDS_DrTygKBisTak");
    noText = GetResourceText("Resstrings_IDS_DrTygKBisNie");

    filterCollector =
        std::make_unique<TFilterCollector>(Lista, usunfiltry, Ramka(), FindHostImageList("ilObrazkiDoLejkow"));

    gridWindowProc = ListaGrid->WindowProc;
    ListaGrid->WindowProc = [this](TMessage& m) { GridWindowProc(m); };

    SD->SetFilter(GetResourceText("Resstrings_IDS_Tekst_Csv") + "|*.csv|" +
                  GetResourceText("Resstrings_IDS_Strona_Internetowa") + "|*.html");

    PodsumowanieHeader->SetVisible(false);
    pPanelDoRozPodsumowania->SetVisible(false);
    ApplyColourScheme();

    ktora_data->Items()->Clear();
    zakres_dat->Items()->Clear();
    FillDatePresets(true);
    zakres_dat->SetItemIndex(0);
    datePresetCode = static_cast<int>(ObjectInteger(zakres_dat->Items()->Objects(0)));

    ExcludeFromColumnFilters(kRowMarkField);
    RegisterCheckBoxColumn(kRowMarkField, false);

    editorCaptionTemplate = GetResourceText("Resstrings_IDS_Edycja") + " %id";
    ShowCopyCommand(false);

    usunfiltry->SetHint(GetResourceText("Resstrings_IDS_wyl_filtry_kol"));
    bSzukany_tekst->SetHint(GetResourceText("Resstrings_IDS_urbis__ramka_lista_fr__filtr"));
    Odwiez1->SetCaption(GetResourceText("Resstrings_IDS_nagle_w__lista_unit__odswiez"));
    Kopiujdoschowka->SetCaption(GetResourceText("Resstrings_IDS_KopiujDoSchowka"));
    dostosuj_szerokosc->SetHint(GetResourceText("Resstrings_IDS_Dostosuj_szerokosz_kolumn"));
    filterCaptionText = GetResourceText("Resstrings_IDS_nagle__lista_unit__ust_filtr");

    // Measures texts for the column fit and the hints; no owner, so the frame frees it.
    measureBox.reset(New<TComboBox>(nullptr));
    measureBox->SetVisible(false);
    measureBox->SetParent(ListaGrid);
    ListaGrid->SetDoubleBuffered(true);

    SetAsyncLoading(false);
    Lista->OnFetchComplete = nullptr;
    Lista->OnFetchProgress = nullptr;

    appVersionCode = GetAppVersionCode();
    appVersion2 = IsAppVersion2();
    appVersion3 = IsAppVersion3();
    ListaGrid->OnDrawColumnTitle = [this](TObject* s, const TRect& r, int dataCol, TColumn* c) {
        ListaGridDrawColumnTitle(s, r, dataCol, c);
    };
}

void Tramka_lista_frame::AssignToolBarImages(TToolBar* toolBar, const char* normal, const char* disabled,
                                             const char* hot)
{
    if (TCustomImageList* list = FindHostImageList(normal))
        toolBar->SetImages(list);
    if (TCustomImageList* list = FindHostImageList(disabled))
        toolBar->SetDisabledImages(list);
    if (TCustomImageList* list = FindHostImageList(hot))
        toolBar->SetHotImages(list);
}

void Tramka_lista_frame::RegisterCheckBoxColumn(const String& fieldName, bool blankWhenNull)
{
    checkBoxColumns.Add(fieldName);
    if (blankWhenNull)
        blankForNull = true;
}

void Tramka_lista_frame::ExcludeFromColumnFilters(const String& fieldName) { unfilteredColumns.Add(fieldName); }

void Tramka_lista_frame::ShowCopyCommand(bool show)
{
    copyShown = show;
    nkopiowanie->SetVisible(show);
    pKopiowanie->SetVisible(show);
}

String Tramka_lista_frame::GetModuleCode() const
{
    // The module this code is linked into, found from an address inside it: every module carries
    // its own copy of the frame and answers its own code.
    static const char anchor = 0;
    HMODULE own = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&anchor), &own))
        return String();
    auto getDllCode = win::GetProc<decltype(&_GetDllCode)>(own, "_GetDllCode");
    return getDllCode ? getDllCode().ToString() : String();
}

// ---- default hooks ----

bool Tramka_lista_frame::HasCustomColumnSetup() { return false; }
void Tramka_lista_frame::AfterSetUp() {}
bool Tramka_lista_frame::AcceptRecord(TDataSet*) { return true; }
void Tramka_lista_frame::AfterFilterPass() {}
TWinControl* Tramka_lista_frame::GetControl() { return this; }
TDBGridColumns* Tramka_lista_frame::GetColumns() { return ListaGrid->Columns(); }
String Tramka_lista_frame::GetName() { return Name(); }
TFilterCollector* Tramka_lista_frame::GetFilterCollector() { return filterCollector.get(); }
