// The exports of the route segment module wirsaki.dll, as the host calls them.
#pragma once

#include "hostapi/siblings.h"
#include "vcl/system.h"

class TForm;
class TWinControl;

extern "C" {

#pragma GCC visibility push(default)

// The module's entry point; accepts every reason.
BOOL DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID reserved);

// The module-family code "YRB".
UnicodeString _GetModuleName();
// The module code "YRB_wirsaki".
UnicodeString _GetDllCode();
// The key of the module's right and caption text.
AnsiString _GetNazwaUpr();
// The file version of "wirsaki.dll" in the host executable's folder, empty when unreadable.
UnicodeString _GetVersionA();
// Opens the route segment list window, or brings the open one to the front.
void _Execute(int unused, int access);
// Hands the open list window a value that it posts back to the host when it is destroyed.
void _SetDllInstance(int value);
// `_NewRecord` (declared with the sibling exports) adds one route segment in a modal editor.

// The exported form pointers.
extern TForm* _lista_wirsaki_form;
extern TForm* _edycja_wirsaka_form;
extern TWinControl* _lista_wirsaki_frame;
extern TForm* _pustak_child_form;
extern TForm* _szablon_edycja_form;

#pragma GCC visibility pop

}  // extern "C"
