// Form and control styling: the configured background, the hint-inside mode of the maker's edits,
// the palette of application variant 3, and the small styling helpers of lists and editors.
#include <algorithm>
#include <initializer_list>

#include "shared/funkcje.h"
#include "win/gdi.h"
#include "win/messages.h"
#include "win/process.h"

namespace {

constexpr TColor kVariantRed = 0x2B0CCA;
constexpr TColor kVariantGrey = 0x3A3A3A;
constexpr TColor kBarBlue = 0xD28B56;

// The designed blues of texts that variant 3 shows in its red ...
constexpr TColor kToRed[] = {0xAD7A3E, 0x984E1D, 0xAF7019};
// ... and those it shows in its dark grey.
constexpr TColor kToGrey[] = {0xAD7A3F, 0xAF7020, 0xDB9B49, 0xBC8031, 0xC49832,
                              0xA66D25, 0x984E1E, 0x954F20, 0x9C6934, 0xDF8922};

template <std::size_t N>
bool IsOneOf(TColor colour, const TColor (&colours)[N])
{
    return std::find(std::begin(colours), std::end(colours), colour) != std::end(colours);
}

bool IsOneOf(const String& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}

bool StartsWith(const String& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Answers whether the font colour was one of the remapped ones.
bool RemapTextColour(TFont* font)
{
    if (IsOneOf(font->Color(), kToRed)) {
        font->SetColor(kVariantRed);
        return true;
    }
    if (IsOneOf(font->Color(), kToGrey)) {
        font->SetColor(kVariantGrey);
        return true;
    }
    return false;
}

void ReplaceColour(TControl* control, TColor from, TColor to)
{
    if (control->Color() == from)
        control->SetColor(to);
}

// The maker's required and error frames in variant 3: black and yellow.
void RestyleBorderColors(TComponent* control)
{
    const TPropInfo* info = GetPropInfo(control, "BorderColors");
    if (!info || info->Kind != TTypeKind::tkClass)
        return;
    TObject* colours = GetObjectProp(control, "BorderColors");
    if (!colours)
        return;
    if (IsPublishedProp(colours, "RequiredColor"))
        SetPropValue(colours, "RequiredColor", IntToStr(0x000000));
    if (IsPublishedProp(colours, "ErrorColor"))
        SetPropValue(colours, "ErrorColor", IntToStr(0x00FFFF));
}

// A bound label follows the palette in every variant.
void RestyleBoundLabel(TComponent* control)
{
    const TPropInfo* info = GetPropInfo(control, "BoundLabel");
    if (!info || info->Kind != TTypeKind::tkClass)
        return;
    if (auto* label = dynamic_cast<TCustomLabel*>(GetObjectProp(control, "BoundLabel")))
        RemapTextColour(label->Font());
}

template <class T>
void HintInsideOff(TComponent* control)
{
    if (auto* c = dynamic_cast<T*>(control))
        c->SetFShowHintInside(false);
}

void SwitchOffHintInside(TComponent* control)
{
    const String cls = control->ClassName();
    const String& name = control->Name();
    // The search and address fields keep their designed setting.
    if (cls == "TQVREdit") {
        if (!IsOneOf(name, {"szukany_tekst", "szukany_kod", "adres_ulica", "adres_nrdomu", "adres_nrlokalu",
                            "adres_panstwo", "firma_ulica", "firma_nrdomu", "firma_nrlokalu", "firma_panstwo"}))
            HintInsideOff<TQVREdit>(control);
    } else if (cls == "TQVRComboBox") {
        if (!IsOneOf(name, {"zakres_dat", "ktora_data", "adres_kodpocztowy", "adres_miasto", "firma_kodpocz",
                            "firma_miasto"}))
            HintInsideOff<TQVRComboBox>(control);
    } else if (cls == "TQVRComboBoxnew") {
        if (name != "cb_miasto")
            HintInsideOff<TQVRComboBoxnew>(control);
    } else if (cls == "TQVRMemo") {
        HintInsideOff<TQVRMemo>(control);
    } else if (cls == "TQVRDateTimePickerEdit") {
        HintInsideOff<TQVRDateTimePickerEdit>(control);
    }
}

// The palette of application variant 3.
void ApplyVariantPalette(TComponent* component)
{
    auto* control = dynamic_cast<TControl*>(component);
    if (!control)
        return;
    const String cls = control->ClassName();
    if (cls == "TLabel") {
        if (!RemapTextColour(control->Font()))
            ReplaceColour(control, 0xFDF3EC, 0xFCF7F7);
    } else if (cls == "TQVRComboBox" || cls == "TComboBox") {
        if (control->Font()->Color() == 0xAD7A3F)
            control->Font()->SetColor(kVariantGrey);
        ReplaceColour(control, 0xFEFBF9, 0xFFFFFF);
    } else if (cls == "TMemo") {
        ReplaceColour(control, 0xFEFBF9, 0xFCF7F7);
    } else if (cls == "TEdit" || cls == "TQVREdit" || cls == "TDBLookupComboBox" || cls == "TQVRDateTimePickerEdit") {
        ReplaceColour(control, 0xFEFBF9, 0xFFFFFF);
    } else if (cls == "TQVRVirtualStringTree" || cls == "TVirtualStringTree") {
        ReplaceColour(control, 0xFDF3EC, 0xFCF7F7);
        if (auto* tree = dynamic_cast<TBaseVirtualTree*>(control)) {
            TVTColors* colours = tree->Colors();
            if (colours->Color(TVTColors::BorderColorIndex) == 0xF0CAA6)
                colours->SetColor(TVTColors::BorderColorIndex, 0xD5BFBF);
        }
    } else if (cls == "TPanel") {
        if (control->Color() == kBarBlue && StartsWith(control->Name(), "BlueButton_"))
            control->SetColor(kVariantRed);
        else if (control->Color() == 0xFFFFFF && control->Font()->Color() == clMenuHighlight)
            control->Font()->SetColor(kVariantRed);
        else if (control->Color() == 0xF8EDE6 || control->Color() == 0xFDF3EC)
            control->SetColor(0xFCF7F7);
    }
}

// Sets a colour unless it is in place already; answers whether it was.
template <class Get, class Set>
bool PaintColour(TColor colour, Get get, Set set)
{
    if (get() == colour)
        return true;
    set(colour);
    return false;
}

// The configured background; answers whether it was in place already.
bool ApplyBackground(TComponent* component, TColor colour)
{
    auto* control = dynamic_cast<TControl*>(component);
    if (!control)
        return false;
    auto paintColour = [&] {
        return PaintColour(colour, [&] { return control->Color(); }, [&](TColor c) { control->SetColor(c); });
    };
    const String cls = control->ClassName();
    const String& name = control->Name();
    if (cls == "TForm")
        return paintColour();
    if (cls == "TPanel") {
        // The blue bar, the summary panel and the queue panels keep their designed colours.
        if (StartsWith(name, "BlueButton_") || name == "pPanelDoRozPodsumowania" || StartsWith(name, "panKolejka"))
            return false;
        return paintColour();
    }
    if (cls == "TControlBar" || cls == "TRichEdit")
        return paintColour();
    if (cls == "TTabSet") {
        auto* tabs = dynamic_cast<TCustomTabSet*>(control);
        return tabs && PaintColour(
                           colour, [&] { return tabs->BackgroundColor(); },
                           [&](TColor c) { tabs->SetBackgroundColor(c); });
    }
    if (cls == "TStringGrid") {
        auto* grid = dynamic_cast<TCustomGrid*>(control);
        return grid && PaintColour(
                           colour, [&] { return grid->FixedColor(); }, [&](TColor c) { grid->SetFixedColor(c); });
    }
    if (control->Is<TCustomFrame>()) {
        control->SetColor(colour);
        return false;
    }
    if (control->Is<TCustomForm>())
        return paintColour();
    return false;
}

}  // namespace

void ApplyFormStyle(TComponent* component)
{
    TColor colour = static_cast<TColor>(GetSysColor(COLOR_3DLIGHT));
    const bool setBackground = GetVariable("czy_kolor_tla_formatek_KYV_4_0", "YRB").AsBoolean();
    if (setBackground)
        colour = GetVariable("kolor_tla_formatek_KYV_4_0", "YRB").AsInteger();
    RestyleComponentTree(component, colour, setBackground, -1);
}

bool RestyleComponentTree(TComponent* component, TColor colour, bool setBackground, int newLook)
{
    if (!component)
        return false;
    if (newLook == -1)
        newLook = IsAppVersion3() ? 1 : 0;
    const bool look = newLook != 0;
    // Styled before: nothing below needs the walk.
    if (RestyleControl(component, colour, setBackground, look))
        return true;
    for (int i = 0; i < component->ComponentCount(); ++i) {
        TComponent* owned = component->Components(i);
        if (owned->ComponentCount() == 0)
            RestyleControl(owned, colour, setBackground, look);
        else
            RestyleComponentTree(owned, colour, setBackground, newLook);
    }
    return false;
}

bool RestyleControl(TComponent* control, TColor colour, bool setBackground, bool newLook)
{
    if (!control)
        return false;
    auto* box = dynamic_cast<TScrollBox*>(control);
    if (box && box->ClassName() == "TScrollBox")
        box->SetParentBackground(true);
    if (newLook)
        RestyleBorderColors(control);
    RestyleBoundLabel(control);
    SwitchOffHintInside(control);
    if (newLook)
        ApplyVariantPalette(control);
    const bool alreadyInPlace = setBackground && ApplyBackground(control, colour);
    if (control->ClassName() == "TSpeedButton") {
        auto* button = dynamic_cast<TSpeedButton*>(control);
        if (button && button->Height() == 23 && button->Width() == 21 && IsWindowsXP()) {
            button->SetHeight(21);
            button->SetTop(button->Top() + 1);
        }
    }
    return setBackground && !newLook && alreadyInPlace;
}

void SetSearchEditHints(TComponent* component)
{
    if (!component)
        return;
    String hint;
    bool haveHint = false;
    for (int i = 0; i < component->ComponentCount(); ++i) {
        auto* tree = dynamic_cast<TQVRVirtualStringTree*>(component->Components(i));
        if (!tree)
            continue;
        if (!haveHint) {
            hint = GetResourceText("Resstrings_IDS_urbis__ramka_lista_fr__szukany_tekstl");
            haveHint = true;
        }
        tree->SetFLabelHint(hint);
    }
}

LRESULT SetComboDropDownWidth(TCustomComboBox* combo, int width)
{
    if (!combo)
        return 0;
    width = std::max(width, combo->Width() - 23);
    const int x = combo->ClientOrigin().X;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    if (x + width > screenWidth - 23)
        width = screenWidth - x - 23;
    return SendMessage(combo->Handle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width + 30), 0);
}

