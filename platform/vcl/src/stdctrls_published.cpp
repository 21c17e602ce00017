// The published properties of the standard controls, as the class library publishes them per
// class (an edit has Text, a label and a button Caption).
#include "vcl/stdctrls.h"
#include "vcl/typinfo.h"

namespace {

const TEnumIdents kAlignmentIdents = {
    {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}};
const TEnumIdents kLayoutIdents = {{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}};
const TEnumIdents kBorderStyleIdents = {{"bsNone", bsNone}, {"bsSingle", bsSingle}};
const TEnumIdents kScrollStyleIdents = {
    {"ssNone", ssNone}, {"ssHorizontal", ssHorizontal}, {"ssVertical", ssVertical}, {"ssBoth", ssBoth}};
const TEnumIdents kCheckStateIdents = {{"cbUnchecked", cbUnchecked}, {"cbChecked", cbChecked}, {"cbGrayed", cbGrayed}};
const TEnumIdents kComboStyleIdents = {{"csDropDown", csDropDown},
                                       {"csSimple", csSimple},
                                       {"csDropDownList", csDropDownList},
                                       {"csOwnerDrawFixed", csOwnerDrawFixed},
                                       {"csOwnerDrawVariable", csOwnerDrawVariable}};
const TEnumIdents kListStyleIdents = {
    {"lbStandard", lbStandard}, {"lbOwnerDrawFixed", lbOwnerDrawFixed}, {"lbOwnerDrawVariable", lbOwnerDrawVariable}};
const TEnumIdents kDragModeIdents = {{"dmManual", dmManual}, {"dmAutomatic", dmAutomatic}};

template <class C>
void PublishEdit(TPublisher<C>& p)
{
    p.Text("Text", &TControl::Text, &TControl::SetText)
        .Color("Color", &TControl::Color, &TControl::SetColor)
        .Int("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
        .Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
        .Bool("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect)
        .Enum("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, kBorderStyleIdents)
        .Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
}

struct StdCtrlsPublished {
    StdCtrlsPublished()
    {
        TPublisher<TLabel>("TLabel")
            .Text("Caption", &TControl::Caption, &TControl::SetCaption)
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Enum("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment, kAlignmentIdents)
            .Enum("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout, kLayoutIdents)
            .Bool("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize)
            .Bool("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap)
            .Bool("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent)
            .Bool("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar)
            .Object("FocusControl", &TCustomLabel::FocusControl);
        {
            TPublisher<TEdit> p("TEdit");
            PublishEdit(p);
        }
        {
            TPublisher<TMemo> p("TMemo");
            p.Color("Color", &TControl::Color, &TControl::SetColor)
                .Int("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
                .Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
                .Enum("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, kBorderStyleIdents)
                .Bool("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap)
                .Bool("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns)
                .Enum("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars, kScrollStyleIdents)
                .Object("Lines", &TCustomMemo::Lines);
        }
        TPublisher<TButton>("TButton")
            .Text("Caption", &TControl::Caption, &TControl::SetCaption)
            .Int("ModalResult", &TCustomButton::ModalResult, &TCustomButton::SetModalResult)
            .Bool("Default", &TCustomButton::Default, &TCustomButton::SetDefault)
            .Bool("Cancel", &TCustomButton::Cancel, &TCustomButton::SetCancel)
            .Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
        TPublisher<TCheckBox>("TCheckBox")
            .Text("Caption", &TControl::Caption, &TControl::SetCaption)
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked)
            .Enum("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState, kCheckStateIdents)
            .Bool("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed);
        TPublisher<TRadioButton>("TRadioButton")
            .Text("Caption", &TControl::Caption, &TControl::SetCaption)
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked);
        TPublisher<TGroupBox>("TGroupBox")
            .Text("Caption", &TControl::Caption, &TControl::SetCaption)
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground);
        TPublisher<TComboBox>("TComboBox")
            .Text("Text", &TControl::Text, &TControl::SetText)
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Enum("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle, kComboStyleIdents)
            .Int("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex)
            .Int("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
            .Int("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight)
            .Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted)
            .Bool("AutoDropDown", &TCustomComboBox::AutoDropDown, &TCustomComboBox::SetAutoDropDown)
            .Object("Items", &TCustomComboBox::Items);
        TPublisher<TListBox>("TListBox")
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Int("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex)
            .Int("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight)
            .Bool("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect)
            .Bool("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect)
            .Bool("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted)
            .Enum("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle, kListStyleIdents)
            .Enum("DragMode", &TCustomListBox::DragMode, &TCustomListBox::SetDragMode, kDragModeIdents)
            .Object("Items", &TCustomListBox::Items);
    }
} stdCtrlsPublished;

}  // namespace

// For the maker's controls, which publish the same properties as their standard ancestors.
namespace vcl::detail {
void PublishEditProperties(const String& className)
{
    TPublisher<TCustomEdit> p(className);
    PublishEdit(p);
}
}  // namespace vcl::detail
