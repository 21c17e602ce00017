// Standard controls: labels, edits, memos, buttons, check boxes, radio buttons, group boxes,
// combo boxes and list boxes.
//
// Input arrives as window messages, as a person's input would produce them (the User* helpers at
// the end send exactly these sequences):
// - Typing: WM_CHAR per character to the focused edit (8 = Backspace, 1 = Ctrl+A); WM_KEYDOWN for
//   Delete, Left, Right, Home and End (with Shift held: extending the selection).
// - Buttons, check boxes, radio buttons: WM_LBUTTONDOWN then WM_LBUTTONUP inside the control, Space
//   (WM_KEYDOWN + WM_KEYUP) while it has the focus, or BM_CLICK. Enter and Esc that the focused
//   control does not want reach the default and the cancel button (CM_DIALOGKEY).
// - Combo boxes: a press on the control drops its list down below it (OnDropDown); a press and
//   release on an item of the dropped list (points with y >= Height) chooses it: OnCloseUp, then
//   OnClick, then OnSelect (OnChange instead when no OnSelect handler is set). Up, Down, Home, End,
//   PgUp, PgDn and typed characters (the items' beginnings) choose too, without closing; F4 and
//   Alt+Down drop the list down, Enter, Esc and F4 close it; the wheel over a dropped list scrolls
//   it, over a closed one (unless a handler up the parent chain takes it) steps the choice.
// - List boxes: a press on an item selects it (MK_CONTROL / MK_SHIFT in wParam for a
//   multi-selection) and fires OnClick; WM_LBUTTONDBLCLK on an item fires OnDblClick; arrows,
//   Home, End, PgUp, PgDn move the selection. With DragMode dmAutomatic a press on an item and a
//   move of 5 pixels or more with the button held drags it inside the list box (OnDragOver on
//   every move, OnDragDrop on release when the last OnDragOver accepted).
// A control takes the focus when pressed. Setting values in code fires what the class library
// fires: an edit's Text fires OnChange, a check box's or radio button's Checked fires OnClick; a
// combo box's Text or ItemIndex and a list box's ItemIndex fire nothing.
#pragma once

#include <memory>
#include <vector>

#include "vcl/controls.h"
#include "vcl/forms.h"

// Window messages of the standard controls that these classes answer.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
constexpr LRESULT BST_UNCHECKED = 0;
constexpr LRESULT BST_CHECKED = 1;
constexpr LRESULT BST_INDETERMINATE = 2;

// The border of edits, memos and panels: bsNone or bsSingle.
using TBorderStyle = TFormBorderStyle;

enum TTextLayout { tlTop, tlCenter, tlBottom };

// ---- labels ----

class TCustomLabel : public TGraphicControl {
    KYV_CLASS(TCustomLabel, TGraphicControl)
public:
    explicit TCustomLabel(TComponent* owner);
    ~TCustomLabel() override;

    void SetCaption(const String& caption) override;
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    // Breaks the caption into lines at blanks to fit the width (an auto-sized label then keeps
    // its width and grows in height).
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);
    // On by default: the label takes the size of its caption (a right-aligned label keeps its
    // right edge, a centred one its centre).
    void SetAutoSize(bool on) override;
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    // "&" marks the accelerator character ("&&" shows one "&").
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool on);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* control);
    void SetBounds(int left, int top, int width, int height) override;

    // The caption as shown, line by line.
    std::vector<String> DisplayLines() const;

protected:
    void Paint() override;
    void ParentFontChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void AdjustBounds();
    String ShownText() const;

    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    bool adjusting_ = false;
    TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
    KYV_CLASS(TLabel, TCustomLabel)
public:
    using TCustomLabel::TCustomLabel;
};

// ---- edits ----

