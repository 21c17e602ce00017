// Stand-ins of host modules whose exports misbehave, each built with the exports its definitions
// ask for: a module whose `_NewRecord` raises or reports what it saw, a Kelmont.dll whose every
// export raises, a vorne.dll whose `_Baza` raises after setting the system's last error.
#include "hostapi/siblings.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/sysutils.h"
#include "win/errors.h"
#include "win/modules.h"

extern "C" {

#ifdef NEWRECORD_THROWS
int _NewRecord(TApplication*, HMODULE) { throw Exception("the module's editor failed"); }
#endif

#ifdef NEWRECORD_PROBE
// What the caller did before the call, as digits: 1000, plus 100 when the application object was
// passed, 10 when the control "blokowany" it owns is disabled, 1 when it shows the hourglass; -100
// when the handle passed is not this module's own.
int _NewRecord(TApplication* application, HMODULE module)
{
    if (module != win::ModuleOfAddress(reinterpret_cast<const void*>(&_NewRecord)))
        return -100;
    int answer = 1000;
    if (application && application == Application) {
        answer += 100;
        if (auto* control = dynamic_cast<TControl*>(application->FindComponent("blokowany"))) {
            if (!control->Enabled())
                answer += 10;
            if (control->Cursor() == crHourGlass)
                answer += 1;
        }
    }
    return answer;
}
#endif

#ifdef KELMONT_THROWS
int GetIdu() { throw Exception("GetIdu failed"); }
int GetLanguageId() { throw Exception("GetLanguageId failed"); }
void GetKeyLanguage(UnicodeString&) { throw Exception("GetKeyLanguage failed"); }
THostSharedRecord* GetDane() { throw Exception("GetDane failed"); }
THostHelpFunc _Get_Funk_OtworzPomocMain() { throw Exception("no help"); }
THostSubordinateFormsFunc _Get_Funk_ZnajdzPodrzedneFormularzeDlaListy() { throw Exception("no forms"); }
#endif

#ifdef VORNE_BAZA_THROWS
TADOConnection* _Baza()
{
    SetLastError(1234);
    throw Exception("the server refused the login");
}
TADOConnection* _BazaSpeed() { return nullptr; }
#endif

}  // extern "C"
