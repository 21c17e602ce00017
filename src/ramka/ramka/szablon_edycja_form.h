// The edit-form template: the base class of every record editor. A derived editor puts its fields
// on GroupBox1, overrides the fill, clear and save operations and inherits the rest: the bottom
// button bar (save and close, save, save and next), previous and next over the list that opened
// it (Page Up / Page Down), the modes edit, new and copy, the unsaved-changes question, keyboard
// shortcuts, captions, docking into a container window or a tab page versus modal showing, the
// attached-documents button and the editor's session row.
//
// The editor has unsaved changes exactly when `zapisz` is enabled.
//
// Code: the form resource (szablon_edycja_form_form.cpp), construction, modes and showing
// (szablon_edycja_form.cpp), filling, saving, navigation and closing (szablon_edycja_save.cpp).
#pragma once

#include "ado/adodb.h"
#include "shared/funkcje.h"
#include "vcl/vcl.h"

class Tramka_lista_frame;

class Tszablon_edycja_form : public TForm {
    KYV_CLASS(Tszablon_edycja_form, TForm)
public:
    // Translated under the dictionary module "lexoni.dll"; no captions.
    explicit Tszablon_edycja_form(TComponent* owner);
    // Translated under `dllName`; the two captions are the texts of the two keys.
    Tszablon_edycja_form(TComponent* owner, const String& dllName, const String& newCaptionKey,
                         const String& editCaptionKey);

    // AfterCreate reaches the derived editor from here, before OnCreate runs FormCreate.
    void AfterConstruction() override;

    // ---- the template's virtual operations, in the order of its virtual table ----
    virtual bool Wypelnij_Pola();
    virtual bool BeforeFillFrames();
    virtual bool Wyczysc_Pola();
    virtual void Wypelnij_Listy();
    virtual bool Wypelnij_Ramki();
    virtual void AfterFillFields();
    virtual bool ValidateFields();
    virtual bool CanSave();
    // 0 insert, 1 update; answers whether it saved.
    virtual bool ZapiszZmiany(int saveMode);
    virtual void EnableSave();
    virtual void DisableSave();
    virtual void UpdateNavigation();
    virtual void GoToNextRecord();
    virtual void GoToPriorRecord();
    virtual void PrepareForMode();
    virtual void QuerySaveChanges(bool& mayLeave);
    virtual void zapiszClickFunk();
    virtual void DiscardChanges();
    virtual void SaveAndClose();
    virtual void SaveAndNew();
    virtual void StartNewRecord();
    virtual void CloseEditor();
    virtual void FormCreateFunk();
    virtual void LocateCurrentRecord();
    virtual void OdswiezGlobListe();
    virtual void UpdateCaption();
    virtual int GetRecordId();
    virtual void AfterCreate();

    // Modal (no parent, a list given) or docked into the parent form or tab page; answers the
    // modal result, 2 when not shown modally.
    int ShowEditor(TDataSet* listDataSet, int editMode, bool maySave);
    // A new record, modally and without a list; answers the id of the record saved last, 0 when
    // the editor ended on an unsaved new record.
    int ShowNewRecordModal();
    int GetMode() const { return mode; }

    // ---- published handlers ----
    // For the derived editor's change events.
    void EditChange(TObject* sender);
    // For the derived editor's controls: Enter saves, Esc closes.
    void SzablonKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void zamknijClick(TObject* sender);
    void FlatSpeedButton1Click(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void FormMouseWheel(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled);
    void FormShow(TObject* sender);
    void zapisz_zamknijClick(TObject* sender);
    void zapiszClick(TObject* sender);
    void zapisz_nastClick(TObject* sender);
    void poprzButtonClick(TObject* sender);
    void nastButtonClick(TObject* sender);
    void bPowiazPlikiClick(TObject* sender);

    // ---- components of the form resource ----
    TScrollBox* szablonEdycjaScrollBox = nullptr;
    TPanel* szablonEdycjaPanelInsideScrollBx = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TPanel* BlueButton_NewToolBarBack = nullptr;
    TToolBar* NewToolBarFront = nullptr;
    TToolButton* zapisz_zamknij = nullptr;
    TToolButton* zapisz = nullptr;
    TToolButton* zapisz_nast = nullptr;
    TToolBar* NewToolBarFrontAdditional = nullptr;
    TToolBar* ToolBarToDeleteInNewVer = nullptr;
    TToolButton* poprzButton = nullptr;
    TToolButton* nastButton = nullptr;
    TToolButton* bPowiazPliki = nullptr;
    TADOStoredProc* spZapisz = nullptr;

    // ---- fields ----
    // When set, refreshes the owning list instead of closing and reopening its data set.
    std::function<void(Tszablon_edycja_form* editor)> refreshHandler;
    // The module whose translations the window takes; also the session rows' module.
    String dllName;
    bool escDoesNotClose = false;
    // Set while CloseEditor runs; cleared when a close is refused and on each showing.
    bool closeGuard = false;
    bool captionShowsId = false;
    // Display name (definicja_tabela.tabela_slownie) under which documents are attached to this
    // editor's records; empty: no attached-documents button.
    String linkedFilesTable;
    // The window is being undocked or closed inside its parent: FormShow does nothing.
    bool closing = false;
    bool navigationOff = false;
    int languageId = 0;
    // 0 for a new record; the saved id after a successful insert.
    int recordId = 0;
    int copySourceId = 0;
    // Not owned: the list that opened the editor.
    TDataSet* listDataSet = nullptr;
    bool listRefreshPending = false;
    // 0 edit, 1 new, 2 copy.
    int mode = 0;
    // Refresh the list right after each save; else when the editor closes or fills again.
    bool refreshAfterSave = true;
    String newRecordCaption;
    String editCaption;
    // Greater than 0: the user may save.
    int rights = 0;
    int companyToRefresh = 0;
    String dictionaryToRefresh;
    // Closed and reopened with each list refresh.
    TDataSet* extraDataSet = nullptr;
    // Re-entry guard of the save buttons and navigation.
    bool busy = false;
    bool lastSaveResult = false;
    TCustomImageList* smallButtonsImages = nullptr;

protected:
    void WndProc(TMessage& message) override;

    // The list frame on the window the editor's Tag refers to (the list's window), or null.
    Tramka_lista_frame* FindListFrame() const;
    // Reloads the editor after the list moved (previous, next).
    void ReloadAfterNavigation();
    // Next or prior row of the list, after the unsaved-changes question.
    void MoveInList(void (TDataSet::*move)());
    // Runs a save button's command unless one is running; a failure ends it quietly.
    bool RunSaveCommand(void (Tszablon_edycja_form::*command)());
    // Sets bPowiazPliki's image: 4 when the record has attached documents, else 3.
    void UpdateDocumentsImage();
    // Moves the scroll box by the wheel; answers whether its vertical scroll bar is visible.
    bool ScrollByWheel(int wheelDelta);
    // A save shortcut is held back while a date-picker edit still holds typed text.
    bool HoldBackForDatePicker();

private:
    void CreateFormResource();
    void CreateButtonBar();
    // What both constructors do after their own part.
    void CommonSetUp();
    // Applied when the application runs the alternative colour scheme.
    void ApplyAlternativeColours(bool allBars);
    bool ParentIsForm() const;
    bool ParentIsTabSheet() const;
    void SendFormReady();
    // The edit caption, with the record id when captionShowsId.
    String EditCaptionText() const;
    // The session row's condition "id_u = .. and nazwa_dll = '..' and id_ = ..".
    String SessionCondition() const;
    void RegisterSessionRow();
    void DeleteSessionRow();
};
