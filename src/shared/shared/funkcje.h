// funkcje: the function library every window of the module stands on. One header; a source file
// per concern (funkcje_host.cpp: calls into the host's sibling modules, funkcje_msgbox.cpp: message
// boxes, funkcje_version.cpp: version information, ...).
//
// As a rule these functions catch every failure and answer their default; the few that let a
// failure pass say so.
#pragma once

#include "hostapi/report_job.h"
#include "vcl/guid.h"
#include "vcl/vcl.h"
#include "win/windows.h"

class TField;

// ---- the host and its sibling modules ----

// The host executable's folder with a trailing separator: the base of every file and module path.
String HostFolder();
// HostFolder() + a file name relative to it ("vorne.dll", "Logs\\ConnErr.log", ...).
String HostPath(const String& relativeName);

// A sibling module loaded from the host executable's folder for the span of one call, the way the
// module reaches most of the host's exports: a missing file or export yields the caller's default.
class TSiblingModule {
public:
    explicit TSiblingModule(const String& fileName);
    ~TSiblingModule();
    TSiblingModule(const TSiblingModule&) = delete;
    TSiblingModule& operator=(const TSiblingModule&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    HMODULE Handle() const { return handle_; }
    // The export by name as a function of type F, null when the module or the export is missing.
    template <class F>
    F Find(const char* exportName) const
    {
        return handle_ ? win::GetProc<F>(handle_, exportName) : nullptr;
    }

private:
    HMODULE handle_ = nullptr;
};

// True when the running executable is the host's report runner: its version block's InternalName
// is "StartKYV_rpt.exe". The executable's version block is read once per process and without any
// message, so that a message box (which asks this) can never re-enter version reading.
bool IsReportRunnerHost();
// Forgets the kept answer (tests that switch the executable).
void ResetReportRunnerHostCache();

// The handle of a library that the host keeps loaded for the process, asked of the host's loader
// (`Kelmont.dll` `_Get_Funk_GetDLL`) by the library's full path; null when the host cannot give
// one. The module never frees such a handle.
HMODULE GetHostModuleHandle(const String& fullPath);

class TCustomImageList;
// An image list of the host's main window found by its component name; null without a main
// window or such a list.
TCustomImageList* FindHostImageList(const String& name);

class TCustomADODataSet;

// The logged-in user's id (`Kelmont.dll` `GetIdu`); 0 without the host.
int GetCurrentUserId();
// The user's login and display name from the host's user list ("select * from VListaU where
// uid=:id_u" on the host's connection); "" without `vorne.dll` or `_Baza`, and the name is ""
// for the host's built-in "(StandardUser)". These two catch nothing: a query that cannot be
// opened raises when its field is read.
String GetCurrentUserLogin();
String GetCurrentUserName();
// The user's language id for queries and procedures; 2 without the host or when it raises.
int GetUserLanguageId();
// The user's language code; "pl" means the module's own texts, "" without the host.
String GetUserLanguageCode();

// The host's main help (topic -1); `window` is not used. Answers true.
bool ShowHelp(TWinControl* window);
// Opens the host's help at a topic: 1 when `Kelmont.dll` loads (also when it has no help to
// open), 0 when it cannot be loaded.
int OpenMainHelp(int topic);
// Adds to `forms` the open editor forms the host knows to belong to the list control; nothing
// without the host's function.
void FindSubordinateForms(TControl* listControl, std::vector<TForm*>& forms);
// The host's company data (`vorne\saldor_new\gen_hub.dll`, kept handle) is refreshed for a
// company, or one company dictionary by name; nothing without the module.
void RefreshCompanies(int companyId);
void RefreshCompanyDictionary(UnicodeString* dictionaryName);

// The user's right to a module by its file name: from `rights` when that is open (filtered to
// the module; the filter stays), else from the host's rights query; always 1 in application
// variants 2 and 3; -1 when the host cannot tell or has no row. The host's rights query gets its
// fourth line back on every path.
int GetModuleRight(const String& moduleName, TCustomADODataSet* rights = nullptr);
// Adds a record through another module's `_NewRecord`, the module reached through the host's kept
// handle. `control` (may be null) is disabled with the hourglass cursor meanwhile and is
// re-enabled with its cursor back in every case; `flag` is not used. Answers what `_NewRecord`
// answers (a positive value is the new record's id), or: -6 an empty (or blank) name or path,
// -5 no right to the module, -4 no such file, -3 no kept handle, -7 no `_NewRecord`, -2 an
// exception in the lookup or the call.
int CallModuleNewRecord(const String& moduleName, const String& modulePath, TControl* control, bool flag);
// CallModuleNewRecord, and a warning box (captioned with the application's title + " - ERROR",
// owned by the application window) for each of its failure codes.
int NewRecord(const String& moduleName, const String& modulePath, TControl* control, bool flag);

// ---- application variant ----

// The application variant of `revlin.dll` `_getAppVersion` (through the host's kept handle, else
// loaded for the call); -1 when unavailable. Asked anew on every call.
int GetAppVersionCode();
bool IsAppVersion2();
bool IsAppVersion3();
bool IsAppVersion4();

// ---- settings ----

// A module switch of `Zoltrix.dll` by key and module code; Empty when the host cannot answer.
Variant GetVariable(const String& key, const String& moduleCode);
// A module switch as a truth value; a missing switch, Null and a value that is no truth value
// read as false.
bool GetSwitch(const String& key, const String& moduleCode);
// A setting of `vorne.dll`: the user's own with a user id of 1 or more, else the global one. A
// value that cannot be had as the default's type, and an unset (Null) one, give the default;
// without the host the answer is Empty, not the default.
Variant GetSetting(const String& key, const String& moduleCode, int userId, const Variant& defaultValue);
// Converts `v` in place to the variant type `varType`. A text meant as a number whose decimal
// mark is not the locale's gets its last non-digit character replaced by the locale's decimal
// separator ("12.5" reads as 12.5 on a comma locale). Answers whether `v` now has the type.
bool CoerceVariant(Variant& v, int varType);
// The short date format of the process's format settings.
String GetShortDateFormat();

// ---- translated texts ----

// The host's text for a resource-string key (`vorne.dll` `_DajRess`), with "Marvex" replaced by
// the application's title when that differs; the key itself when the host has no text.
String GetResourceText(const String& key);

// ---- message boxes ----

// The module's one message box: the application's title as caption, the caller's owner or else the
// application window; inside the report runner with a main window the text goes to the host's
// main window as WM_COPYDATA instead and the answer is 1.
int AppMessageBox(const String& text, UINT flags, HWND owner = nullptr);
int AppMessageBoxHwnd(HWND owner, const String& text, UINT flags);
// On top of every window, owned by the application window.
int AppMessageBoxTopmost(const String& text, UINT flags);
// The error box: topmost, error icon, application window.
int ShowErrorMessage(const String& text);
// Topmost, warning icon, application window.
int ShowWarningMessage(const String& text);
// Topmost, information icon, the owner given (else the application window).
int ShowInfoMessage(HWND owner, const String& text);

// The message for an unexpected result code of a saving stored procedure: the texts of
// "Resstrings_IDS_ZapisZmianBlad2" and "Resstrings_IDS_NrBledu" and the code, blank-separated.
String FormatSaveErrorMessage(int code);
// Shows that message in a warning box owned by the application window.
int ShowSaveErrorMessage(int code);

// ---- record key ----

// One row of a list, independent of its position: the view's integer "id" and, where the view
// has one, its "guid". A plain value, copied freely.
struct SCheck {
    int id = 0;
    TGUID guid;

