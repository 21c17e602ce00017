// The list frame's form resource, "TRAMKA_LISTA_FRAME": every component as designed, in the
// designer's order, with its design-time settings and handlers. Texts are the design-time ones;
// window translation replaces them at run time.
#include "ramka/ramka_lista_fr.h"
#include "vcl/design.h"

namespace {

// The design-time hint of a tool button, shown as a tool tip.
void DesignHint(TControl* control, const char* text)
{
    control->SetHint(text);
    control->SetShowHint(true);
}

void ToolButton(TToolButton*& field, const char* name, TComponent* owner, TToolBar* bar, int imageIndex,
                const char* hint, TNotifyEvent onClick)
{
    Design(field, name, owner, bar, [&](TToolButton* b) {
        b->SetImageIndex(imageIndex);
        DesignHint(b, hint);
        b->OnClick = std::move(onClick);
    });
}

// A tool bar of the filter bar that holds its buttons.
void FilterToolBar(TToolBar*& field, const char* name, TComponent* owner, TWinControl* parent)
{
    Design(field, name, owner, parent, [](TToolBar* t) {
        t->SetAlign(alLeft);
        t->SetAutoSize(true);
        t->SetButtonHeight(22);
        t->SetButtonWidth(24);
    });
}

TParameter* Param(TADOStoredProc* procedure, const char* name, TFieldType type, TParameterDirection direction,
                  int size = 0, const Variant& value = Variant::Null())
{
    return procedure->Parameters()->CreateParameter(name, type, direction, size, value);
}

}  // namespace

void Tramka_lista_frame::CreateFormResource()
{
    SetName("ramka_lista_frame");
    SetBounds(0, 0, 900, 608);
    SetColor(clWindow);
    Font()->SetName("Segoe UI");
    Font()->SetHeight(-11);
    OnResize = [this](TObject* s) { FrameResize(s); };

    CreateDataComponents();
    CreatePopupMenus();

    Design(StatusBar, "StatusBar", this, this, [this](TStatusBar* s) {
        s->SetAlign(alBottom);
        s->Panels()->Add()->SetWidth(110);
        s->Panels()->Add()->SetWidth(120);
        TStatusPanel* accessPanel = s->Panels()->Add();
        accessPanel->SetWidth(100);
        accessPanel->SetStyle(psOwnerDraw);
        s->Panels()->Add()->SetWidth(50);
        s->OnDrawPanel = [this](TStatusBar* b, TStatusPanel* p, const TRect& r) { StatusBarDrawPanel(b, p, r); };
    });

    Design(pPanelGlowny, "pPanelGlowny", this, this, [](TPanel* p) {
        p->SetAlign(alTop);
        p->SetAutoSize(true);
        p->SetBevelOuter(bvNone);
        p->SetShowCaption(false);
    });
    CreateToolBar();
    Design(ToolBarDodatkowy, "ToolBarDodatkowy", this, pPanelGlowny, [](TToolBar* t) {
        t->SetAlign(alLeft);
        t->SetAutoSize(true);
        t->SetButtonHeight(30);
        t->SetButtonWidth(39);
    });

    CreateFilterBar();

    Design(PodsumowanieHeader, "PodsumowanieHeader", this, this, [this](THeaderControl* h) {
        h->SetAlign(alBottom);
        h->Font()->SetStyle(fsBold);
        h->SetPopupMenu(pmPodsumowanie);
    });
    Design(pPanelDoRozPodsumowania, "pPanelDoRozPodsumowania", this, this, [this](TPanel* p) {
        p->SetBounds(0, 0, 17, 17);
        p->SetCaption("– – –");
        p->OnClick = [this](TObject* s) { pPanelDoRozPodsumowaniaClick(s); };
    });

    Design(ListaGrid, "ListaGrid", this, this, [this](TQVRDBGrid* g) {
        g->SetAlign(alClient);
        g->SetDataSource(ListaDS);
        g->SetDefaultDrawing(false);
        g->SetDrawingStyle(gdsClassic);
        g->SetFixedColor(12950352);
        g->TitleFont()->SetName("Arial");
        g->SetOptions(dgTitles | dgColumnResize | dgColLines | dgConfirmDelete | dgCancelOnExit | dgTitleClick);
        g->SetPopupMenu(dostosuj_popup);
        g->Columns()->Add()->Title()->SetCaption(".");
        g->OnCellClick = [this](TColumn* c) { ListaGridCellClick(c); };
        g->OnColumnMoved = [this](TObject* s, int from, int to) { ListaGridColumnMoved(s, from, to); };
        g->OnDrawColumnCell = [this](TObject* s, const TRect& r, int dataCol, TColumn* c, TGridDrawState st) {
            ListaGridDrawColumnCell(s, r, dataCol, c, st);
        };
        g->OnDblClick = [this](TObject* s) { ListaGridDblClick(s); };
        g->OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { ListaGridKeyDown(s, key, shift); };
        g->OnKeyPress = [this](TObject* s, char16_t& key) { ListaGridKeyPress(s, key); };
        g->OnKeyUp = [this](TObject* s, WORD& key, TShiftState shift) { ListaGridKeyUp(s, key, shift); };
        g->OnMouseLeave = [this](TObject* s) { ListaGridMouseLeave(s); };
        g->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) { ListaGridMouseMove(s, shift, x, y); };
        g->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
            ListaGridMouseUp(s, b, shift, x, y);
        };
        g->OnTitleClick = [this](TColumn* c) { ListaGridTitleClick(c); };
    });

    Design(nh_sh_panel, "nh_sh_panel", this, this, [](TPanel* p) {
        p->SetBounds(208, 232, 185, 41);
        p->SetBevelOuter(bvNone);
        p->SetVisible(false);
    });
    Design(nh_shape, "nh_shape", this, nh_sh_panel, [](TShape* s) { s->SetAlign(alClient); });
    Design(nh_re_hint, "nh_re_hint", this, nh_sh_panel, [](TRichEdit* e) {
        e->SetBounds(4, 4, 177, 33);
        e->SetBorderStyle(bsNone);
        e->SetReadOnly(true);
    });
    Design(re_tmp, "re_tmp", this, this, [](TRichEdit* e) {
        e->SetBounds(424, 232, 185, 41);
        e->SetVisible(false);
    });
}

