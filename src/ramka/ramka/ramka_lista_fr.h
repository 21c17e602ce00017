// The generic database list that every list window embeds: one ADO data set in a grid with a
// tool bar, a filter bar (date range, date column, phrase search), column value filters, sorting,
// summaries, row marks, export, printing, deletion and record editor windows.
//
// A derived list supplies its SQL, columns, deletion table and editor hooks by overriding the
// virtual operations below; they are declared in the order of the frame's virtual table, and a
// derived frame's constructor runs the frame's first, then sets its own members before the
// window calls SetUpList. Everything runs on the host's GUI thread.
//
// The class is one header; its code is one source file per concern: the form resource
// (ramka_lista_fr_form.cpp), construction and the default hooks (ramka_lista_fr.cpp), set-up,
// loading, after open and refresh, row marks, command state, and the files of the operations
// whose behaviour is still the least their callers need.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ado/adodb.h"
#include "hostapi/report_job.h"
#include "ramka/check_lista.h"
#include "ramka/filter_collector.h"
#include "ramka/list_colours.h"
#include "shared/funkcje.h"
#include "vcl/vcl.h"

class Tramka_lista_frame;
class FlagsImages;

// The interface through which the filter collector, the filter drop-downs and the column chooser
// reach a list frame; no reference counting. Each call reaches the frame operation of the same
// name, a derived frame's override included.
class IRamka {
public:
    // {4D7F1E49-75C3-412A-AB5E-9CA7AA72E7FE}
    static TGUID IID();

    virtual bool AcceptRecord(TDataSet* dataSet) = 0;
    virtual void AfterFilterPass() = 0;
    virtual TWinControl* GetControl() = 0;
    virtual TDBGridColumns* GetColumns() = 0;
    virtual String GetName() = 0;
    virtual TFilterCollector* GetFilterCollector() = 0;
    virtual bool IsColumnExcluded(int columnIndex) = 0;
    virtual void FitColumnWidthsOnce() = 0;

protected:
    ~IRamka() = default;
};

// One column's layout: by value in the designed layout, by owned pointer in the set-up layout.
struct TUstKolumna {
    int index = 0;
    String fieldName;
    // As designed: a resource-string key ("Resstrings_IDS_...") or a plain caption.
    String caption;
    int width = 0;
    bool visible = true;
    // The field's expression in the list's SELECT ("b." or "sum(x) as "); empty in setUpColumns.
    String selectExpression;
    // The column's caption key (its ImeName); empty in setUpColumns.
    String captionKey;
    // 0 left, 1 right, 2 centre.
    std::uint8_t alignment = 0;
};

// The layout at the end of set-up, by field name; an entry may lack its record.
struct TUstKolumnaEntry {
    String fieldName;
    std::unique_ptr<TUstKolumna> column;
};
using TUstKolumnaList = std::vector<TUstKolumnaEntry>;

// The two ends of a Shift-click range: record numbers (-1 unset) and the rows' keys. The first
// end stays while each later Shift-click replaces the second.
struct TShiftRange {
    int fromRow = -1;
    SCheck fromKey;
    int toRow = -1;
    SCheck toKey;
    void Reset()
    {
        fromRow = toRow = -1;
        fromKey.Clear();
        toKey.Clear();
    }
    // Record number -1 is ignored; the first end is set first. True when a range is complete.
    bool Add(int recNo, const SCheck& key)
    {
        if (recNo == -1)
            return false;
        if (fromRow == -1) {
            fromRow = recNo;
            fromKey = key;
            return false;
        }
        toRow = recNo;
        toKey = key;
        return true;
    }
    // The ends in list order: (upper, lower).
    std::pair<SCheck, SCheck> OrderedEnds() const
    {
        return fromRow >= toRow ? std::make_pair(toKey, fromKey) : std::make_pair(fromKey, toKey);
    }
};

class Tramka_lista_frame : public TFrame {
    KYV_CLASS(Tramka_lista_frame, TFrame)
public:
    explicit Tramka_lista_frame(TComponent* owner);
    ~Tramka_lista_frame() override;
    // Session clean-up and the settings save, while a derived frame's overrides are still reached.
    void BeforeDestruction() override;

