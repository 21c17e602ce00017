// The list of route segments: the generic list frame over the view VListaSzablTras, with the
// route segment editor behind new, edit and copy.
#pragma once

#include "ramka/ramka_lista_fr.h"

class Tlista_wirsaki_frame : public Tramka_lista_frame {
    KYV_CLASS(Tlista_wirsaki_frame, Tramka_lista_frame)
public:
    explicit Tlista_wirsaki_frame(TComponent* owner);

    void NewRecordModal() override;
    void NewRecordInWindow(TForm* container) override;
    void EditRecordModal(bool copy) override;
    void EditRecordInWindow(TForm* container, bool copy) override;

    // The persistent fields of Lista, in their order.
    TAutoIncField* Listaid = nullptr;
    TWideStringField* Listanazwa = nullptr;
    TIntegerField* Listakm = nullptr;
    TIntegerField* Listakm_zagr = nullptr;
    TFloatField* Listawsp_trasy = nullptr;
    TIntegerField* Listakolor = nullptr;
    TFloatField* Listaczas_jazdy = nullptr;
    TFloatField* Listaczas_przejazdu = nullptr;
    TStringField* Listaczas_j = nullptr;
    TStringField* Listaczas_p = nullptr;
    TWideStringField* Listaopis = nullptr;
    TIntegerField* Listaczy_duza = nullptr;
    TWideStringField* Listaskad = nullptr;
    TWideStringField* Listadokad = nullptr;

private:
    // The route segment editor in a mode (0 edit, 1 new, 2 copy), modal or docked in `container`.
    void OpenEditorModal(int editMode);
    void OpenEditorInWindow(TForm* container, int editMode);
    // What this frame's resource changes in the list frame's.
    void CreateFormResource();
};
