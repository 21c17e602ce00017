// Form and control styling: the configured background on a small window, the hint-inside mode of
// the maker's edits, the palette of variant 3, bound labels, the early stop of the walk, and the
// styling helpers of lists, editors and buttons.
#include <string>
#include <type_traits>
#include <vector>

#include "host_app.h"
#include "services_fixture.h"
#include "win/process.h"

namespace {

using sharedtest::ServicesTest;
using sharedtest::DroppedWidthProbe;

constexpr TColor kBackground = 0xEAF0F7;
constexpr TColor kVariantRed = 0x2B0CCA;
constexpr TColor kVariantGrey = 0x3A3A3A;
constexpr TColor kBarBlue = 0xD28B56;
// A colour no rule of the styling knows.
constexpr TColor kDesigned = 0x123456;

// Classes derived from those the styling names: exact class names do not match them.
class TMyPanel : public TPanel {
    KYV_CLASS(TMyPanel, TPanel)
public:
    using TPanel::TPanel;
};

class TMyQVREdit : public TQVREdit {
    KYV_CLASS(TMyQVREdit, TQVREdit)
public:
    using TQVREdit::TQVREdit;
};

class TMyQVRComboBox : public TQVRComboBox {
    KYV_CLASS(TMyQVRComboBox, TQVRComboBox)
public:
    using TQVRComboBox::TQVRComboBox;
};

class TMySpeedButton : public TSpeedButton {
    KYV_CLASS(TMySpeedButton, TSpeedButton)
public:
    using TSpeedButton::TSpeedButton;
};

class TMyTree : public TQVRVirtualStringTree {
    KYV_CLASS(TMyTree, TQVRVirtualStringTree)
public:
    using TQVRVirtualStringTree::TQVRVirtualStringTree;
};

// A form of the module's own class: a descendant of the form class.
class TInnerForm : public TForm {
    KYV_CLASS(TInnerForm, TForm)
public:
    using TForm::TForm;
};

// A panel still being read from its form resource.
class TLoadingPanel : public TPanel {
    KYV_CLASS(TLoadingPanel, TPanel)
public:
    using TPanel::TPanel;
    void SetLoading(bool on)
    {
        if (on)
            SetComponentState(csLoading);
        else
            ClearComponentState(csLoading);
    }
};

template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name, TColor colour = kDesigned)
{
    T* c = New<T>(owner);
    c->SetName(name);
    if constexpr (std::is_base_of_v<TControl, T>) {
        if (parent)
            c->SetParent(parent);
        c->SetColor(colour);
    }
    return c;
}

// A small window with a control of every kind the styling tells apart. Every colour starts as
// kDesigned unless said otherwise.
struct StyledWindow {
    TOwned<TForm> form{New<TForm>(nullptr)};
    TPanel* panel = Make<TPanel>(form.get(), form.get(), "pGora");
    TPanel* blueButton = Make<TPanel>(form.get(), form.get(), "BlueButton_x", kBarBlue);
    TPanel* summary = Make<TPanel>(form.get(), form.get(), "pPanelDoRozPodsumowania");
    TPanel* queue = Make<TPanel>(form.get(), form.get(), "panKolejka1");
    TMyPanel* derivedPanel = Make<TMyPanel>(form.get(), form.get(), "pPochodny");
    TFrame* frame = Make<TFrame>(form.get(), form.get(), "ramka");
    TPanel* framePanel = Make<TPanel>(frame, frame, "pRamki");
    TQVREdit* frameEdit = Make<TQVREdit>(frame, frame, "ramka_nazwa");
    TScrollBox* scrollBox = Make<TScrollBox>(form.get(), form.get(), "ScrollBox1");
    TLabel* label = Make<TLabel>(form.get(), form.get(), "lNaglowek");
    TLabel* boundLabel = Make<TLabel>(form.get(), form.get(), "lNazwa");
    TQVREdit* searchEdit = Make<TQVREdit>(form.get(), form.get(), "szukany_tekst");
    TQVREdit* searchEdit2 = Make<TQVREdit>(form.get(), form.get(), "szukany_tekst2");
    TQVREdit* edit = Make<TQVREdit>(form.get(), form.get(), "nazwa");
    TEdit* plainEdit = Make<TEdit>(form.get(), form.get(), "eZwykly");
    TQVRComboBox* rangeCombo = Make<TQVRComboBox>(form.get(), form.get(), "zakres_dat");
    TQVRComboBox* combo = Make<TQVRComboBox>(form.get(), form.get(), "cb_rodzaj");
    TQVRComboBoxnew* cityCombo = Make<TQVRComboBoxnew>(form.get(), form.get(), "cb_miasto");
    TComboBox* plainCombo = Make<TComboBox>(form.get(), form.get(), "cbZwykly");
    TQVRMemo* memo = Make<TQVRMemo>(form.get(), form.get(), "uwagi");
    TQVRDateTimePickerEdit* picker = Make<TQVRDateTimePickerEdit>(form.get(), form.get(), "data_od");
    TQVRVirtualStringTree* tree = Make<TQVRVirtualStringTree>(form.get(), form.get(), "vst");
    TSpeedButton* speedButton = Make<TSpeedButton>(form.get(), form.get(), "sbDodaj");
    TControlBar* controlBar = Make<TControlBar>(form.get(), form.get(), "ControlBar1");
    TRichEdit* richEdit = Make<TRichEdit>(form.get(), form.get(), "reOpis");
    TTabSet* tabSet = Make<TTabSet>(form.get(), form.get(), "tsZakladki");
    TStringGrid* grid = Make<TStringGrid>(form.get(), form.get(), "sgDane");
    TInnerForm* innerForm = Make<TInnerForm>(form.get(), nullptr, "fWewnetrzna");
    TQVREdit* innerEdit = Make<TQVREdit>(innerForm, innerForm, "wewn_nazwa");
    TImageList* images = Make<TImageList>(form.get(), nullptr, "ilObrazki");