    // ---- the frame's own virtual operations, in the order of its virtual table ----
    virtual String FormatPrintValue(const String& fieldName, const String& value);  // 1
    virtual void SaveExtraSettings(TADOStoredProc* saveProcedure);                    // 2
    virtual void LoadExtraSettings(TDataSet* settingsRows);                           // 3
    virtual String GetDeleteQuestion();                                               // 4
    virtual void CreateColumnFilters();                                               // 5
    virtual String GetExtraSearchCondition(const String& phrase);                     // 6
    virtual String BuildSummarySql(const String& listSql, const std::vector<String>& summaryColumns,
                                   const String& condition);  // 7
    virtual void ShowSummaryRow(TDataSet* dataSet);           // 8
    virtual void ShowSummaryRows(TDataSet* dataSet);          // 9
    virtual void RysujCheckBox(const TRect& rect, TColumn* column, TQVRDBGrid* grid);  // 10
    virtual void DrawColorCell(const TRect& rect, TColumn* column, TQVRDBGrid* grid);  // 11
    virtual void ApplyColumnFilters();                                                  // 12
    virtual void NewRecordModal();                                                      // 13
    virtual void NewRecordInTab(TTabSheet* tabSheet);                                   // 14
    virtual void NewRecordInWindow(TForm* container);                                   // 15
    virtual void EditRecordModal(bool copy);                                            // 16
    virtual void EditRecordInTab(TTabSheet* tabSheet, bool copy);                       // 17
    virtual void EditRecordInWindow(TForm* container, bool copy);                       // 18
    virtual void EditSelectedRecords(bool copy);                                        // 19
    virtual void OpenCurrentRecord();                                                   // 20
    virtual bool HandleGridKeyDown(WORD& key, TShiftState shift);                       // 21
    virtual bool SkipIncrementalSearch();                                               // 22
    virtual void ApplyPhraseSearch();                                                   // 23
    virtual String GetCellHint(int column, int row);                                    // 24
    virtual TForm* CreateEditorWindow();                                                // 25
    virtual void PrepareEditorWindow(TForm* container);                                 // 26
    virtual String GetPrintSummary();                                                   // 27
    virtual bool HasCustomColumnSetup();                                                // 28
    virtual void ShowRecordCount();                                                     // 29
    virtual String FormatSummaryText(const String& text, const String& fieldName);      // 30
    virtual void CalculateSummaries();                                                  // 31
    virtual void UpdateCommandState();                                                  // 32
    virtual bool UsesClientSummaries();                                                 // 33
    virtual void AfterSetUp();                                                          // 34
    virtual bool Usuwanie_rekordu(int recordId);                                        // 35
    virtual bool BeforeDeleteRecord(int recordId);                                      // 36
    virtual bool AfterDeleteRecord(int recordId);                                       // 37
    virtual void AfterDeleteBatch();                                                    // 38
    virtual void SetEditorCaption(TControl* target);                                    // 39
    virtual void OpenList();                                                            // 40
    virtual void FitColumnWidths(const String& fieldName);                              // 41
    virtual int GetMinColumnWidth(TColumn* column);                                     // 42
    virtual bool IsColumnExcluded(int columnIndex);                                     // 43
    virtual void FitColumnWidthsOnce();                                                 // 44
    virtual String GetRecordCaption(TDataSet* dataSet);                                 // 45
    virtual bool AcceptRecord(TDataSet* dataSet);                                       // 46
    virtual void AfterFilterPass();                                                     // 47
    virtual TWinControl* GetControl();                                                  // 48
    virtual TDBGridColumns* GetColumns();                                               // 49
    virtual String GetName();                                                           // 50
    virtual TFilterCollector* GetFilterCollector();                                     // 51

    // The frame as IRamka, for the filter collector, the drop-downs and the column chooser.
    IRamka* Ramka() { return &ramka_; }

    // ---- construction helpers a derived frame calls ----
    // Also sets blankForNull when blankWhenNull: every check-box column then draws NULL blank.
    void RegisterCheckBoxColumn(const String& fieldName, bool blankWhenNull);
    void ExcludeFromColumnFilters(const String& fieldName);
    // nkopiowanie and pKopiowanie.
    void ShowCopyCommand(bool show);
    // The owner window's close question: no while busy or while an open editor refuses.
    void QueryCloseEditors(bool& mayClose);

