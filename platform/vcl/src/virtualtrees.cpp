// The virtual tree's nodes, checks, focus, selection, geometry and input. Painting, the maker's
// tree and the published properties are in virtualtrees_paint.cpp.
#include "vcl/virtualtrees.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kCheckSlot = 16;    // the check box's width
constexpr int kCheckSpacing = 2;  // between the check box and the text
constexpr int kWheelDelta = 120;
constexpr int kWheelLines = 3;
constexpr int kFrameWidth = 2;

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

TShiftState ShiftOfMouse(WPARAM w)
{
    TShiftState s = 0;
    if (w & MK_SHIFT)
        s |= ssShift;
    if (w & MK_CONTROL)
        s |= ssCtrl;
    if (w & MK_LBUTTON)
        s |= ssLeft;
    if (w & MK_RBUTTON)
        s |= ssRight;
    if (w & MK_MBUTTON)
        s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

bool IsChecked(TCheckState s) { return s == csCheckedNormal || s == csCheckedPressed; }

}  // namespace

// ---- columns ----

TVirtualTreeColumn::TVirtualTreeColumn(TVirtualTreeColumns* owner) : owner_(owner) {}

int TVirtualTreeColumn::Index() const
{
    const auto& list = owner_->columns_;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TVirtualTreeColumn::SetPosition(int position)
{
    position = std::clamp(position, 0, std::max(owner_->Count() - 1, 0));
    int old = position_;
    if (position == old)
        return;
    for (const auto& c : owner_->columns_) {
        if (c.get() == this)
            continue;
        if (position > old && c->position_ > old && c->position_ <= position)
            --c->position_;
        else if (position < old && c->position_ >= position && c->position_ < old)
            ++c->position_;
    }
    position_ = position;
}

void TVirtualTreeColumn::SetWidth(int width) { width_ = std::clamp(width, minWidth_, std::max(maxWidth_, minWidth_)); }

void TVirtualTreeColumn::SetMinWidth(int width)
{
    minWidth_ = std::max(width, 0);
    SetWidth(width_);
}

void TVirtualTreeColumn::SetMaxWidth(int width)
{
    maxWidth_ = std::max(width, 0);
    SetWidth(width_);
}

int TVirtualTreeColumn::Left() const
{
    int left = 0;
    for (const auto& c : owner_->columns_)
        if (c->Visible() && c->position_ < position_)
            left += c->width_;
    return left;
}

TVirtualTreeColumns::~TVirtualTreeColumns() { columns_.clear(); }

TVirtualTreeColumn* TVirtualTreeColumns::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return columns_[static_cast<std::size_t>(index)].get();
}

TVirtualTreeColumn* TVirtualTreeColumns::Add()
{
    auto* column = New<TVirtualTreeColumn>(this);
    column->position_ = Count();
    columns_.emplace_back(column);
    return column;
}

void TVirtualTreeColumns::Delete(int index)
{
    int position = Items(index)->position_;
    columns_.erase(columns_.begin() + index);
    for (const auto& c : columns_)
        if (c->position_ > position)
            --c->position_;
}

void TVirtualTreeColumns::Clear() { columns_.clear(); }

std::vector<TVirtualTreeColumn*> TVirtualTreeColumns::VisibleInOrder() const
{
    std::vector<TVirtualTreeColumn*> list;
    for (const auto& c : columns_)
        if (c->Visible())
            list.push_back(c.get());
    std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->Position() < b->Position(); });
    return list;
}

TColumnIndex TVirtualTreeColumns::ColumnFromPosition(int x) const
{
    int left = 0;
    for (TVirtualTreeColumn* c : VisibleInOrder()) {
        if (x >= left && x < left + c->Width())
            return c->Index();
        left += c->Width();
    }
    return NoColumn;
}

int TVirtualTreeColumns::TotalWidth() const
{
    int total = 0;
    for (const auto& c : columns_)
        if (c->Visible())
            total += c->Width();
    return total;
}