    StyledWindow()
    {
        form->SetName("fOkno");
        form->SetColor(kDesigned);
        innerForm->SetColor(kDesigned);
        scrollBox->SetParentBackground(false);
        edit->SetBoundLabel(boundLabel);
        label->Font()->SetColor(0xAD7A3E);
        boundLabel->Font()->SetColor(0xAD7A3E);
        tabSet->SetBackgroundColor(kDesigned);
        grid->SetFixedColor(kDesigned);
        speedButton->SetBounds(10, 40, 21, 23);
    }
};

std::string Settings(bool background, TColor colour, int variant)
{
    return "[Aplikacja]\nwariant=" + std::to_string(variant) + "\n[Zmienne.YRB]\nczy_kolor_tla_formatek_KYV_4_0=" +
           (background ? "True" : "False") + "\nkolor_tla_formatek_KYV_4_0=" + std::to_string(colour) + "\n";
}

class StylingTest : public ServicesTest {
protected:
    void TearDown() override
    {
        win::SetProcessSystem(nullptr);
        ServicesTest::TearDown();
    }
    void UseSettings(bool background, TColor colour = kBackground, int variant = 4)
    {
        host->WriteSettings(Settings(background, colour, variant));
    }
};

// ---- the background ----

TEST_F(StylingTest, TheConfiguredBackgroundLandsOnTheControlsThatTakeItAndOnNoOthers)
{
    UseSettings(true);
    StyledWindow w;
    ApplyFormStyle(w.form.get());

    EXPECT_EQ(w.form->Color(), kBackground);
    EXPECT_EQ(w.panel->Color(), kBackground);
    EXPECT_EQ(w.framePanel->Color(), kBackground);  // inside the frame
    EXPECT_EQ(w.frame->Color(), kBackground);
    EXPECT_EQ(w.controlBar->Color(), kBackground);
    EXPECT_EQ(w.richEdit->Color(), kBackground);
    EXPECT_EQ(w.tabSet->BackgroundColor(), kBackground);
    EXPECT_EQ(w.tabSet->Color(), kDesigned);
    EXPECT_EQ(w.grid->FixedColor(), kBackground);
    EXPECT_EQ(w.grid->Color(), kDesigned);
    EXPECT_EQ(w.innerForm->Color(), kBackground);  // a form of another class

    // Kept: the blue bar, the summary and queue panels, a panel of a derived class, and every
    // control that is not a container.
    EXPECT_EQ(w.blueButton->Color(), kBarBlue);
    EXPECT_EQ(w.summary->Color(), kDesigned);
    EXPECT_EQ(w.queue->Color(), kDesigned);
    EXPECT_EQ(w.derivedPanel->Color(), kDesigned);
    for (TControl* c : std::initializer_list<TControl*>{w.scrollBox, w.label, w.edit, w.plainEdit, w.combo,
                                                        w.plainCombo, w.memo, w.picker, w.tree, w.speedButton})
        EXPECT_EQ(c->Color(), kDesigned) << c->Name();
    EXPECT_TRUE(w.scrollBox->ParentBackground());
    // Outside variant 3 labels keep their colours.
    EXPECT_EQ(w.label->Font()->Color(), 0xAD7A3E);
}

TEST_F(StylingTest, WithTheSwitchOffNoBackgroundChangesButEverythingElseIsStyled)
{
    for (int variant : {4, 3}) {
        SCOPED_TRACE(variant);
        UseSettings(false, kBackground, variant);
        StyledWindow w;
        // Even a window that already shows the system's colour is walked whole.
        w.form->SetColor(static_cast<TColor>(GetSysColor(COLOR_3DLIGHT)));
        ApplyFormStyle(w.form.get());

        EXPECT_EQ(w.form->Color(), static_cast<TColor>(GetSysColor(COLOR_3DLIGHT)));
        for (TControl* c : std::initializer_list<TControl*>{w.panel, w.framePanel, w.frame, w.controlBar, w.richEdit,
                                                            w.innerForm, w.summary})
            EXPECT_EQ(c->Color(), kDesigned) << c->Name();
        EXPECT_EQ(w.tabSet->BackgroundColor(), kDesigned);
        EXPECT_EQ(w.grid->FixedColor(), kDesigned);

        EXPECT_TRUE(w.scrollBox->ParentBackground());
        EXPECT_FALSE(w.edit->ShowHintInside());
        EXPECT_FALSE(w.frameEdit->ShowHintInside());
        EXPECT_FALSE(w.innerEdit->ShowHintInside());
        EXPECT_TRUE(w.searchEdit->ShowHintInside());
        EXPECT_EQ(w.boundLabel->Font()->Color(), kVariantRed);
        // The palette belongs to variant 3 only.
        EXPECT_EQ(w.label->Font()->Color(), variant == 3 ? kVariantRed : 0xAD7A3E);
        EXPECT_EQ(w.blueButton->Color(), variant == 3 ? kVariantRed : kBarBlue);
    }
}

TEST_F(StylingTest, AWindowThatAlreadyHasTheBackgroundIsNotDescendedInto)
{
    UseSettings(true);
    StyledWindow w;
    w.form->SetColor(kBackground);
    ApplyFormStyle(w.form.get());
    EXPECT_EQ(w.panel->Color(), kDesigned);
    EXPECT_TRUE(w.edit->ShowHintInside());
    EXPECT_FALSE(w.scrollBox->ParentBackground());
    EXPECT_EQ(w.boundLabel->Font()->Color(), 0xAD7A3E);

    // The top call's answer tells the caller so.
    EXPECT_TRUE(RestyleComponentTree(w.form.get(), kBackground, true, 0));
    EXPECT_FALSE(RestyleComponentTree(w.form.get(), kBackground, false, 0));
    EXPECT_FALSE(RestyleComponentTree(w.form.get(), 0x010101, true, 0));
}