void Tramka_lista_frame::CreateToolBar()
{
    Design(ToolBar, "ToolBar", this, pPanelGlowny, [](TToolBar* t) {
        t->SetAlign(alLeft);
        t->SetAutoSize(true);
        t->SetButtonHeight(30);
        t->SetButtonWidth(39);
    });
    ToolButton(nowy, "nowy", this, ToolBar, 0, "Nowy wpis", [this](TObject* s) { nowyClick(s); });
    ToolButton(edycja, "edycja", this, ToolBar, 1, "Edycja", [this](TObject* s) { edycjaClick(s); });
    ToolButton(usun, "usun", this, ToolBar, 2, "Usuń wpis", [this](TObject* s) { usunClick(s); });
    ToolButton(nkopiowanie, "nkopiowanie", this, ToolBar, 3, "Kopiuj z", [this](TObject* s) { nkopiowanieClick(s); });
    ToolButton(odswiez, "odswiez", this, ToolBar, 4, "Odśwież listę", [this](TObject* s) { odswiezClick(s); });
    ToolButton(usunfiltry, "usunfiltry", this, ToolBar, 5, "Wyłącz filtry kolumn",
               [this](TObject* s) { usunfiltryClick(s); });
    usunfiltry->SetEnabled(false);
    ToolButton(zapisz, "zapisz", this, ToolBar, 6, "Zapisz listę do pliku", [this](TObject* s) { zapiszClick(s); });
    ToolButton(podglad, "podglad", this, ToolBar, 7, "Podgląd wydruku", [this](TObject* s) { podgladClick(s); });
    ToolButton(widoczne, "widoczne", this, ToolBar, 8, "Dostosuj widoczne kolumny",
               [this](TObject* s) { widoczneClick(s); });
    ToolButton(reset, "reset", this, ToolBar, 9, "Resetuj ustawienia listy", [this](TObject* s) { resetClick(s); });
    ToolButton(dostosuj_szerokosc, "dostosuj_szerokosc", this, ToolBar, 10, "Dostosuj szerokość kolumn",
               [this](TObject* s) { dostosuj_szerokoscClick(s); });
    ToolButton(tbImportZPliku, "tbImportZPliku", this, ToolBar, 11, "Import z pliku",
               [this](TObject* s) { tbImportZPlikuClick(s); });
    tbImportZPliku->SetVisible(false);
    ToolButton(tbExportDoPliku, "tbExportDoPliku", this, ToolBar, 12, "Eksport",
               [this](TObject* s) { tbExportDoPlikuClick(s); });
    tbExportDoPliku->SetVisible(false);
}