// ---- header, colours ----

TVTHeader::TVTHeader(TBaseVirtualTree* tree)
    : tree_(tree), columns_(New<TVirtualTreeColumns>(tree)), font_(std::make_unique<TFont>())
{
}

TVTHeader::~TVTHeader() = default;

void TVTHeader::SetHeight(int height) { height_ = std::max(height, 0); }

void TVTHeader::SetOptions(TVTHeaderOptions options) { options_ = options; }

TColumnIndex TVTHeader::MainColumn() const
{
    if (columns_->Count() == 0)
        return NoColumn;
    return mainColumn_ >= 0 && mainColumn_ < columns_->Count() ? mainColumn_ : 0;
}

TVTColors::TVTColors()
{
    const TColor defaults[kCount] = {clBtnShadow, clHighlight, clHighlight, clHighlight, clBtnFace,  clBtnShadow,
                                     clBtnFace,   clBtnFace,   clWindowText, clHighlight, clBtnFace, clHighlight,
                                     clHighlight, clHighlight, clBtnShadow,  clHighlightText, clBtnFace};
    std::copy(std::begin(defaults), std::end(defaults), colors_);
}

TColor TVTColors::Color(int index) const
{
    if (index < 0 || index >= kCount)
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return colors_[index];
}

void TVTColors::SetColor(int index, TColor color)
{
    if (index < 0 || index >= kCount)
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    colors_[index] = color;
}

void TVTColors::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TVTColors*>(source)) {
        std::copy(std::begin(other->colors_), std::end(other->colors_), colors_);
        return;
    }
    TPersistent::Assign(source);
}

// ---- the tree: nodes ----

TBaseVirtualTree::TBaseVirtualTree(TComponent* owner)
    : TCustomControl(owner),
      root_(std::make_unique<TVirtualNode>()),
      header_(New<TVTHeader>(this)),
      colors_(New<TVTColors>()),
      options_(New<TStringTreeOptions>())
{
    root_->States |= vsInitialized | vsExpanded;
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 200, 100);
}

TBaseVirtualTree::~TBaseVirtualTree()
{
    nodes_.clear();
    focusedNode_ = nullptr;
}

PVirtualNode TBaseVirtualTree::Ready(PVirtualNode node)
{
    if (node && node != root_.get() && !(node->States & vsInitialized))
        InitNode(node);
    return node;
}

void TBaseVirtualTree::InitNode(PVirtualNode node)
{
    // Marked first, so that the handler may ask for the node's data and checks.
    node->States |= vsInitialized;
    TVirtualNodeInitStates states = 0;
    if (OnInitNode)
        OnInitNode(this, nullptr, node, states);
    if (states & ivsDisabled)
        node->States |= vsDisabled;
    if (states & ivsExpanded)
        node->States |= vsExpanded;
    if (states & ivsHasChildren)
        node->States |= vsHasChildren;
    if (states & ivsMultiline)
        node->States |= vsMultiline;
    if (states & ivsSelected)
        SetSelected(node, true);
}

void TBaseVirtualTree::AddNode()
{
    auto node = std::make_unique<TVirtualNode>();
    node->NodeHeight = defaultNodeHeight_;
    node->Parent = root_.get();
    if (nodeDataSize_ > 0) {
        std::size_t units = (static_cast<std::size_t>(nodeDataSize_) + sizeof(std::max_align_t) - 1) /
                            sizeof(std::max_align_t);
        node->data_ = std::make_unique_for_overwrite<std::max_align_t[]>(units);
        // Zeroed by hand: value-initialising max_align_t leaves the padding of its long double.
        std::memset(node->data_.get(), 0, units * sizeof(std::max_align_t));
    }
    nodes_.push_back(std::move(node));
}

bool TBaseVirtualTree::Owns(PVirtualNode node) const
{
    return std::any_of(nodes_.begin(), nodes_.end(), [node](const auto& n) { return n.get() == node; });
}

