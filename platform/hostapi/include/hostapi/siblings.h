// The exports of the host's sibling modules, as the module calls them and as the host's
// stand-ins define them. Both sides include these declarations, so a changed signature fails to
// compile instead of failing at run time. The module never links them: it looks each export up by
// name (GetProcAddress) and calls it through `decltype(&export)`.
//
// Every export uses plain C linkage. Texts cross as UnicodeString objects (UTF-16), values as
// Variants.
#pragma once

#include <vector>

#include "hostapi/report_job.h"
#include "vcl/system.h"
#include "vcl/variants.h"
#include "win/types.h"

class TADOConnection;
class TADOQuery;
class TADOStoredProc;
class TApplication;
class TControl;
class TForm;
class TWinControl;

// The record `Kelmont.dll` shares with every module of the process.
struct THostSharedRecord {
    // The rights query: an ADO query with the parameter "id_u" and the field "fl", whose fourth
    // SQL line (index 3) callers replace with their filter and set back to "".
    TADOQuery* RightsQuery = nullptr;
};

// The host's loader: answers the handle of a library the host keeps loaded for the process.
using THostLoaderFunc = HMODULE (*)(const UnicodeString& fullPath);
// Opens the host's help at a topic (-1: the main page).
using THostHelpFunc = void (*)(int topic);
// Fills `forms` with the open editor forms that belong to the list control.
using THostSubordinateFormsFunc = void (*)(TControl* listControl, std::vector<TForm*>* forms);

extern "C" {

#pragma GCC visibility push(default)

// ---- vorne.dll: data access ----
// The host's open, shared connection (valid after the library is freed again).
TADOConnection* _Baza();
// A second open connection, for queries named "kwerkaSpeed...".
TADOConnection* _BazaSpeed();
// The translated text of a resource-string key; `text` stays empty when the key has none.
void _DajRess(UnicodeString& text, const UnicodeString& key);
// A user's setting (Null when unset).
void _PobierzUstawIdU(Variant& value, const UnicodeString& key, const UnicodeString& moduleCode, int userId,
                      int reserved);
// A global setting (Null when unset).
void _PobierzUstaw(Variant& value, const UnicodeString& key, const UnicodeString& moduleCode, int reserved);
// A configured stored-procedure template ("zap_ust", "pob_ust2"); null for an unknown name.
TADOStoredProc* _Procedura(const UnicodeString& templateName);

// ---- Kelmont.dll: the logged-in user's shared data ----
int GetIdu();
int GetLanguageId();
void GetKeyLanguage(UnicodeString& languageCode);
THostSharedRecord* GetDane();
THostLoaderFunc _Get_Funk_GetDLL();
THostHelpFunc _Get_Funk_OtworzPomocMain();
THostSubordinateFormsFunc _Get_Funk_ZnajdzPodrzedneFormularzeDlaListy();
// The address of the one connection-lost window of the process, 0 when none. Pointer-sized: the
// address of a window does not fit an int on a 64-bit system.
NativeInt GetConnErrWindow();
void SetConnErrWindow(NativeInt window);
int getGdiLimitInfo();
int getUserObjectsLimitInfo();

// ---- Zoltrix.dll: settings ----
// A module switch by key and module code.
void _GetZm(Variant& value, const UnicodeString& key, const UnicodeString& moduleCode);

// ---- revlin.dll: application edition ----
int _getAppVersion();

// ---- skrivo.dll: report versions ----
void _GetRaportInfo(const UnicodeString& reportPath, UnicodeString& info, UnicodeString& version);

// ---- r_prism.dll: report printing; synchronous ----
void _run_crystal_ext(UnicodeString* result, TWinControl* parent, TApplication* application, int reserved,
                      crystal_param job, int option, bool preview, UnicodeString* empty, int* six, int a10,
                      int a11, int a12, int a13, int a14, int a15);

// ---- vorne\saldor_new\gen_hub.dll: company data ----
void _OdswiezFirmy(int companyId);
void _OdswiezFirmySlownik(UnicodeString* dictionaryName);

// ---- vorne\Brevolink\lumeno.dll: document scanning ----
// Answers the number of scanned files; their paths go into `result`, separated by ";".
int _SkanujDokumenty(const UnicodeString& targetPath, UnicodeString& result);

// ---- any module library (urbis.dll, wirsaki.dll, ...): add one record ----
// Answers the id of the record added, 0 or a negative code when none was.
int _NewRecord(TApplication* application, HMODULE module);

#pragma GCC visibility pop

}  // extern "C"