    // ---- record editors ----
    // The caption template expanded for the data set's current row: each "%name" (up to a blank
    // or line feed) becomes the display text of field `name`; a missing field gives "".
    String ZwrocTekstOpis(const String& captionTemplate, TDataSet* dataSet);
    // The page of the frame's page control (visible tabs only) whose editor shows that record in
    // that mode; 0 when none, or when the frame is not on a tab sheet.
    int FindEditorPage(int id, int mode);
    // The container window subordinate to the list's window whose editor shows that record in
    // that mode; null when none.
    static TForm* FindEditorWindow(TControl* listWindow, int id, int mode);
    // The nearest form among the frame's parents: the window the editors are tagged with.
    TCustomForm* ListWindow();
    // The shared locate operations on Lista by its field "id".
    bool LocateById(int id);
    bool LocateByKey(const SCheck& key);
    // The frame's names hide the shared ones; these keep the shared calls in the frame's code.
    static bool LocateById(TDataSet* dataSet, int id, const String& keyField)
    {
        return ::LocateById(dataSet, id, keyField);
    }
    static bool LocateByKey(TDataSet* dataSet, const SCheck& key, const String& keyField)
    {
        return ::LocateByKey(dataSet, key, keyField);
    }

    // ---- set-up ----
    void SetUpList(const String& dllName, bool hideListTools, const String& title, const String& formName,
                   bool externalData);
    void SetAccessMode(int mode);
    void HideDateFilter();
    void MoveOntoOwnerForm();
    void BuildDefaultColumns();
    void FreeDefaultColumns();
    bool ColumnsDiffer() const;
    // 0 when Kelmont.dll was loaded, 1 when it could not be.
    int LinkSharedData();
    // The module code under which the settings are kept: the own module's "_GetDllCode".
    String GetModuleCode() const;

    // ---- loading ----
    void SetAsyncLoading(bool on);
    // Cancels a running fetch; closes the list when closeAlways (or when a fetch was cancelled).
    void CancelLoad(bool closeAlways);

    // ---- row marks ----
    void ClearRowMarks();
    // The marked rows' keys, or the current row's when none is marked (unless
    // marksByCheckBoxOnly); a closed list leaves `out` as it was.
    void CollectSelectedKeys(std::vector<SCheck>& out);

    // ---- command state ----
    void CheckSystemRowDelete();
    void DropHiddenShortcuts();

    // ---- column widths ----
    // The one-time fit: -1 not yet asked, 0 none due (done or recorded), 1 due.
    int fitOnceState = -1;
    // Where the list sits, from its parents' names up to the form; at most 48 characters, "" for
    // a frame without a parent. Keys the one-time fit's marker row in ustawienia.
    String PlacementKey();
    // The database is asked once per frame, and only once the list shows rows.
    bool ShouldFitOnce();
    void MarkFitDone();
    // Closes every open column-filter drop-down as its Cancel button does.
    void CancelOpenDropDowns();
    void ToolBarResize(TObject* sender);

    // ---- settings, date range, filters: operations other parts of the frame call ----
    void OdczytUstawienListyPoczatek();
    void ZapisUstawienListy(bool onlyDateFilter);
    // Rebuilds the grid from the saved column rows (the read's filtered data set), in their order.
    void ApplySavedColumns(TDataSet* rows);
    void SetColumnFromSettings(int index, const String& fieldName, const String& caption, int width, bool visible,
                               int alignment);
    // Index of the field's entry in setUpColumns, -1 when none.
    int FindSetUpColumn(const String& fieldName) const;
    void DropSetUpColumn(int index);
    // Deletes the user's saved column and sort rows of this list; the date row stays.
    void ResetUstawienListy();
    // The session rows of this module and user, unless the settings keep them; failures ignored.
    void DeleteSessionRows();
    void FillDatePresets(bool shortForm);
    // Selects the zakres_dat item whose code is `code` and applies it as set-up does (no sender).
    void SelectDatePreset(int code);
    void SwitchDateColumn(const String& fieldName);
    void FillDateColumns();
    // Empties searchColumns and refills it from every visible text and integer column.
    void RebuildSearchColumns();
    // Appends to searchColumns: the ticked column items of pmWyszWgFrazy (fromMenu, when the
    // all-columns item is not ticked), else every visible text and integer column.
    void BuildSearchColumns(bool fromMenu);
    // The column items of pmWyszWgFrazy made again from searchColumns, keeping their ticks.
    void BuildPhraseColumnMenu();
    void PhraseColumnMenuClick(TMenuItem* item);
    void SetDefaultSortColumn();
    // Rolls back and hides every open column-filter drop-down.
    void CloseFilterDropDowns();
    // The title click on a column's funnel: loads the column filter's values and opens its
    // drop-down under the title, or closes it when open. False when the column has no filter
    // that may open.
    bool OpenFilterDropDown(int columnIndex);
    // The sort text for a column (its field, or its sort expressions, then the id, both in the
    // direction of sortDirection); flips sortDirection.
    String BuildSortText(const String& fieldName);
    // A control named `name` is among the parents of `component` (the component not tested).
    static bool HasOwnerNamed(TComponent* component, const String& name);
    void ApplyColourScheme();
    void RememberLayout();
    // ---- grid mouse and keys ----
    // rightEdgeColumn found again: the column under the grid's right edge at height y, else the
    // one under (2, 2); -1 when neither.
    void FindRightEdgeColumn(int y);
    // The hint panel with `text` near the mouse; a title's hint sits a little lower.
    void ShowHintPanel(const String& text, bool titleMode);
    // The display text of the cell under (x, y) when the cell cuts it off, else "".
    String GetOverflowHint(TQVRDBGrid* grid, int x, int y);
    // The last mouse position lies on the funnel of the column's title.
    bool IsOverFunnel(int columnIndex);
    // The column whose filter drop-down is open; -1 when none is.
    int OpenDropDownIndex();
    void StartBusyAnimation();
    void StopBusyAnimation();
    // One step of the busy animation: the GIF's frame, or the red mark while a fetch is cancelled.
    void DrawBusyFrame();