void Tramka_lista_frame::CreateFilterBar()
{
    Design(pPanelFiltry, "pPanelFiltry", this, this, [](TPanel* p) {
        p->SetAlign(alTop);
        p->SetTop(70);
        p->SetHeight(22);
        p->SetBevelOuter(bvNone);
        p->SetShowCaption(false);
    });
    FilterToolBar(tbZapiszFiltryListy, "tbZapiszFiltryListy", this, pPanelFiltry);
    ToolButton(bZapiszFiltryListy, "bZapiszFiltryListy", this, tbZapiszFiltryListy, 0, "",
               [this](TObject* s) { bZapiszFiltryListyClick(s); });
    Design(zakres_dat, "zakres_dat", this, pPanelFiltry, [this](TQVRComboBox* c) {
        c->SetAlign(alLeft);
        c->SetLeft(25);
        c->SetWidth(150);
        c->SetStyle(csDropDownList);
        c->SetDropDownCount(9);
        DesignHint(c, "Zakres dat");
        c->OnChange = [this](TObject* s) { zakres_datChange(s); };
    });
    Design(ktora_data, "ktora_data", this, pPanelFiltry, [this](TQVRComboBox* c) {
        c->SetAlign(alLeft);
        c->SetLeft(176);
        c->SetWidth(130);
        c->SetStyle(csDropDownList);
        DesignHint(c, "Rodzaj daty");
        c->OnChange = [this](TObject* s) { ktora_dataChange(s); };
        c->OnClick = [this](TObject* s) { ktora_dataClick(s); };
        c->OnDropDown = [this](TObject* s) { ktora_dataDropDown(s); };
    });
    Design(okres_od, "okres_od", this, pPanelFiltry, [this](TQVRDateTimePickerEdit* d) {
        d->SetAlign(alLeft);
        d->SetLeft(307);
        d->SetWidth(80);
        DesignHint(d, "Okres od");
        d->OnExit = [this](TObject* s) { okres_odExit(s); };
        d->OnCloseUp = [this](TObject* s) { okres_odExit(s); };
        d->OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { okres_odKeyDown(s, key, shift); };
        d->OnChange = [this](TObject* s) { okres_Change(s); };
    });
    Design(okres_do, "okres_do", this, pPanelFiltry, [this](TQVRDateTimePickerEdit* d) {
        d->SetAlign(alLeft);
        d->SetLeft(388);
        d->SetWidth(80);
        DesignHint(d, "Okres do");
        d->OnExit = [this](TObject* s) { okres_doExit(s); };
        d->OnCloseUp = [this](TObject* s) { okres_doExit(s); };
        d->OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { okres_odKeyDown(s, key, shift); };
        d->OnChange = [this](TObject* s) { okres_Change(s); };
    });
    FilterToolBar(tbOkres_zastosuj, "tbOkres_zastosuj", this, pPanelFiltry);
    tbOkres_zastosuj->SetLeft(469);
    ToolButton(bOkres_zastosuj, "bOkres_zastosuj", this, tbOkres_zastosuj, 1, "",
               [this](TObject* s) { odswiezClick(s); });
    bOkres_zastosuj->SetEnabled(false);
    Design(szukany_tekst, "szukany_tekst", this, pPanelFiltry, [this](TQVREdit* e) {
        e->SetAlign(alLeft);
        e->SetLeft(494);
        e->SetWidth(230);
        DesignHint(e, "Wyszukiwanie wg frazy");
        e->SetPopupMenu(pmWyszWgFrazy);
        e->OnChange = [this](TObject* s) { szukany_tekstChange(s); };
        e->OnEnter = [this](TObject* s) { szukany_tekstEnter(s); };
        e->OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { szukany_tekstKeyDown(s, key, shift); };
    });
    FilterToolBar(tbWyszukiwanieFrazy, "tbWyszukiwanieFrazy", this, pPanelFiltry);
    tbWyszukiwanieFrazy->SetLeft(725);
    ToolButton(bWyszWgFrazyZastosuj, "bWyszWgFrazyZastosuj", this, tbWyszukiwanieFrazy, 1, "",
               [this](TObject* s) { bWyszWgFrazyZastosujClick(s); });
    bWyszWgFrazyZastosuj->SetEnabled(false);
    ToolButton(bSzukany_tekst, "bSzukany_tekst", this, tbWyszukiwanieFrazy, 2, "",
               [this](TObject* s) { bSzukany_tekstClick(s); });
    bSzukany_tekst->SetStyle(tbsDropDown);
    bSzukany_tekst->SetDropdownMenu(pmWyszWgFrazy);
}

