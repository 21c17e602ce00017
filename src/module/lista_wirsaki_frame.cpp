#include "lista_wirsaki_frame.h"

#include "edycja_wirsaka_form.h"
#include "hostapi/module_exports.h"
#include "vcl/design.h"

namespace {

template <class T>
T* DesignField(T*& field, const char* name, TComponent* owner, TDataSet* dataSet, const char* fieldName, int size = 0)
{
    return Design(field, name, owner, [&](T* f) {
        f->SetFieldName(fieldName);
        if (size > 0)
            f->SetSize(size);
        f->SetDataSet(dataSet);
    });
}

void DesignColumn(TDBGridColumns* columns, const char* fieldName, const char* titleKey,
                  TAlignment alignment = taLeftJustify, bool alignmentSet = false)
{
    TColumn* column = columns->Add();
    column->SetFieldName(fieldName);
    column->Title()->SetCaption(titleKey);
    if (alignmentSet)
        column->SetAlignment(alignment);
}

}  // namespace

Tlista_wirsaki_frame::Tlista_wirsaki_frame(TComponent* owner) : Tramka_lista_frame(owner)
{
    CreateFormResource();
    editorCaptionTemplate = GetResourceText("Resstrings_IDS_Edycja") + " %nazwa";
    HideDateFilter();
}

void Tlista_wirsaki_frame::CreateFormResource()
{
    SetName("lista_wirsaki_frame");
    Lista->SetCommandText("select * from VListaSzablTras\r\n"
                          "where id_m_skad is not null and czy_duza = 0\r\n"
                          "order by  nazwa ASC");

    DesignField(Listaid, "Listaid", this, Lista, "id")->SetReadOnly(true);
    DesignField(Listanazwa, "Listanazwa", this, Lista, "nazwa", 100);
    DesignField(Listakm, "Listakm", this, Lista, "km");
    DesignField(Listakm_zagr, "Listakm_zagr", this, Lista, "km_zagr");
    DesignField(Listawsp_trasy, "Listawsp_trasy", this, Lista, "wsp_trasy");
    DesignField(Listakolor, "Listakolor", this, Lista, "kolor");
    DesignField(Listaczas_jazdy, "Listaczas_jazdy", this, Lista, "czas_jazdy");
    DesignField(Listaczas_przejazdu, "Listaczas_przejazdu", this, Lista, "czas_przejazdu");
    DesignField(Listaczas_j, "Listaczas_j", this, Lista, "czas_j", 13)->SetReadOnly(true);
    DesignField(Listaczas_p, "Listaczas_p", this, Lista, "czas_p", 13)->SetReadOnly(true);
    DesignField(Listaopis, "Listaopis", this, Lista, "opis", 3895);
    DesignField(Listaczy_duza, "Listaczy_duza", this, Lista, "czy_duza");
    DesignField(Listaskad, "Listaskad", this, Lista, "skad", 50);
    DesignField(Listadokad, "Listadokad", this, Lista, "dokad", 50);

    // The designed columns replace the base grid's design column.
    TDBGridColumns* columns = ListaGrid->Columns();
    columns->Clear();
    DesignColumn(columns, "nazwa", "Resstrings_IDS_nazwa");
    DesignColumn(columns, "skad", "Resstrings_IDS_ListaTrSkad");
    DesignColumn(columns, "dokad", "Resstrings_IDS_ListaTrDokad");
    DesignColumn(columns, "czas_j", "Resstrings_IDS_ListaTrCzasJazdy", taRightJustify, true);
    DesignColumn(columns, "czas_p", "Resstrings_IDS_GPS_czas_przejazdu", taRightJustify, true);
    DesignColumn(columns, "km", "Resstrings_IDS_ListaPNaglowek9");
    DesignColumn(columns, "km_zagr", "Resstrings_IDS_ListaPNaglowek8");

    // A route segment is deleted from szablon_trasy by its key id_sztr.
    TParameters* remove = usun_rekord->Parameters();
    remove->ParamByName("@tabela")->SetValue(Variant("szablon_trasy"));
    remove->ParamByName("@nazwa_id")->SetValue(Variant("id_sztr"));
    usuwanie->Parameters()->ParamByName("@tabela")->SetValue(Variant("szablon_trasy"));
}

// ---- the route segment editor behind new, edit and copy ----
//
// A failure while the editor is made or shown is not reported: the list stays as it was.

namespace {

// The editor is given the right to save unless the list is read only (negative modes may save).
bool MaySave(int accessMode) { return accessMode != 0; }

}  // namespace

void Tlista_wirsaki_frame::NewRecordModal() { OpenEditorModal(1); }

void Tlista_wirsaki_frame::NewRecordInWindow(TForm* container) { OpenEditorInWindow(container, 1); }

void Tlista_wirsaki_frame::EditRecordModal(bool copy) { OpenEditorModal(copy ? 2 : 0); }

void Tlista_wirsaki_frame::EditRecordInWindow(TForm* container, bool copy)
{
    OpenEditorInWindow(container, copy ? 2 : 0);
}

void Tlista_wirsaki_frame::OpenEditorModal(int editMode)
{
    Tedycja_wirsaka_form* editor = nullptr;
    try {
        editor = New<Tedycja_wirsaka_form>(this);
        _edycja_wirsaka_form = editor;
        editor->ShowEditor(Lista, editMode, MaySave(accessMode));
    } catch (...) {
    }
    if (editor)
        editor->Free();
    _edycja_wirsaka_form = nullptr;
}

void Tlista_wirsaki_frame::OpenEditorInWindow(TForm* container, int editMode)
{
    try {
        auto* editor = New<Tedycja_wirsaka_form>(container);
        _edycja_wirsaka_form = editor;
        editor->SetParent(container);
        editor->ShowEditor(Lista, editMode, MaySave(accessMode));
    } catch (...) {
    }
}