    SCheck() = default;
    explicit SCheck(int value) : id(value) {}
    // The key of a data set's current row: the id field's value unless NULL, the guid field's
    // value (the braced text form) unless NULL; either field may be null. A guid text that is not
    // a GUID raises EConvertError.
    SCheck(TField* idField, TField* guidField);

    // No positive id and an all-zero GUID.
    bool IsEmpty() const;
    void Clear();
    // Decided by the left-hand key: equal when its id is positive and the same as the other's,
    // else when its GUID is not all zero and the same as the other's. Two empty keys differ.
    bool operator==(const SCheck& other) const;
    bool operator!=(const SCheck& other) const { return !(*this == other); }
};
static_assert(sizeof(SCheck) == 20, "SCheck is the 20-byte record the lists keep");

// ---- version information ----

struct TFileInfo {
    String CompanyName;
    String FileDescription;
    String FileVersion;
    String InternalName;
    String LegalCopyright;
    String LegalTrademarks;
    String OriginalFilename;
    String ProductName;
    String ProductVersion;
    String Comments;
    String FixedFileVersion;
    String FileOS;
    String FileType;
    String FileFlags;
};

void ClearFileInfo(TFileInfo& info);
// 0 done (also after a read error that was reported), -1 when the file does not exist or has no
// version block.
int ReadFileInfo(const String& path, TFileInfo& info);
// As ReadFileInfo, but fills only CompanyName, FileVersion and ProductName.
int ReadFileInfoShort(const String& path, TFileInfo& info);
// The file's InternalName, or "" when it has no version block.
String GetInternalName(const String& path);
// Splits "major.minor.build..." (or with ","); empty parts leave their output unchanged, a part
// that is not a number raises EConvertError.
void ParseVersion(const String& text, int& major, int& minor, WORD& build);
// The date (whole days) of the file's last write in UTC; 1980-01-01 when it cannot be read.
TDateTime GetFileDate(const String& path);
// A module's FileVersion; for a report template (".rpt") the version from "DllList.txt" or from
// the host's report module. "" when none can be had.
String GetModuleVersion(const String& path);

// ---- environment ----

// True only on the NT platform, version 5.1 or 5.2, workstation product type (Windows XP,
// including its 64-bit edition). The extended version record is asked for first, the plain one
// when that fails (which tells no product type, so then false); false when both fail.
bool IsWindowsXP();

// ---- logs ----

// Appends one line "message | function : line-1   file [ dd-MM-yyyy hh:mm:ss ]" to "debug.log" in
// the host executable's folder; the source path is reduced to its file name. Never fails.
void WriteDebugLog(const String& sourceFile, const String& functionName, int line, const String& message);
// Appends one line to "Logs\ConnErr.log" in the host executable's folder (the folder is not
// created). Raises EFCreateError when the file cannot be written.
void LogConnectionError(const String& line);
// Adds a line to a text file, rewriting it whole in its encoding (ANSI without a byte-order mark),
// under an exclusive file lock so that concurrent writers lose no line. Raises EFCreateError.
void AppendLineToFile(const String& line, const String& path);

// ---- form and control styling ----

// Restyles a window once when it is made: the background of the settings "czy_kolor_tla_formatek_KYV_4_0"
// and "kolor_tla_formatek_KYV_4_0" (module "YRB"; without the switch the background stays the
// system's COLOR_3DLIGHT and no background is set), the hint-inside mode of the maker's edits and,
// in application variant 3, that variant's palette. A setting the host answers but that does not
// convert (an unset one is Null) raises EVariantTypeCastError.
void ApplyFormStyle(TComponent* component);
// Restyles a component and then, in owner order, what it owns. `newLook` -1 asks IsAppVersion3.
// Answers the top component's RestyleControl: true stops the walk before its owned components.
bool RestyleComponentTree(TComponent* component, TColor colour, bool setBackground, int newLook = -1);
// Restyles one component (class names compared exactly). Answers true when `setBackground` is on,
// `newLook` off and the component already had the background colour.
bool RestyleControl(TComponent* control, TColor colour, bool setBackground, bool newLook);
// The label hint of the search edit of every maker's string tree directly owned by `component`.
void SetSearchEditHints(TComponent* component);
// Widens the drop-down list to `width` (at least the combo's width - 23), kept 23 pixels inside
// the screen's right edge, plus 30; answers CB_SETDROPPEDWIDTH's result.
LRESULT SetComboDropDownWidth(TCustomComboBox* combo, int width);
// A drop-down as wide as the widest item in the combo's font.
void FitComboDropDownWidth(TCustomComboBox* combo);
// Name, size, colour, style (bold, italic) and character set of the list font settings ("lista_..."
// of module "YRB"), converted as they come; a conversion that fails raises EVariantTypeCastError.
void ApplyListFont(TFont* font);
// Whether the control and every parent are loaded, enabled and (unless `ignoreVisibility`) visible.
bool CanFocusControl(TControl* control, bool ignoreVisibility);
// Whether a maker's combo box (TQVRComboBox or a descendant) owned anywhere below `component` has the focus.
bool HasFocusedComboBox(TComponent* component);
// Enables a button of the blue bar and colours its parent: the variant's blue when enabled,
// clBtnFace when not.
void SetBlueButtonEnabled(TControl* button, bool enabled);
// Before Windows Vista the button's font turns 0xD28B56 under the mouse and 0xFFFFFF outside it.
void InstallPreVistaHoverColours(TControl* button);
// The bitmap takes the list's image size, is filled with its canvas's brush and gets image `index`.
void DrawImageToBitmap(TCustomImageList* list, int index, TBitmap* bitmap);
// A TSpeedButton's or TBitBtn's glyph from image `index` of `list` (null: "SmallButtonsImageList"
// of the application's main form), with NumGlyphs 2; other buttons are left alone.
void SetButtonGlyphFromImageList(TControl* button, int index, TCustomImageList* list = nullptr);

// ---- database access with retry and reconnect ----
//
// Result codes: 1 done; 1205 deadlock victim (after the last retry); -1205 command time-out,
// only when the caller asks for time-outs to be told apart; -1 the server was lost and the user
// chose to close the program (the host has been ended); -2 any other failure, logged; -3 a
// connection-level failure (native error 0), logged.

class TADOConnection;
class TADOQuery;
class TADOStoredProc;
class TDataSet;

// The host's shared connection from vorne.dll (_Baza); null without the module or its export.
// An exception of the call passes on; the NoThrow form swallows it.
TADOConnection* GetHostConnection();
TADOConnection* GetHostConnectionNoThrow();
// An unowned probe connection on the same server as `connection`: no login prompt, time-out 5 s,
// default database "MarvexMDF", read committed, provider "SQLOLEDB.1".
TADOConnection* NewProbeConnection(TADOConnection* connection);
bool IsServerReachable(TADOConnection* connection);
int OpenDataSetGuarded(TDataSet* dataSet, bool timeoutAsCode);
int ExecQueryGuarded(TADOQuery* query, bool timeoutAsCode);
int ExecProcGuarded(TADOStoredProc* procedure, bool timeoutAsCode);
// The guarded operations with deadlock retry; ExecProcWithRetry retries only "PZapUst" and
// "PZapDgtIw".
int OpenDataSetWithRetry(TDataSet* dataSet, bool timeoutAsCode = false);
int ExecQueryWithRetry(TADOQuery* query, bool timeoutAsCode = false);
int ExecProcWithRetry(TADOStoredProc* procedure, bool timeoutAsCode = false);
// Ends the first process of that executable name: 0 done, 1 none, 2 cannot open it, 3 no PSAPI,
// 4 termination failed, 5 no system version, 6 unknown platform, 7 bad name, 8 PSAPI functions
// missing, 9 listing failed, 10/12/13 Toolhelp missing, its functions missing, no snapshot.
int KillProcessByName(const String& exeName);
// Ends the host: the process this runs in when it is the host, else the first "StartKYV.exe".
int KillHostProcess();

// ---- SQL helpers and data-set utilities ----

class TParameters;
class TQVRADODataSet;

// Restyles `owner` (search-edit hints, then the form style) and wires its directly owned ADO
// components, by exact class name, to the host's connections: a TADOQuery named "kwerkaSpeed..."
// to the second connection, other TADOQuery, TADOStoredProc, TADODataSet, TQVRADODataSet and
// TADOCommand components to the main one (`*conn` when given and set, else `vorne.dll` `_Baza`);
// frames are handled the same way, recursively. Subclasses of those classes are left alone.
// Answers 0 (the main connection is stored into `*conn` when `conn` is given), 1 when there is no
// main connection, -1 without `vorne.dll`, or the system's last error code when the host's call
// raised.
int AttachDataComponents(TComponent* owner, TADOConnection** conn = nullptr);

// One-shot statements on `connection`, else on the host's connection; ":" in the text is never
// a parameter. ExecuteSql answers ExecQueryWithRetry's code, 0 when an exception escaped or
// there is no connection. SelectInt answers the field's value, 0 for Null or any failure;
// SelectText the field's text, "0" for any failure.
int ExecuteSql(const String& sql, TADOConnection* connection = nullptr, bool timeoutAsCode = false);
int SelectInt(const String& sql, const String& fieldName, TADOConnection* connection = nullptr);
String SelectText(const String& sql, const String& fieldName, TADOConnection* connection = nullptr);

// " convert(datetime,'yyyy-mm-dd hh:nn:ss',120) ", blanks included, for pasting into SQL.
String FormatSqlDateTime(TDateTime value);

// Makes the row with that key current. True at once when the data set is closed or already on
// it; false when it is empty or has no such row.
bool LocateById(TDataSet* dataSet, int id, const String& keyField);
// As LocateById by the key's id; a key with id 0 goes by its GUID in the field "guid", and a key
// with neither is true without moving.
bool LocateByKey(TDataSet* dataSet, const SCheck& key, const String& keyField);

// Whether a parameter of exactly that name (case-sensitive) exists.
bool HasParameter(const TParameters* params, const String& name);
// Copies connection, cursor type, lock type and command text, and adds a copy of every source
// parameter (name, data type, direction, precision, size; not its value). Answers 0.
int CloneAdoDataSet(TCustomADODataSet* target, const TCustomADODataSet* source);
// A stored procedure owned by `owner` made from a template of the module's `_Procedura`, into
// `*out` (null until made). Answers 0 (also when the module has no `_Procedura`: `*out` stays
// null), 1 for a null module handle, or the system's last error code when the template is missing
// or cannot be copied (the procedure then stays made).
int CreateModuleProcedure(HMODULE* module, const String& templateName, TComponent* owner, TADOStoredProc** out);
// The display format of every numeric source field that has one goes to the target's numeric
// field of the same name. Answers 0.
int CopyDisplayFormats(TDataSet* target, const TQVRADODataSet* source);

// The company's folder name: its short name, else the first 30 characters of its name, kept to
// digits and letters (KeepAlphanumericOnly); "" on any failure.
String GetCompanyShortName(int companyId);
// The control period of the active company (module switch "aktywna_firma" of "YRB") on
// `connection`: 1 with `from` and `to` set, 0 (outputs untouched) without a row or when the
// switch is not a whole number. A failing query or date conversion raises.
int GetCompanyControlPeriod(TDateTime& from, TDateTime& to, TADOConnection* connection);

// ---- text, time and file helpers ----
//
// Digits are "0" to "9"; letters are the ASCII letters A-Z and a-z.

// A duration in fifteenths of an hour (days * 360, as the editors keep it) as "H:MM"; with
// `leadingZero` hours below 10 get a "0" ("01:30"). A negative value counts as 0; minutes round
// half up and 60 of them carry into the hour (14.9999 gives "1:00").
String FormatDuration(float value, bool leadingZero);
// "H:MM" as minutes: the integer before the first ":" times 60 plus the integer of the two
// characters after it. Raises EConvertError for a text without ":" or with a part that is not a
// number.
int ParseDuration(const String& text);
// A date-time (days) rounded to a step of `stepMinutes`: down (tolerant of representation error)
// or half up, symmetrically about zero. A step of 0 or less leaves the value as it is.
double RoundTimeToMinutes(double value, int stepMinutes, bool roundDown);
// Drops seconds and milliseconds, first adding a minute when the seconds are 30 or more
// (`roundHalfUp`) or more than 30 (otherwise); minutes carry into the hour and the next day.
void RoundToWholeMinute(TDateTime& value, bool roundHalfUp);

// Replaces the Polish, Czech, Slovak, Hungarian, Romanian and German letters with diacritics by
// their plain letters ("ß" by one "s"); every other character stays.
String TransliterateDiacritics(const String& text);
// The transliterated text with only its digits and letters, the `extra` character (0: none)
// and, in application variant 2, "-".
String KeepAlphanumericOnly(const String& text, char16_t extra = 0);
// The text when it holds at least one digit or letter, else "".
String ClearIfNoAlphanumeric(const String& text);
// The text without \ / : * ? " < > |.
String RemoveInvalidFileNameChars(const String& text);
// The trimmed text before the first "(" when that stands at position 2 or later ("Praha (CZ)"
// gives "Praha"); otherwise the text unchanged.
String GetTextBeforeParenthesis(const String& text);
// A form or component name without its "_digits" suffix ("abc_12" gives "abc"); "abc12" stays,
// digits alone (and "_7") give "", the empty text gives "0".
String StripNumericSuffix(const String& text);
// Natural order: -1, 0 or 1. Runs of digits compare by length, then as text; other characters
// one by one, by the user's locale, case-sensitively; a digit sorts before any other character
// and the empty text before everything.
int CompareNatural(const String& a, const String& b);
// CompareNatural(a, b) < 0: the sort predicate of the filter drop-downs.
bool NaturalLess(const String& a, const String& b);
// An OnKeyPress filter for digit-only edits: swallows the key (sets it to 0) unless it is a digit
// or Backspace, or Ctrl is held and the key is not a blank (so clipboard shortcuts still work).
void FilterDigitKeyPress(char16_t& key);

// Whether the folder exists and its drive or share answers. For a drive path the drive is probed
// first (through "X:\sama_literka\"); an existing folder still counts as unavailable when the
// last error after the probes is a network, bad-path, not-ready or missing-drive error.
bool IsDirectoryAvailable(const String& path);
// The shell's folder browser (file-system folders only, new dialog style) owned by `owner`,
// preselecting `initialFolder` when it is given and available. Answers the chosen folder's path,
// or "" when the user cancels, the choice has no file-system path or the shell's allocator is
// not available.
String BrowseForFolder(HWND owner, const String& title, const String& initialFolder);
// True when the program registered for PDF files (asked for "test.pdf" in the host folder, made
// empty when missing) is Adobe Reader of major version 10 or older; false on any failure.
bool IsLegacyAdobeReaderDefault();

// ---- report job ----
//
// The job a list print hands by value to the host's report module: `crystal_param` with its
// `parm` and `field_info` rows, declared in hostapi/report_job.h because both sides share it.

// ---- resource limit check ----

// Whether another window may open: the GDI and USER objects of the own process (limits of
// `Kelmont.dll`, else 10000) and of all processes (32768), each less 1500 + `reserve`, and the use
// of the system's page file (90 percent, 88 with a positive reserve). When there is no room and
// `show` is set, the translated "Resstrings_IDS_limit_zakladek" is shown as an error box.
bool CheckResourceLimits(int reserve, bool show);

// ---- mail ----
//
// Documents go to the user's mail program on a thread of their own, since the program's compose
// window may stay open for long. Nothing is reported back: a missing mail library, a failed
// logon, a cancelled or failed send all end the thread quietly.

// One mail job; the constructor sets every field (texts and list empty, flags false, integers 0).
struct dsll {
    String address;                   // the recipient's e-mail address
    String subject;
    String body;                      // the message text
    std::vector<String> attachments;  // full paths of the documents to attach, in order
    // Not used by the mail thread.
    bool flag1, flag2, flag3;
    std::int32_t int1, int2;
    String text1, text2;