void FitComboDropDownWidth(TCustomComboBox* combo)
{
    if (!combo)
        return;
    TCanvas* canvas = combo->Canvas();
    canvas->Font()->Assign(combo->Font());
    int width = 0;
    TStrings* items = combo->Items();
    for (int i = 0; i < items->Count(); ++i)
        width = std::max(width, canvas->TextWidth(items->Get(i)));
    SetComboDropDownWidth(combo, width);
}

void ApplyListFont(TFont* font)
{
    if (!font)
        return;
    font->SetName(GetVariable("lista_czcionka_nazwa", "YRB").AsString());
    font->SetSize(GetVariable("lista_czcionka_rozmiar", "YRB").AsInteger());
    font->SetColor(GetVariable("lista_kolor_czcionka", "YRB").AsInteger());
    TFontStyles style = 0;
    if (GetVariable("lista_czcionka_pogrubienie", "YRB").AsBoolean())
        style |= fsBold;
    if (GetVariable("lista_czcionka_italic", "YRB").AsBoolean())
        style |= fsItalic;
    font->SetStyle(style);
    font->SetCharset(GetVariable("lista_czcionka_charset", "YRB").AsInteger());
}

bool CanFocusControl(TControl* control, bool ignoreVisibility)
{
    for (TControl* c = control; c; c = c->Parent()) {
        if ((c->ComponentState() & csLoading) || !c->Enabled() || (!ignoreVisibility && !c->Visible()))
            return false;
    }
    return true;
}

