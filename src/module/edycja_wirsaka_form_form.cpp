// The route segment editor's form resource, "TEDYCJA_WIRSAKA_FORM": the template's components
// are inherited; these are the editor's own, in the designer's order, with their design-time
// settings and handlers. Texts are the design-time ones; translation replaces them at run time.
#include "edycja_wirsaka_form.h"
#include "vcl/design.h"

namespace {

void PlaceCombo(TQVRComboBox*& field, const char* name, TComponent* owner, TWinControl* parent, int left, int top,
                bool enabled, TNotifyEvent onExitAndSelect)
{
    Design(field, name, owner, parent, [&](TQVRComboBox* c) {
        c->SetBounds(left, top, 200, 21);
        c->SetStyle(csDropDownList);
        c->SetAutoDropDown(true);
        c->SetRequired(true);
        c->SetEnabled(enabled);
        c->OnExit = onExitAndSelect;
        c->OnSelect = onExitAndSelect;
    });
}

void Radio(TRadioButton*& field, const char* name, TComponent* owner, TWinControl* parent, int left, int top,
           const char* caption, bool checked, TNotifyEvent onClick)
{
    Design(field, name, owner, parent, [&](TRadioButton* r) {
        r->SetBounds(left, top, 100, 17);
        r->SetCaption(caption);
        r->SetChecked(checked);
        r->OnClick = std::move(onClick);
    });
}

void FieldLabel(TLabel*& field, const char* name, TComponent* owner, TWinControl* parent, int left, int top,
                const char* caption)
{
    Design(field, name, owner, parent, [&](TLabel* l) {
        l->SetBounds(left, top, 80, 13);
        l->SetCaption(caption);
    });
}

void TimeEdit(TQVRMaskEdit*& field, const char* name, TComponent* owner, TWinControl* parent, int left, int top,
              Tedycja_wirsaka_form* form, TNotifyEvent onExit)
{
    Design(field, name, owner, parent, [&](TQVRMaskEdit* e) {
        e->SetBounds(left, top, 60, 21);
        e->SetEditMask("!999:99;1;_");
        e->SetMaxLength(6);
        e->OnChange = [form](TObject* s) { form->EditChange(s); };
        e->OnExit = std::move(onExit);
        e->OnKeyPress = [form](TObject* s, char16_t& k) { form->cpKeyPress(s, k); };
    });
}

}  // namespace