// A one-line edit. Positions and lengths count UTF-16 characters, as the class library's do.
// Setting Text in code fires OnChange when the text changes and puts the caret at the start;
// MaxLength and ReadOnly limit only what the user types.
class TCustomEdit : public TWinControl {
    KYV_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* owner);
    ~TCustomEdit() override;

    // Text() and SetText() of TControl are the edit's text; this is where it is set.
    void SetCaption(const String& text) override;
    int MaxLength() const { return maxLength_; }
    virtual void SetMaxLength(int length);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    // Entering the edit from the keyboard or in code selects the whole text (not by a press).
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool on) { autoSelect_ = on; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    // The user changed the text since the flag was last cleared.
    bool Modified() const { return modified_; }
    void SetModified(bool on) { modified_ = on; }

    int SelStart() const { return selStart_; }
    void SetSelStart(int start);
    int SelLength() const { return selLength_; }
    void SetSelLength(int length);
    String SelText() const;
    // Replaces the selection (OnChange when that changes the text); the caret follows the text.
    void SetSelText(const String& text);
    void SelectAll();
    // Removes the selected text.
    void ClearSelection();
    void Clear() { SetText(""); }

    // Inside the 2-pixel border when the edit has one.
    TRect ClientRect() const override;
    TPoint ClientOffset() const override;
    // What the edit shows, recorded on its canvas by Repaint (text or, in derived edits, a hint).
    TCanvas* Canvas() const { return canvas_.get(); }
    void Repaint() override;

    TNotifyEvent OnChange;

protected:
    void WndProc(TMessage& message) override;
    void DoEnter() override;
    virtual void Change();
    // A typed character that passed KeyPress (OnKeyPress left it non-zero).
    virtual void TypeChar(char16_t ch);
    // An editing key that passed KeyDown (Delete, arrows, Home, End).
    virtual void EditKey(WORD key, TShiftState shift);
    virtual void Paint();
    // The text as shown (a password or mask edit shows something else).
    virtual String DisplayText() const { return Text(); }

    std::u16string WideText() const;
    // Sets the text, the selection and fires OnChange when the text changed.
    void ChangeText(const std::u16string& text, int selStart, bool byUser);
    // Replaces the selection by typed or pasted text, within MaxLength; false when nothing fit.
    bool ReplaceSelection(const std::u16string& text, bool byUser);
    // The character position nearest to x in client coordinates.
    int CharIndexAt(int x) const;
    void SetSelection(int start, int length);

private:
    int maxLength_ = 0;
    bool readOnly_ = false;
    bool autoSelect_ = true;
    bool modified_ = false;
    TBorderStyle borderStyle_ = bsSingle;
    int selStart_ = 0;
    int selLength_ = 0;
    int anchor_ = 0;
    bool pressFocus_ = false;
    std::unique_ptr<TCanvas> canvas_;
};

class TEdit : public TCustomEdit {
    KYV_CLASS(TEdit, TCustomEdit)
public:
    using TCustomEdit::TCustomEdit;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line edit. Its Lines are the lines it shows: with WordWrap on, the text is broken at
// blanks (or inside a word longer than a line) to fit the wrap width, so Lines depend on the
// width and the font; an added line goes into the text with a line break, as the class library's
// memo does. The text keeps CR LF line breaks.
class TCustomMemo : public TCustomEdit {
    KYV_CLASS(TCustomMemo, TCustomEdit)
public:
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;

    // Text with lone CR or LF turned into CR LF.
    void SetCaption(const String& text) override;
    TStrings* Lines() const { return lines_.get(); }
    void SetLines(TStrings* lines) { lines_->Assign(lines); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on) { wordWrap_ = on; }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style) { scrollBars_ = style; }
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool on) { wantReturns_ = on; }
    // The width the text wraps at: the client width less a vertical scroll bar.
    int WrapWidth() const;

    // One shown line: where it starts in the text (UTF-16 positions) and its length without the
    // line break. The list always ends with the line the caret could go to after the text.
    struct LineSpan {
        int start = 0;
        int length = 0;
    };
    std::vector<LineSpan> LineSpans() const;

protected:
    void WndProc(TMessage& message) override;
    void TypeChar(char16_t ch) override;
    void Paint() override;

private:
    friend class TMemoStrings;
    std::unique_ptr<TStrings> lines_;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
    bool wantReturns_ = true;
};

class TMemo : public TCustomMemo {
    KYV_CLASS(TMemo, TCustomMemo)
public:
    using TCustomMemo::TCustomMemo;
};

// ---- buttons ----

// Base of push buttons, check boxes and radio buttons: takes the focus when pressed, and Space
// and BM_CLICK act like a click with the mouse (MouseClick).
class TButtonControl : public TWinControl {
    KYV_CLASS(TButtonControl, TWinControl)
public:
    explicit TButtonControl(TComponent* owner);

protected:
    void WndProc(TMessage& message) override;
};

class TCustomButton : public TButtonControl {
    KYV_CLASS(TCustomButton, TButtonControl)
public:
    explicit TCustomButton(TComponent* owner);

    // A click sets the parent form's ModalResult to the button's (mrNone included) before OnClick,
    // so a button with a modal result ends its form's modal loop.
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    // Enter clicks the default button, Esc the cancel button, unless the focused control wants
    // the key; Enter also clicks a focused button.
    bool Default() const { return default_; }
    void SetDefault(bool on) { default_ = on; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }
    void Click() override;

protected:
    void WndProc(TMessage& message) override;

private:
    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
};

