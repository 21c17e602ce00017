// The maker's controls and their published properties.
#include "vcl/qvr.h"

#include <algorithm>

#include "vcl/formatfloat.h"
#include "vcl/typinfo.h"

namespace vcl::detail {
void PublishEditProperties(const String& className);
}

// ---- TQVRBorderColors ----

void TQVRBorderColors::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TQVRBorderColors*>(source)) {
        normal_ = other->normal_;
        required_ = other->required_;
        error_ = other->error_;
        return;
    }
    TPersistent::Assign(source);
}

// ---- edits, memo, combo boxes ----

TQVREdit::TQVREdit(TComponent* owner) : TQVRDecorated<TCustomEdit>(owner) {}

TQVRMemo::TQVRMemo(TComponent* owner) : TQVRDecorated<TCustomMemo>(owner) {}

TQVRComboBox::TQVRComboBox(TComponent* owner) : TQVRDecorated<TCustomComboBox>(owner) {}

TQVRComboBoxnew::TQVRComboBoxnew(TComponent* owner) : TQVRDecorated<TCustomComboBox>(owner) {}

TQVRMaskEdit::TQVRMaskEdit(TComponent* owner) : TQVRDecorated<TCustomMaskEdit>(owner) {}

// ---- TQVRFloatEdit ----

TQVRFloatEdit::TQVRFloatEdit(TComponent* owner) : TQVRDecorated<TCustomEdit>(owner) {}

double TQVRFloatEdit::Value() const
{
    std::u16string w = Wide(Trim(Text()));
    for (char16_t& c : w)
        if (c == u'.' || c == u',')
            c = FormatSettings().DecimalSeparator;
    double v = 0;
    return TryStrToFloat(Narrow(w), v) ? v : 0;
}

void TQVRFloatEdit::SetValue(double value)
{
    std::u16string w =
        Wide(FormatFloat(decimals_ > 0 ? "0." + String(static_cast<std::size_t>(decimals_), '0') : "0", value));
    char16_t sep = FormatSettings().DecimalSeparator;
    // No "-0".
    if (w.size() > 1 && w[0] == u'-' &&
        std::all_of(w.begin() + 1, w.end(), [sep](char16_t c) { return c == u'0' || c == sep; }))
        w.erase(0, 1);
    SetText(Narrow(w));
}

void TQVRFloatEdit::SetDecimals(int decimals)
{
    double v = Value();
    decimals_ = std::max(decimals, 0);
    if (!Text().empty())
        SetValue(v);
}

void TQVRFloatEdit::TypeChar(char16_t ch)
{
    if (ch < 32) {
        TQVRDecorated<TCustomEdit>::TypeChar(ch);
        return;
    }
    std::u16string w = WideText();
    std::u16string rest = w.substr(0, static_cast<std::size_t>(SelStart())) +
                          w.substr(static_cast<std::size_t>(SelStart() + SelLength()));
    char16_t sep = FormatSettings().DecimalSeparator;
    if (ch >= u'0' && ch <= u'9') {
        TQVRDecorated<TCustomEdit>::TypeChar(ch);
    } else if (ch == u'.' || ch == u',' || ch == sep) {
        if (decimals_ > 0 && rest.find(sep) == std::u16string::npos)
            TQVRDecorated<TCustomEdit>::TypeChar(sep);
    } else if (ch == u'-') {
        if (SelStart() == 0 && rest.find(u'-') == std::u16string::npos)
            TQVRDecorated<TCustomEdit>::TypeChar(ch);
    }
}

// ---- TQVRSpinEdit ----

TQVRSpinEdit::TQVRSpinEdit(TComponent* owner) : TQVRDecorated<TCustomEdit>(owner) { SetText("0"); }

int TQVRSpinEdit::Clamp(int value) const
{
    if (maxValue_ == minValue_)
        return value;
    return std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
}

int TQVRSpinEdit::Value() const
{
    int v = 0;
    return TryStrToInt(Trim(Text()), v) ? v : minValue_;
}

void TQVRSpinEdit::SetValue(int value) { SetText(IntToStr(Clamp(value))); }