TEST_F(StylingTest, InVariantThreeTheWalkNeverStopsEarly)
{
    UseSettings(true, kBackground, 3);
    StyledWindow w;
    w.form->SetColor(kBackground);
    ApplyFormStyle(w.form.get());
    EXPECT_EQ(w.panel->Color(), kBackground);
    EXPECT_FALSE(w.edit->ShowHintInside());
    EXPECT_EQ(w.blueButton->Color(), kVariantRed);
    EXPECT_EQ(w.label->Font()->Color(), kVariantRed);
    EXPECT_FALSE(RestyleComponentTree(w.form.get(), kBackground, true, 1));
}

TEST_F(StylingTest, AnOwnedFormWithTheBackgroundStopsItsOwnWalkOnly)
{
    StyledWindow w;
    w.innerForm->SetColor(kBackground);
    EXPECT_FALSE(RestyleComponentTree(w.form.get(), kBackground, true, 0));
    EXPECT_TRUE(w.innerEdit->ShowHintInside());  // not visited
    EXPECT_FALSE(w.edit->ShowHintInside());      // the rest of the window is
    EXPECT_EQ(w.panel->Color(), kBackground);
}

TEST_F(StylingTest, AFrameIsGivenTheBackgroundEvenWhenItHasItAndItsChildrenAreVisited)
{
    StyledWindow w;
    // A frame and a panel that show the background through their parent's colour.
    w.form->SetColor(kBackground);
    w.frame->SetParentColor(true);
    w.panel->SetParentColor(true);
    ASSERT_EQ(w.frame->Color(), kBackground);

    EXPECT_FALSE(RestyleComponentTree(w.frame, kBackground, true, 0));
    EXPECT_FALSE(w.frame->ParentColor());  // set anew
    EXPECT_EQ(w.framePanel->Color(), kBackground);
    EXPECT_FALSE(w.frameEdit->ShowHintInside());

    // A panel is painted only when it lacks the colour.
    EXPECT_TRUE(RestyleControl(w.panel, kBackground, true, false));
    EXPECT_TRUE(w.panel->ParentColor());
}

TEST_F(StylingTest, AlreadyInPlaceCountsOnlyWithTheBackgroundOnAndOutsideVariantThree)
{
    struct Case {
        bool setBackground, newLook, expected;
    };
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        StyledWindow w;
        w.panel->SetColor(kBackground);
        EXPECT_EQ(RestyleControl(w.panel, kBackground, c.setBackground, c.newLook), c.expected)
            << c.setBackground << c.newLook;
        // Each kind that paints reports it; the frame and the kept panels do not.
        w.controlBar->SetColor(kBackground);
        w.tabSet->SetBackgroundColor(kBackground);
        w.grid->SetFixedColor(kBackground);
        w.frame->SetColor(kBackground);
        w.summary->SetColor(kBackground);
        EXPECT_EQ(RestyleControl(w.controlBar, kBackground, c.setBackground, c.newLook), c.expected);
        EXPECT_EQ(RestyleControl(w.tabSet, kBackground, c.setBackground, c.newLook), c.expected);
        EXPECT_EQ(RestyleControl(w.grid, kBackground, c.setBackground, c.newLook), c.expected);
        EXPECT_FALSE(RestyleControl(w.frame, kBackground, c.setBackground, c.newLook));
        EXPECT_FALSE(RestyleControl(w.summary, kBackground, c.setBackground, c.newLook));
        EXPECT_FALSE(RestyleControl(w.images, kBackground, c.setBackground, c.newLook));
    }
}

// ---- hint inside ----

enum class Kind { Edit, DerivedEdit, Combo, ComboNew, Memo, Picker, Spin };

TWinControl* MakeMakersControl(Kind kind, TComponent* owner)
{
    switch (kind) {
    case Kind::Edit: return New<TQVREdit>(owner);
    case Kind::DerivedEdit: return New<TMyQVREdit>(owner);
    case Kind::Combo: return New<TQVRComboBox>(owner);
    case Kind::ComboNew: return New<TQVRComboBoxnew>(owner);
    case Kind::Memo: return New<TQVRMemo>(owner);
    case Kind::Picker: return New<TQVRDateTimePickerEdit>(owner);
    case Kind::Spin: return New<TQVRSpinEdit>(owner);
    }
    return nullptr;
}

TEST_F(StylingTest, HintInsideIsSwitchedOffExceptForTheNamedSearchAndAddressFields)
{
    struct Case {
        Kind kind;
        const char* name;
        bool keeps;
    };
    const Case cases[] = {
        {Kind::Edit, "szukany_tekst", true},      {Kind::Edit, "szukany_kod", true},
        {Kind::Edit, "adres_ulica", true},        {Kind::Edit, "adres_nrdomu", true},
        {Kind::Edit, "adres_nrlokalu", true},     {Kind::Edit, "adres_panstwo", true},
        {Kind::Edit, "firma_ulica", true},        {Kind::Edit, "firma_nrdomu", true},
        {Kind::Edit, "firma_nrlokalu", true},     {Kind::Edit, "firma_panstwo", true},
        {Kind::Edit, "szukany_tekst2", false},    {Kind::Edit, "Szukany_tekst", false},
        {Kind::Edit, "zakres_dat", false},        {Kind::Edit, "nazwa", false},
        {Kind::Combo, "zakres_dat", true},        {Kind::Combo, "ktora_data", true},
        {Kind::Combo, "adres_kodpocztowy", true}, {Kind::Combo, "adres_miasto", true},
        {Kind::Combo, "firma_kodpocz", true},     {Kind::Combo, "firma_miasto", true},
        {Kind::Combo, "cb_miasto", false},        {Kind::Combo, "szukany_tekst", false},
        {Kind::ComboNew, "cb_miasto", true},      {Kind::ComboNew, "zakres_dat", false},
        {Kind::Memo, "szukany_tekst", false},     {Kind::Picker, "ktora_data", false},
        {Kind::Picker, "data_od", false},
        // Classes the rule does not name.
        {Kind::DerivedEdit, "nazwa", true},       {Kind::Spin, "ilosc", true},
    };
    for (const Case& c : cases) {
        TOwned<TComponent> owner(New<TComponent>(nullptr));
        TWinControl* control = MakeMakersControl(c.kind, owner.get());
        control->SetName(c.name);
        RestyleComponentTree(owner.get(), kBackground, false, 0);
        EXPECT_EQ(GetOrdProp(control, "ShowHintInside") != 0, c.keeps) << control->ClassName() << " " << c.name;
    }
}

