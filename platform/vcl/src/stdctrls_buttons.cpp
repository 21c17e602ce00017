// Push buttons, check boxes, radio buttons and group boxes.
#include <algorithm>

#include "stdctrls_internal.h"

using namespace vcl::detail;

// ---- TButtonControl ----

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

void TButtonControl::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
        if (!EnabledInParents())
            return;
        if (CanFocus() && !Focused())
            SetFocus();
        TWinControl::WndProc(message);
        return;
    case WM_KEYUP: {
        if (!EnabledInParents())
            return;
        WORD key = static_cast<WORD>(message.WParam);
        TWinControl::WndProc(message);
        if (key == VK_SPACE)
            MouseClick();
        return;
    }
    case BM_CLICK:
        if (EnabledInParents())
            MouseClick();
        return;
    default: TWinControl::WndProc(message);
    }
}

// ---- TCustomButton ----

TCustomButton::TCustomButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 75, 25); }

void TCustomButton::Click()
{
    if (TCustomForm* form = GetParentForm(this))
        form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

void TCustomButton::WndProc(TMessage& message)
{
    if (message.Msg == CM_DIALOGKEY) {
        WORD key = static_cast<WORD>(message.WParam);
        bool mine = (key == VK_RETURN && (default_ || Focused())) || (key == VK_ESCAPE && cancel_);
        if (mine && Showing() && EnabledInParents()) {
            message.Result = 1;
            Click();
        }
        return;
    }
    TButtonControl::WndProc(message);
}

// ---- TCustomCheckBox ----

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 97, 17); }

void TCustomCheckBox::SetState(TCheckBoxState state)
{
    if (state == state_)
        return;
    state_ = state;
    Invalidate();
    Click();
}

void TCustomCheckBox::Toggle()
{
    switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCustomCheckBox::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case BM_GETCHECK:
        message.Result = state_ == cbChecked ? BST_CHECKED : state_ == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
        return;
    case BM_SETCHECK:
        // The window's own check mark: no notification.
        state_ = message.WParam == static_cast<WPARAM>(BST_CHECKED)         ? cbChecked
                 : message.WParam == static_cast<WPARAM>(BST_INDETERMINATE) ? cbGrayed
                                                                            : cbUnchecked;
        return;
    default: TButtonControl::WndProc(message);
    }
}

// ---- TRadioButton ----

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner)
{
    SetBounds(0, 0, 113, 17);
    SetTabStop(false);
}

void TRadioButton::SetChecked(bool on)
{
    if (on == checked_)
        return;
    checked_ = on;
    SetTabStop(on);
    Invalidate();
    if (!on)
        return;
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this)
                other->SetChecked(false);
    Click();
}

void TRadioButton::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case BM_GETCHECK: message.Result = checked_ ? BST_CHECKED : BST_UNCHECKED; return;
    case BM_SETCHECK: checked_ = message.WParam == static_cast<WPARAM>(BST_CHECKED); return;
    default: TButtonControl::WndProc(message);
    }
}

// ---- TCustomGroupBox ----

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 185, 105); }

void TCustomGroupBox::AdjustClientRect(TRect& rect) const
{
    TCustomControl::AdjustClientRect(rect);
    rect.Left += 2;
    rect.Right -= 2;
    rect.Top += TextHeightOf(*Font()) + 2;
    rect.Bottom -= 2;
}

void TCustomGroupBox::Paint()
{
    TCanvas* c = Canvas();
    PrepareCanvas(c, this);
    if (!ParentBackground())
        c->FillRect(::Rect(0, 0, Width(), Height()));
    int th = TextHeightOf(*c->Font());
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(::Rect(0, th / 2, Width(), Height()));
    if (!Caption().empty()) {
        c->Brush()->SetColor(Color());
        if (!EnabledInParents())
            c->Font()->SetColor(clGrayText);
        c->TextOut(8, 0, Caption());
    }
}