void Tedycja_wirsaka_form::CreateFormResource()
{
    SetName("edycja_wirsaka_form");
    SetCaption("Trasa - edycja, dodawanie");
    SetClientWidth(494);
    SetClientHeight(473);
    auto change = [this](TObject* s) { EditChange(s); };

    FieldLabel(Label2, "Label2", this, GroupBox1, 8, 12, "Nazwa");
    Design(nazwa, "nazwa", this, GroupBox1, [&](TQVREdit* e) {
        e->SetBounds(8, 28, 470, 21);
        e->SetMaxLength(100);
        e->SetRequired(true);
        e->SetBoundLabel(Label2);
        e->OnChange = change;
    });

    Design(GroupBox4, "GroupBox4", this, GroupBox1, [](TGroupBox* g) {
        g->SetBounds(8, 56, 230, 100);
        g->SetCaption("Skąd");
    });
    Radio(rb_miasto, "rb_miasto", this, GroupBox4, 8, 18, "Miasta", true, [this](TObject* s) { rb_miastoClick(s); });
    PlaceCombo(skad, "skad", this, GroupBox4, 8, 36, true, [this](TObject* s) { skadChange(s); });
    Radio(rb_obiekt, "rb_obiekt", this, GroupBox4, 8, 58, "Obiekty GPS", false,
          [this](TObject* s) { rb_miastoClick(s); });
    PlaceCombo(skad_obiekt, "skad_obiekt", this, GroupBox4, 8, 76, false, [this](TObject* s) { skadChange(s); });

    Design(GroupBox5, "GroupBox5", this, GroupBox1, [](TGroupBox* g) {
        g->SetBounds(248, 56, 230, 100);
        g->SetCaption("Dokąd");
    });
    PlaceCombo(dokad, "dokad", this, GroupBox5, 8, 36, true, [this](TObject* s) { dokadExit(s); });
    PlaceCombo(dokad_obiekt, "dokad_obiekt", this, GroupBox5, 8, 76, false, [this](TObject* s) { dokadExit(s); });
    Radio(rb_miasto_dokad, "rb_miasto_dokad", this, GroupBox5, 8, 18, "Miasta", true,
          [this](TObject* s) { rb_miasto_dokadClick(s); });
    Radio(rb_obiekt_dokad, "rb_obiekt_dokad", this, GroupBox5, 8, 58, "Obiekty GPS", false,
          [this](TObject* s) { rb_miasto_dokadClick(s); });

    Design(GroupBox2, "GroupBox2", this, GroupBox1, [](TGroupBox* g) {
        g->SetBounds(8, 160, 470, 150);
        g->SetCaption("Miejsca pośrednie");
    });
    Radio(rb_miasto_przez, "rb_miasto_przez", this, GroupBox2, 8, 18, "Miasta", true,
          [this](TObject* s) { rb_miasto_przezClick(s); });
    Radio(rb_obiekt_przez, "rb_obiekt_przez", this, GroupBox2, 120, 18, "Obiekty GPS", false,
          [this](TObject* s) { rb_miasto_przezClick(s); });
    Design(miasto, "miasto", this, GroupBox2, [&](TQVRComboBox* c) {
        c->SetBounds(8, 38, 200, 21);
        c->SetStyle(csDropDownList);
        c->OnChange = change;
    });
    Design(obiekt, "obiekt", this, GroupBox2, [&](TQVRComboBox* c) {
        c->SetBounds(8, 62, 200, 21);
        c->SetStyle(csDropDownList);
        c->SetEnabled(false);
        c->OnChange = change;
    });
    Design(plus, "plus", this, GroupBox2, [this](TSpeedButton* b) {
        b->SetBounds(212, 38, 23, 22);
        b->SetHint("Dodaj miejscowość");
        b->SetShowHint(true);
        b->OnClick = [this](TObject* s) { plusClick(s); };
    });
    Design(dodaj, "dodaj", this, GroupBox2, [this](TSpeedButton* b) {
        b->SetBounds(238, 38, 23, 22);
        b->SetHint("Dodaj");
        b->SetShowHint(true);
        b->OnClick = [this](TObject* s) { dodajClick(s); };
    });
    Design(SpeedButton1, "SpeedButton1", this, GroupBox2, [this](TSpeedButton* b) {
        b->SetBounds(238, 62, 23, 22);
        b->SetHint("Usuń");
        b->SetShowHint(true);
        b->OnClick = [this](TObject* s) { przezDblClick(s); };
    });
    Design(przez, "przez", this, GroupBox2, [this](TListBox* l) {
        l->SetBounds(266, 18, 170, 124);
        l->OnClick = [this](TObject* s) { przezClick(s); };
        l->OnDblClick = [this](TObject* s) { przezDblClick(s); };
        l->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { przezKeyDown(s, k, sh); };
    });
    Design(bt1, "bt1", this, GroupBox2, [this](TButton* b) {
        b->SetBounds(440, 40, 23, 25);
        b->OnClick = [this](TObject* s) { bt1Click(s); };
    });
    Design(bt2, "bt2", this, GroupBox2, [this](TButton* b) {
        b->SetBounds(440, 70, 23, 25);
        b->OnClick = [this](TObject* s) { bt2Click(s); };
    });

    Design(od_zagr, "od_zagr", this, GroupBox1, [&](TQVRCheckBox* c) {
        c->SetBounds(8, 316, 160, 17);
        c->SetCaption("Wirsaek zagraniczny");
        c->OnClick = change;
    });
    FieldLabel(Label10, "Label10", this, GroupBox1, 400, 316, "Kolor");
    Design(kolor, "kolor", this, GroupBox1, [this](TShape* s) {
        s->SetBounds(400, 332, 65, 65);
        s->OnMouseUp = [this](TObject* o, TMouseButton b, TShiftState sh, int x, int y) {
            kolorMouseUp(o, b, sh, x, y);
        };
    });
    FieldLabel(Label7, "Label7", this, GroupBox1, 8, 340, "Ilość km");
    Design(km, "km", this, GroupBox1, [&](TQVREdit* e) {
        e->SetBounds(8, 356, 60, 21);
        e->SetMaxLength(5);
        e->SetText("0");
        e->SetBoundLabel(Label7);
        e->OnChange = change;
        e->OnExit = [this](TObject* s) { kmExit(s); };
        e->OnKeyPress = [this](TObject* s, char16_t& k) { cpKeyPress(s, k); };
    });
    FieldLabel(Label8, "Label8", this, GroupBox1, 100, 340, "Czas jazdy");
    TimeEdit(cj, "cj", this, GroupBox1, 100, 356, this, [this](TObject* s) { cjExit(s); });
    cj->SetBoundLabel(Label8);
    FieldLabel(Label9, "Label9", this, GroupBox1, 200, 340, "Czas przejazdu");
    TimeEdit(cp, "cp", this, GroupBox1, 200, 356, this, [this](TObject* s) { cpExit(s); });
    cp->SetBoundLabel(Label9);
    Design(Label6, "Label6", this, GroupBox1, [](TLabel* l) {
        l->SetBounds(300, 340, 80, 13);
        l->SetCaption("Współczynnik");
        l->SetVisible(false);
    });
    Design(wsp, "wsp", this, GroupBox1, [&](TQVRFloatEdit* e) {
        e->SetBounds(300, 356, 60, 21);
        e->SetDecimals(0);
        e->SetVisible(false);
        e->OnChange = change;
        e->OnKeyPress = [this](TObject* s, char16_t& k) { cjKeyPress(s, k); };
    });

    Design(cd, "cd", this);
    Design(lista_miast, "lista_miast", this);
    Design(lista_obiektow, "lista_obiektow", this, [](TADOQuery* q) {
        q->SQL()->Add("select * from Vgpsobiekt where id_jezyka = :id_jezyka and (tabela <> 11 or tabela is null) "
                      "--'miasto'");
        q->SQL()->Add("order by nazwa");
    });
    Design(pob_miejsca, "pob_miejsca", this, [](TADOQuery* q) {
        q->SQL()->Add("select id_, tabela, numer");
        q->SQL()->Add("from szablon_trasy_miejsce ");
        q->SQL()->Add("where id_sztr = :id");
        q->SQL()->Add("order by numer");
    });
    CreateSaveComponents();
}

