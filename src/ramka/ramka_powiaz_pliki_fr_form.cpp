// The attached-documents frame's form resource, "TRAMKA_POWIAZ_PLIKI_FRAME": every component as
// designed, in the designer's order, with its design-time settings and handlers. Texts are the
// design-time ones; translation replaces most of them at construction.
#include "ramka/ramka_powiaz_pliki_fr.h"
#include "vcl/design.h"

namespace {

// Label1 and Label18 share this colour, so the two section captions stay alike. Each must also
// turn ParentFont off, or the frame's own font colour would apply.
constexpr TColor kCaptionColour = 11497497;

// The lambda captures the parameters by reference, so the set-up has to run inside the Design
// call. The field is filled by then as well: CreateFormResource uses bEdycja right after this
// returns.
void ToolButton(TToolButton*& field, const char* name, TComponent* owner, TToolBar* bar, int imageIndex,
                bool enabled, TNotifyEvent onClick)
{
    Design(field, name, owner, bar, [&](TToolButton* b) {
        b->SetImageIndex(imageIndex);
        b->SetEnabled(enabled);
        b->SetShowHint(true);
        // The handler is moved out of the parameter, so the set-up can run only once per call.
        b->OnClick = std::move(onClick);
    });
}

// Integer parameters leave the size at 0. Those given no value start as Null and wait for the
// caller to set them before the procedure runs.
TParameter* Param(TADOStoredProc* procedure, const char* name, TFieldType type, TParameterDirection direction,
                  int size = 0, const Variant& value = Variant::Null())
{
    return procedure->Parameters()->CreateParameter(name, type, direction, size, value);
}

}  // namespace

