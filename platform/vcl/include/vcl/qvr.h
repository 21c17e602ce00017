// The maker's component library: its edit, memo, combo boxes, date picker, spin, mask and float
// edits, check box and list box. They behave as their standard ancestors and add what the maker's
// controls have in common: a bound label, frame colours, a required flag and the hint inside (the
// control's hint, its short part, shown in italics while the control is empty).
//
// Published besides their ancestors' properties: "BoundLabel" (the label object, may be null),
// "BorderColors" (an object with "NormalColor", "RequiredColor" and "ErrorColor"),
// "ShowHintInside" and "Required".
#pragma once

#include <memory>

#include "vcl/mask.h"
#include "vcl/stdctrls.h"

// The colours of the frame the maker's controls draw around themselves.
class TQVRBorderColors : public TPersistent {
    KYV_CLASS(TQVRBorderColors, TPersistent)
public:
    TColor NormalColor() const { return normal_; }
    void SetNormalColor(TColor color) { normal_ = color; }
    // The frame of a required field that is empty.
    TColor RequiredColor() const { return required_; }
    void SetRequiredColor(TColor color) { required_ = color; }
    // The frame of a field whose value was refused (SetInvalid).
    TColor ErrorColor() const { return error_; }
    void SetErrorColor(TColor color) { error_ = color; }
    void Assign(TPersistent* source) override;

private:
    TColor normal_ = clBtnShadow;
    TColor required_ = clNavy;
    TColor error_ = clRed;
};

// What the maker's controls add to their standard base.
template <class Base>
class TQVRDecorated : public Base {
public:
    explicit TQVRDecorated(TComponent* owner) : Base(owner), borderColors_(std::make_unique<TQVRBorderColors>()) {}
    ~TQVRDecorated() override
    {
        if (boundLabel_)
            boundLabel_->RemoveFreeNotification(this);
    }

    // The label that names the field; not owned.
    TCustomLabel* BoundLabel() const { return boundLabel_; }
    void SetBoundLabel(TCustomLabel* label)
    {
        if (boundLabel_)
            boundLabel_->RemoveFreeNotification(this);
        boundLabel_ = label;
        if (label)
            label->FreeNotification(this);
    }
    TQVRBorderColors* BorderColors() const { return borderColors_.get(); }

    // On by default.
    bool ShowHintInside() const { return showHintInside_; }
    // The maker's setter, which the program calls by this name.
    void SetFShowHintInside(bool on)
    {
        showHintInside_ = on;
        this->Invalidate();
    }
    // The hint is shown inside now.
    bool HintInsideShown() const { return showHintInside_ && IsEmptyValue() && !ShortHint().empty(); }

    bool Required() const { return required_; }
    void SetRequired(bool on)
    {
        required_ = on;
        this->Invalidate();
    }
    bool Invalid() const { return invalid_; }
    void SetInvalid(bool on)
    {
        invalid_ = on;
        this->Invalidate();
    }
    // The frame's colour now: the error colour, the required colour while empty, else normal.
    TColor BorderColor() const
    {
        if (invalid_)
            return borderColors_->ErrorColor();
        if (required_ && IsEmptyValue())
            return borderColors_->RequiredColor();
        return borderColors_->NormalColor();
    }

protected:
    // Whether the control shows no value (the hint may then be shown inside).
    virtual bool IsEmptyValue() const { return this->Text().empty(); }

    void Notification(TComponent* component, TOperation operation) override
    {
        Base::Notification(component, operation);
        if (operation == opRemove && component == boundLabel_)
            boundLabel_ = nullptr;
    }

    void Paint() override
    {
        TCanvas* c = this->Canvas();
        if (HintInsideShown()) {
            c->FillRect(::Rect(0, 0, this->Width(), this->Height()));
            c->Brush()->SetStyle(bsClear);
            c->Font()->SetStyle(c->Font()->Style() | fsItalic);
            c->Font()->SetColor(clGrayText);
            TPoint client = this->ClientOffset();
            c->TextOut(client.X + 1, client.Y + 1, ShortHint());
        } else {
            Base::Paint();
        }
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(BorderColor());
        c->FrameRect(::Rect(0, 0, this->Width(), this->Height()));
    }

private:
    String ShortHint() const
    {
        const String& hint = this->Hint();
        std::size_t bar = hint.find('|');
        return bar == String::npos ? hint : Trim(hint.substr(0, bar));
    }

    TCustomLabel* boundLabel_ = nullptr;
    std::unique_ptr<TQVRBorderColors> borderColors_;
    bool showHintInside_ = true;
    bool required_ = false;
    bool invalid_ = false;
};

class TQVREdit : public TQVRDecorated<TCustomEdit> {
    KYV_CLASS(TQVREdit, TQVRDecorated<TCustomEdit>)
public:
    explicit TQVREdit(TComponent* owner);
};

class TQVRMemo : public TQVRDecorated<TCustomMemo> {
    KYV_CLASS(TQVRMemo, TQVRDecorated<TCustomMemo>)
public:
    explicit TQVRMemo(TComponent* owner);
};

class TQVRComboBox : public TQVRDecorated<TCustomComboBox> {
    KYV_CLASS(TQVRComboBox, TQVRDecorated<TCustomComboBox>)
public:
    explicit TQVRComboBox(TComponent* owner);
};

