// The attached-documents frame: construction (with where documents are stored), set-up for one
// record, loading of the list and registration of a file.
#include "ramka/ramka_powiaz_pliki_fr.h"

#include "win/sync.h"

HANDLE GetDocumentsMailEvent()
{
    // Made once for the process and never closed: the mail thread may still signal it late.
    static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"event dravo mail");
    return event;
}

namespace {

// The event exists from the unit's initialisation, not from the first mail.
[[maybe_unused]] const HANDLE kMailEventAtLoad = GetDocumentsMailEvent();

void SetToolBarImages(TToolBar* bar, const char* images, const char* disabled, const char* hot)
{
    if (TCustomImageList* list = FindHostImageList(images))
        bar->SetImages(list);
    if (TCustomImageList* list = FindHostImageList(disabled))
        bar->SetDisabledImages(list);
    if (TCustomImageList* list = FindHostImageList(hot))
        bar->SetHotImages(list);
}

// A setting as text; a missing or unreadable one is "".
String VariableText(const String& key, const String& moduleCode)
{
    try {
        return GetVariable(key, moduleCode).AsString();
    } catch (...) {
        return String();
    }
}

int VariableInt(const String& key, const String& moduleCode)
{
    try {
        return GetVariable(key, moduleCode).AsInteger();
    } catch (...) {
        return 0;
    }
}

}  // namespace

Tramka_powiaz_pliki_frame::Tramka_powiaz_pliki_frame(TComponent* owner) : TFrame(owner)
{
    CreateFormResource();

    SetToolBarImages(ToolBar, "ilToBaGlownyStd", "ilToBaGlownySzare", "ilToBaGlownyAktyw");
    SetToolBarImages(ToolBarDodatkowy, "ilToBaDodatkStd", "ilToBaDodatkSzare", "ilToBaDodatkAktyw");

    scanNamePrefix.clear();
    defaultScanPrefix.clear();
    variant2 = IsAppVersion2();
    // Not built yet: the frame's window is not registered for dropped files (no DragAcceptFiles
    // in the platform layer); WM_DROPFILES is still routed below.

    DetermineStorageFolders();

    OD1->SetFilter(GetResourceText("Resstrings_IDS_RapWszystkie") + " (*.*)|*.*|" +
                   GetResourceText("Resstrings_IDS_plik_bmp") + "|" + GetResourceText("Resstrings_IDS_plik_jpg") +
                   "|" + GetResourceText("Resstrings_IDS_plik_txt") + "|" +
                   GetResourceText("Resstrings_IDS_plik_rtf") + "|" + GetResourceText("Resstrings_IDS_plik_doc") +
                   "|" + GetResourceText("Resstrings_IDS_plik_odt") + "|" +
                   GetResourceText("Resstrings_IDS_plik_pdf"));

    // Not built yet: cbScale's zoom entries.

    Label1->SetCaption(GetResourceText("Resstrings_IDS_papiro__ramka_dokumenty_frame_unit__GroupBox2"));
    Label18->SetCaption(GetResourceText("Resstrings_IDS_papiro__ramka_dokumenty_frame_unit__Label18"));
    bSkanuj->SetHint(GetResourceText("Resstrings_IDS_Skanuj"));
    bKopiujDo->SetHint(GetResourceText("Resstrings_IDS_kopiuj_plik_do"));
    bNowy->SetHint(GetResourceText("Resstrings_IDS_Nowy"));
    bUsun->SetHint(GetResourceText("Resstrings_IDS_Szablon_usun"));
    bWyslijPlikPrzezMail->SetHint(GetResourceText("Resstrings_IDS_wyslij_plik_przez_mail"));
    bZIn->SetHint(GetResourceText("Resstrings_IDS_Kolvarine__ChildWin__powieksz"));
    bZOut->SetHint(GetResourceText("Resstrings_IDS_Kolvarine__ChildWin__pom"));
    Otwrzzapomoc1->SetCaption(GetResourceText("Resstrings_IDS_otworz_za_pomoca_"));
    Otworz1->SetCaption(GetResourceText("Resstrings_IDS_Otworz"));
    Kopiujplikdo1->SetCaption(GetResourceText("Resstrings_IDS_kopiuj_plik_do"));
    WyslijPlikPrzezMail->SetCaption(GetResourceText("Resstrings_IDS_wyslij_plik_przez_mail") + " ...");

    AttachDataComponents(this);

    // Not built yet: the PDF viewer and the zoom buttons' glyphs.

    ApplyFormStyle(this);
}

// Not built yet: giving the PDF viewer its window procedure back and freeing it.
Tramka_powiaz_pliki_frame::~Tramka_powiaz_pliki_frame() = default;

void Tramka_powiaz_pliki_frame::DetermineStorageFolders()
{
    baseFolder = variant2 ? VariableText("sciezka_ob", "QJ") : VariableText("sciezka_dokumenty", "YRB");
    companyFolder = ClearIfNoAlphanumeric(GetCompanyShortName(VariableInt("aktywna_firma", "Yrb")));
    if (variant2)
        companyFolder += "\\Documents";
    storageFolder = baseFolder + "\\" + companyFolder;
    // A folder that cannot be made is not reported: adding a file then fails at the copy.
    if (!IsDirectoryAvailable(storageFolder))
        ForceDirectories(storageFolder);
}