// ---- the palette of variant 3 ----

TEST_F(StylingTest, VariantThreeRemapsTheDesignedColoursOfEachClass)
{
    enum class K {
        Label, Combo, ComboNew, PlainCombo, Memo, QVRMemo, Edit, QVREdit, Picker, Spin, Tree, QVRTree, Panel, DerivedPanel
    };
    struct Case {
        const char* what;
        K kind;
        const char* name;
        TColor colour, font;
        TColor expectedColour, expectedFont;
    };
    const TColor menuHighlight = clMenuHighlight;
    const Case cases[] = {
        {"label red", K::Label, "l", 0xFDF3EC, 0xAD7A3E, 0xFDF3EC, kVariantRed},
        {"label red 2", K::Label, "l", kDesigned, 0x984E1D, kDesigned, kVariantRed},
        {"label red 3", K::Label, "l", kDesigned, 0xAF7019, kDesigned, kVariantRed},
        {"label grey", K::Label, "l", 0xFDF3EC, 0xAD7A3F, 0xFDF3EC, kVariantGrey},
        {"label grey 2", K::Label, "l", kDesigned, 0xAF7020, kDesigned, kVariantGrey},
        {"label grey 3", K::Label, "l", kDesigned, 0xDB9B49, kDesigned, kVariantGrey},
        {"label grey 4", K::Label, "l", kDesigned, 0xBC8031, kDesigned, kVariantGrey},
        {"label grey 5", K::Label, "l", kDesigned, 0xC49832, kDesigned, kVariantGrey},
        {"label grey 6", K::Label, "l", kDesigned, 0xA66D25, kDesigned, kVariantGrey},
        {"label grey 7", K::Label, "l", kDesigned, 0x984E1E, kDesigned, kVariantGrey},
        {"label grey 8", K::Label, "l", kDesigned, 0x954F20, kDesigned, kVariantGrey},
        {"label grey 9", K::Label, "l", kDesigned, 0x9C6934, kDesigned, kVariantGrey},
        {"label grey 10", K::Label, "l", kDesigned, 0xDF8922, kDesigned, kVariantGrey},
        {"label background", K::Label, "l", 0xFDF3EC, kDesigned, 0xFCF7F7, kDesigned},
        {"label other", K::Label, "l", 0xFEFBF9, 0xAD7A40, 0xFEFBF9, 0xAD7A40},
        {"maker's combo", K::Combo, "c", 0xFEFBF9, 0xAD7A3F, 0xFFFFFF, kVariantGrey},
        {"maker's combo other font", K::Combo, "c", 0xFEFBF9, 0xAD7A3E, 0xFFFFFF, 0xAD7A3E},
        {"combo", K::PlainCombo, "c", 0xFEFBF9, 0xAD7A3F, 0xFFFFFF, kVariantGrey},
        {"maker's new combo", K::ComboNew, "c", 0xFEFBF9, 0xAD7A3F, 0xFEFBF9, 0xAD7A3F},
        {"memo", K::Memo, "m", 0xFEFBF9, 0xAD7A3F, 0xFCF7F7, 0xAD7A3F},
        {"maker's memo", K::QVRMemo, "m", 0xFEFBF9, kDesigned, 0xFEFBF9, kDesigned},
        {"edit", K::Edit, "e", 0xFEFBF9, 0xAD7A3F, 0xFFFFFF, 0xAD7A3F},
        {"maker's edit", K::QVREdit, "e", 0xFEFBF9, kDesigned, 0xFFFFFF, kDesigned},
        {"date picker", K::Picker, "e", 0xFEFBF9, kDesigned, 0xFFFFFF, kDesigned},
        {"maker's spin edit", K::Spin, "e", 0xFEFBF9, kDesigned, 0xFEFBF9, kDesigned},
        {"edit other colour", K::Edit, "e", 0xFDF3EC, kDesigned, 0xFDF3EC, kDesigned},
        {"tree", K::Tree, "t", 0xFDF3EC, kDesigned, 0xFCF7F7, kDesigned},
        {"maker's tree", K::QVRTree, "t", 0xFDF3EC, kDesigned, 0xFCF7F7, kDesigned},
        {"tree other colour", K::Tree, "t", 0xFEFBF9, kDesigned, 0xFEFBF9, kDesigned},
        {"blue bar button", K::Panel, "BlueButton_Nowy", kBarBlue, kDesigned, kVariantRed, kDesigned},
        {"blue panel elsewhere", K::Panel, "pNiebieski", kBarBlue, kDesigned, kBarBlue, kDesigned},
        {"white panel, highlight font", K::Panel, "p", 0xFFFFFF, menuHighlight, 0xFFFFFF, kVariantRed},
        {"white panel, other font", K::Panel, "p", 0xFFFFFF, kDesigned, 0xFFFFFF, kDesigned},
        {"light panel", K::Panel, "p", 0xF8EDE6, kDesigned, 0xFCF7F7, kDesigned},
        {"light panel 2", K::Panel, "BlueButton_Jasny", 0xFDF3EC, kDesigned, 0xFCF7F7, kDesigned},
        {"derived panel", K::DerivedPanel, "BlueButton_Nowy", kBarBlue, kDesigned, kBarBlue, kDesigned},
    };
    for (const Case& c : cases) {
        TOwned<TComponent> owner(New<TComponent>(nullptr));
        TControl* control = nullptr;
        switch (c.kind) {
        case K::Label: control = New<TLabel>(owner.get()); break;
        case K::Combo: control = New<TQVRComboBox>(owner.get()); break;
        case K::ComboNew: control = New<TQVRComboBoxnew>(owner.get()); break;
        case K::PlainCombo: control = New<TComboBox>(owner.get()); break;
        case K::Memo: control = New<TMemo>(owner.get()); break;
        case K::QVRMemo: control = New<TQVRMemo>(owner.get()); break;
        case K::Edit: control = New<TEdit>(owner.get()); break;
        case K::QVREdit: control = New<TQVREdit>(owner.get()); break;
        case K::Picker: control = New<TQVRDateTimePickerEdit>(owner.get()); break;
        case K::Spin: control = New<TQVRSpinEdit>(owner.get()); break;
        case K::Tree: control = New<TVirtualStringTree>(owner.get()); break;
        case K::QVRTree: control = New<TQVRVirtualStringTree>(owner.get()); break;
        case K::Panel: control = New<TPanel>(owner.get()); break;
        case K::DerivedPanel: control = New<TMyPanel>(owner.get()); break;
        }
        control->SetName(c.name);
        control->SetColor(c.colour);
        control->Font()->SetColor(c.font);

        // Nothing changes outside variant 3.
        EXPECT_FALSE(RestyleControl(control, kBackground, false, false));
        EXPECT_EQ(control->Color(), c.colour) << c.what;
        EXPECT_EQ(control->Font()->Color(), c.font) << c.what;

        EXPECT_FALSE(RestyleControl(control, kBackground, false, true));
        EXPECT_EQ(control->Color(), c.expectedColour) << c.what;
        EXPECT_EQ(control->Font()->Color(), c.expectedFont) << c.what;
    }
}

