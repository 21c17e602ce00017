// The column chooser of a list: the hidden columns on the left, the visible ones on the right,
// buttons to move columns between them and to reorder the visible ones, and drag and drop inside
// the visible list. It works on the list's grid columns at once through IRamka; the column value
// filters follow their columns when the order changes. Created, shown modally and freed by the
// list's column chooser command for every use.
#pragma once

#include <memory>
#include <vector>

#include "ramka/ramka_lista_fr.h"
#include "vcl/buttons.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

// What every list entry carries: the column it stands for when the lists were filled.
class Tcols : public TObject {
    KYV_CLASS(Tcols, TObject)
public:
    Tcols(const String& fieldName, int columnIndex) : fieldName(fieldName), columnIndex(columnIndex) {}
    String fieldName;
    int columnIndex = 0;
};

class Tramka_dostosuj_form : public TForm {
    KYV_CLASS(Tramka_dostosuj_form, TForm)
public:
    Tramka_dostosuj_form(TComponent* owner, IRamka* ramka);

    void FormShow(TObject* sender);
    void LWD_dodajClick(TObject* sender);
    void LWD_usunClick(TObject* sender);
    void LWD_dodaj_wszystkieClick(TObject* sender);
    void LWD_usun_wszystkieClick(TObject* sender);
    void upClick(TObject* sender);
    void downClick(TObject* sender);
    void widoczneDragOver(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept);
    void widoczneDragDrop(TObject* sender, TObject* source, int x, int y);
    void dostepneDblClick(TObject* sender);
    void widoczneDblClick(TObject* sender);
    void dostepneClick(TObject* sender);
    void widoczneClick(TObject* sender);
    void zamknijClick(TObject* sender);
    void UpdateChooserButtons();

    TPanel* pGora = nullptr;
    TPanel* lDostepne = nullptr;
    TPanel* lWidoczne = nullptr;
    TListBox* dostepne = nullptr;
    TListBox* widoczne = nullptr;
    TPanel* pSrodek = nullptr;
    TSpeedButton* LWD_dodaj = nullptr;
    TSpeedButton* LWD_dodaj_wszystkie = nullptr;
    TSpeedButton* up = nullptr;
    TSpeedButton* down = nullptr;
    TSpeedButton* LWD_usun = nullptr;
    TSpeedButton* LWD_usun_wszystkie = nullptr;
    TButton* zamknij = nullptr;

private:
    // Exchanges entries i and j of widoczne (selecting the moved one at j) and the grid columns
    // and value filters they stand for.
    void SwapVisibleEntries(int i, int j);
    void ClearLists();

    IRamka* ramka_;
    // The entries' objects; a list box does not own them.
    std::vector<std::unique_ptr<Tcols>> entries_;
};
