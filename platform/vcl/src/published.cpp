// The published properties of the core classes. Each control family publishes its own in its
// source file, as the class library publishes per class (an edit has Text, not Caption).
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/typinfo.h"

namespace {

const TEnumIdents kAlignIdents = {{"alNone", alNone},   {"alTop", alTop},       {"alBottom", alBottom},
                                  {"alLeft", alLeft},   {"alRight", alRight},   {"alClient", alClient},
                                  {"alCustom", alCustom}};

struct CorePublished {
    CorePublished()
    {
        TPublisher<TComponent>("TComponent")
            .Text("Name", &TComponent::Name, &TComponent::SetName)
            .Custom(TagProperty());
        TPublisher<TControl>("TControl")
            .Int("Left", &TControl::Left, &TControl::SetLeft)
            .Int("Top", &TControl::Top, &TControl::SetTop)
            .Int("Width", &TControl::Width, &TControl::SetWidth)
            .Int("Height", &TControl::Height, &TControl::SetHeight)
            .Text("Hint", &TControl::Hint, &TControl::SetHint)
            .Bool("Visible", &TControl::Visible, &TControl::SetVisible)
            .Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled)
            .Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
            .Int("Cursor", &TControl::Cursor, &TControl::SetCursor)
            .Enum("Align", &TControl::Align, &TControl::SetAlign, kAlignIdents)
            .Object("Font", &TControl::Font)
            .Object("PopupMenu", &TControl::PopupMenu);
        TPublisher<TWinControl>("TWinControl").Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
        TPublisher<TCustomFrame>("TCustomFrame")
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground);
        TPublisher<TScrollBox>("TScrollBox")
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground);
        TPublisher<TCustomForm>("TCustomForm")
            .Text("Caption", &TControl::Caption, &TControl::SetCaption)
            .Int("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth)
            .Int("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight)
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Enum("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle,
                  {{"fsNormal", fsNormal}, {"fsMDIChild", fsMDIChild}, {"fsMDIForm", fsMDIForm},
                   {"fsStayOnTop", fsStayOnTop}})
            .Enum("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle,
                  {{"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsSizeable", bsSizeable}, {"bsDialog", bsDialog},
                   {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}})
            .Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition,
                  {{"poDesigned", poDesigned}, {"poDefault", poDefault}, {"poDefaultPosOnly", poDefaultPosOnly},
                   {"poDefaultSizeOnly", poDefaultSizeOnly}, {"poScreenCenter", poScreenCenter},
                   {"poDesktopCenter", poDesktopCenter}, {"poMainFormCenter", poMainFormCenter},
                   {"poOwnerFormCenter", poOwnerFormCenter}})
            .Enum("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState,
                  {{"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}})
            .Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview);
        TPublisher<TMenuItem>("TMenuItem")
            .Text("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
            .Text("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
            .Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible)
            .Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled)
            .Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked)
            .Int("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex)
            .Int("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut);
    }

    static TPropInfo TagProperty()
    {
        TPropInfo p;
        p.Name = "Tag";
        p.Kind = TTypeKind::tkInteger;
        p.GetText = [](TObject* o) { return IntToStr(static_cast<TComponent*>(o)->Tag); };
        p.GetOrdinal = [](TObject* o) { return static_cast<std::int64_t>(static_cast<TComponent*>(o)->Tag); };
        p.SetText = [](TObject* o, const String& v) { static_cast<TComponent*>(o)->Tag = StrToInt64(v); };
        return p;
    }
} corePublished;

}  // namespace