TEST_F(StylingTest, VariantThreeTurnsTheTreesBorderColourToItsGrey)
{
    for (bool maker : {false, true}) {
        TOwned<TComponent> owner(New<TComponent>(nullptr));
        TBaseVirtualTree* tree = maker ? static_cast<TBaseVirtualTree*>(New<TQVRVirtualStringTree>(owner.get()))
                                       : New<TVirtualStringTree>(owner.get());
        TBaseVirtualTree* other = New<TVirtualStringTree>(owner.get());
        tree->Colors()->SetColor(TVTColors::BorderColorIndex, 0xF0CAA6);
        tree->Colors()->SetColor(TVTColors::HotColorIndex, 0xF0CAA6);
        other->Colors()->SetColor(TVTColors::BorderColorIndex, 0xF0CAA7);
        RestyleControl(tree, kBackground, false, false);
        EXPECT_EQ(tree->Colors()->BorderColor(), 0xF0CAA6);
        RestyleControl(tree, kBackground, false, true);
        RestyleControl(other, kBackground, false, true);
        EXPECT_EQ(tree->Colors()->BorderColor(), 0xD5BFBF);
        EXPECT_EQ(tree->Colors()->Color(TVTColors::HotColorIndex), 0xF0CAA6);
        EXPECT_EQ(other->Colors()->BorderColor(), 0xF0CAA7);
    }
}

TEST_F(StylingTest, VariantThreeGivesTheMakersFramesBlackRequiredAndYellowErrorColours)
{
    StyledWindow w;
    TQVRSpinEdit* spin = Make<TQVRSpinEdit>(w.form.get(), w.form.get(), "ilosc");
    const TColor normal = w.edit->BorderColors()->NormalColor();
    RestyleComponentTree(w.form.get(), kBackground, false, 0);
    EXPECT_EQ(w.edit->BorderColors()->RequiredColor(), clNavy);
    EXPECT_EQ(w.edit->BorderColors()->ErrorColor(), clRed);

    RestyleComponentTree(w.form.get(), kBackground, false, 1);
    for (auto* colours : {w.edit->BorderColors(), spin->BorderColors(), w.memo->BorderColors(),
                          w.cityCombo->BorderColors(), w.frameEdit->BorderColors()}) {
        EXPECT_EQ(colours->RequiredColor(), 0x000000);
        EXPECT_EQ(colours->ErrorColor(), 0x00FFFF);
        EXPECT_EQ(colours->NormalColor(), normal);
    }
}

TEST_F(StylingTest, BoundLabelsAreRemappedInEveryVariant)
{
    StyledWindow w;
    TLabel* greyLabel = Make<TLabel>(w.form.get(), w.form.get(), "lSzary");
    TLabel* otherLabel = Make<TLabel>(w.form.get(), w.form.get(), "lInny");
    greyLabel->Font()->SetColor(0x9C6934);
    otherLabel->Font()->SetColor(kDesigned);
    w.combo->SetBoundLabel(greyLabel);
    w.picker->SetBoundLabel(otherLabel);
    // A maker's control without a label is no trouble.
    ASSERT_EQ(w.memo->BoundLabel(), nullptr);

    RestyleComponentTree(w.form.get(), kBackground, false, 0);
    EXPECT_EQ(w.boundLabel->Font()->Color(), kVariantRed);
    EXPECT_EQ(greyLabel->Font()->Color(), kVariantGrey);
    EXPECT_EQ(otherLabel->Font()->Color(), kDesigned);
    EXPECT_EQ(w.label->Font()->Color(), 0xAD7A3E);  // a free label keeps its colour
    EXPECT_EQ(w.boundLabel->Color(), kDesigned);
}

// ---- speed buttons on Windows XP ----