// The constructor calls this first, because its later steps dereference the tool bars, labels and
// dialog made here. Within the method a container must be designed before its children: Panel1,
// for example, is passed by value as the parent of ControlBar1 and has to exist by then.
void Tramka_powiaz_pliki_frame::CreateFormResource()
{
    SetName("ramka_powiaz_pliki_frame");
    SetWidth(606);
    SetHeight(613);
    Font()->SetName("Segoe UI");
    // A negative height is the character height in pixels without the leading: 11 pixels at 96 dpi
    // is about 8 points.
    Font()->SetHeight(-11);
    Font()->SetColor(3815994);
    SetParentFont(false);

    Design(Panel1, "Panel1", this, this, [](TPanel* p) {
        p->SetAlign(alTop);
        p->SetHeight(34);
        p->SetBevelOuter(bvNone);
        p->SetShowCaption(false);
    });
    Design(ControlBar1, "ControlBar1", this, Panel1, [](TControlBar* c) {
        c->SetAlign(alClient);
        c->SetRowSize(34);
        c->SetGradientEndColor(11319229);
    });
    // The width of 117 holds three buttons of 39. ToolBarResize dereferences ToolBarDodatkowy,
    // which is created only further down, so nothing may resize this bar between here and there.
    Design(ToolBar, "ToolBar", this, ControlBar1, [this](TToolBar* t) {
        t->SetAlign(alNone);
        t->SetBounds(11, 2, 117, 30);
        t->SetButtonHeight(30);
        t->SetButtonWidth(39);
        t->SetList(true);
        t->SetWrapable(false);
        t->OnResize = [this](TObject* s) { ToolBarResize(s); };
    });
    // The enabled states given to the buttons are starting values. lbListaPlikowClick sets them
    // again from the rights and the current row whenever no more than one document is selected.
    ToolButton(bNowy, "bNowy", this, ToolBar, 0, true, [this](TObject* s) { bNowyClick(s); });
    ToolButton(bEdycja, "bEdycja", this, ToolBar, 1, false, [this](TObject* s) { bEdycjaClick(s); });
    // Hidden, but its handler stays in use: a double-click in the list and the menu entry Otworz1
    // call bEdycjaClick directly, without looking at this button's state.
    bEdycja->SetVisible(false);
    ToolButton(bUsun, "bUsun", this, ToolBar, 2, false, [this](TObject* s) { bUsunClick(s); });
    Design(ToolBarDodatkowy, "ToolBarDodatkowy", this, ControlBar1, [](TToolBar* t) {
        t->SetAlign(alNone);
        // The left edge of 141 holds only until ToolBar resizes. ToolBarResize then puts this bar
        // at ToolBar's width plus 10, which is 127 for a width of 117.
        t->SetBounds(141, 2, 117, 30);
        t->SetButtonHeight(30);
        t->SetButtonWidth(39);
    });
    // Images 66 to 68 are positions in the ilToBaDodatk lists, which the constructor attaches
    // after this method returns.
    ToolButton(bSkanuj, "bSkanuj", this, ToolBarDodatkowy, 66, true, [this](TObject* s) { bSkanujClick(s); });
    ToolButton(bKopiujDo, "bKopiujDo", this, ToolBarDodatkowy, 67, false,
               [this](TObject* s) { bKopiujDoClick(s); });
    ToolButton(bWyslijPlikPrzezMail, "bWyslijPlikPrzezMail", this, ToolBarDodatkowy, 68, true,
               [this](TObject* s) { bWyslijPlikPrzezMailClick(s); });

    Design(Panel2, "Panel2", this, this, [](TPanel* p) {
        p->SetAlign(alTop);
        p->SetHeight(22);
        p->SetBevelOuter(bvNone);
        p->SetShowCaption(false);
    });
    Design(Label1, "Label1", this, Panel2, [](TLabel* l) {
        l->SetBounds(8, 4, 22, 13);
        l->SetCaption("Pliki");
        l->Font()->SetColor(kCaptionColour);
        l->SetParentFont(false);
    });

    // Takes the height the two top panels leave: 613 - 34 - 22 = 557 at the designed size.
    Design(GroupBox2, "GroupBox2", this, this, [](TGroupBox* g) { g->SetAlign(alClient); });
    Design(lbListaPlikow, "lbListaPlikow", this, GroupBox2, [this](TQVRListBox* l) {
        l->SetBounds(16, 16, 560, 150);
        // With multiple selection the current row and the selected rows are separate, so code that
        // picks a document sets both ItemIndex and Selected. When several are selected,
        // lbListaPlikowClick hides the preview and leaves the buttons as they were.
        l->SetMultiSelect(true);
        l->SetColor(16710905);
        l->OnClick = [this](TObject* s) { lbListaPlikowClick(s); };
        l->OnDblClick = [this](TObject* s) { bEdycjaClick(s); };
        l->OnKeyUp = [this](TObject* s, WORD& k, TShiftState sh) { lbListaPlikowKeyUp(s, k, sh); };
    });
    Design(Label18, "Label18", this, GroupBox2, [](TLabel* l) {
        l->SetBounds(16, 172, 80, 13);
        l->SetCaption("Podgląd pliku");
        l->Font()->SetStyle(fsBold);
        l->Font()->SetColor(kCaptionColour);
        l->SetParentFont(false);
    });
    // BrakPodgladu, Image1 and RE occupy the same area, so visibility decides which one is seen.
    // Image1 starts hidden; lbListaPlikowClick hides the other two.
    Design(ScrollBox1, "ScrollBox1", this, GroupBox2, [](TScrollBox* s) { s->SetBounds(16, 190, 560, 400); });
    Design(BrakPodgladu, "BrakPodgladu", this, ScrollBox1, [](TLabel* l) {
        l->SetBounds(8, 8, 120, 25);
        l->SetCaption("Brak podglądu");
        l->Font()->SetSize(14);
        l->SetParentFont(false);
    });
    Design(Image1, "Image1", this, ScrollBox1, [](TImage* i) {
        i->SetBounds(0, 0, 100, 100);
        i->SetVisible(false);
    });
    Design(RE, "RE", this, ScrollBox1, [](TRichEdit* r) {
        r->SetAlign(alClient);
        r->SetReadOnly(true);
        r->SetScrollBars(ssVertical);
    });

    // A sibling of ScrollBox1, not a child, so the zoom controls do not scroll away with the
    // document. Its right edge, 448 + 128 = 576, meets that of the scroll box, 16 + 560.
    Design(ZPanel, "ZPanel", this, GroupBox2, [](TPanel* p) {
        p->SetBounds(448, 190, 128, 26);
        p->SetVisible(false);
        p->SetBevelOuter(bvNone);
        p->SetShowCaption(false);
    });
    Design(bZIn, "bZIn", this, ZPanel, [this](TSpeedButton* b) {
        b->SetBounds(0, 1, 23, 22);
        b->SetHint("Powiększ");
        b->SetShowHint(true);
        b->OnClick = [this](TObject* s) { bZInClick(s); };
    });
    Design(cbScale, "cbScale", this, ZPanel, [this](TQVRComboBox* c) {
        c->SetBounds(25, 1, 78, 22);
        c->SetStyle(csOwnerDrawFixed);
        c->OnSelect = [this](TObject* s) { cbScaleSelect(s); };
    });
    Design(bZOut, "bZOut", this, ZPanel, [this](TSpeedButton* b) {
        b->SetBounds(105, 1, 23, 22);
        b->SetHint("Pomniejsz");
        b->SetShowHint(true);
        b->OnClick = [this](TObject* s) { bZOutClick(s); };
    });

    Design(OD1, "OD1", this, [](TOpenDialog* d) {
        // Holds only until the constructor sets its own filter from the resource texts, so a file
        // type must be changed there to have effect.
        d->SetFilter("Wszystkie |*.*|Mapa bitowa (*.bmp)|*.bmp|Obraz JPG (*.jpg)|*.jpg|Dokument tekstowy "
                     "(*.txt)|*.txt|Dokument tekstowy sformatowany (*.rtf)|*.rtf|Dokument MS Office "
                     "(*.doc)|*.doc|Dokument MS Excel (*.xls)|*.xls|Plik Adobe PDF (*.pdf)|*.pdf");
        d->SetOptions(ofHideReadOnly | ofFileMustExist | ofEnableSizing);
    });
    // RegisterCurrentFile looks these parameters up by name, so names must match on both sides.
    // @tabela is text, which is why the table number goes through IntToStr. @id goes in as Null
    // and must come back with the new row's id; a Null there counts as a failed registration.
    Design(spZapiszPliki, "spZapiszPliki", this, [](TADOStoredProc* p) {
        p->SetProcedureName("PZapDokPlik;1");
        Param(p, "@RETURN_VALUE", ftInteger, pdReturnValue);
        Param(p, "@sciezka", ftString, pdInput, 600);
        Param(p, "@podkatalog", ftString, pdInput, 600);
        Param(p, "@tabela", ftString, pdInput, 30);
        Param(p, "@id_", ftInteger, pdInput);
        Param(p, "@id_u", ftInteger, pdInput);
        Param(p, "@id", ftInteger, pdInputOutput);
    });
    // The table and its key column are preset, so a caller has only the user, the force flag and
    // the row id to supply.
    Design(usun_rekord, "usun_rekord", this, [](TADOStoredProc* p) {
        p->SetProcedureName("PUsunW;1");
        Param(p, "@RETURN_VALUE", ftInteger, pdReturnValue);
        Param(p, "@tabela", ftString, pdInput, 50, Variant("dokument_plik"));
        Param(p, "@nazwa_id", ftString, pdInput, 20, Variant("id_dp"));
        Param(p, "@id_u", ftInteger, pdInput);
        Param(p, "@czy_wymuszenie", ftInteger, pdInput);
        Param(p, "@id", ftInteger, pdInput);
    });
    Design(qPliki, "qPliki", this, [this](TADOQuery* q) {
        q->SQL()->Add("select * from VListaDokPlik");
        // qPlikiBeforeOpen looks for exactly this text, spacing included, to widen the condition
        // for table 8. Change the two together, or table 8 loses the documents registered under
        // table 0.
        q->SQL()->Add("where tabela = :tabela and id_=:id_");
        q->BeforeOpen = [this](TDataSet* d) { qPlikiBeforeOpen(d); };
        // LoadFileList empties the list before opening the query, so this handler runs with no
        // current row and disables the commands that need one.
        q->AfterOpen = [this](TDataSet* d) { qPlikiAfterOpen(d); };
    });

    Design(PoP1, "PoP1", this, [this](TPopupMenu* m) { m->OnPopup = [this](TObject* s) { PoP1Popup(s); }; });
    Design(Otworz1, "Otworz1", this, PoP1->Items(), [this](TMenuItem* m) {
        m->SetCaption("Otwórz");
        // The default entry is drawn bold and matches the list's double-click: both call
        // bEdycjaClick.
        m->SetDefault(true);
        m->OnClick = [this](TObject* s) { bEdycjaClick(s); };
    });
    Design(Otwrzzapomoc1, "Otwrzzapomoc1", this, PoP1->Items(), [this](TMenuItem* m) {
        m->SetCaption("Otwórz za pomocą ...");
        m->OnClick = [this](TObject* s) { Otwrzzapomoc1Click(s); };
    });
    Design(Kopiujplikdo1, "Kopiujplikdo1", this, PoP1->Items(), [this](TMenuItem* m) {
        m->SetCaption("Kopiuj plik do ...");
        m->OnClick = [this](TObject* s) { bKopiujDoClick(s); };
    });
    Design(WyslijPlikPrzezMail, "WyslijPlikPrzezMail", this, PoP1->Items(), [this](TMenuItem* m) {
        m->SetCaption("Wyślij plik przez e-mail ...");
        m->OnClick = [this](TObject* s) { WyslijPlikPrzezMailClick(s); };
    });
    // Attached last because the list is designed before the menu exists.
    lbListaPlikow->SetPopupMenu(PoP1);
}