    dsll();
};

// The named manual-reset event of the mail hand-over, created by the attached-documents unit.
// Every mail thread signals it once it has its copy of a job, for starters that wait on it.
inline constexpr const char16_t* MailHandOverEventName = u"event dravo mail";
// How long a starter waits for its thread to take the job (50 minutes).
constexpr DWORD MailHandOverTimeoutMs = 3000000;

// Starts a mail thread for `job` and waits until that thread has copied it. The wait is on a
// signal of this job's own, never on the shared named event, so the job may be freed or changed
// as soon as this returns, whatever other starters do with that event. Answers true when the
// thread took the job; false at once when no thread can be started, and false after
// MailHandOverTimeoutMs when the thread has not taken it by then (it then never will). With
// `thread` the started thread's handle is handed out for the caller to close (null when none
// started); otherwise it is closed here.
bool StartMailThread(const dsll& job, HANDLE* thread = nullptr);

// The mail thread's routine; its parameter is the hand-over StartMailThread makes, not a bare
// job. It copies the job, signals its starter and then the named event, and offers the message
// through Simple MAPI ("MAPI32.DLL", texts in the ANSI code page): the compose dialog with one
// "To" recipient ("_" without an address when the job has none) and the attachments. Answers 0.
DWORD SendMailThreadProc(LPVOID handOver);

// ---- window translation ----

// Translates a form or frame once when it is made. In every language: the search hints and the
// form style (SetSearchEditHints, ApplyFormStyle). For a user whose language is not "pl" then
// the host's translation rows ("PPobTlumacz;1") of the module file `moduleName` for the windows
// whose row names fit `target` (its name occurs in the row's window, or the row's window is its
// class or its parent class without the "T"): each row sets one published property of a component
// of the window, or of a component inside one of its frames (class name containing "frame"), or
// of the window itself (its name without a "_digits" suffix), and the component's position, size
// and visibility where the row gives them. Rows of the parent class set texts only; a row naming
// a frame never sets its "Caption"; a TListView takes no text; "%n" in a text is a line feed and
// "%s" a blank; a window's own row sets its client size unless it is an MDI child. A property the
// component has not is skipped; a value that does not convert ends the translation. Never fails.
void TranslateForm(const String& moduleName, TComponent* target);

// ---- combo boxes filled from queries ----

// The object of a combo box item that carries an integer (a record id) instead of an object.
inline TObject* IntegerObject(NativeInt value) { return reinterpret_cast<TObject*>(value); }
inline NativeInt ObjectInteger(const TObject* object) { return reinterpret_cast<NativeInt>(object); }

// The number of characters at the start of `text` that are a blank, "!", '"', "#", "$", "%", "&"
// or "'" (the characters that sort before digits and letters).
int CountLeadingSpecialChars(const String& text);
// Refills a TQVRComboBox or TQVRComboBoxnew (other combo boxes are left alone) from `query`,
// reopened through OpenDataSetWithRetry with its linked controls disabled: one item per row, the
// text field's text with the id field's integer as its object (IntegerObject), handed to the
// combo in one assignment; a TQVRComboBox's drop-down is fitted to the widest text. With
// `addNoneItem` the item "(" + the lower-cased text of "Resstrings_IDS_RapBrak" + ")", without an
// object, goes first (after blanks in a sorted combo, so that it still sorts first) and is
// selected. The hourglass shows meanwhile. A failure (a field the query has not) passes on; the
// screen cursor and the query's controls are restored however the fill ends.
void FillComboFromQuery(TDataSet* query, const String& textField, const String& idField, bool closeAfterwards,
                        bool addNoneItem, TCustomComboBox* combo);

// ---- delete confirmation ----

// Removes every line that repeats an earlier one (exactly, case-sensitively). When one was
// removed the text is rebuilt with CR LF after every line; otherwise it stays as it was.
void RemoveDuplicateLines(String& text);
// Whether a record may be deleted, from the answer of the linked-record check `checkProcedure`
// ("PCanDel;1", already run once; its @odp is `answer`): "blocking^warning", entries separated by
// ";". An empty answer allows the deletion. A user without the right "upr_usun_rekord_powiaz"
// (module "YRB") is refused while something blocks and else asked whether to delete despite the
// warnings. With the right the check runs again forced (@czy_wymuszenie 1, unless the procedure
// is a "PUsunU;" one): what still blocks refuses, else the user is asked. A forced run that fails
// refuses with the first answer's blocking entries. Every box is topmost; `owner` is not used;
// `messageKey` (when not empty) is the key of the refusal's first line. Failures to read the
// setting or the answer pass on.
bool ConfirmRecordDeletion(const String& answer, TADOStoredProc* checkProcedure, HWND owner,
                           const String& messageKey);
