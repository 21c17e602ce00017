// The modal window in which an editor shows the documents attached to its record; the embedded
// attached-documents frame does all the work. It closes only through its close box.
#pragma once

#include "ramka/ramka_powiaz_pliki_fr.h"

class Tpowiaz_pliki_form : public TForm {
    KYV_CLASS(Tpowiaz_pliki_form, TForm)
public:
    explicit Tpowiaz_pliki_form(TComponent* owner);

    // Sets the frame up for the record and shows the window modally; returns when it closes.
    void ShowForRecord(const String& tableDisplayName, int recordId, int rights);

    Tramka_powiaz_pliki_frame* ramka_powiaz_pliki_frame1 = nullptr;

private:
    void CreateFormResource();
};
