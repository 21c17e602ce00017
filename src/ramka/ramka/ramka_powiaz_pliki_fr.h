// The attached-documents frame: the documents attached to one database record, their files in
// the documents folder (base folder, "\", the active company's folder), their registration in
// `dokument_plik` and the list of them with a preview and the file commands.
//
// An entry of lbListaPlikow is a document: its text the path relative to the base folder, its
// object the row id; the entry's file is always base folder, "\", entry text.
//
// Code: the form resource (ramka_powiaz_pliki_fr_form.cpp), construction, set-up, loading and
// registration (ramka_powiaz_pliki_fr.cpp), preview and command states
// (ramka_powiaz_pliki_preview.cpp), the file commands (ramka_powiaz_pliki_commands.cpp).
#pragma once

#include "ado/adodb.h"
#include "shared/funkcje.h"
#include "vcl/vcl.h"

// The process-wide named event "event dravo mail" of the mail hand-over: manual reset, created
// unsignalled on first use, never closed.
HANDLE GetDocumentsMailEvent();

class Tramka_powiaz_pliki_frame : public TFrame {
    KYV_CLASS(Tramka_powiaz_pliki_frame, TFrame)
public:
    explicit Tramka_powiaz_pliki_frame(TComponent* owner);
    ~Tramka_powiaz_pliki_frame() override;

    // Binds the frame to one record: the table by its display name (definicja_tabela), the
    // record's id and the caller's right (0: read-only).
    void SetUpFrame(const String& tableDisplayName, int recordId, int rights);
    // Reloads the list; false (nothing done) without a table number or record id.
    bool LoadFileList();
    // Registers the current file (company folder, "\", current file name) for the record and
    // lists it; false without a table number or record id, or when the database refused it.
    bool RegisterCurrentFile();

    // ---- published handlers ----
    void qPlikiBeforeOpen(TDataSet* dataSet);
    void qPlikiAfterOpen(TDataSet* dataSet);
    void ToolBarResize(TObject* sender);
    // Preview and command states; also called with no sender after loading and registering.
    void lbListaPlikowClick(TObject* sender);
    void lbListaPlikowKeyUp(TObject* sender, WORD& key, TShiftState shift);
    void bNowyClick(TObject* sender);
    void bEdycjaClick(TObject* sender);
    void bUsunClick(TObject* sender);
    void bSkanujClick(TObject* sender);
    void bKopiujDoClick(TObject* sender);
    void bWyslijPlikPrzezMailClick(TObject* sender);
    void WyslijPlikPrzezMailClick(TObject* sender);
    void Otwrzzapomoc1Click(TObject* sender);
    void PoP1Popup(TObject* sender);
    void bZInClick(TObject* sender);
    void bZOutClick(TObject* sender);
    void cbScaleSelect(TObject* sender);

    // ---- components of the form resource ----
    TPanel* Panel1 = nullptr;
    TControlBar* ControlBar1 = nullptr;
    TToolBar* ToolBar = nullptr;
    TToolButton* bNowy = nullptr;
    TToolButton* bEdycja = nullptr;
    TToolButton* bUsun = nullptr;
    TToolBar* ToolBarDodatkowy = nullptr;
    TToolButton* bSkanuj = nullptr;
    TToolButton* bKopiujDo = nullptr;
    TToolButton* bWyslijPlikPrzezMail = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* Label1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TQVRListBox* lbListaPlikow = nullptr;
    TLabel* Label18 = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    TLabel* BrakPodgladu = nullptr;
    TImage* Image1 = nullptr;
    TRichEdit* RE = nullptr;
    TPanel* ZPanel = nullptr;
    TSpeedButton* bZIn = nullptr;
    TQVRComboBox* cbScale = nullptr;
    TSpeedButton* bZOut = nullptr;
    TOpenDialog* OD1 = nullptr;
    TADOStoredProc* spZapiszPliki = nullptr;
    TADOStoredProc* usun_rekord = nullptr;
    TADOQuery* qPliki = nullptr;
    TPopupMenu* PoP1 = nullptr;
    TMenuItem* Otworz1 = nullptr;
    TMenuItem* Otwrzzapomoc1 = nullptr;
    TMenuItem* Kopiujplikdo1 = nullptr;
    TMenuItem* WyslijPlikPrzezMail = nullptr;

    // ---- fields ----
    // definicja_tabela.tabela of the record's table; 0 until set-up.
    int tableNumber = 0;
    // 0 until set-up (and for a record not saved yet).
    int recordId = 0;
    // 0: read-only (no adding, scanning or deleting).
    int rights = 0;
    bool variant2 = false;
    String baseFolder;
    // Relative to the base folder.
    String companyFolder;
    // Base folder, "\", company folder: where new files go.
    String storageFolder;
    // The file being added or registered.
    String currentFileName;
    String currentPath;
    // Remembered from the last scan.
    String scanNamePrefix;
    String defaultScanPrefix;

protected:
    void WndProc(TMessage& message) override;

private:
    void CreateFormResource();
    void DetermineStorageFolders();
    // WM_DROPFILES.
    void DropFiles(TMessage& message);
};