TEST_F(StylingTest, OnWindowsXPTheTallSpeedButtonsGetTwoPixelsShorterAndMoveDownOne)
{
    struct Case {
        const char* what;
        bool xp;
        bool derived;
        int width, height;
        TRect expected;
    };
    const Case cases[] = {
        {"XP, 21 x 23", true, false, 21, 23, ::Rect(10, 41, 31, 62)},
        {"Windows 10", false, false, 21, 23, ::Rect(10, 40, 31, 63)},
        {"XP, 23 x 21", true, false, 23, 21, ::Rect(10, 40, 33, 61)},
        {"XP, 21 x 21", true, false, 21, 21, ::Rect(10, 40, 31, 61)},
        {"XP, derived class", true, true, 21, 23, ::Rect(10, 40, 31, 63)},
    };
    for (const Case& c : cases) {
        auto system = win::UseFakeProcessSystem();
        system->SetVersion(c.xp ? win::FakeProcessSystem::WindowsXP() : win::FakeProcessSystem::Windows10());
        TOwned<TComponent> owner(New<TComponent>(nullptr));
        TSpeedButton* button = c.derived ? New<TMySpeedButton>(owner.get()) : New<TSpeedButton>(owner.get());
        button->SetBounds(10, 40, c.width, c.height);
        RestyleControl(button, kBackground, true, false);
        EXPECT_EQ(button->BoundsRect(), c.expected) << c.what;
    }
}

// ---- search edits of the trees ----

TEST_F(StylingTest, TheDirectlyOwnedMakersTreesGetTheSearchHint)
{
    host->Write("teksty.txt", "Resstrings_IDS_urbis__ramka_lista_fr__szukany_tekstl=Szukaj w Marvex\n");
    Application->SetTitle("Flota");
    StyledWindow w;
    TMyTree* derived = Make<TMyTree>(w.form.get(), w.form.get(), "vstPochodne");
    TQVRVirtualStringTree* inFrame = Make<TQVRVirtualStringTree>(w.frame, w.frame, "vstRamki");
    SetSearchEditHints(w.form.get());
    EXPECT_EQ(w.tree->FLabelHint(), "Szukaj w Flota");
    EXPECT_EQ(derived->FLabelHint(), "Szukaj w Flota");
    EXPECT_EQ(inFrame->FLabelHint(), "");  // owned by the frame, not by the form
    SetSearchEditHints(w.frame);
    EXPECT_EQ(inFrame->FLabelHint(), "Szukaj w Flota");
}

// ---- drop-down widths ----

TEST_F(StylingTest, TheDropDownIsAtLeastTheComboLessTwentyThreeAndStaysInsideTheScreen)
{
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    struct Case {
        const char* what;
        int comboWidth;
        int width;
        int comboX;  // the combo's client origin on the screen
        int expected;
    };
    const Case cases[] = {
        {"narrower than the combo", 300, 100, 100, 307},
        {"wider than the combo", 300, 400, 100, 430},
        {"up to the edge", 300, 400, 1497, 430},
        {"one pixel beyond the edge", 300, 400, 1498, 429},
        {"cut by the edge", 100, 300, 1700, 1920 - 1700 - 23 + 30},
        {"the combo's own width cut", 300, 100, 1700, 1920 - 1700 - 23 + 30},
    };
    for (const Case& c : cases) {
        TOwned<TForm> form(New<TForm>(nullptr));
        TQVRComboBox* combo = Make<TQVRComboBox>(form.get(), form.get(), "cb");
        combo->SetWidth(c.comboWidth);
        // Put the form so that the combo lies where the case wants it.
        form->SetLeft(c.comboX - combo->ClientOrigin().X);
        ASSERT_EQ(combo->ClientOrigin().X, c.comboX);
        DroppedWidthProbe probe(combo);
        LRESULT result = SetComboDropDownWidth(combo, c.width);
        ASSERT_EQ(probe.asked.size(), 1u) << c.what;
        EXPECT_EQ(probe.asked[0], c.expected) << c.what;
        EXPECT_EQ(result, static_cast<LRESULT>(combo->DroppedWidth())) << c.what;
    }
}

TEST_F(StylingTest, FittingTheDropDownMeasuresTheItemsInTheCombosFont)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    TQVRComboBox* combo = Make<TQVRComboBox>(form.get(), form.get(), "ktora_data");
    combo->SetWidth(40);
    combo->Font()->SetSize(14);
    combo->Font()->SetStyle(fsBold);
    combo->Items()->Add("data");
    combo->Items()->Add("data wystawienia faktury");
    combo->Items()->Add("data sprzedaży");
    const int widest = TextWidthOf(*combo->Font(), "data wystawienia faktury");
    ASSERT_NE(widest, TextWidthOf(TFont(), "data wystawienia faktury"));

    DroppedWidthProbe probe(combo);
    FitComboDropDownWidth(combo);
    combo->Items()->Clear();
    FitComboDropDownWidth(combo);  // no items: the combo's own width less 23
    ASSERT_EQ(probe.asked.size(), 2u);
    EXPECT_EQ(probe.asked[0], widest + 30);
    EXPECT_EQ(probe.asked[1], 40 - 23 + 30);
}

// ---- the list font ----

TEST_F(StylingTest, TheListFontComesFromTheSettings)
{
    struct Case {
        const char* bold;
        const char* italic;
        TFontStyles expected;
    };
    const Case cases[] = {{"True", "False", fsBold}, {"False", "True", fsItalic}, {"True", "True", fsBold | fsItalic},
                          {"False", "False", 0}};
    for (const Case& c : cases) {
        host->WriteSettings(std::string("[Zmienne.YRB]\nlista_czcionka_nazwa=Arial\nlista_czcionka_rozmiar=12\n"
                                        "lista_kolor_czcionka=255\nlista_czcionka_charset=238\n"
                                        "lista_czcionka_pogrubienie=") +
                            c.bold + "\nlista_czcionka_italic=" + c.italic + "\n");
        TFont font;
        font.SetStyle(fsUnderline | fsStrikeOut | fsItalic);
        ApplyListFont(&font);
        EXPECT_EQ(font.Name(), "Arial");
        EXPECT_EQ(font.Size(), 12);
        EXPECT_EQ(font.Color(), clRed);
        EXPECT_EQ(font.Style(), c.expected) << c.bold << c.italic;
        EXPECT_EQ(font.Charset(), EASTEUROPE_CHARSET);
    }
}

