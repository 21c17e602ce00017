// The published properties of the common controls, as the class library publishes them.
#include "vcl/comctrls.h"
#include "vcl/typinfo.h"

namespace {

// The active page by the sheet's name, as a form description names it.
TPropInfo ActivePageProperty()
{
    TPropInfo p;
    p.Name = "ActivePage";
    p.Kind = TTypeKind::tkClass;
    p.GetObject = [](TObject* o) -> TObject* { return static_cast<TPageControl*>(o)->ActivePage(); };
    p.GetText = [](TObject* o) {
        TTabSheet* page = static_cast<TPageControl*>(o)->ActivePage();
        return page ? page->Name() : String();
    };
    p.SetText = [](TObject* o, const String& name) {
        auto* pc = static_cast<TPageControl*>(o);
        if (name.empty()) {
            pc->SetActivePage(nullptr);
            return;
        }
        for (int i = 0; i < pc->PageCount(); ++i)
            if (SameText(pc->Pages(i)->Name(), name)) {
                pc->SetActivePage(pc->Pages(i));
                return;
            }
        throw EPropertyConvertError("Invalid property value: no page named " + name);
    };
    return p;
}

struct ComCtrlsPublished {
    ComCtrlsPublished()
    {
        TPublisher<TTabSheet>("TTabSheet")
            .Text("Caption", &TControl::Caption, &TControl::SetCaption)
            .Bool("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible)
            .Int("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex)
            .Int("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex);
        TPublisher<TPageControl>("TPageControl")
            .Custom(ActivePageProperty())
            .Int("TabHeight", &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight)
            .Int("TabWidth", &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth)
            .Object("Images", &TCustomTabControl::Images);
        TPublisher<TTabSet>("TTabSet")
            .Color("BackgroundColor", &TCustomTabSet::BackgroundColor, &TCustomTabSet::SetBackgroundColor)
            .Color("SelectedColor", &TCustomTabSet::SelectedColor, &TCustomTabSet::SetSelectedColor)
            .Color("UnselectedColor", &TCustomTabSet::UnselectedColor, &TCustomTabSet::SetUnselectedColor)
            .Int("TabIndex", &TCustomTabSet::TabIndex, &TCustomTabSet::SetTabIndex)
            .Int("TabHeight", &TCustomTabSet::TabHeight, &TCustomTabSet::SetTabHeight)
            .Int("StartMargin", &TCustomTabSet::StartMargin, &TCustomTabSet::SetStartMargin);
        TPublisher<TStatusBar>("TStatusBar")
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("SimplePanel", &TCustomStatusBar::SimplePanel, &TCustomStatusBar::SetSimplePanel)
            .Text("SimpleText", &TCustomStatusBar::SimpleText, &TCustomStatusBar::SetSimpleText)
            .Bool("SizeGrip", &TCustomStatusBar::SizeGrip, &TCustomStatusBar::SetSizeGrip);
        TPublisher<TToolBar>("TToolBar")
            .Text("Caption", &TControl::Caption, &TControl::SetCaption)
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("AutoSize", &TControl::AutoSize, &TToolBar::SetAutoSize)
            .Int("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight)
            .Int("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth)
            .Int("Indent", &TToolBar::Indent, &TToolBar::SetIndent)
            .Bool("List", &TToolBar::List, &TToolBar::SetList)
            .Bool("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable)
            .Bool("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions)
            .Bool("Flat", &TToolBar::Flat, &TToolBar::SetFlat)
            .Enum("DrawingStyle", &TToolBar::DrawingStyle, &TToolBar::SetDrawingStyle,
                  {{"dsNormal", dsNormal}, {"dsGradient", dsGradient}})
            .Color("GradientStartColor", &TToolBar::GradientStartColor, &TToolBar::SetGradientStartColor)
            .Color("GradientEndColor", &TToolBar::GradientEndColor, &TToolBar::SetGradientEndColor)
            .Object("Images", &TToolBar::Images)
            .Object("DisabledImages", &TToolBar::DisabledImages)
            .Object("HotImages", &TToolBar::HotImages);
        TPublisher<TToolButton>("TToolButton")
            .Text("Caption", &TControl::Caption, &TToolButton::SetCaption)
            .Int("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex)
            .Enum("Style", &TToolButton::Style, &TToolButton::SetStyle,
                  {{"tbsButton", tbsButton}, {"tbsCheck", tbsCheck}, {"tbsDropDown", tbsDropDown},
                   {"tbsSeparator", tbsSeparator}, {"tbsDivider", tbsDivider}})
            .Bool("Down", &TToolButton::Down, &TToolButton::SetDown)
            .Bool("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped)
            .Bool("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp)
            .Bool("AutoSize", &TControl::AutoSize, &TToolButton::SetAutoSize)
            .Object("DropdownMenu", &TToolButton::DropdownMenu);
        TPublisher<THeaderControl>("THeaderControl")
            .Int("BorderWidth", &TCustomHeaderControl::BorderWidth, &TCustomHeaderControl::SetBorderWidth);
        TPublisher<TListView>("TListView")
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly)
            .Enum("ViewStyle", &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle,
                  {{"vsIcon", vsIcon}, {"vsSmallIcon", vsSmallIcon}, {"vsList", vsList}, {"vsReport", vsReport}})
            .Bool("ShowColumnHeaders", &TCustomListView::ShowColumnHeaders, &TCustomListView::SetShowColumnHeaders)
            .Bool("OwnerData", &TCustomListView::OwnerData, &TCustomListView::SetOwnerData)
            .Bool("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect)
            .Bool("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect)
            .Bool("HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection)
            .Bool("FlatScrollBars", &TCustomListView::FlatScrollBars, &TCustomListView::SetFlatScrollBars)
            .Object("SmallImages", &TCustomListView::SmallImages);
        TPublisher<TRichEdit>("TRichEdit")
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
            .Enum("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars,
                  {{"ssNone", ssNone}, {"ssHorizontal", ssHorizontal}, {"ssVertical", ssVertical}, {"ssBoth", ssBoth}})
            .Bool("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap)
            .Bool("PlainText", &TCustomRichEdit::PlainText, &TCustomRichEdit::SetPlainText)
            .Object("Lines", &TCustomMemo::Lines);
        TPublisher<TProgressBar>("TProgressBar")
            .Int("Min", &TProgressBar::Min, &TProgressBar::SetMin)
            .Int("Max", &TProgressBar::Max, &TProgressBar::SetMax)
            .Int("Position", &TProgressBar::Position, &TProgressBar::SetPosition)
            .Int("Step", &TProgressBar::Step, &TProgressBar::SetStep)
            .Bool("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth);
        TPublisher<TAnimate>("TAnimate")
            .Text("ResName", &TAnimate::ResName, &TAnimate::SetResName)
            .Int("ResId", &TAnimate::ResId, &TAnimate::SetResId)
            .Int("StartFrame", &TAnimate::StartFrame, &TAnimate::SetStartFrame)
            .Int("StopFrame", &TAnimate::StopFrame, &TAnimate::SetStopFrame)
            .Int("Repetitions", &TAnimate::Repetitions, &TAnimate::SetRepetitions)
            .Bool("Center", &TAnimate::Center, &TAnimate::SetCenter)
            .Bool("Transparent", &TAnimate::Transparent, &TAnimate::SetTransparent)
            .Bool("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize)
            .Bool("Active", &TAnimate::Active, &TAnimate::SetActive);
    }
} comCtrlsPublished;

}  // namespace
