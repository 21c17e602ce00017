// The edit-form template's form resource, "TSZABLON_EDYCJA_FORM": every component as designed, in
// the designer's order, with its design-time settings and handlers. Texts are the design-time
// ones; window translation replaces them at run time.
#include "ramka/szablon_edycja_form.h"
#include "vcl/design.h"

namespace {

// Builds the edit form as a tree of components: the form's own properties and events, the
// scrolling content area, the button bar, then spZapisz. The form owns them all, while the parent
// argument decides where each visual one sits, so a container has to exist before the calls that
// name it as parent. Two local helpers carry the settings shared by the save buttons and by the
// navigation buttons. Handlers are lambdas that capture the form and forward to its methods, so
// what a click does is decided there.
constexpr TColor kGradientStart = 16446961;
constexpr TColor kGradientEnd = 16313570;

// AutoSize goes off so that the given width holds instead of one fitted to the caption. In the
// hint, VCL shows the part before the bar as the tooltip and passes the rest on as the long hint.
void SaveButton(TToolButton*& field, const char* name, TComponent* owner, TToolBar* bar, const char* caption,
                int width, const char* hint, TNotifyEvent onClick)
{
    Design(field, name, owner, bar, [&](TToolButton* b) {
        b->SetCaption(caption);
        b->SetAutoSize(false);
        b->SetWidth(width);
        b->SetHint(hint);
        b->SetShowHint(true);
        // The lambda holds onClick by reference and moves it out, so it has to run within this
        // call, and only once.
        b->OnClick = std::move(onClick);
    });
}

void NavigationButton(TToolButton*& field, const char* name, TComponent* owner, TToolBar* bar, int imageIndex,
                      const char* hint, TNotifyEvent onClick)
{
    Design(field, name, owner, bar, [&](TToolButton* b) {
        b->SetImageIndex(imageIndex);
        b->SetHint(hint);
        b->SetShowHint(true);
        b->OnClick = std::move(onClick);
    });
}

}  // namespace

void Tszablon_edycja_form::CreateFormResource()
{
    SetName("szablon_edycja_form");
    SetCaption("szablon_edycja_form");
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetClientWidth(894);
    SetClientHeight(471);
    // Lets FormKeyDown see keys before the focused control does; without it Ctrl+S or Page Down
    // pressed inside an edit would not reach the form first.
    SetKeyPreview(true);
    SetPosition(poMainFormCenter);
    Font()->SetName("Segoe UI");
    // A negative height counts pixels of the character without its leading: 11 * 72 / 96 gives
    // about 8 points at 96 dpi.
    Font()->SetHeight(-11);
    SetShowHint(true);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnMouseWheel = [this](TObject* s, TShiftState sh, int d, TPoint p, bool& h) { FormMouseWheel(s, sh, d, p, h); };
    OnShow = [this](TObject* s) { FormShow(s); };

    Design(szablonEdycjaScrollBox, "szablonEdycjaScrollBox", this, this,
           [](TScrollBox* s) { s->SetAlign(alClient); });
    Design(szablonEdycjaPanelInsideScrollBx, "szablonEdycjaPanelInsideScrollBx", this, szablonEdycjaScrollBox,
           [](TPanel* p) {
               p->SetAlign(alClient);
               p->SetAutoSize(true);
               p->SetBevelOuter(bvNone);
               p->Font()->SetColor(3815994);
               // Cuts the panel loose from the form's font, so its own text colour stays and
               // passes to child controls that follow their parent's font.
               p->SetParentFont(false);
           });
    Design(GroupBox1, "GroupBox1", this, szablonEdycjaPanelInsideScrollBx,
           [](TGroupBox* g) { g->SetBounds(0, 0, 656, 281); });

    CreateButtonBar();

    // Nonvisual, so it has an owner but no parent. ZapiszZmiany relies on it having the parameters
    // @id and @RETURN_VALUE.
    Design(spZapisz, "spZapisz", this);
}