// The maker's newer combo box; not a TQVRComboBox.
class TQVRComboBoxnew : public TQVRDecorated<TCustomComboBox> {
    KYV_CLASS(TQVRComboBoxnew, TQVRDecorated<TCustomComboBox>)
public:
    explicit TQVRComboBoxnew(TComponent* owner);
};

class TQVRMaskEdit : public TQVRDecorated<TCustomMaskEdit> {
    KYV_CLASS(TQVRMaskEdit, TQVRDecorated<TCustomMaskEdit>)
public:
    explicit TQVRMaskEdit(TComponent* owner);

protected:
    bool IsEmptyValue() const override { return IsMasked() ? IsEmptyMask() : Text().empty(); }
};

// A number with a fixed count of decimals, shown with the decimal separator of the format
// settings. Typing takes digits, one decimal separator ("," or "."; none with 0 decimals) and a
// leading "-"; other characters are dropped after OnKeyPress has seen them.
class TQVRFloatEdit : public TQVRDecorated<TCustomEdit> {
    KYV_CLASS(TQVRFloatEdit, TQVRDecorated<TCustomEdit>)
public:
    explicit TQVRFloatEdit(TComponent* owner);

    // The text's number; 0 for an empty or unreadable text.
    double Value() const;
    // Shows the value with Decimals decimals (OnChange when the text changes).
    void SetValue(double value);
    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals);

protected:
    void TypeChar(char16_t ch) override;

private:
    int decimals_ = 2;
};

// A whole number between MinValue and MaxValue (no limits while they are equal). Reading Value
// gives the typed number as it stands (MinValue for an unreadable text); writing clamps it, and
// leaving the edit clamps the text after OnExit. Up and Down step by Increment.
class TQVRSpinEdit : public TQVRDecorated<TCustomEdit> {
    KYV_CLASS(TQVRSpinEdit, TQVRDecorated<TCustomEdit>)
public:
    explicit TQVRSpinEdit(TComponent* owner);

    int MinValue() const { return minValue_; }
    void SetMinValue(int value) { minValue_ = value; }
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value) { maxValue_ = value; }
    int Increment() const { return increment_; }
    void SetIncrement(int value) { increment_ = value; }
    int Value() const;
    void SetValue(int value);

protected:
    void TypeChar(char16_t ch) override;
    void EditKey(WORD key, TShiftState shift) override;
    void DoExit() override;

private:
    int Clamp(int value) const;

    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
};

// How the date picker edit reads and shows its date.
enum TQVRDatePickerMode {
    dpmDay = 0,   // a day, in the short date format
    dpmMonth = 1  // a month, "MM.yyyy", kept as its first day
};

// What the date picker edit is doing.
enum TQVRDatePickerState {
    dpsNormal = 0,
    dpsFocused = 1,
    dpsDroppedDown = 2,  // its calendar is open
    dpsEditing = 3       // the user types a date that is not taken yet
};

// A date edit with a calendar. 0 is no date (an empty text). Typed text is taken when the user
// presses Enter (before OnKeyDown sees it) or leaves the edit (before OnExit); a text that is no
// date gives the previous text back. The calendar opens with F4, Alt+Down or a press on the
// button at the right edge (18 pixels): Left/Right, Up/Down and PgUp/PgDn move its date (days,
// weeks and months; in month mode months, quarters and years), Home goes to today, Enter takes
// its date (OnChange, then OnCloseUp) and Esc closes it (OnCloseUp). OnChange fires whenever
// the date changes, in code too.
class TQVRDateTimePickerEdit : public TQVRDecorated<TCustomEdit> {
    KYV_CLASS(TQVRDateTimePickerEdit, TQVRDecorated<TCustomEdit>)
public:
    explicit TQVRDateTimePickerEdit(TComponent* owner);

    TDateTime DateTime() const { return value_; }
    void SetDateTime(TDateTime value);
    // The whole days of the value.
    TDateTime Date() const;
    // Keeps the time of day.
    void SetDate(TDateTime date);
    TQVRDatePickerMode Mode() const { return mode_; }
    void SetMode(TQVRDatePickerMode mode);
    TQVRDatePickerState State() const;
    bool DroppedDown() const { return dropped_; }
    void SetDroppedDown(bool on);
    // The date the open calendar points at.
    TDateTime CalendarDate() const { return calendar_; }
    // The pattern the date is shown and read with.
    String DisplayFormat() const;

    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    void WndProc(TMessage& message) override;
    // The text's own changes are not changes of the date.
    void Change() override {}
    void TypeChar(char16_t ch) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void EditKey(WORD key, TShiftState shift) override;
    void DoExit() override;
    bool IsEmptyValue() const override { return value_ == 0 && Text().empty(); }

private:
    void Commit();
    void ShowValue();
    void MoveCalendar(WORD key);

    TDateTime value_ = 0;
    TDateTime calendar_ = 0;
    TQVRDatePickerMode mode_ = dpmDay;
    bool editing_ = false;
    bool dropped_ = false;
};

class TQVRCheckBox : public TCustomCheckBox {
    KYV_CLASS(TQVRCheckBox, TCustomCheckBox)
public:
    using TCustomCheckBox::TCustomCheckBox;
};

class TQVRListBox : public TCustomListBox {
    KYV_CLASS(TQVRListBox, TCustomListBox)
public:
    using TCustomListBox::TCustomListBox;
};