class TButton : public TCustomButton {
    KYV_CLASS(TButton, TCustomButton)
public:
    using TCustomButton::TCustomButton;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A click of the user toggles the state (through grayed when AllowGrayed); every change of the
// state, by the user or in code, fires OnClick. Click() in code fires OnClick only.
class TCustomCheckBox : public TButtonControl {
    KYV_CLASS(TCustomCheckBox, TButtonControl)
public:
    explicit TCustomCheckBox(TComponent* owner);

    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool on) { SetState(on ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool on) { allowGrayed_ = on; }

protected:
    void WndProc(TMessage& message) override;
    void MouseClick() override { Toggle(); }
    virtual void Toggle();

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
};

class TCheckBox : public TCustomCheckBox {
    KYV_CLASS(TCheckBox, TCustomCheckBox)
public:
    using TCustomCheckBox::TCustomCheckBox;
};

// Checked is exclusive among the radio buttons of the same parent. Checking one, by the user or
// in code, unchecks its siblings and fires its OnClick; unchecking fires nothing, and a click on a
// checked radio button changes nothing.
class TRadioButton : public TButtonControl {
    KYV_CLASS(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(TComponent* owner);

    bool Checked() const { return checked_; }
    void SetChecked(bool on);

protected:
    void WndProc(TMessage& message) override;
    void MouseClick() override { SetChecked(true); }

private:
    bool checked_ = false;
};

// A frame with a caption; its children are laid out below the caption and inside the frame.
class TCustomGroupBox : public TCustomControl {
    KYV_CLASS(TCustomGroupBox, TCustomControl)
public:
    explicit TCustomGroupBox(TComponent* owner);

protected:
    void AdjustClientRect(TRect& rect) const override;
    void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
    KYV_CLASS(TGroupBox, TCustomGroupBox)
public:
    using TCustomGroupBox::TCustomGroupBox;
};

// ---- combo boxes and list boxes ----

enum TOwnerDrawStateFlag {
    odSelected = 0x0001,
    odGrayed = 0x0002,
    odDisabled = 0x0004,
    odChecked = 0x0008,
    odFocused = 0x0010,
    odDefault = 0x0020,
    odComboBoxEdit = 0x1000
};
using TOwnerDrawState = int;
using TDrawItemEvent = std::function<void(TWinControl* control, int index, TRect rect, TOwnerDrawState state)>;

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TWinControl {
    KYV_CLASS(TCustomComboBox, TWinControl)
public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    // Texts with objects. A sorted combo box keeps its items in the order of AnsiCompareText.
    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    int ItemIndex() const { return itemIndex_; }
    // Fires no event; -1 clears the choice (and the text).
    void SetItemIndex(int index);
    // Setting Text fires no event; in the list styles it chooses the item with that text (none
    // when there is none).
    void SetCaption(const String& text) override;
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);
    // Rows of the dropped-down list.
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int count) { dropDownCount_ = count > 0 ? count : 1; }
    // Setting it fires OnDropDown or OnCloseUp, as the user's dropping and closing does.
    bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool on);
    // The list's width (CB_SETDROPPEDWIDTH; never narrower than the combo box).
    int DroppedWidth() const;
    // Height of one item: the font's line height, or ItemHeight in the owner-drawn styles.
    int ItemHeight() const;
    void SetItemHeight(int height) { itemHeight_ = height; }
    // Typing into a closed list drops it down.
    bool AutoDropDown() const { return autoDropDown_; }
    void SetAutoDropDown(bool on) { autoDropDown_ = on; }
    // Where the dropped list lies in the control's coordinates, and the first item it shows.
    TRect ListRect() const;
    int ListTopIndex() const { return listTop_; }
    // An item's rectangle in the dropped list, empty when the list is closed or does not show it.
    TRect ListItemRect(int index) const;
    void Clear();

    // The canvas the control draws on, also used to measure texts in the combo's font.
    TCanvas* Canvas() const { return canvas_.get(); }
    void Repaint() override;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;

protected:
    void WndProc(TMessage& message) override;
    // A click on the control opens the list; OnClick means a choice.
    void MouseClick() override {}
    void DoExit() override;
    virtual void Change();
    // OnSelect, or OnChange when there is no OnSelect handler.
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();
    virtual void Paint();
    virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
    // The user chose an item: OnClick and Select, when it is a different one or `always`.
    void UserChoose(int index, bool always);