void Tszablon_edycja_form::CreateButtonBar()
{
    Design(BlueButton_NewToolBarBack, "BlueButton_NewToolBarBack", this, this, [](TPanel* p) {
        p->SetAlign(alBottom);
        p->SetHeight(28);
        p->SetColor(13679786);
        // With a parent background the themed panel would let its parent show through instead of
        // painting the colour set above.
        p->SetParentBackground(false);
        p->SetBevelOuter(bvNone);
        p->SetShowCaption(false);
    });

    Design(NewToolBarFront, "NewToolBarFront", this, BlueButton_NewToolBarBack, [](TToolBar* t) {
        t->SetAlign(alRight);
        t->SetAutoSize(true);
        t->SetButtonHeight(25);
        t->SetButtonWidth(76);
        t->SetDrawingStyle(dsGradient);
        t->SetGradientStartColor(kGradientStart);
        t->SetGradientEndColor(kGradientEnd);
        // Puts captions to the right of the images rather than below them.
        t->SetList(true);
        t->SetShowCaptions(true);
        t->SetWrapable(false);
    });
    SaveButton(zapisz_zamknij, "zapisz_zamknij", this, NewToolBarFront, "Zapisz i zamknij", 112,
               "Zapisz zmiany i zamknij formularz | Zapisuje zmiany i zamyka formularz (CTRL+W)",
               [this](TObject* s) { zapisz_zamknijClick(s); });
    SaveButton(zapisz, "zapisz", this, NewToolBarFront, "Zapisz", 88,
               "Zapisz zmiany | Zapisuje zmiany bez zamykania formularza (CTRL+S)",
               [this](TObject* s) { zapiszClick(s); });
    SaveButton(zapisz_nast, "zapisz_nast", this, NewToolBarFront, "Zapisz i następny", 112,
               "Zapisz zmiany i dodaj następny rekord | Zapisywanie zmian i dodawanie następnego rekordu",
               [this](TObject* s) { zapisz_nastClick(s); });

    // Fills the width that the right-aligned save toolbar leaves free.
    Design(NewToolBarFrontAdditional, "NewToolBarFrontAdditional", this, BlueButton_NewToolBarBack,
           [](TToolBar* t) {
               t->SetAlign(alClient);
               t->SetButtonHeight(29);
               t->SetButtonWidth(30);
               t->SetIndent(8);
               t->SetDrawingStyle(dsGradient);
               t->SetGradientStartColor(kGradientStart);
               t->SetGradientEndColor(kGradientEnd);
           });
    // Navigation is reached by Page Up and Page Down only; the buttons' Enabled still decides.
    Design(ToolBarToDeleteInNewVer, "ToolBarToDeleteInNewVer", this, NewToolBarFrontAdditional, [](TToolBar* t) {
        // Hides only the bar. Each button keeps its own Visible and Enabled flags, and those are
        // what FormKeyDown tests.
        t->SetVisible(false);
        t->SetEnabled(false);
    });
    NavigationButton(poprzButton, "poprzButton", this, ToolBarToDeleteInNewVer, 1,
                     "Poprzednia pozycja na wyświetlonej liście (Page Up)",
                     [this](TObject* s) { poprzButtonClick(s); });
    NavigationButton(nastButton, "nastButton", this, ToolBarToDeleteInNewVer, 2,
                     "Następna pozycja na wyświetlonej liście (Page Down)",
                     [this](TObject* s) { nastButtonClick(s); });
    Design(bPowiazPliki, "bPowiazPliki", this, NewToolBarFrontAdditional, [this](TToolButton* b) {
        // Image 3 means no attached documents; UpdateDocumentsImage switches between 3 and 4.
        b->SetImageIndex(3);
        // Also turns off the work tied to it: zapiszClickFunk refreshes the documents image only
        // while this button is visible.
        b->SetVisible(false);
        b->OnClick = [this](TObject* s) { bPowiazPlikiClick(s); };
    });
}