TEST_F(StylingTest, TheListFontHasNoDefaultsOfItsOwn)
{
    // Without the settings module every value reads as empty.
    host->Remove("Zoltrix.dll");
    TFont font;
    font.SetStyle(fsBold);
    ApplyListFont(&font);
    EXPECT_EQ(font.Name(), "");
    EXPECT_EQ(font.Color(), 0);
    EXPECT_EQ(font.Style(), 0);
    EXPECT_EQ(font.Charset(), 0);

    // A setting the host does not have is Null, which converts to nothing.
    host->Copy("Zoltrix.dll");
    host->WriteSettings("[Zmienne.YRB]\nlista_czcionka_nazwa=Arial\n");
    TFont partial;
    EXPECT_THROW(ApplyListFont(&partial), EVariantTypeCastError);
    EXPECT_EQ(partial.Name(), "Arial");  // applied in order up to the failure
}

TEST_F(StylingTest, AnUnsetBackgroundSwitchDoesNotConvert)
{
    host->WriteSettings("[Aplikacja]\nwariant=4\n");
    StyledWindow w;
    EXPECT_THROW(ApplyFormStyle(w.form.get()), EVariantTypeCastError);
    // Without the settings module the switch reads as off.
    host->Remove("Zoltrix.dll");
    ApplyFormStyle(w.form.get());
    EXPECT_EQ(w.form->Color(), kDesigned);
    EXPECT_FALSE(w.edit->ShowHintInside());
}

// ---- focus ----

TEST_F(StylingTest, AControlCanTakeTheFocusWhenItAndEveryParentAreLoadedEnabledAndShown)
{
    enum class State { Fine, Disabled, Hidden, Loading };
    struct Case {
        const char* what;
        State control, parent;
        bool ignoreVisibility;
        bool expected;
    };
    const Case cases[] = {
        {"all fine", State::Fine, State::Fine, false, true},
        {"disabled parent", State::Fine, State::Disabled, false, false},
        {"disabled parent, visibility ignored", State::Fine, State::Disabled, true, false},
        {"hidden parent", State::Fine, State::Hidden, false, false},
        {"hidden parent, visibility ignored", State::Fine, State::Hidden, true, true},
        {"loading parent", State::Fine, State::Loading, false, false},
        {"loading parent, visibility ignored", State::Fine, State::Loading, true, false},
        {"disabled control", State::Disabled, State::Fine, true, false},
        {"hidden control", State::Hidden, State::Fine, false, false},
        {"hidden control, visibility ignored", State::Hidden, State::Fine, true, true},
    };
    auto apply = [](TControl* c, State s) {
        if (s == State::Disabled)
            c->SetEnabled(false);
        if (s == State::Hidden)
            c->SetVisible(false);
        if (s == State::Loading)
            static_cast<TLoadingPanel*>(c)->SetLoading(true);
    };
    for (const Case& c : cases) {
        TOwned<TForm> form(New<TForm>(nullptr));
        form->Show();
        TLoadingPanel* outer = Make<TLoadingPanel>(form.get(), form.get(), "pZewn");
        TLoadingPanel* parent = Make<TLoadingPanel>(form.get(), outer, "pRodzic");
        TLoadingPanel* control = Make<TLoadingPanel>(form.get(), parent, "lbListaPlikow");
        apply(control, c.control);
        apply(parent, c.parent);
        EXPECT_EQ(CanFocusControl(control, c.ignoreVisibility), c.expected) << c.what;
    }
    // The form itself is one of the parents.
    TOwned<TForm> hidden(New<TForm>(nullptr));
    TPanel* panel = Make<TPanel>(hidden.get(), hidden.get(), "p");
    EXPECT_FALSE(CanFocusControl(panel, false));
    EXPECT_TRUE(CanFocusControl(panel, true));
}

TEST_F(StylingTest, OnlyAFocusedMakersComboBoxAnywhereInTheTreeCounts)
{
    StyledWindow w;
    w.form->Show();
    TMyQVRComboBox* derived = Make<TMyQVRComboBox>(w.frame, w.frame, "cbPochodny");
    TQVRComboBox* inFrame = Make<TQVRComboBox>(w.frame, w.frame, "cbRamki");
    EXPECT_FALSE(HasFocusedComboBox(w.form.get()));

    struct Case {
        TWinControl* focused;
        bool expected;
    };
    const Case cases[] = {{w.combo, true},     {inFrame, true},  {derived, true},
                          {w.cityCombo, false}, {w.plainCombo, false}, {w.edit, false}};
    for (const Case& c : cases) {
        c.focused->SetFocus();
        ASSERT_TRUE(c.focused->Focused()) << c.focused->Name();
        EXPECT_EQ(HasFocusedComboBox(w.form.get()), c.expected) << c.focused->Name();
    }
    inFrame->SetFocus();
    EXPECT_TRUE(HasFocusedComboBox(w.frame));
    EXPECT_FALSE(HasFocusedComboBox(w.innerForm));
    EXPECT_FALSE(HasFocusedComboBox(nullptr));
}

// ---- buttons ----

TEST_F(StylingTest, TheBlueBarButtonColoursItsPanelByVariantAndState)
{
    struct Case {
        int variant;
        bool enabled;
        TColor expected;
    };
    const Case cases[] = {{3, true, kVariantRed}, {4, true, kBarBlue}, {2, true, kBarBlue}, {3, false, clBtnFace},
                          {4, false, clBtnFace}};
    for (const Case& c : cases) {
        host->WriteSettings("[Aplikacja]\nwariant=" + std::to_string(c.variant) + "\n");
        TOwned<TForm> form(New<TForm>(nullptr));
        TPanel* panel = Make<TPanel>(form.get(), form.get(), "BlueButton_Nowy");
        TSpeedButton* button = Make<TSpeedButton>(form.get(), panel, "sbNowy");
        button->SetEnabled(!c.enabled);
        SetBlueButtonEnabled(button, c.enabled);
        EXPECT_EQ(button->Enabled(), c.enabled);
        EXPECT_EQ(panel->Color(), c.expected) << c.variant << c.enabled;
        EXPECT_EQ(button->Color(), kDesigned);
    }
    SetBlueButtonEnabled(nullptr, true);
    TOwned<TSpeedButton> loose(New<TSpeedButton>(nullptr));
    SetBlueButtonEnabled(loose.get(), false);
    EXPECT_FALSE(loose->Enabled());
}