    // ---- cell drawing ----
    // Paints the title cell of one grid column (data column index) over what the grid drew; the
    // key handler calls it when the arrow keys move the column selection.
    void DrawColumnTitle(int columnIndex);
    // The column shows a funnel at the right of its title.
    bool HasFilterIcon(int columnIndex);
    // Fills the cell in the row's colours and writes `text` into it; `icon` starts the text after
    // the cell's picture.
    void PaintCellText(const String& text, const TRect& rect, TAlignment alignment, bool icon);
    // The focused cell while a type-ahead search runs: the matched part on the highlight colour.
    void PaintTypeAheadMatch(const String& text, const TRect& rect, TQVRDBGrid* grid);
    // A check-box cell's glyph or yes/no text, centred in the cell.
    void PaintCheckGlyph(const TRect& rect, TColumn* column, const String& text);
    // The sort column's triangle at the title cell's top left (x, y).
    void DrawSortArrow(int x, int y, int columnIndex);

    // ---- summaries ----
    // Moves a summary section along with its column.
    void FollowSummarySection(int columnIndex);
    // Sections of hidden grid columns get no width.
    void ClearHiddenSummarySections();
    // The summary columns that kept the two sections trade them, and the sections their texts.
    void SwapSummarySections(int fromSection, int toSection);
    // Index of the first grid column showing that field (visible ones only unless anyVisibility);
    // -1 when none.
    int FindColumnByField(const String& fieldName, bool anyVisibility);
    // The section kept with the first summary column of that name; -1 when none.
    int FindSummarySection(const String& fieldName);
    // A client total (type: the variant type of the column's first non-Null value) added to the
    // number in `text`.
    String FormatSummaryTotal(const String& fieldName, int varType, double total, const String& text);
    // A server result's value added to the number in `text`.
    String AddSummaryValue(const String& fieldName, TField* field, const String& text);
    void HideSummaryHeader();
    void pPanelDoRozPodsumowaniaClick(TObject* sender);