void Tramka_lista_frame::CreatePopupMenus()
{
    Design(dostosuj_popup, "dostosuj_popup", this, [this](TPopupMenu* m) {
        m->SetOwnerDraw(true);
        m->OnPopup = [this](TObject* s) { dostosuj_popupPopup(s); };
    });
    TMenuItem* items = dostosuj_popup->Items();
    Design(pnowy, "pnowy", this, items, [this](TMenuItem* i) {
        i->SetCaption("Dodaj nowy...");
        i->SetShortCut(ShortCut(VK_INSERT, 0));
        i->SetImageIndex(13);
        i->OnClick = [this](TObject* s) { pnowyClick(s); };
    });
    Design(pedycja, "pedycja", this, items, [this](TMenuItem* i) {
        i->SetCaption("Edytuj...");
        i->SetImageIndex(15);
        i->OnClick = [this](TObject* s) { pedycjaClick(s); };
    });
    Design(pusun, "pusun", this, items, [this](TMenuItem* i) {
        i->SetCaption("Usuń");
        i->SetShortCut(ShortCut(VK_DELETE, 0));
        i->SetImageIndex(14);
        i->OnClick = [this](TObject* s) { pusunClick(s); };
    });
    Design(pKopiowanie, "pKopiowanie", this, items, [this](TMenuItem* i) {
        i->SetCaption("Kopiowanie");
        i->SetVisible(false);
        i->SetImageIndex(40);
        i->OnClick = [this](TObject* s) { pKopiowanieClick(s); };
    });
    DesignSeparator("N1", this, items);
    Design(Odwiez1, "Odwiez1", this, items, [this](TMenuItem* i) {
        i->SetCaption("Odśwież");
        i->SetShortCut(ShortCut(VK_F5, 0));
        i->SetImageIndex(20);
        i->OnClick = [this](TObject* s) { odswiezClick(s); };
    });
    NZaznaczKreska = DesignSeparator("NZaznaczKreska", this, items);
    Design(pZaznaczAll, "pZaznaczAll", this, items, [this](TMenuItem* i) {
        i->SetCaption("Zaznacz wszystkie pozycje");
        i->SetShortCut(ShortCut('A', ssCtrl));
        i->OnClick = [this](TObject* s) { pZaznaczAllClick(s); };
    });
    Design(pOdznaczAll, "pOdznaczAll", this, items, [this](TMenuItem* i) {
        i->SetCaption("Odznacz wszystkie pozycje");
        i->OnClick = [this](TObject* s) { pOdznaczAllClick(s); };
    });
    DesignSeparator("N2", this, items);
    Design(pzapisz, "pzapisz", this, items, [this](TMenuItem* i) {
        i->SetCaption("Zapisz listę do pliku...");
        i->SetShortCut(ShortCut('S', ssCtrl));
        i->SetImageIndex(6);
        i->OnClick = [this](TObject* s) { pzapiszClick(s); };
    });
    DesignSeparator("N3", this, items);
    Design(ppodglad, "ppodglad", this, items, [this](TMenuItem* i) {
        i->SetCaption("Podgląd wydruku");
        i->SetShortCut(ShortCut('P', ssCtrl));
        i->SetImageIndex(11);
        i->OnClick = [this](TObject* s) { ppodgladClick(s); };
    });
    DesignSeparator("N4", this, items);
    Design(pwidoczne, "pwidoczne", this, items, [this](TMenuItem* i) {
        i->SetCaption("Dostosuj widoczne kolumny...");
        i->SetImageIndex(8);
        i->OnClick = [this](TObject* s) { pwidoczneClick(s); };
    });

    Design(pmWyszWgFrazy, "pmWyszWgFrazy", this);
    Design(pmPodsumowanie, "pmPodsumowanie", this);
    Design(Kopiujdoschowka, "Kopiujdoschowka", this, pmPodsumowanie->Items(), [this](TMenuItem* i) {
        i->SetCaption("Kopiuj do schowka");
        i->OnClick = [this](TObject* s) { KopiujdoschowkaClick(s); };
    });
}

