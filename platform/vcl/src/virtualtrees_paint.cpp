// The virtual tree's painting, the string tree's texts, the maker's tree with its search edit,
// and the published properties of the trees.
#include <algorithm>

#include "vcl/typinfo.h"
#include "vcl/virtualtrees.h"

namespace {

void WriteText(TCanvas* canvas, const String& text, const TRect& rect, UINT flags)
{
    std::u16string wide = Wide(text);
    RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    DrawTextW(canvas->Handle(), wide.c_str(), static_cast<int>(wide.size()), &r, flags);
}

UINT AlignmentFlags(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
    }
}

constexpr UINT kCellTextFlags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;

}  // namespace

// ---- painting ----

void TBaseVirtualTree::Paint()
{
    TCanvas* canvas = Canvas();
    ClampOffsets();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(::Rect(0, 0, ClientWidth(), ClientHeight()));
    if (header_->Visible())
        PaintHeader(canvas);
    int top = offsetY_;
    int clientHeight = ClientHeight();
    for (std::size_t i = 0; i < nodes_.size() && top < clientHeight; ++i) {
        PVirtualNode node = nodes_[i].get();
        int bottom = top + static_cast<int>(node->NodeHeight);
        if (bottom > 0)
            PaintNode(canvas, Ready(node));
        top = bottom;
    }
}

// The header lies above the client area, so its rows have negative coordinates.
void TBaseVirtualTree::PaintHeader(TCanvas* canvas)
{
    int height = header_->Height();
    canvas->Font()->Assign(header_->Font());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(::Rect(0, -height, ClientWidth(), 0));
    for (TVirtualTreeColumn* c : header_->Columns()->VisibleInOrder()) {
        TRect cell = ::Rect(offsetX_ + c->Left(), -height, offsetX_ + c->Left() + c->Width(), 0);
        canvas->Pen()->SetColor(clBtnShadow);
        canvas->FrameRect(cell);
        if (!c->Text().empty()) {
            canvas->Brush()->SetStyle(bsClear);
            WriteText(canvas, c->Text(), ::Rect(cell.Left + textMargin_, cell.Top, cell.Right - textMargin_, cell.Bottom),
                      kCellTextFlags | AlignmentFlags(c->Alignment()));
            canvas->Brush()->SetStyle(bsSolid);
        }
    }
    canvas->Font()->Assign(Font());
}

void TBaseVirtualTree::PaintNode(TCanvas* canvas, PVirtualNode node)
{
    const int paint = options_->PaintOptions;
    const int selection = options_->SelectionOptions;
    bool focused = Focused();
    bool selected = Selected(node) && !(paint & toAlwaysHideSelection) && !(selection & toDisableDrawSelection) &&
                    (focused || !(paint & toHideSelection));
    TColor selectionColor = focused ? colors_->FocusedSelectionColor() : colors_->UnfocusedSelectionColor();
    bool fullRow = selection & toFullRowSelect;

    std::vector<TColumnIndex> columns;
    for (TVirtualTreeColumn* c : header_->Columns()->VisibleInOrder())
        columns.push_back(c->Index());
    if (header_->Columns()->Count() == 0)
        columns.push_back(NoColumn);

    CellLayout row = LayoutCell(node, NoColumn);
    if (selected && fullRow) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(selectionColor);
        canvas->FillRect(row.cell);
    }
    TRect focusRect = row.cell;
    for (TColumnIndex column : columns) {
        CellLayout l = LayoutCell(node, column);
        bool main = IsMainColumn(column);
        if (selected && !fullRow && main) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(selectionColor);
            canvas->FillRect(l.label);
        }
        if (main && !fullRow)
            focusRect = l.label;
        if (l.checkBox.Width() > 0) {
            const TRect& b = l.checkBox;
            TRect box = ::Rect(b.Left + 1, b.Top + 1, b.Left + 14, b.Top + 14);
            bool disabled = node->States & vsDisabled;
            canvas->Pen()->SetWidth(1);
            canvas->Pen()->SetColor(disabled ? colors_->DisabledColor() : clBtnShadow);
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(disabled ? clBtnFace : clWindow);
            if (node->CheckType == ctRadioButton)
                canvas->Ellipse(box);
            else
                canvas->Rectangle(box);
            TCheckState state = node->CheckState;
            if (state == csCheckedNormal || state == csCheckedPressed) {
                canvas->Pen()->SetColor(disabled ? colors_->DisabledColor() : clWindowText);
                canvas->Pen()->SetWidth(2);
                canvas->Polyline({::Point(box.Left + 3, box.Top + 6), ::Point(box.Left + 5, box.Top + 9),
                                  ::Point(box.Left + 10, box.Top + 3)});
                canvas->Pen()->SetWidth(1);
            } else if (state == csMixedNormal || state == csMixedPressed) {
                canvas->Brush()->SetColor(clBtnShadow);
                canvas->FillRect(::Rect(box.Left + 3, box.Top + 3, box.Right - 3, box.Bottom - 3));
            }
        }
        String text = CellText(node, column);
        if (!text.empty()) {
            TColor color = Font()->Color();
            if (node->States & vsDisabled)
                color = colors_->DisabledColor();
            else if (selected && focused && (fullRow || main))
                color = colors_->SelectionTextColor();
            canvas->Font()->SetColor(color);
            TAlignment alignment = column >= 0 ? header_->Columns()->Items(column)->Alignment() : taLeftJustify;
            canvas->Brush()->SetStyle(bsClear);
            WriteText(canvas, text,
                      ::Rect(l.contentLeft + textMargin_, l.cell.Top, l.cell.Right - textMargin_, l.cell.Bottom),
                      kCellTextFlags | AlignmentFlags(alignment));
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Font()->SetColor(Font()->Color());
        }
        canvas->Pen()->SetColor(colors_->GridLineColor());
        if (paint & toShowVertGridLines) {
            canvas->MoveTo(l.cell.Right - 1, l.cell.Top);
            canvas->LineTo(l.cell.Right - 1, l.cell.Bottom);
        }
        if (paint & toShowHorzGridLines) {
            canvas->MoveTo(l.cell.Left, l.cell.Bottom - 1);
            canvas->LineTo(l.cell.Right, l.cell.Bottom - 1);
        }
    }
    if (node == focusedNode_ && focused && !(paint & toHideFocusRect)) {
        canvas->Pen()->SetColor(clWindowText);
        canvas->FrameRect(focusRect);
    }
}