void TBaseVirtualTree::Resize()
{
    ClampOffsets();
    TCustomControl::Resize();
}

void TBaseVirtualTree::Relink()
{
    PVirtualNode previous = nullptr;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        PVirtualNode n = nodes_[i].get();
        n->Index = static_cast<unsigned>(i);
        n->Parent = root_.get();
        n->PrevSibling = previous;
        n->NextSibling = nullptr;
        if (previous)
            previous->NextSibling = n;
        previous = n;
    }
    root_->ChildCount = static_cast<unsigned>(nodes_.size());
    root_->FirstChild = nodes_.empty() ? nullptr : nodes_.front().get();
    root_->LastChild = previous;
}

void TBaseVirtualTree::FreeNode(PVirtualNode node, bool notify)
{
    node->States |= vsDeleting;
    if (notify && (node->States & vsInitialized) && OnFreeNode)
        OnFreeNode(this, node);
    if (node->States & vsSelected) {
        node->States &= ~vsSelected;
        --selectedCount_;
    }
    if (focusedNode_ == node)
        focusedNode_ = nullptr;
    if (pressHit_.HitNode == node)
        pressHit_.HitNode = nullptr;
    if (checkNode_ == node)
        checkNode_ = nullptr;
}

void TBaseVirtualTree::SetRootNodeCount(unsigned count)
{
    while (nodes_.size() > count)
        DeleteNode(nodes_.back().get());
    if (nodes_.size() < count) {
        while (nodes_.size() < count)
            AddNode();
        Relink();
    }
}

void TBaseVirtualTree::SetNodeDataSize(int size)
{
    if (!nodes_.empty())
        throw EInvalidOperation("The node data size cannot change while the tree has nodes");
    nodeDataSize_ = size;
}

void* TBaseVirtualTree::GetNodeData(PVirtualNode node)
{
    if (!node || node == root_.get() || nodeDataSize_ <= 0 || !node->data_)
        return nullptr;
    Ready(node);
    return node->data_.get();
}

PVirtualNode TBaseVirtualTree::GetFirst() { return Ready(nodes_.empty() ? nullptr : nodes_.front().get()); }

PVirtualNode TBaseVirtualTree::GetLast() { return Ready(nodes_.empty() ? nullptr : nodes_.back().get()); }

PVirtualNode TBaseVirtualTree::GetNext(PVirtualNode node) { return node ? Ready(node->NextSibling) : nullptr; }

PVirtualNode TBaseVirtualTree::GetPrevious(PVirtualNode node) { return node ? Ready(node->PrevSibling) : nullptr; }

PVirtualNode TBaseVirtualTree::GetNextSibling(PVirtualNode node) { return GetNext(node); }

PVirtualNode TBaseVirtualTree::GetPreviousSibling(PVirtualNode node) { return GetPrevious(node); }

PVirtualNode TBaseVirtualTree::GetFirstSelected()
{
    for (const auto& n : nodes_)
        if (n->States & vsSelected)
            return n.get();
    return nullptr;
}

PVirtualNode TBaseVirtualTree::GetNextSelected(PVirtualNode node)
{
    for (PVirtualNode n = node ? node->NextSibling : nullptr; n; n = n->NextSibling)
        if (n->States & vsSelected)
            return n;
    return nullptr;
}

PVirtualNode TBaseVirtualTree::GetFirstChecked(TCheckState state)
{
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
        if (n->CheckState == state)
            return n;
    return nullptr;
}

PVirtualNode TBaseVirtualTree::GetNextChecked(PVirtualNode node, TCheckState state)
{
    for (PVirtualNode n = GetNext(node); n; n = GetNext(n))
        if (n->CheckState == state)
            return n;
    return nullptr;
}