void Tramka_lista_frame::CreateDataComponents()
{
    Design(Lista, "Lista", this, [this](TQVRADODataSet* d) {
        d->SetCursorType(ctStatic);
        d->SetLockType(ltBatchOptimistic);
        d->BeforeOpen = [this](TDataSet* ds) { ListaBeforeOpen(ds); };
        d->AfterOpen = [this](TDataSet* ds) { ListaAfterOpen(ds); };
        d->AfterClose = [this](TDataSet* ds) { ListaAfterClose(ds); };
        d->BeforeScroll = [this](TDataSet* ds) { ListaBeforeScroll(ds); };
        d->AfterScroll = [this](TDataSet* ds) { ListaAfterScroll(ds); };
        d->OnCalcFields = [this](TDataSet* ds) { ListaCalcFields(ds); };
        d->OnFetchComplete = [this](TDataSet* ds) { ListaFetchComplete(ds); };
        d->OnFetchProgress = [this](TDataSet* ds) { ListaFetchProgress(ds); };
    });
    Design(ListaDS, "ListaDS", this, [this](TDataSource* s) { s->SetDataSet(Lista); });

    Design(SD, "SD", this, [](TSaveDialog* d) {
        d->SetDefaultExt("csv");
        d->SetFilter("Tekst rozdzielony średnikami (csv)|*.csv|Strona internetowa (html)|*.html");
        d->SetOptions(ofEnableSizing);
    });
    Design(OD, "OD", this, [](TOpenDialog* d) { d->SetDefaultExt("csv"); });

    Design(usun_rekord, "usun_rekord", this, [](TADOStoredProc* p) {
        p->SetProcedureName("PUsunW;1");
        Param(p, "@RETURN_VALUE", ftInteger, pdReturnValue);
        Param(p, "@tabela", ftString, pdInput, 50);
        Param(p, "@nazwa_id", ftString, pdInput, 20);
        Param(p, "@id_u", ftInteger, pdInput);
        Param(p, "@czy_wymuszenie", ftInteger, pdInput);
        Param(p, "@id", ftInteger, pdInput);
    });
    Design(usuwanie, "usuwanie", this, [](TADOStoredProc* p) {
        p->SetProcedureName("PCanDel;1");
        Param(p, "@RETURN_VALUE", ftInteger, pdReturnValue);
        Param(p, "@id", ftInteger, pdInput);
        Param(p, "@tabela", ftString, pdInput, 50);
        Param(p, "@id_jezyka", ftInteger, pdInput);
        Param(p, "@czy_wymuszenie", ftInteger, pdInput);
        Param(p, "@odp", ftWideString, pdInputOutput, 4000);
    });
    Design(UsunPowiazPliki, "UsunPowiazPliki", this, [](TADOStoredProc* p) {
        p->SetProcedureName("PUsunW;1");
        Param(p, "@RETURN_VALUE", ftInteger, pdReturnValue);
        Param(p, "@tabela", ftString, pdInput, 50, Variant("dokument_plik"));
        Param(p, "@nazwa_id", ftString, pdInput, 20, Variant("id_dp"));
        Param(p, "@id_u", ftInteger, pdInput);
        Param(p, "@czy_wymuszenie", ftInteger, pdInput);
        Param(p, "@id", ftInteger, pdInput);
    });
    Design(qListaPowiazPliki, "qListaPowiazPliki", this, [](TADOQuery* q) {
        q->SQL()->Add("select * from dokument_plik ");
        q->SQL()->Add("where tabela = :tabela and id_ = :id_");
    });

    Design(Timer1, "Timer1", this, [this](TTimer* t) {
        t->SetEnabled(false);
        t->SetInterval(300);
        t->SetOnTimer([this](TObject* s) { Timer1Timer(s); });
    });
    Design(kwerkaSpeed, "kwerkaSpeed", this, [](TADOQuery* q) { q->Tag = -1; });
}