TEST_F(StylingTest, BeforeVistaTheButtonChangesItsFontColourUnderTheMouse)
{
    struct Case {
        const char* what;
        win::OsVersion version;
        bool installed;
    };
    win::OsVersion vista = win::FakeProcessSystem::Windows10();
    vista.major = 6;
    const Case cases[] = {{"XP", win::FakeProcessSystem::WindowsXP(), true},
                          {"98", win::FakeProcessSystem::Windows98(), true},
                          {"Vista", vista, false},
                          {"Windows 10", win::FakeProcessSystem::Windows10(), false}};
    for (const Case& c : cases) {
        auto system = win::UseFakeProcessSystem();
        system->SetVersion(c.version);
        TOwned<TForm> form(New<TForm>(nullptr));
        TSpeedButton* button = Make<TSpeedButton>(form.get(), form.get(), "sbDrukuj");
        button->Font()->SetColor(kDesigned);
        InstallPreVistaHoverColours(button);
        button->Perform(CM_MOUSEENTER, 0, 0);
        EXPECT_EQ(button->Font()->Color(), c.installed ? kBarBlue : kDesigned) << c.what;
        button->Perform(CM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(button->Font()->Color(), c.installed ? clWhite : kDesigned) << c.what;
    }
    InstallPreVistaHoverColours(nullptr);
}

TEST_F(StylingTest, AnImageIsDrawnIntoABitmapOfTheListsSizeOverItsBrush)
{
    TOwned<TImageList> list(New<TImageList>(nullptr));
    list->SetWidth(24);
    list->SetHeight(20);
    for (const char* name : {"nowy", "edytuj", "usun"})
        list->Add(name);
    TBitmap bitmap;
    bitmap.SetSize(5, 7);
    bitmap.Canvas()->Brush()->SetColor(clFuchsia);
    DrawImageToBitmap(list.get(), 2, &bitmap);

    EXPECT_EQ(bitmap.Width(), 24);
    EXPECT_EQ(bitmap.Height(), 20);
    const auto& ops = bitmap.Canvas()->Operations();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, TCanvasOp::FillRect);
    EXPECT_EQ(ops[0].rect, ::Rect(0, 0, 24, 20));
    EXPECT_EQ(ops[0].brushColor, clFuchsia);
    EXPECT_EQ(ops[1].kind, TCanvasOp::ImageListDraw);
    EXPECT_EQ(ops[1].imageList, list.get());
    EXPECT_EQ(ops[1].imageIndex, 2);
    EXPECT_EQ(ops[1].text, "usun");
    EXPECT_TRUE(ops[1].enabled);
    EXPECT_EQ(ops[1].rect, ::Rect(0, 0, 24, 20));
}

TEST_F(StylingTest, ButtonGlyphsComeFromTheMainFormsSmallButtonsByDefault)
{
    host::THostMainForm* mainForm = host::StartHostApplication();
    ASSERT_EQ(Application->MainForm(), mainForm);
    auto* small = dynamic_cast<TCustomImageList*>(mainForm->FindComponent("SmallButtonsImageList"));
    ASSERT_NE(small, nullptr);

    TOwned<TForm> form(New<TForm>(nullptr));
    TSpeedButton* zoomIn = Make<TSpeedButton>(form.get(), form.get(), "bZIn");
    TBitBtn* ok = Make<TBitBtn>(form.get(), form.get(), "bOk");
    TButton* plain = Make<TButton>(form.get(), form.get(), "bZwykly");
    TMySpeedButton* derived = Make<TMySpeedButton>(form.get(), form.get(), "bPochodny");
    SetButtonGlyphFromImageList(zoomIn, 6);
    SetButtonGlyphFromImageList(ok, 7);
    SetButtonGlyphFromImageList(plain, 6);
    SetButtonGlyphFromImageList(derived, 6);

    auto lastDrawn = [](TBitmap* glyph) { return glyph->Canvas()->Operations().back(); };
    EXPECT_EQ(zoomIn->NumGlyphs(), 2);
    EXPECT_EQ(zoomIn->Glyph()->Width(), small->Width());
    EXPECT_EQ(lastDrawn(zoomIn->Glyph()).imageList, small);
    EXPECT_EQ(lastDrawn(zoomIn->Glyph()).imageIndex, 6);
    EXPECT_EQ(ok->NumGlyphs(), 2);
    EXPECT_EQ(lastDrawn(ok->Glyph()).imageList, small);
    EXPECT_EQ(lastDrawn(ok->Glyph()).imageIndex, 7);
    EXPECT_EQ(derived->NumGlyphs(), 1);
    EXPECT_TRUE(derived->Glyph()->Empty());

    // A list of the caller's own.
    TImageList* own = Make<TImageList>(form.get(), nullptr, "ilWlasna");
    own->SetWidth(32);
    own->SetHeight(32);
    own->Add("lupa");
    SetButtonGlyphFromImageList(zoomIn, 0, own);
    EXPECT_EQ(lastDrawn(zoomIn->Glyph()).imageList, own);
    EXPECT_EQ(zoomIn->Glyph()->Width(), 32);
    SetButtonGlyphFromImageList(nullptr, 0, own);

    // A main form without the list leaves the button as it is.
    TOwned<TForm> otherMain(New<TForm>(nullptr));
    Application->SetMainForm(otherMain.get());
    TSpeedButton* zoomOut = Make<TSpeedButton>(form.get(), form.get(), "bZOut");
    SetButtonGlyphFromImageList(zoomOut, 7);
    Application->SetMainForm(mainForm);
    EXPECT_EQ(zoomOut->NumGlyphs(), 1);
    EXPECT_TRUE(zoomOut->Glyph()->Empty());
}

}  // namespace