void TBaseVirtualTree::DeleteNode(PVirtualNode node)
{
    auto it = std::find_if(nodes_.begin(), nodes_.end(), [node](const auto& n) { return n.get() == node; });
    if (it == nodes_.end())
        return;
    FreeNode(node, true);
    // The handler may have changed the list; look again.
    it = std::find_if(nodes_.begin(), nodes_.end(), [node](const auto& n) { return n.get() == node; });
    if (it != nodes_.end())
        nodes_.erase(it);
    Relink();
    ClampOffsets();
}

void TBaseVirtualTree::Clear()
{
    while (!nodes_.empty())
        DeleteNode(nodes_.back().get());
    offsetX_ = offsetY_ = 0;
}

// ---- checks ----

bool TBaseVirtualTree::ShowsCheckBox(PVirtualNode node) const
{
    return (options_->MiscOptions & toCheckSupport) && node && node->CheckType != ctNone;
}

bool TBaseVirtualTree::CheckClickable(PVirtualNode node) const
{
    return ShowsCheckBox(node) && node->CheckType != ctButton && !(node->States & vsDisabled) &&
           !(options_->MiscOptions & toReadOnly);
}

TCheckType TBaseVirtualTree::CheckType(PVirtualNode node) { return Ready(node) ? node->CheckType : ctNone; }

void TBaseVirtualTree::SetCheckType(PVirtualNode node, TCheckType type)
{
    if (Ready(node))
        node->CheckType = type;
}

TCheckState TBaseVirtualTree::CheckState(PVirtualNode node) { return Ready(node) ? node->CheckState : csUncheckedNormal; }

void TBaseVirtualTree::SetCheckState(PVirtualNode node, TCheckState state)
{
    if (!Ready(node) || node->CheckState == state || (node->States & vsDisabled))
        return;
    DoCheckClick(node, state);
}

TCheckState TBaseVirtualTree::ToggledState(PVirtualNode node) const
{
    if (node->CheckType == ctRadioButton)
        return csCheckedNormal;
    return IsChecked(node->CheckState) ? csUncheckedNormal : csCheckedNormal;
}

void TBaseVirtualTree::DoCheckClick(PVirtualNode node, TCheckState newState)
{
    if (node->CheckState == newState || (node->States & vsChecking))
        return;
    bool allowed = true;
    if (OnChecking)
        OnChecking(this, node, newState, allowed);
    if (!allowed || node->CheckState == newState)
        return;
    node->States |= vsChecking;
    node->CheckState = newState;
    if (node->CheckType == ctRadioButton && IsChecked(newState))
        for (const auto& n : nodes_)
            if (n.get() != node && n->CheckType == ctRadioButton)
                n->CheckState = csUncheckedNormal;
    node->States &= ~vsChecking;
    if (OnChecked)
        OnChecked(this, node);
}

// ---- focus and selection ----

void TBaseVirtualTree::FocusNodeAndColumn(PVirtualNode node, TColumnIndex column)
{
    if (node == focusedNode_ && column == focusedColumn_)
        return;
    bool allowed = true;
    if (OnFocusChanging)
        OnFocusChanging(this, focusedNode_, node, focusedColumn_, column, allowed);
    if (!allowed)
        return;
    focusedNode_ = node;
    focusedColumn_ = column;
    if (OnFocusChanged)
        OnFocusChanged(this, node, column);
}

void TBaseVirtualTree::SetFocusedNode(PVirtualNode node)
{
    if (node == root_.get())
        node = nullptr;
    Ready(node);
    TColumnIndex column = focusedColumn_;
    if (column == NoColumn)
        column = header_->MainColumn();
    FocusNodeAndColumn(node, column);
}

void TBaseVirtualTree::SetFocusedColumn(TColumnIndex column) { FocusNodeAndColumn(focusedNode_, column); }