void Tramka_powiaz_pliki_frame::SetUpFrame(const String& tableDisplayName, int id, int userRights)
{
    rights = userRights;
    // Quoted: a display name must not be able to change the statement.
    tableNumber = SelectInt("select tabela from definicja_tabela where tabela_slownie = " +
                                QuotedStr(tableDisplayName),
                            "tabela", GetHostConnectionNoThrow());
    recordId = id;
    LoadFileList();
    if (lbListaPlikow->Count() > 0) {
        lbListaPlikow->ClearSelection();
        lbListaPlikow->SetItemIndex(0);
        lbListaPlikow->SetSelected(0, true);
        lbListaPlikowClick(lbListaPlikow);
    }
}

bool Tramka_powiaz_pliki_frame::LoadFileList()
{
    if (tableNumber < 1 || recordId < 1)
        return false;
    try {
        lbListaPlikow->Clear();
        qPliki->Close();
        OpenDataSetWithRetry(qPliki);
        if (qPliki->Active()) {
            qPliki->First();
            const int rows = qPliki->RecordCount();
            for (int i = 0; i < rows && !qPliki->Eof(); ++i) {
                lbListaPlikow->Items()->AddObject(qPliki->FieldByName("sciezka")->AsString(),
                                                  IntegerObject(qPliki->FieldByName("id")->AsInteger()));
                qPliki->Next();
            }
        }
        qPliki->Close();
    } catch (...) {
        // The list keeps what it had reached.
    }
    return true;
}

void Tramka_powiaz_pliki_frame::qPlikiBeforeOpen(TDataSet*)
{
    // Table 8 also shows the documents registered under table 0; the text stays replaced.
    if (tableNumber == 8) {
        TStrings* sql = qPliki->SQL();
        for (int i = 0; i < sql->Count(); ++i) {
            if (sql->Strings(i) == "where tabela = :tabela and id_=:id_")
                sql->Put(i, "where (tabela = :tabela or tabela = 0) and id_ = :id_");
        }
    }
    try {
        TParameter* table = qPliki->Parameters()->ParamByName("tabela");
        table->SetDataType(ftInteger);
        table->SetValue(Variant(tableNumber));
        TParameter* id = qPliki->Parameters()->ParamByName("id_");
        id->SetDataType(ftInteger);
        id->SetValue(Variant(recordId));
    } catch (...) {
        AppMessageBoxHwnd(Handle(), GetResourceText("Resstrings_IDS_Blad_ust_param"), 0);
    }
}

void Tramka_powiaz_pliki_frame::qPlikiAfterOpen(TDataSet*) { lbListaPlikowClick(nullptr); }

void Tramka_powiaz_pliki_frame::ToolBarResize(TObject*)
{
    ToolBarDodatkowy->SetLeft(ToolBar->Width() + 10);
}

bool Tramka_powiaz_pliki_frame::RegisterCurrentFile()
{
    if (tableNumber < 1 || recordId < 1)
        return false;
    TParameters* params = spZapiszPliki->Parameters();
    try {
        params->ParamByName("@sciezka")->SetValue(Variant(companyFolder + "\\" + currentFileName));
        params->ParamByName("@podkatalog")->SetValue(Variant::Null());
        params->ParamByName("@tabela")->SetValue(Variant(IntToStr(tableNumber)));
        params->ParamByName("@id_")->SetValue(Variant(recordId));
        params->ParamByName("@id_u")->SetValue(Variant(GetCurrentUserId()));
        params->ParamByName("@id")->SetValue(Variant::Null());
    } catch (...) {
        return false;
    }
    auto returnValue = [params]() -> int {
        try {
            const Variant v = params->ParamByName("@RETURN_VALUE")->Value();
            return v.IsNull() ? 0 : v.AsInteger();
        } catch (...) {
            return 0;
        }
    };
    try {
        const int code = ExecProcWithRetry(spZapiszPliki);
        const Variant newId = params->ParamByName("@id")->Value();
        // A run that failed (or gave no row id) has registered nothing: an entry for it would
        // show a document that does not exist.
        if (code != 1 || newId.IsNull())
            throw Exception("not registered");
        const int index = lbListaPlikow->Items()->AddObject(companyFolder + "\\" + ExtractFileName(currentPath),
                                                            IntegerObject(newId.AsInteger()));
        lbListaPlikow->ClearSelection();
        lbListaPlikow->SetItemIndex(index);
        lbListaPlikow->SetSelected(index, true);
        lbListaPlikowClick(nullptr);
        OD1->SetFileName("");
    } catch (...) {
        ShowSaveErrorMessage(returnValue());
        return false;
    }
    const int result = returnValue();
    if (result == 0)
        return true;
    if (result == 101)
        AppMessageBoxHwnd(Handle(), GetResourceText("Resstrings_IDS_Rekord_usuniety"), 0);
    else if (result == 102)
        AppMessageBoxHwnd(Handle(), GetResourceText("Resstrings_IDS_nie_mozna_zapisac_do_synchr"), 0);
    else
        ShowSaveErrorMessage(result);
    return false;
}

void Tramka_powiaz_pliki_frame::WndProc(TMessage& message)
{
    if (message.Msg == WM_DROPFILES) {
        DropFiles(message);
        return;
    }
    TFrame::WndProc(message);
}