    // ---- published event handlers ----
    void FrameResize(TObject* sender);
    void StatusBarDrawPanel(TStatusBar* statusBar, TStatusPanel* panel, const TRect& rect);
    void ListaGridCellClick(TColumn* column);
    void ListaGridColumnMoved(TObject* sender, int fromIndex, int toIndex);
    void ListaGridDrawColumnCell(TObject* sender, const TRect& rect, int dataCol, TColumn* column,
                                 TGridDrawState state);
    void ListaGridDrawColumnTitle(TObject* sender, const TRect& rect, int dataCol, TColumn* column);
    void ListaGridDblClick(TObject* sender);
    void ListaGridKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void ListaGridKeyPress(TObject* sender, char16_t& key);
    void ListaGridKeyUp(TObject* sender, WORD& key, TShiftState shift);
    void ListaGridMouseLeave(TObject* sender);
    void ListaGridMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void ListaGridMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void ListaGridTitleClick(TColumn* column);
    void GridWindowProc(TMessage& message);
    void ListaBeforeOpen(TDataSet* dataSet);
    void ListaAfterOpen(TDataSet* dataSet);
    void ListaAfterClose(TDataSet* dataSet);
    void ListaBeforeScroll(TDataSet* dataSet);
    void ListaAfterScroll(TDataSet* dataSet);
    void ListaCalcFields(TDataSet* dataSet);
    void ListaFetchComplete(TDataSet* dataSet);
    void ListaFetchProgress(TDataSet* dataSet);
    void nowyClick(TObject* sender);
    void edycjaClick(TObject* sender);
    void usunClick(TObject* sender);
    void nkopiowanieClick(TObject* sender);
    void odswiezClick(TObject* sender);
    void usunfiltryClick(TObject* sender);
    void zapiszClick(TObject* sender);
    // Write the list to that file; 1 when written, a failure raises.
    int ExportCsv(const String& fileName);
    int ExportHtml(const String& fileName);
    void podgladClick(TObject* sender);
    void widoczneClick(TObject* sender);
    void resetClick(TObject* sender);
    void dostosuj_szerokoscClick(TObject* sender);
    void tbImportZPlikuClick(TObject* sender);
    void tbExportDoPlikuClick(TObject* sender);
    void bZapiszFiltryListyClick(TObject* sender);
    void zakres_datChange(TObject* sender);
    void ktora_dataChange(TObject* sender);
    void ktora_dataClick(TObject* sender);
    void ktora_dataDropDown(TObject* sender);
    void okres_odExit(TObject* sender);
    void okres_doExit(TObject* sender);
    void okres_odKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void okres_Change(TObject* sender);
    void bWyszWgFrazyZastosujClick(TObject* sender);
    void btnSzukajWszystkieClick(TObject* sender);
    void szukany_tekstKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void szukany_tekstChange(TObject* sender);
    void szukany_tekstEnter(TObject* sender);
    void bSzukany_tekstClick(TObject* sender);
    void pomocClick(TObject* sender);
    void dostosuj_popupPopup(TObject* sender);
    void pnowyClick(TObject* sender);
    void pedycjaClick(TObject* sender);
    void pusunClick(TObject* sender);
    void pKopiowanieClick(TObject* sender);
    void pZaznaczAllClick(TObject* sender);
    void pOdznaczAllClick(TObject* sender);
    void pzapiszClick(TObject* sender);
    void ppodgladClick(TObject* sender);
    void pwidoczneClick(TObject* sender);
    void KopiujdoschowkaClick(TObject* sender);
    void Timer1Timer(TObject* sender);
    void OwnerFormClose(TObject* sender, TCloseAction& action);
    // The column filters' commit (their onCommit, Sender = the drop-down's check list), and the
    // handlers offered to derived windows' own filter controls.
    void ComboFiltrMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void ComboFiltrClick(TObject* sender);
    void ComboFiltrExit(TObject* sender);
    void ComboFiltrKeyDown(TObject* sender, WORD& key, TShiftState shift);

    // ---- components of the form resource ----
    TStatusBar* StatusBar = nullptr;
    TQVRDBGrid* ListaGrid = nullptr;
    TQVRADODataSet* Lista = nullptr;
    TDataSource* ListaDS = nullptr;
    TPanel* pPanelGlowny = nullptr;
    TToolBar* ToolBar = nullptr;
    TToolButton* nowy = nullptr;
    TToolButton* edycja = nullptr;
    TToolButton* usun = nullptr;
    TToolButton* nkopiowanie = nullptr;
    TToolButton* odswiez = nullptr;
    TToolButton* usunfiltry = nullptr;
    TToolButton* zapisz = nullptr;
    TToolButton* podglad = nullptr;
    TToolButton* widoczne = nullptr;
    TToolButton* reset = nullptr;
    TToolButton* dostosuj_szerokosc = nullptr;
    TToolButton* tbImportZPliku = nullptr;
    TToolButton* tbExportDoPliku = nullptr;
    TToolBar* ToolBarDodatkowy = nullptr;
    TPanel* pPanelFiltry = nullptr;
    TToolBar* tbZapiszFiltryListy = nullptr;
    TToolButton* bZapiszFiltryListy = nullptr;
    TQVRComboBox* zakres_dat = nullptr;
    TQVRComboBox* ktora_data = nullptr;
    TQVRDateTimePickerEdit* okres_od = nullptr;
    TQVRDateTimePickerEdit* okres_do = nullptr;
    TToolBar* tbOkres_zastosuj = nullptr;
    TToolButton* bOkres_zastosuj = nullptr;
    TQVREdit* szukany_tekst = nullptr;
    TToolBar* tbWyszukiwanieFrazy = nullptr;
    TToolButton* bWyszWgFrazyZastosuj = nullptr;
    TToolButton* bSzukany_tekst = nullptr;
    THeaderControl* PodsumowanieHeader = nullptr;
    TPanel* pPanelDoRozPodsumowania = nullptr;
    TPanel* nh_sh_panel = nullptr;
    TShape* nh_shape = nullptr;
    TRichEdit* nh_re_hint = nullptr;
    TRichEdit* re_tmp = nullptr;
    TPopupMenu* dostosuj_popup = nullptr;
    TMenuItem* pnowy = nullptr;
    TMenuItem* pedycja = nullptr;
    TMenuItem* pusun = nullptr;
    TMenuItem* pKopiowanie = nullptr;
    TMenuItem* Odwiez1 = nullptr;
    TMenuItem* NZaznaczKreska = nullptr;
    TMenuItem* pZaznaczAll = nullptr;
    TMenuItem* pOdznaczAll = nullptr;
    TMenuItem* pzapisz = nullptr;
    TMenuItem* ppodglad = nullptr;
    TMenuItem* pwidoczne = nullptr;
    TPopupMenu* pmWyszWgFrazy = nullptr;
    TPopupMenu* pmPodsumowanie = nullptr;
    TMenuItem* Kopiujdoschowka = nullptr;
    TSaveDialog* SD = nullptr;
    TOpenDialog* OD = nullptr;
    TADOStoredProc* usun_rekord = nullptr;
    TADOStoredProc* usuwanie = nullptr;
    TADOStoredProc* UsunPowiazPliki = nullptr;
    TADOQuery* qListaPowiazPliki = nullptr;
    TTimer* Timer1 = nullptr;
    TADOQuery* kwerkaSpeed = nullptr;

