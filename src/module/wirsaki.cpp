// The module's boundary to the host: the entry point, the identity exports and the exported
// form pointers.
#include "hostapi/module_exports.h"
#include "shared/funkcje.h"
#include "wirsaki_names.h"

extern "C" {

TForm* _lista_wirsaki_form = nullptr;
TForm* _edycja_wirsaka_form = nullptr;
TWinControl* _lista_wirsaki_frame = nullptr;
TForm* _pustak_child_form = nullptr;
TForm* _szablon_edycja_form = nullptr;

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

UnicodeString _GetModuleName() { return UnicodeString(wirsaki::kModuleName); }

UnicodeString _GetDllCode() { return UnicodeString(_GetModuleName().ToString() + wirsaki::kModuleSuffix); }

AnsiString _GetNazwaUpr() { return AnsiString(wirsaki::kRightKey); }

// The copy beside the host executable counts, wherever this module was loaded from.
UnicodeString _GetVersionA() { return UnicodeString(GetModuleVersion(HostPath(wirsaki::kModuleFileName))); }

}  // extern "C"