void Tedycja_wirsaka_form::CreateSaveComponents()
{
    Design(usun_miasta, "usun_miasta", this, [](TADOCommand* c) {
        c->SetCommandText("delete from szablon_trasy_miejsce\r\nwhere id_sztr = :id and numer > :numer\r\n");
    });
    Design(zap_miasta, "zap_miasta", this, [](TADOStoredProc* p) {
        p->SetProcedureName("PZapSzablTrasyM;1");
        TParameters* params = p->Parameters();
        params->CreateParameter("@RETURN_VALUE", ftInteger, pdReturnValue, 0, Variant());
        params->CreateParameter("@id_sztr", ftInteger, pdInput, 0, Variant());
        params->CreateParameter("@id_", ftInteger, pdInput, 0, Variant());
        params->CreateParameter("@tabela", ftWord, pdInput, 0, Variant());
        params->CreateParameter("@numer", ftInteger, pdInput, 0, Variant());
    });
    Design(spZapiszTrase, "spZapiszTrase", this, [](TADOStoredProc* p) {
        p->SetProcedureName("PZapSzablTrasy;1");
        TParameters* params = p->Parameters();
        params->CreateParameter("@RETURN_VALUE", ftInteger, pdReturnValue, 0, Variant());
        params->CreateParameter("@nazwa", ftWideString, pdInput, 100, Variant());
        params->CreateParameter("@czas_jazdy", ftFloat, pdInput, 0, Variant());
        params->CreateParameter("@czas_przejazdu", ftFloat, pdInput, 0, Variant());
        params->CreateParameter("@km", ftInteger, pdInput, 0, Variant());
        params->CreateParameter("@km_zagr", ftInteger, pdInput, 0, Variant());
        params->CreateParameter("@wsp_trasy", ftFloat, pdInput, 0, Variant());
        params->CreateParameter("@kolor", ftInteger, pdInput, 0, Variant());
        params->CreateParameter("@czy_duza", ftInteger, pdInput, 0, Variant());
        params->CreateParameter("@opis", ftWideString, pdInput, 3891, Variant());
        params->CreateParameter("@koszt_trasy", ftFloat, pdInput, 0, Variant());
        params->CreateParameter("@id", ftInteger, pdInputOutput, 0, Variant());
    });
}