void TBaseVirtualTree::SetSelected(PVirtualNode node, bool selected)
{
    if (!Ready(node) || node == root_.get() || Selected(node) == selected)
        return;
    if (selected) {
        if (!(options_->SelectionOptions & toMultiSelect))
            for (const auto& n : nodes_)
                if (n->States & vsSelected) {
                    n->States &= ~vsSelected;
                    --selectedCount_;
                }
        node->States |= vsSelected;
        ++selectedCount_;
    } else {
        node->States &= ~vsSelected;
        --selectedCount_;
    }
    if (OnChange)
        OnChange(this, node);
}

void TBaseVirtualTree::ClearSelection()
{
    if (selectedCount_ == 0)
        return;
    for (const auto& n : nodes_)
        n->States &= ~vsSelected;
    selectedCount_ = 0;
    if (OnChange)
        OnChange(this, nullptr);
}

void TBaseVirtualTree::SelectOnly(PVirtualNode node)
{
    bool changed = !Selected(node) || selectedCount_ != 1;
    if (!changed)
        return;
    for (const auto& n : nodes_)
        n->States &= ~vsSelected;
    node->States |= vsSelected;
    selectedCount_ = 1;
    if (OnChange)
        OnChange(this, node);
}

// ---- geometry ----

TRect TBaseVirtualTree::ClientRect() const
{
    int frame = borderStyle_ == bsSingle ? kFrameWidth : 0;
    int header = header_ && header_->Visible() ? header_->Height() : 0;
    int right = std::max(Width() - frame, frame);
    int bottom = std::max(Height() - frame, frame + header);
    return ::Rect(frame, std::min(frame + header, bottom), right, bottom);
}

int TBaseVirtualTree::NodeTop(PVirtualNode node) const
{
    int top = 0;
    for (const auto& n : nodes_) {
        if (n.get() == node)
            return top;
        top += static_cast<int>(n->NodeHeight);
    }
    return top;
}

int TBaseVirtualTree::TotalHeight() const
{
    int total = 0;
    for (const auto& n : nodes_)
        total += static_cast<int>(n->NodeHeight);
    return total;
}

void TBaseVirtualTree::SetDefaultNodeHeight(unsigned height)
{
    defaultNodeHeight_ = std::max(height, 1u);
    for (const auto& n : nodes_)
        n->NodeHeight = defaultNodeHeight_;
    ClampOffsets();
}

void TBaseVirtualTree::SetNodeHeight(PVirtualNode node, unsigned height)
{
    if (!node || node == root_.get())
        return;
    node->NodeHeight = height;
    ClampOffsets();
}

void TBaseVirtualTree::ClampOffsets()
{
    int minY = std::min(0, ClientHeight() - TotalHeight());
    offsetY_ = std::clamp(offsetY_, minY, 0);
    int contentWidth = header_->Columns()->Count() > 0 ? header_->Columns()->TotalWidth() : ClientWidth();
    int minX = std::min(0, ClientWidth() - contentWidth);
    offsetX_ = std::clamp(offsetX_, minX, 0);
}

void TBaseVirtualTree::SetOffsetX(int offset)
{
    offsetX_ = offset;
    ClampOffsets();
}

void TBaseVirtualTree::SetOffsetY(int offset)
{
    offsetY_ = offset;
    ClampOffsets();
}

bool TBaseVirtualTree::IsMainColumn(TColumnIndex column) const
{
    return header_->Columns()->Count() == 0 || column == header_->MainColumn();
}

void TBaseVirtualTree::ColumnExtent(TColumnIndex column, int& left, int& right) const
{
    TVirtualTreeColumns* columns = header_->Columns();
    if (columns->Count() == 0) {
        left = 0;
        right = ClientWidth();
        return;
    }
    if (column < 0 || column >= columns->Count()) {
        left = offsetX_;
        right = offsetX_ + columns->TotalWidth();
        return;
    }
    TVirtualTreeColumn* c = columns->Items(column);
    left = offsetX_ + c->Left();
    right = left + (c->Visible() ? c->Width() : 0);
}