    // ---- members ----
    String dllName;
    String title;
    // The owner window's name without its numeric suffix; empty: settings neither read nor saved.
    String settingsKey;
    // 0 read-only, any other value read and write.
    int accessMode = 0;
    bool hideListTools = true;
    // The owner opens and closes the data set; the frame never opens, cancels or reopens it.
    bool externalData = false;
    bool editorsInWindows = true;
    bool asyncLoading = false;
    bool fullyLoaded = false;
    int (*userIdFunction)() = nullptr;
    HMODULE dataModuleHandle = nullptr;
    HMODULE sharedDataHandle = nullptr;
    std::unique_ptr<TFilterCollector> filterCollector;
    TCheckLista rowMarks;
    std::vector<TUstKolumna> defaultColumns;
    // None until the first BuildDefaultColumns.
    std::unique_ptr<TUstKolumnaList> setUpColumns;
    // One flag per grid column; empty until set-up.
    std::vector<std::uint8_t> selectedColumns;
    int sortColumnIndex = -1;
    // The direction the next sort on the sort column takes; 1 = ascending next.
    int sortDirection = 1;
    String defaultSortField;
    bool defaultSortOn = true;
    TDateTime initialDateFrom = 0;
    TDateTime initialDateTo = 0;
    int datePresetCode = 0;
    String requestedDateColumn;
    String dateColumnName;
    int widthAdjustment = 21;
    std::map<String, bool> toolButtonVisibility;
    TStringList checkBoxColumns;
    TStringList unfilteredColumns;
    String yesText;
    String noText;
    String editorCaptionTemplate;
    bool appendRecordNumber = false;
    bool copyShown = false;
    int recordIdToOpen = 0;
    std::vector<int> queuedRecordIds;
    bool openQueuedNotInList = false;
    bool sessionRestored = false;
    bool reopeningSession = false;
    TCloseEvent previousOwnerClose;
    std::unique_ptr<TADOConnection, TObjectFree> asyncConnection;
    std::unique_ptr<TGIFImage, TObjectFree> busyImage;
    std::unique_ptr<TGIFRenderer, TObjectFree> busyRenderer;
    bool cancelling = false;
    FlagsImages* iconSet = nullptr;
    bool columnFiltersOn = true;
    int appVersionCode = 0;
    bool appVersion2 = false;
    bool appVersion3 = false;
    TWndMethod gridWindowProc;
    // The text "Resstrings_IDS_nagle__lista_unit__ust_filtr" translated, for the filter drop-downs.
    String filterCaptionText;