bool HasFocusedComboBox(TComponent* component)
{
    if (!component)
        return false;
    for (int i = 0; i < component->ComponentCount(); ++i) {
        TComponent* owned = component->Components(i);
        auto* combo = dynamic_cast<TQVRComboBox*>(owned);
        if (combo && combo->Focused())
            return true;
        if (HasFocusedComboBox(owned))
            return true;
    }
    return false;
}

void SetBlueButtonEnabled(TControl* button, bool enabled)
{
    if (!button)
        return;
    button->SetEnabled(enabled);
    if (TWinControl* panel = button->Parent())
        panel->SetColor(enabled ? (IsAppVersion3() ? kVariantRed : kBarBlue) : clBtnFace);
}

void InstallPreVistaHoverColours(TControl* button)
{
    if (!button)
        return;
    // A system that cannot tell its version counts as an old one.
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    const DWORD major = GetVersionExW(&info) ? info.dwMajorVersion : 0;
    if (major >= 6)
        return;
    button->OnMouseEnter = [button](TObject*) { button->Font()->SetColor(kBarBlue); };
    button->OnMouseLeave = [button](TObject*) { button->Font()->SetColor(0xFFFFFF); };
}

void DrawImageToBitmap(TCustomImageList* list, int index, TBitmap* bitmap)
{
    if (!list || !bitmap)
        return;
    bitmap->SetHeight(list->Height());
    bitmap->SetWidth(list->Width());
    bitmap->Canvas()->FillRect(::Rect(0, 0, bitmap->Width(), bitmap->Height()));
    list->Draw(bitmap->Canvas(), 0, 0, index, true);
}

void SetButtonGlyphFromImageList(TControl* button, int index, TCustomImageList* list)
{
    if (!list)
        list = FindHostImageList("SmallButtonsImageList");
    if (!list || !button)
        return;
    const String cls = button->ClassName();
    if (cls == "TSpeedButton") {
        if (auto* speed = dynamic_cast<TSpeedButton*>(button)) {
            DrawImageToBitmap(list, index, speed->Glyph());
            speed->SetNumGlyphs(2);
        }
    } else if (cls == "TBitBtn") {
        if (auto* bit = dynamic_cast<TBitBtn*>(button)) {
            DrawImageToBitmap(list, index, bit->Glyph());
            bit->SetNumGlyphs(2);
        }
    }
}