TBaseVirtualTree::CellLayout TBaseVirtualTree::LayoutCell(PVirtualNode node, TColumnIndex column)
{
    CellLayout l;
    int left = 0, right = 0;
    ColumnExtent(column, left, right);
    int top = NodeTop(node) + offsetY_;
    int bottom = top + static_cast<int>(node->NodeHeight);
    l.cell = ::Rect(left, top, right, bottom);
    int x = left;
    bool main = IsMainColumn(column);
    if (main && (options_->PaintOptions & toShowRoot))
        x += static_cast<int>(indent_);
    x += margin_;
    if (main && ShowsCheckBox(node)) {
        int boxTop = top + (static_cast<int>(node->NodeHeight) - kCheckSlot) / 2;
        l.checkBox = ::Rect(x, boxTop, x + kCheckSlot, boxTop + kCheckSlot);
        x += kCheckSlot + kCheckSpacing;
    }
    l.contentLeft = x;
    int width = TextWidthOf(*Font(), CellText(node, column)) + 2 * textMargin_;
    TAlignment alignment = taLeftJustify;
    if (header_->Columns()->Count() > 0 && column >= 0 && column < header_->Columns()->Count())
        alignment = header_->Columns()->Items(column)->Alignment();
    int labelLeft = x;
    if (alignment == taRightJustify)
        labelLeft = std::max(x, right - margin_ - width);
    else if (alignment == taCenter)
        labelLeft = std::max(x, x + (right - margin_ - x - width) / 2);
    l.label = ::Rect(labelLeft, top, labelLeft + width, bottom);
    return l;
}

TRect TBaseVirtualTree::GetDisplayRect(PVirtualNode node, TColumnIndex column, bool textOnly, bool unclipped)
{
    if (!Ready(node) || node == root_.get())
        return TRect{};
    if (header_->Columns()->Count() == 0)
        column = NoColumn;
    CellLayout l = LayoutCell(node, column);
    if (!textOnly)
        return l.cell;
    TRect r = l.label;
    if (!unclipped) {
        r.Left = std::clamp(r.Left, l.cell.Left, l.cell.Right);
        r.Right = std::clamp(r.Right, r.Left, l.cell.Right);
    }
    return r;
}

bool TBaseVirtualTree::ScrollIntoView(PVirtualNode node, bool center, bool horizontally)
{
    if (!Ready(node) || node == root_.get())
        return false;
    int oldX = offsetX_, oldY = offsetY_;
    int top = NodeTop(node);
    int height = static_cast<int>(node->NodeHeight);
    int clientHeight = ClientHeight();
    if (center || (options_->SelectionOptions & toCenterScrollIntoView))
        offsetY_ = -(top - (clientHeight - height) / 2);
    else if (top + offsetY_ < 0)
        offsetY_ = -top;
    else if (top + height + offsetY_ > clientHeight)
        offsetY_ = clientHeight - (top + height);
    if (horizontally && header_->Columns()->Count() > 0) {
        TColumnIndex column = focusedColumn_ >= 0 ? focusedColumn_ : header_->MainColumn();
        TVirtualTreeColumn* c = header_->Columns()->Items(column);
        if (c->Left() + offsetX_ < 0)
            offsetX_ = -c->Left();
        else if (c->Left() + c->Width() + offsetX_ > ClientWidth())
            offsetX_ = ClientWidth() - (c->Left() + c->Width());
    }
    ClampOffsets();
    return offsetX_ != oldX || offsetY_ != oldY;
}