    // Set while the frame walks or rewrites its rows: the grid then paints nothing and the
    // window refuses to close.
    bool busy = false;
    String shortDateFormat;
    TStringList decimalColumns;
    TStringList decimalPlaces;
    TStringList amountColumns;
    String replacementCommandText;
    String savedCommandText;
    // The command text the before-open handler left in place; an open that fails never reaches
    // the after-close handler, so the next open must start again from savedCommandText.
    String rewrittenCommandText;
    bool fetchProgressSeen = false;
    int fetchedRowCount = 0;
    std::uint16_t frameCounter = 0;
    bool completing = false;
    bool summariesSuspended = false;
    bool useCheckTexts = true;
    bool blankForNull = false;
    TStringList iconColumns;
    TStringList colorColumns;
    TColor rowBackground = clWindow;
    int highlightTop = 0;
    int highlightBottom = 0;
    int firstPaintedColumn = 0;
    bool boldApplied = false;
    TListColours listColours;
    // The grid column under the grid's right edge at set-up; -1 when none is.
    int rightEdgeColumn = -1;
    std::unique_ptr<TComboBox, TObjectFree> measureBox;
    bool hintsOff = false;
    int lastMouseX = -1;
    int lastMouseY = -1;
    bool ctrlHeld = false;
    bool shiftHeld = false;
    // Now() at the last key press in the grid; 0 until the first.
    TDateTime lastKeyTime = 0;
    String typeAheadText;
    DWORD typeAheadStart = 0;
    bool inDoubleClick = false;
    bool columnJustMoved = false;
    bool columnBorderDrag = false;
    // The field of the column whose funnel the last title click hit.
    String clickedFunnelField;
    int pendingRecordId = 0;
    TStringList stringCopyFields;
    TStringList sortExpressions;
    bool rowMarksEnabled = true;
    bool marksByCheckBoxOnly = false;
    SCheck anchorKey{-1};
    TShiftRange shiftRange;
    bool manageCommands = true;
    bool editLocked = false;
    TStringList searchColumns;
    TStringList phraseExcludedFields;
    TStringList dateColumnFields;
    bool hasSystemRows = false;
    std::vector<String> summaryColumns;
    // Per summary column, the section that last received its total; -1 (or missing) for none.
    std::vector<int> summarySections;
    bool exporting = false;
    // Between the list's before-scroll and after-scroll events: the summary row is left alone.
    bool scrolling = false;
    int reportOption = 0;

    // ---- printing ----
    // One print column; `state` is the chooser tree's check state (2 printed, 0 not).
    struct sData {
        sData(int state, const String& caption, int width, const String& fieldName)
            : state(state), caption(caption), width(width), fieldName(fieldName)
        {
        }
        int state = 0;
        String caption;
        // Print width in grid pixels; 0 not yet measured.
        int width = 0;
        String fieldName;
    };
    // What a print passes for one printed column: the chosen entry's or the grid column's.
    struct TPrintCandidate {
        String fieldName;
        String caption;
        int width = 0;
    };
    void DrukujListe(bool preview);
    void RunListReport(bool preview, int option, bool useChosenSet);
    // The job of steps up to the call of the report module; `fitCount` receives how many printed
    // columns start inside the page.
    crystal_param BuildReportJob(bool useChosenSet, int& fitCount);
    // "@nazwa_pliku2": the date range as printed, "" when the date filter is hidden.
    String PrintDateRangeText();
    // The chosen entries that are checked, or the visible grid columns, without the mark columns.
    std::vector<TPrintCandidate> PrintCandidates(bool useChosenSet);
    void WriteReportData(int fitCount, const String& path, bool useChosenSet);
    // 1 print the chosen set, 2 print the visible grid columns, 3 cancelled, 0 failure.
    int ChoosePrintColumns();
    void MeasurePrintWidth(PVirtualNode node);
    void PrintTreeInitNode(TBaseVirtualTree* sender, PVirtualNode parentNode, PVirtualNode node,
                           TVirtualNodeInitStates& initialStates);
    void PrintTreeGetText(TBaseVirtualTree* sender, PVirtualNode node, TColumnIndex column, TVSTTextType textType,
                          String& cellText);
    void PrintTreeNodeClick(TBaseVirtualTree* sender, const THitInfo& hitInfo);
    void PrintTreeChecked(TBaseVirtualTree* sender, PVirtualNode node);
    void PrintTreeFocusChanged(TBaseVirtualTree* sender, PVirtualNode node, TColumnIndex column);
    void PrintButtonClick(TObject* sender);
    void PrintColumnsCheckClick(TObject* sender);
    void PrintWidthKeyPress(TObject* sender, char16_t& key);
    void PrintWidthExit(TObject* sender);
    void PrintUpClick(TObject* sender);
    void PrintDownClick(TObject* sender);
    void PrintSelectAllClick(TObject* sender);
    void PrintUnselectAllClick(TObject* sender);
    std::deque<sData> printColumns;
    // The chooser's components, while it is open.
    TForm* printDialog = nullptr;
    TVirtualStringTree* printTree = nullptr;
    TQVRSpinEdit* printWidthEdit = nullptr;
    TPanel* printButtonPanel = nullptr;
    TSpeedButton* printButton = nullptr;
    TSpeedButton* printUpButton = nullptr;
    TSpeedButton* printDownButton = nullptr;
    TCheckBox* printColumnsCheck = nullptr;
    TPopupMenu* printPopup = nullptr;
    TMenuItem* printSelectAll = nullptr;
    TMenuItem* printUnselectAll = nullptr;
    // The entry under the open width editor; null when none.
    sData* printWidthEntry = nullptr;