void TQVRSpinEdit::TypeChar(char16_t ch)
{
    if (ch < 32 || (ch >= u'0' && ch <= u'9') || ch == u'-' || ch == u'+')
        TQVRDecorated<TCustomEdit>::TypeChar(ch);
}

void TQVRSpinEdit::EditKey(WORD key, TShiftState shift)
{
    if ((key == VK_UP || key == VK_DOWN) && !ReadOnly()) {
        SetValue(Value() + (key == VK_UP ? increment_ : -increment_));
        SetModified(true);
        SelectAll();
        return;
    }
    TQVRDecorated<TCustomEdit>::EditKey(key, shift);
}

void TQVRSpinEdit::DoExit()
{
    TQVRDecorated<TCustomEdit>::DoExit();
    if (Clamp(Value()) != Value())
        SetValue(Value());
}

// ---- TQVRDateTimePickerEdit ----

namespace {
constexpr int kPickerButtonWidth = 18;
}  // namespace

TQVRDateTimePickerEdit::TQVRDateTimePickerEdit(TComponent* owner) : TQVRDecorated<TCustomEdit>(owner) {}

String TQVRDateTimePickerEdit::DisplayFormat() const
{
    return mode_ == dpmMonth ? String("MM.yyyy") : FormatSettings().ShortDateFormat;
}

TDateTime TQVRDateTimePickerEdit::Date() const { return DateOf(value_); }

void TQVRDateTimePickerEdit::ShowValue()
{
    ChangeText(value_ == 0 ? std::u16string() : Wide(FormatDateTime(DisplayFormat(), value_)), 0, false);
}

void TQVRDateTimePickerEdit::SetDateTime(TDateTime value)
{
    editing_ = false;
    bool changed = value.Val() != value_.Val();
    value_ = value;
    ShowValue();
    if (changed && OnChange)
        OnChange(this);
}

void TQVRDateTimePickerEdit::SetDate(TDateTime date)
{
    if (date == 0) {
        SetDateTime(0);
        return;
    }
    SetDateTime(DateOf(date).Val() + (value_ == 0 ? 0.0 : TimeOf(value_).Val()));
}

void TQVRDateTimePickerEdit::SetMode(TQVRDatePickerMode mode)
{
    mode_ = mode;
    ShowValue();
}

TQVRDatePickerState TQVRDateTimePickerEdit::State() const
{
    if (editing_)
        return dpsEditing;
    if (dropped_)
        return dpsDroppedDown;
    return Focused() ? dpsFocused : dpsNormal;
}

void TQVRDateTimePickerEdit::Commit()
{
    if (!editing_)
        return;
    editing_ = false;
    String text = Trim(Text());
    if (text.empty()) {
        SetDateTime(0);
        return;
    }
    TDateTime parsed;
    bool ok;
    if (mode_ == dpmMonth) {
        String day = String("01") + Narrow(std::u16string(1, FormatSettings().DateSeparator));
        ok = TryStrToDate(day + text, parsed);
    } else {
        ok = TryStrToDate(text, parsed);
    }
    if (!ok) {
        ShowValue();
        return;
    }
    SetDate(parsed);
}

void TQVRDateTimePickerEdit::SetDroppedDown(bool on)
{
    if (on == dropped_)
        return;
    if (on) {
        Commit();
        calendar_ = value_ != 0 ? DateOf(value_) : ::Date();
        if (mode_ == dpmMonth) {
            WORD y, m, d;
            DecodeDate(calendar_, y, m, d);
            calendar_ = EncodeDate(y, m, 1);
        }
        dropped_ = true;
        if (OnDropDown)
            OnDropDown(this);
    } else {
        dropped_ = false;
        if (OnCloseUp)
            OnCloseUp(this);
    }
}

