// The module's boundary to the host: the entry point, the identity exports, the list window
// exports, adding a segment from elsewhere and the exported form pointers.
#include "edycja_wirsaka_form.h"
#include "hostapi/module_exports.h"
#include "lista_wirsaki_form.h"
#include "shared/funkcje.h"
#include "wirsaki_names.h"

extern "C" {

TForm* _lista_wirsaki_form = nullptr;
// _edycja_wirsaka_form is defined with the editor (edycja_wirsaka_form.cpp).
TWinControl* _lista_wirsaki_frame = nullptr;
TForm* _pustak_child_form = nullptr;
TForm* _szablon_edycja_form = nullptr;

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

UnicodeString _GetModuleName() { return UnicodeString(wirsaki::kModuleName); }

UnicodeString _GetDllCode() { return UnicodeString(_GetModuleName().ToString() + wirsaki::kModuleSuffix); }

AnsiString _GetNazwaUpr() { return AnsiString(wirsaki::kRightKey); }

// The copy beside the host executable counts, wherever this module was loaded from.
UnicodeString _GetVersionA() { return UnicodeString(GetModuleVersion(HostPath(wirsaki::kModuleFileName))); }

void _Execute(int, int access)
{
    if (TComponent* open = Application->FindComponent(wirsaki::kListFormName)) {
        static_cast<TForm*>(open)->BringToFront();
        return;
    }
    auto* window = New<Tlista_wirsaki_form>(Application);
    _lista_wirsaki_form = window;
    window->frame_list->SetAccessMode(access);
}

void _SetDllInstance(int value)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The window clears the pointer when it is destroyed.
        if (_lista_wirsaki_form && value != 0) {
            static_cast<Tlista_wirsaki_form*>(_lista_wirsaki_form)->hostValue = value;
            return;
        }
        Sleep(500);
    }
}

// Other places of the application add one segment without the list window. The callers' arguments
// (the application and this module's handle) are not needed.
int _NewRecord(TApplication*, HMODULE)
{
    TOwned<Tedycja_wirsaka_form> editor(New<Tedycja_wirsaka_form>(nullptr));
    return editor->ShowNewRecordModal();
}

}  // extern "C"