    // ---- deletion ----
    // Moves the list to the record about to be deleted, one row back, and keeps that row's key
    // in returnPosition; a failed step is logged under `where` and ignored.
    void TakeReturnPosition(const SCheck& key, const char* where);
    // Each record goes through "PCanDel;1" before it is deleted.
    bool linkedRecordCheck = true;
    // The display name in definicja_tabela under which the records have attached files; empty:
    // no attached files are offered for deletion.
    String linkedFilesTable;
    // Set during a run of the delete command as soon as one record was deleted.
    bool anyDeleted = false;
    // The row to show after the list is reopened.
    SCheck returnPosition;
    // When set, the host's company data (id) or company dictionary (name) is refreshed after a
    // deletion.
    int companyToRefresh = 0;
    String dictionaryToRefresh;

private:
    // The designed form: every component with its settings and handlers.
    void CreateFormResource();
    void CreateToolBar();
    void CreateFilterBar();
    void CreatePopupMenus();
    void CreateDataComponents();
    // Looks the three image lists up on the host's main window.
    static void AssignToolBarImages(TToolBar* toolBar, const char* normal, const char* disabled, const char* hot);

    class TRamka final : public IRamka {
    public:
        explicit TRamka(Tramka_lista_frame* frame) : frame_(frame) {}
        bool AcceptRecord(TDataSet* dataSet) override { return frame_->AcceptRecord(dataSet); }
        void AfterFilterPass() override { frame_->AfterFilterPass(); }
        TWinControl* GetControl() override { return frame_->GetControl(); }
        TDBGridColumns* GetColumns() override { return frame_->GetColumns(); }
        String GetName() override { return frame_->GetName(); }
        TFilterCollector* GetFilterCollector() override { return frame_->GetFilterCollector(); }
        bool IsColumnExcluded(int columnIndex) override { return frame_->IsColumnExcluded(columnIndex); }
        void FitColumnWidthsOnce() override { frame_->FitColumnWidthsOnce(); }

    private:
        Tramka_lista_frame* frame_;
    };
    TRamka ramka_{this};
};

// A walk over every row of a frame's list: while it lives the frame is busy, the list's scroll
// handlers are detached and its controls disabled; on every way out (an exception too) it goes
// back to the row it started on and undoes each step in reverse order.
class TListRowWalk {
public:
    explicit TListRowWalk(Tramka_lista_frame& frame);
    ~TListRowWalk();
    TListRowWalk(const TListRowWalk&) = delete;
    TListRowWalk& operator=(const TListRowWalk&) = delete;

private:
    Tramka_lista_frame& frame_;
    TDataSetNotifyEvent beforeScroll_;
    TDataSetNotifyEvent afterScroll_;
    TBookmark bookmark_;
};

// The row-mark column's field.
inline constexpr const char* kRowMarkField = "czy_zaznaczono_ramka";
// Posted to the grid by a paint that found a pending record id (in WParam): the list is reloaded
// and that record located after the paint.
inline constexpr UINT kLocatePendingRecordMessage = WM_APP + 0x115;

// The column's source text in the SELECT list: its expression followed by " as " when the list
// gives it an alias ("sum(x) as "), else its table qualifier with the dot ("b."), else "".
String ExtractColumnSource(Tramka_lista_frame* frame, const String& name, const String& sql);
// Every occurrence of `token` (":okres_od") replaced by `value`, except where the token is only
// the start of a longer name (":okres_od1").
String ReplaceSqlToken(const String& text, const String& token, const String& value);
// The designed columns' select expressions are taken once per module lifetime; tests start over.
void ResetSelectExpressionCapture();