void TQVRDateTimePickerEdit::MoveCalendar(WORD key)
{
    bool month = mode_ == dpmMonth;
    switch (key) {
    case VK_LEFT: calendar_ = month ? IncMonth(calendar_, -1) : IncDay(calendar_, -1); break;
    case VK_RIGHT: calendar_ = month ? IncMonth(calendar_, 1) : IncDay(calendar_, 1); break;
    case VK_UP: calendar_ = month ? IncMonth(calendar_, -3) : IncDay(calendar_, -7); break;
    case VK_DOWN: calendar_ = month ? IncMonth(calendar_, 3) : IncDay(calendar_, 7); break;
    case VK_PRIOR: calendar_ = IncMonth(calendar_, month ? -12 : -1); break;
    case VK_NEXT: calendar_ = IncMonth(calendar_, month ? 12 : 1); break;
    case VK_HOME: {
        calendar_ = ::Date();
        if (month) {
            WORD y, m, d;
            DecodeDate(calendar_, y, m, d);
            calendar_ = EncodeDate(y, m, 1);
        }
        break;
    }
    default: break;
    }
}

void TQVRDateTimePickerEdit::TypeChar(char16_t ch)
{
    if (dropped_)
        return;
    if (ch >= 32 || ch == 8)
        editing_ = true;
    TQVRDecorated<TCustomEdit>::TypeChar(ch);
}

void TQVRDateTimePickerEdit::KeyDown(WORD& key, TShiftState shift)
{
    // The typed date is taken before the handlers see Enter.
    if (key == VK_RETURN && !dropped_)
        Commit();
    TQVRDecorated<TCustomEdit>::KeyDown(key, shift);
}

void TQVRDateTimePickerEdit::EditKey(WORD key, TShiftState shift)
{
    if (key == VK_F1 + 3) {
        SetDroppedDown(!dropped_);
        return;
    }
    if (dropped_) {
        if (key == VK_RETURN) {
            TDateTime chosen = calendar_;
            SetDate(chosen);
            SetDroppedDown(false);
        } else if (key == VK_ESCAPE) {
            SetDroppedDown(false);
        } else {
            MoveCalendar(key);
        }
        return;
    }
    if (key == VK_DELETE && !ReadOnly())
        editing_ = true;
    TQVRDecorated<TCustomEdit>::EditKey(key, shift);
}

void TQVRDateTimePickerEdit::DoExit()
{
    Commit();
    if (dropped_)
        SetDroppedDown(false);
    TQVRDecorated<TCustomEdit>::DoExit();
}

void TQVRDateTimePickerEdit::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_SYSKEYDOWN:
        if (!EnabledInParents())
            return;
        TQVRDecorated<TCustomEdit>::WndProc(message);
        if (message.WParam == VK_DOWN || message.WParam == VK_UP)
            SetDroppedDown(!dropped_);
        return;
    case CM_WANTSPECIALKEY:
        // The open calendar takes Enter and Esc.
        message.Result = dropped_ && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) ? 1 : 0;
        return;
    case WM_LBUTTONDOWN:
        if (!EnabledInParents())
            return;
        if (LParamToPoint(message.LParam).X >= ClientWidth() - kPickerButtonWidth) {
            if (CanFocus() && !Focused())
                SetFocus();
            SetDroppedDown(!dropped_);
            return;
        }
        TQVRDecorated<TCustomEdit>::WndProc(message);
        return;
    default: TQVRDecorated<TCustomEdit>::WndProc(message);
    }
}

// ---- published properties ----