String TBaseVirtualTree::CellText(PVirtualNode, TColumnIndex) { return String(); }

// ---- the string tree ----

String TCustomVirtualStringTree::Text(PVirtualNode node, TColumnIndex column)
{
    if (!node || node == RootNode())
        return String();
    GetNodeData(node);  // initialises the node
    String text = defaultText_;
    if (OnGetText)
        OnGetText(this, node, column, ttNormal, text);
    return text;
}

String TCustomVirtualStringTree::CellText(PVirtualNode node, TColumnIndex column) { return Text(node, column); }

// ---- the maker's tree ----

TQVRTreeSearchEdit::TQVRTreeSearchEdit(TComponent* owner) : TCustomControl(owner)
{
    SetColor(clWindow);
    SetVisible(false);
    SetBounds(0, 0, 120, 21);
}

void TQVRTreeSearchEdit::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(::Rect(0, 0, ClientWidth(), ClientHeight()));
    TRect area = ::Rect(2, 0, ClientWidth() - 2, ClientHeight());
    canvas->Brush()->SetStyle(bsClear);
    if (Text().empty() && !labelHint_.empty()) {
        canvas->Font()->SetStyle(canvas->Font()->Style() | fsItalic);
        canvas->Font()->SetColor(clGrayText);
        WriteText(canvas, labelHint_, area, kCellTextFlags);
        canvas->Font()->Assign(Font());
    } else if (!Text().empty()) {
        WriteText(canvas, Text(), area, kCellTextFlags);
    }
    canvas->Brush()->SetStyle(bsSolid);
}

TQVRVirtualStringTree::TQVRVirtualStringTree(TComponent* owner)
    : TVirtualStringTree(owner), searchEdit_(New<TQVRTreeSearchEdit>(nullptr))
{
    searchEdit_->SetParent(this);
    searchEdit_->SetAlign(alBottom);
}

// ---- published properties ----

namespace {

struct TreesPublished {
    TreesPublished()
    {
        TPublisher<TBaseVirtualTree>("TBaseVirtualTree")
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
            .Int("DefaultNodeHeight", &TBaseVirtualTree::DefaultNodeHeight, &TBaseVirtualTree::SetDefaultNodeHeight)
            .Int("Indent", &TBaseVirtualTree::Indent, &TBaseVirtualTree::SetIndent)
            .Int("Margin", &TBaseVirtualTree::Margin, &TBaseVirtualTree::SetMargin)
            .Int("TextMargin", &TBaseVirtualTree::TextMargin, &TBaseVirtualTree::SetTextMargin)
            .Object("Colors", &TBaseVirtualTree::Colors)
            .Object("Header", &TBaseVirtualTree::Header)
            .Object("TreeOptions", &TBaseVirtualTree::TreeOptions);
        TPublisher<TCustomVirtualStringTree>("TCustomVirtualStringTree")
            .Text("DefaultText", &TCustomVirtualStringTree::DefaultText, &TCustomVirtualStringTree::SetDefaultText);
        TPublisher<TVTHeader>("TVTHeader").Int("Height", &TVTHeader::Height, &TVTHeader::SetHeight);
        TPublisher<TVirtualTreeColumn>("TVirtualTreeColumn")
            .Text("Text", &TVirtualTreeColumn::Text, &TVirtualTreeColumn::SetText)
            .Int("Width", &TVirtualTreeColumn::Width, &TVirtualTreeColumn::SetWidth)
            .Text("Hint", &TVirtualTreeColumn::Hint, &TVirtualTreeColumn::SetHint);
        TPublisher<TVTColors>("TVTColors")
            .Color("BorderColor", &TVTColors::BorderColor, &TVTColors::SetBorderColor)
            .Color("FocusedSelectionColor", &TVTColors::FocusedSelectionColor, &TVTColors::SetFocusedSelectionColor)
            .Color("UnfocusedSelectionColor", &TVTColors::UnfocusedSelectionColor,
                   &TVTColors::SetUnfocusedSelectionColor)
            .Color("GridLineColor", &TVTColors::GridLineColor, &TVTColors::SetGridLineColor)
            .Color("SelectionTextColor", &TVTColors::SelectionTextColor, &TVTColors::SetSelectionTextColor)
            .Color("DisabledColor", &TVTColors::DisabledColor, &TVTColors::SetDisabledColor);
    }
} treesPublished;

}  // namespace