void TBaseVirtualTree::GetHitTestInfoAt(int x, int y, bool relative, THitInfo& hitInfo)
{
    if (!relative) {
        TPoint p = ScreenToClient(::Point(x, y));
        x = p.X;
        y = p.Y;
    }
    hitInfo = THitInfo{};
    hitInfo.HitPoint = ::Point(x, y);
    int clientWidth = ClientWidth(), clientHeight = ClientHeight();
    if (y < 0)
        hitInfo.HitPositions |= hiAbove;
    else if (y >= clientHeight)
        hitInfo.HitPositions |= hiBelow;
    if (x < 0)
        hitInfo.HitPositions |= hiToLeft;
    else if (x >= clientWidth)
        hitInfo.HitPositions |= hiToRight;
    if (hitInfo.HitPositions)
        return;

    bool hasColumns = header_->Columns()->Count() > 0;
    hitInfo.HitColumn = hasColumns ? header_->Columns()->ColumnFromPosition(x - offsetX_) : NoColumn;
    PVirtualNode node = nullptr;
    int top = offsetY_;
    for (const auto& n : nodes_) {
        int bottom = top + static_cast<int>(n->NodeHeight);
        if (y >= top && y < bottom) {
            node = n.get();
            break;
        }
        top = bottom;
    }
    if (!node) {
        hitInfo.HitPositions = hiNowhere;
        return;
    }
    hitInfo.HitNode = Ready(node);
    hitInfo.HitPositions = hiOnItem;
    if (hasColumns && hitInfo.HitColumn == NoColumn) {
        hitInfo.HitPositions |= hiOnItemRight;
        return;
    }
    CellLayout l = LayoutCell(node, hitInfo.HitColumn);
    TPoint p = ::Point(x, y);
    bool main = IsMainColumn(hitInfo.HitColumn);
    int indentEnd = l.cell.Left + (main && (options_->PaintOptions & toShowRoot) ? static_cast<int>(indent_) : 0);
    if (main && x < indentEnd)
        hitInfo.HitPositions |= hiOnItemIndent;
    else if (l.checkBox.Contains(p))
        hitInfo.HitPositions |= hiOnItemCheckbox;
    else if (x < l.label.Left)
        hitInfo.HitPositions |= hiOnItemLeft;
    else if (x < l.label.Right)
        hitInfo.HitPositions |= hiOnItemLabel;
    else
        hitInfo.HitPositions |= hiOnItemRight;
}

PVirtualNode TBaseVirtualTree::GetNodeAt(int x, int y)
{
    THitInfo hit;
    GetHitTestInfoAt(x, y, true, hit);
    return hit.HitNode;
}

// ---- input ----

void TBaseVirtualTree::HandleButtonDown(const TMessage& message, bool doubleClick)
{
    TPoint p = LParamToPoint(message.LParam);
    TShiftState shift = ShiftOfMouse(message.WParam);
    if (!Focused() && CanFocus())
        SetFocus();
    // Hit after the focus moved: another control's OnExit may have changed the tree.
    GetHitTestInfoAt(p.X, p.Y, true, pressHit_);
    leftDown_ = true;
    checkNode_ = nullptr;
    bool multi = options_->SelectionOptions & toMultiSelect;
    if (pressHit_.HitNode && (pressHit_.HitPositions & hiOnItemCheckbox) && CheckClickable(pressHit_.HitNode)) {
        checkNode_ = pressHit_.HitNode;
    } else if (pressHit_.HitNode) {
        TColumnIndex column = focusedColumn_;
        if ((options_->SelectionOptions & toExtendedFocus) && pressHit_.HitColumn > NoColumn)
            column = pressHit_.HitColumn;
        else if (column == NoColumn)
            column = header_->MainColumn();
        FocusNodeAndColumn(pressHit_.HitNode, column);
        // The focus handlers may have deleted the node.
        if (PVirtualNode node = pressHit_.HitNode) {
            if (multi && (shift & ssCtrl))
                SetSelected(node, !Selected(node));
            else
                SelectOnly(node);
        }
    } else if (!(multi && (shift & ssCtrl))) {
        ClearSelection();
    }
    if (doubleClick) {
        DblClick();
        if (pressHit_.HitNode && OnNodeDblClick) {
            THitInfo hit = pressHit_;
            OnNodeDblClick(this, hit);
        }
    }
    MouseDown(mbLeft, shift | ssLeft | (doubleClick ? ssDouble : 0), p.X, p.Y);
}