private:
    void ItemsChanged(int kind, int index);
    void KeyDownDefault(WORD key, TShiftState shift);
    void CharDefault(char16_t ch);
    bool IsListStyle() const { return style_ != csDropDown && style_ != csSimple; }
    void ShowList(bool on, bool notify);

    std::unique_ptr<TStrings> items_;
    std::unique_ptr<TCanvas> canvas_;
    int itemIndex_ = -1;
    TComboBoxStyle style_ = csDropDown;
    bool sorted_ = false;
    int dropDownCount_ = 8;
    bool droppedDown_ = false;
    int droppedWidth_ = 0;
    int itemHeight_ = 16;
    bool autoDropDown_ = false;
    int listTop_ = 0;
    String search_;
    std::uint64_t searchTick_ = 0;
};

class TComboBox : public TCustomComboBox {
    KYV_CLASS(TComboBox, TCustomComboBox)
public:
    using TCustomComboBox::TCustomComboBox;
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

class TCustomListBox : public TWinControl {
    KYV_CLASS(TCustomListBox, TWinControl)
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    // Texts with objects; a line keeps its selection by position when its text is replaced, so
    // Exchange leaves the selection where it was.
    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items) { items_->Assign(items); }
    int Count() const { return items_->Count(); }
    // The selected item; with MultiSelect the item with the focus rectangle. Setting it fires no
    // event (with MultiSelect it moves the focus rectangle only).
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);
    // With MultiSelect: a plain press selects one item, Ctrl adds or removes, Shift a range; off:
    // every press toggles.
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool on) { extendedSelect_ = on; }
    bool Selected(int index) const;
    void SetSelected(int index, bool on);
    // Selected items with MultiSelect, -1 without.
    int SelCount() const;
    void ClearSelection();
    void SelectAll();
    void DeleteSelected();
    void Clear() { items_->Clear(); }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);
    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle style) { style_ = style; }
    // The font's line height, or ItemHeight when owner-drawn.
    int ItemHeight() const;
    void SetItemHeight(int height) { itemHeight_ = height; }
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int index);
    // The item at a point of the client area; past the items -1 when `existing`, else Count().
    int ItemAtPos(TPoint pos, bool existing) const;
    TRect ItemRect(int index) const;
    // Inside the 2-pixel border.
    TRect ClientRect() const override;
    TPoint ClientOffset() const override { return TPoint{2, 2}; }

    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode mode) { dragMode_ = mode; }
    bool Dragging() const { return dragging_; }

    TCanvas* Canvas() const { return canvas_.get(); }
    void Repaint() override;

    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TDrawItemEvent OnDrawItem;

protected:
    void WndProc(TMessage& message) override;
    // OnClick comes from the selection made by a press, not from the release.
    void MouseClick() override {}
    virtual void DrawItem(int index, TRect rect, TOwnerDrawState state);
    virtual void Paint();

private:
    void ItemsChanged(int kind, int index);
    void PressItem(int index, WPARAM keys);
    void MoveCaret(int index, TShiftState shift);
    void SelectOnly(int index);
    void EndDrag(bool drop, TPoint p);

    std::unique_ptr<TStrings> items_;
    std::unique_ptr<TCanvas> canvas_;
    int itemIndex_ = -1;  // the selection, or with MultiSelect the focus rectangle
    int anchor_ = -1;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
    bool sorted_ = false;
    TListBoxStyle style_ = lbStandard;
    int itemHeight_ = 16;
    int topIndex_ = 0;
    TDragMode dragMode_ = dmManual;
    bool dragCandidate_ = false;
    bool dragging_ = false;
    bool dragAccepted_ = false;
    TPoint dragStart_;
};

class TListBox : public TCustomListBox {
    KYV_CLASS(TListBox, TCustomListBox)
public:
    using TCustomListBox::TCustomListBox;
};

// ---- acting as the user ----
// For the interaction driver, the terminal and tests. Each helper only sends the window messages
// that the person's input would (SendMessage to the control's window; a control without a window
// gets them through Perform), so the controls behave exactly as under real input.

// A left press and release at a point of the control (default: its centre).
void UserClick(TControl* control);
void UserClickAt(TControl* control, int x, int y);
void UserDoubleClickAt(TControl* control, int x, int y);
// WM_CHAR for every character of the text.
void UserType(TWinControl* control, const String& text);
// WM_KEYDOWN and WM_KEYUP of a key (with the modifier keys held as the keyboard state says).
void UserPressKey(TWinControl* control, WORD key);
// Drops the list down when it is closed, scrolls the item into the list and clicks it; false when
// the list could not be opened or the item is not there.
bool UserChooseItem(TCustomComboBox* combo, int index);
// A press and release on an item (scrolled into view first), with Ctrl and Shift as given.
bool UserClickItem(TCustomListBox* list, int index, TShiftState shift = 0);