namespace {

template <class C>
void PublishQVR(const char* className)
{
    TPublisher<C>(className)
        .Object("BoundLabel", &C::BoundLabel)
        .Object("BorderColors", &C::BorderColors)
        .Bool("ShowHintInside", &C::ShowHintInside, &C::SetFShowHintInside)
        .Bool("Required", &C::Required, &C::SetRequired);
}

struct QVRPublished {
    QVRPublished()
    {
        TPublisher<TQVRBorderColors>("TQVRBorderColors")
            .Color("NormalColor", &TQVRBorderColors::NormalColor, &TQVRBorderColors::SetNormalColor)
            .Color("RequiredColor", &TQVRBorderColors::RequiredColor, &TQVRBorderColors::SetRequiredColor)
            .Color("ErrorColor", &TQVRBorderColors::ErrorColor, &TQVRBorderColors::SetErrorColor);

        vcl::detail::PublishEditProperties("TQVREdit");
        PublishQVR<TQVREdit>("TQVREdit");

        TPublisher<TQVRMemo>("TQVRMemo")
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Int("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
            .Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
            .Bool("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap)
            .Object("Lines", &TCustomMemo::Lines);
        PublishQVR<TQVRMemo>("TQVRMemo");

        for (const char* name : {"TQVRComboBox", "TQVRComboBoxnew"}) {
            TPublisher<TCustomComboBox>(name)
                .Text("Text", &TControl::Text, &TControl::SetText)
                .Color("Color", &TControl::Color, &TControl::SetColor)
                .Enum("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle,
                      {{"csDropDown", csDropDown},
                       {"csSimple", csSimple},
                       {"csDropDownList", csDropDownList},
                       {"csOwnerDrawFixed", csOwnerDrawFixed},
                       {"csOwnerDrawVariable", csOwnerDrawVariable}})
                .Int("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex)
                .Int("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
                .Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted)
                .Bool("AutoDropDown", &TCustomComboBox::AutoDropDown, &TCustomComboBox::SetAutoDropDown)
                .Object("Items", &TCustomComboBox::Items);
        }
        PublishQVR<TQVRComboBox>("TQVRComboBox");
        PublishQVR<TQVRComboBoxnew>("TQVRComboBoxnew");

        TPublisher<TQVRMaskEdit>("TQVRMaskEdit")
            .Text("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask)
            .Text("Text", &TCustomMaskEdit::Text, &TCustomMaskEdit::SetCaption)
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Int("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
            .Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly);
        PublishQVR<TQVRMaskEdit>("TQVRMaskEdit");

        TPublisher<TQVRFloatEdit>("TQVRFloatEdit")
            .Float("Value", &TQVRFloatEdit::Value, &TQVRFloatEdit::SetValue)
            .Int("Decimals", &TQVRFloatEdit::Decimals, &TQVRFloatEdit::SetDecimals)
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly);
        PublishQVR<TQVRFloatEdit>("TQVRFloatEdit");

        TPublisher<TQVRSpinEdit>("TQVRSpinEdit")
            .Int("Value", &TQVRSpinEdit::Value, &TQVRSpinEdit::SetValue)
            .Int("MinValue", &TQVRSpinEdit::MinValue, &TQVRSpinEdit::SetMinValue)
            .Int("MaxValue", &TQVRSpinEdit::MaxValue, &TQVRSpinEdit::SetMaxValue)
            .Int("Increment", &TQVRSpinEdit::Increment, &TQVRSpinEdit::SetIncrement)
            .Color("Color", &TControl::Color, &TControl::SetColor);
        PublishQVR<TQVRSpinEdit>("TQVRSpinEdit");

        TPublisher<TQVRDateTimePickerEdit>("TQVRDateTimePickerEdit")
            .Float("DateTime", &TQVRDateTimePickerEdit::DateTime, &TQVRDateTimePickerEdit::SetDateTime)
            .Float("Date", &TQVRDateTimePickerEdit::Date, &TQVRDateTimePickerEdit::SetDate)
            .Enum("Mode", &TQVRDateTimePickerEdit::Mode, &TQVRDateTimePickerEdit::SetMode,
                  {{"dpmDay", dpmDay}, {"dpmMonth", dpmMonth}})
            .Color("Color", &TControl::Color, &TControl::SetColor);
        PublishQVR<TQVRDateTimePickerEdit>("TQVRDateTimePickerEdit");

        TPublisher<TQVRCheckBox>("TQVRCheckBox")
            .Text("Caption", &TControl::Caption, &TControl::SetCaption)
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked)
            .Bool("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed);

        TPublisher<TQVRListBox>("TQVRListBox")
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Int("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex)
            .Bool("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect)
            .Bool("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted)
            .Object("Items", &TCustomListBox::Items);
    }
} qvrPublished;

}  // namespace