void TBaseVirtualTree::HandleButtonUp(const TMessage& message)
{
    TPoint p = LParamToPoint(message.LParam);
    TShiftState shift = ShiftOfMouse(message.WParam);
    bool wasDown = leftDown_;
    leftDown_ = false;
    if (PVirtualNode check = checkNode_) {
        checkNode_ = nullptr;
        THitInfo hit;
        GetHitTestInfoAt(p.X, p.Y, true, hit);
        if (hit.HitNode == check && (hit.HitPositions & hiOnItemCheckbox) && CheckClickable(check))
            DoCheckClick(check, ToggledState(check));
    }
    if (wasDown && pressHit_.HitNode) {
        THitInfo hit = pressHit_;
        pressHit_ = THitInfo{};
        if (OnNodeClick)
            OnNodeClick(this, hit);
    }
    pressHit_ = THitInfo{};
    MouseUp(mbLeft, shift, p.X, p.Y);
    if (wasDown && ::Rect(0, 0, ClientWidth(), ClientHeight()).Contains(p))
        Click();
}

void TBaseVirtualTree::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (EnabledInParents())
            HandleButtonDown(message, message.Msg == WM_LBUTTONDBLCLK);
        message.Result = 0;
        return;
    case WM_LBUTTONUP:
        if (EnabledInParents())
            HandleButtonUp(message);
        message.Result = 0;
        return;
    case WM_RBUTTONDOWN:
        if (EnabledInParents() && (options_->SelectionOptions & toRightClickSelect)) {
            TPoint p = LParamToPoint(message.LParam);
            if (PVirtualNode node = GetNodeAt(p.X, p.Y)) {
                FocusNodeAndColumn(node, focusedColumn_ == NoColumn ? header_->MainColumn() : focusedColumn_);
                if (Owns(node))
                    SelectOnly(node);
            }
        }
        break;
    default: break;
    }
    TCustomControl::WndProc(message);
}

void TBaseVirtualTree::MoveFocusByKey(PVirtualNode target)
{
    if (!target)
        return;
    FocusNodeAndColumn(target, focusedColumn_ == NoColumn ? header_->MainColumn() : focusedColumn_);
    if (focusedNode_ == target) {
        SelectOnly(target);
        ScrollIntoView(target, false);
    }
}

void TBaseVirtualTree::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    if (key == 0 || nodes_.empty())
        return;
    int page = std::max(ClientHeight() / static_cast<int>(defaultNodeHeight_) - 1, 1);
    PVirtualNode focused = focusedNode_;
    switch (key) {
    case VK_DOWN: MoveFocusByKey(focused ? GetNext(focused) : GetFirst()); break;
    case VK_UP: MoveFocusByKey(focused ? GetPrevious(focused) : GetFirst()); break;
    case VK_HOME: MoveFocusByKey(GetFirst()); break;
    case VK_END: MoveFocusByKey(GetLast()); break;
    case VK_NEXT:
    case VK_PRIOR: {
        PVirtualNode target = focused ? focused : GetFirst();
        for (int i = 0; i < page; ++i) {
            PVirtualNode next = key == VK_NEXT ? GetNext(target) : GetPrevious(target);
            if (!next)
                break;
            target = next;
        }
        MoveFocusByKey(target);
        break;
    }
    case VK_SPACE:
        if (focused && CheckClickable(focused))
            DoCheckClick(focused, ToggledState(focused));
        break;
    default: break;
    }
}

bool TBaseVirtualTree::DoMouseWheel(TShiftState shift, int delta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, delta, mousePos))
        return true;
    SetOffsetY(offsetY_ + delta * kWheelLines * static_cast<int>(defaultNodeHeight_) / kWheelDelta);
    return true;
}
