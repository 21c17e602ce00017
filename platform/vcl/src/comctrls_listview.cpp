// The list view: columns, items (stored or supplied by OnData), selection, scrolling, painting.
#include <algorithm>

#include "vcl/comctrls.h"
#include "vcl/forms.h"

namespace {

[[noreturn]] void IndexError(int index)
{
    throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

constexpr int LineScrollPixels = 8;

}  // namespace

// ---- TListColumn, TListColumns ----

void TListColumn::Changed()
{
    if (collection_)
        collection_->Changed();
}

void TListColumn::SetCaption(const String& caption)
{
    caption_ = caption;
    Changed();
}

int TListColumn::Width() const
{
    if (!autoSize_ || !collection_ || !collection_->Owner())
        return width_;
    int fixed = 0, autos = 0;
    for (int i = 0; i < collection_->Count(); ++i) {
        TListColumn* c = collection_->Items(i);
        if (c->autoSize_)
            ++autos;
        else
            fixed += c->width_;
    }
    return std::max(collection_->Owner()->ClientWidth() - fixed, 0) / std::max(autos, 1);
}

void TListColumn::SetWidth(int width)
{
    width_ = std::max(width, 0);
    Changed();
}

void TListColumn::SetAutoSize(bool on)
{
    if (on == autoSize_)
        return;
    if (!on)
        width_ = Width();
    autoSize_ = on;
    Changed();
}

void TListColumn::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Changed();
}

int TListColumn::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

TListColumns::~TListColumns() = default;






void TListColumns::Changed()
{
    if (owner_)
        owner_->Invalidate();
}

// ---- TListItem ----

TListItem::TListItem(TListItems* owner) : owner_(owner), subItems_(std::make_unique<TStringList>()) {}

TListItem::~TListItem() = default;

void TListItem::Reset(int index)
{
    caption_.clear();
    imageIndex_ = -1;
    subItems_->Clear();
    Data = nullptr;
    index_ = index;
}

void TListItem::SetCaption(const String& caption)
{
    caption_ = caption;
    // The shared item of an owner-data list is being filled for painting; that repaints nothing.
    if (owner_ && owner_->virtualItem_.get() != this)
        owner_->owner_->Invalidate();
}

void TListItem::SetImageIndex(int index)
{
    imageIndex_ = index;
    if (owner_ && owner_->virtualItem_.get() != this)
        owner_->owner_->Invalidate();
}

TCustomListView* TListItem::ListView() const { return owner_ ? owner_->owner_ : nullptr; }

bool TListItem::Selected() const
{
    TCustomListView* lv = ListView();
    return lv && index_ >= 0 && lv->selection_.count(index_);
}

void TListItem::SetSelected(bool on)
{
    if (TCustomListView* lv = ListView(); lv && index_ >= 0)
        lv->SetSelectedIndex(index_, on);
}

bool TListItem::Focused() const
{
    TCustomListView* lv = ListView();
    return lv && index_ >= 0 && lv->focusedIndex_ == index_;
}

void TListItem::SetFocused(bool on)
{
    TCustomListView* lv = ListView();
    if (!lv || index_ < 0)
        return;
    if (on)
        lv->focusedIndex_ = index_;
    else if (lv->focusedIndex_ == index_)
        lv->focusedIndex_ = -1;
    lv->Invalidate();
}

TRect TListItem::DisplayRect(TDisplayCode code) const
{
    TCustomListView* lv = ListView();
    return lv && index_ >= 0 ? lv->ItemRect(index_, code) : TRect{};
}

// ---- TListItems ----

TListItems::TListItems(TCustomListView* owner) : owner_(owner), virtualItem_(New<TListItem>(this)) {}

TListItems::~TListItems() = default;

int TListItems::Count() const { return owner_->ownerData_ ? virtualCount_ : static_cast<int>(items_.size()); }

void TListItems::SetCount(int count)
{
    if (!owner_->ownerData_)
        return;
    virtualCount_ = std::max(count, 0);
    Changed();
}

TListItem* TListItems::Item(int index)
{
    if (index < 0 || index >= Count())
        IndexError(index);
    if (!owner_->ownerData_)
        return items_[static_cast<std::size_t>(index)].get();
    TListItem* item = virtualItem_.get();
    item->Reset(index);
    if (owner_->OnData)
        owner_->OnData(owner_, item);
    return item;
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int index)
{
    if (owner_->ownerData_)
        throw EInvalidOperation("An owner-data list view keeps no items");
    index = std::clamp(index, 0, Count());
    TListItem* item = New<TListItem>(this);
    items_.insert(items_.begin() + index, TOwned<TListItem>(item));
    Renumber();
    // Selection and focus follow their items.
    std::set<int> moved;
    for (int s : owner_->selection_)
        moved.insert(s >= index ? s + 1 : s);
    owner_->selection_ = std::move(moved);
    if (owner_->focusedIndex_ >= index)
        ++owner_->focusedIndex_;
    Changed();
    return item;
}

void TListItems::Delete(int index)
{
    if (index < 0 || index >= Count())
        IndexError(index);
    if (!owner_->ownerData_) {
        items_.erase(items_.begin() + index);
        Renumber();
    } else {
        --virtualCount_;
    }
    std::set<int> moved;
    for (int s : owner_->selection_)
        if (s != index)
            moved.insert(s > index ? s - 1 : s);
    owner_->selection_ = std::move(moved);
    if (owner_->focusedIndex_ == index)
        owner_->focusedIndex_ = -1;
    else if (owner_->focusedIndex_ > index)
        --owner_->focusedIndex_;
    Changed();
}

void TListItems::Clear()
{
    items_.clear();
    virtualCount_ = 0;
    owner_->selection_.clear();
    owner_->focusedIndex_ = -1;
    Changed();
}

int TListItems::IndexOf(const TListItem* item) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

void TListItems::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        Changed();
}

void TListItems::Renumber()
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->index_ = static_cast<int>(i);
}

void TListItems::Changed()
{
    if (updateCount_ == 0)
        owner_->CountChanged();
}

// ---- TCustomListView ----

TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner),
      columns_(std::make_unique<TListColumns>(this)),
      items_(std::make_unique<TListItems>(this)),
      canvas_(std::make_unique<TCanvas>())
{
    SetBounds(0, 0, 250, 150);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomListView::~TCustomListView()
{
    if (smallImages_)
        smallImages_->RemoveFreeNotification(this);
}

void TCustomListView::SetViewStyle(TViewStyle style)
{
    viewStyle_ = style;
    Invalidate();
}

void TCustomListView::SetShowColumnHeaders(bool on)
{
    showColumnHeaders_ = on;
    ScrollTo(topIndex_, scrollX_);
    Invalidate();
}

void TCustomListView::SetSmallImages(TCustomImageList* images)
{
    if (smallImages_)
        smallImages_->RemoveFreeNotification(this);
    smallImages_ = images;
    if (images)
        images->FreeNotification(this);
    Invalidate();
}

void TCustomListView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == smallImages_) {
        smallImages_ = nullptr;
        if (!Destroying())
            Invalidate();
    }
}

void TCustomListView::SetOwnerData(bool on)
{
    if (on == ownerData_)
        return;
    // The list is made anew: the stored items go, an owner-data list starts empty.
    items_->items_.clear();
    items_->virtualCount_ = 0;
    ownerData_ = on;
    selection_.clear();
    focusedIndex_ = -1;
    topIndex_ = 0;
    Invalidate();
}

void TCustomListView::SetMultiSelect(bool on)
{
    multiSelect_ = on;
    if (!on && selection_.size() > 1) {
        int first = *selection_.begin();
        selection_ = {first};
        Invalidate();
    }
}

int TCustomListView::RowHeight() const
{
    return std::max(TextHeightOf(*Font()) + 4, smallImages_ ? smallImages_->Height() + 1 : 0);
}

int TCustomListView::HeaderHeight() const
{
    return viewStyle_ == vsReport && showColumnHeaders_ ? TextHeightOf(*Font()) + 4 : 0;
}

int TCustomListView::ContentWidth() const
{
    if (columns_->Count() == 0)
        return ClientWidth();
    int w = 0;
    for (int i = 0; i < columns_->Count(); ++i)
        w += columns_->Items(i)->Width();
    return w;
}

int TCustomListView::VisibleRowCount() const { return std::max(ClientHeight() - HeaderHeight(), 0) / RowHeight(); }

TRect TCustomListView::ItemRect(int index, TDisplayCode code) const
{
    int top = HeaderHeight() + (index - topIndex_) * RowHeight();
    int bottom = top + RowHeight();
    int left = -scrollX_;
    int firstColumn = columns_->Count() ? columns_->Items(0)->Width() : ContentWidth();
    int iconLeft = left + 2;
    int iconRight = iconLeft + (smallImages_ ? smallImages_->Width() : 0);
    switch (code) {
    case drIcon: return ::Rect(iconLeft, top, iconRight, bottom);
    case drLabel: return ::Rect(iconRight + 2, top, std::max(left + firstColumn, iconRight + 2), bottom);
    case drSelectBounds:
        return ::Rect(iconLeft, top, rowSelect_ ? left + ContentWidth() : std::max(left + firstColumn, iconLeft),
                      bottom);
    case drBounds:
    default: return ::Rect(left, top, left + ContentWidth(), bottom);
    }
}

int TCustomListView::IndexAt(int x, int y) const
{
    if (y < HeaderHeight() || y >= ClientHeight() || x < 0 || x >= ClientWidth())
        return -1;
    int row = (y - HeaderHeight()) / RowHeight() + topIndex_;
    if (row < 0 || row >= items_->Count())
        return -1;
    int left = -scrollX_;
    int right = left + (rowSelect_ || columns_->Count() == 0 ? ContentWidth() : columns_->Items(0)->Width());
    return x >= left && x < right ? row : -1;
}

TListItem* TCustomListView::GetItemAt(int x, int y)
{
    int index = IndexAt(x, y);
    return index >= 0 ? items_->Item(index) : nullptr;
}

TListItem* TCustomListView::TopItem() { return topIndex_ < items_->Count() ? items_->Item(topIndex_) : nullptr; }

TListItem* TCustomListView::Selected() { return selection_.empty() ? nullptr : items_->Item(*selection_.begin()); }

void TCustomListView::SetSelected(TListItem* item)
{
    selection_.clear();
    if (item && item->ListView() == this && item->Index() >= 0) {
        selection_.insert(item->Index());
        focusedIndex_ = item->Index();
    }
    Invalidate();
}

int TCustomListView::ItemIndex() const { return selection_.empty() ? -1 : *selection_.begin(); }

void TCustomListView::SetItemIndex(int index)
{
    selection_.clear();
    if (index >= 0 && index < items_->Count()) {
        selection_.insert(index);
        focusedIndex_ = index;
    }
    Invalidate();
}

void TCustomListView::ClearSelection()
{
    selection_.clear();
    Invalidate();
}

TListItem* TCustomListView::ItemFocused()
{
    return focusedIndex_ >= 0 && focusedIndex_ < items_->Count() ? items_->Item(focusedIndex_) : nullptr;
}

void TCustomListView::SetSelectedIndex(int index, bool on)
{
    if (index < 0 || index >= items_->Count())
        return;
    if (on) {
        if (!multiSelect_)
            selection_.clear();
        selection_.insert(index);
    } else {
        selection_.erase(index);
    }
    Invalidate();
}

void TCustomListView::ScrollTo(int topIndex, int scrollX)
{
    int maxTop = std::max(items_->Count() - VisibleRowCount(), 0);
    int maxX = std::max(ContentWidth() - ClientWidth(), 0);
    topIndex = std::clamp(topIndex, 0, maxTop);
    scrollX = std::clamp(scrollX, 0, maxX);
    if (topIndex == topIndex_ && scrollX == scrollX_)
        return;
    topIndex_ = topIndex;
    scrollX_ = scrollX;
    Invalidate();
}

void TCustomListView::Scroll(int dx, int dy) { ScrollTo(topIndex_ + dy / RowHeight(), scrollX_ + dx); }

void TCustomListView::EnsureVisible(int index)
{
    int top = topIndex_;
    if (index < top)
        top = index;
    else if (index >= top + std::max(VisibleRowCount(), 1))
        top = index - std::max(VisibleRowCount(), 1) + 1;
    ScrollTo(top, scrollX_);
}

void TCustomListView::CountChanged()
{
    int count = items_->Count();
    std::erase_if(selection_, [count](int s) { return s >= count; });
    if (focusedIndex_ >= count)
        focusedIndex_ = -1;
    int top = topIndex_;
    ScrollTo(top, scrollX_);
    Invalidate();
}

void TCustomListView::Repaint()
{
    if (painting_ || !canvas_)
        return;
    painting_ = true;
    TCanvas* c = canvas_.get();
    c->ClearOperations();
    c->Font()->Assign(Font());
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(::Rect(0, 0, ClientWidth(), ClientHeight()));
    try {
        if (int h = HeaderHeight()) {
            int x = -scrollX_;
            for (int i = 0; i < columns_->Count(); ++i) {
                TListColumn* col = columns_->Items(i);
                c->Brush()->SetColor(clBtnFace);
                c->FillRect(::Rect(x, 0, x + col->Width(), h));
                c->TextOut(x + 4, (h - c->TextHeight(col->Caption())) / 2, col->Caption());
                x += col->Width();
            }
        }
        int rowHeight = RowHeight();
        for (int i = topIndex_; i < items_->Count(); ++i) {
            TRect bounds = ItemRect(i, drBounds);
            if (bounds.Top >= ClientHeight())
                break;
            TListItem* item = items_->Item(i);
            bool selected = selection_.count(i) > 0;
            TCustomDrawState state = 0;
            if (selected)
                state |= cdsSelected;
            if (i == focusedIndex_)
                state |= cdsFocused;
            if (!EnabledInParents())
                state |= cdsDisabled;
            c->Font()->Assign(Font());
            c->Brush()->SetColor(selected && (Focused() || !hideSelection_) ? clHighlight : Color());
            c->Brush()->SetStyle(bsSolid);
            bool defaultDraw = true;
            if (OnCustomDrawItem)
                OnCustomDrawItem(this, item, state, defaultDraw);
            if (!defaultDraw)
                continue;
            c->FillRect(ItemRect(i, drSelectBounds));
            if (smallImages_ && item->ImageIndex() >= 0) {
                TRect icon = ItemRect(i, drIcon);
                smallImages_->Draw(c, icon.Left, icon.Top + (rowHeight - smallImages_->Height()) / 2,
                                   item->ImageIndex(), EnabledInParents());
            }
            TRect label = ItemRect(i, drLabel);
            int textTop = bounds.Top + (rowHeight - c->TextHeight(item->Caption())) / 2;
            c->TextOut(label.Left + 2, textTop, item->Caption());
            int x = bounds.Left + (columns_->Count() ? columns_->Items(0)->Width() : 0);
            for (int col = 1; col < columns_->Count() && col - 1 < item->SubItems()->Count(); ++col) {
                c->TextOut(x + 4, textTop, item->SubItems()->Get(col - 1));
                x += columns_->Items(col)->Width();
            }
        }
    } catch (const std::exception& e) {
        painting_ = false;
        if (Application)
            Application->HandleException(this, e);
        return;
    }
    painting_ = false;
}

void TCustomListView::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_PAINT: Repaint(); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        if (!EnabledInParents())
            return;
        TPoint p = LParamToPoint(message.LParam);
        int index = IndexAt(p.X, p.Y);
        bool toggle = message.Msg != WM_RBUTTONDOWN && multiSelect_ && (message.WParam & 0x0008 /* MK_CONTROL */);
        if (index < 0) {
            if (message.Msg != WM_RBUTTONDOWN && !toggle && !selection_.empty())
                ClearSelection();
        } else if (toggle) {
            SetSelectedIndex(index, !selection_.count(index));
            focusedIndex_ = index;
        } else if (message.Msg != WM_RBUTTONDOWN || !selection_.count(index)) {
            SetItemIndex(index);
        }
        if (CanFocus() && !Focused())
            SetFocus();
        break;
    }
    case WM_VSCROLL: {
        int visible = std::max(VisibleRowCount(), 1);
        switch (LOWORD(message.WParam)) {
        case SB_TOP: ScrollTo(0, scrollX_); break;
        case SB_BOTTOM: ScrollTo(items_->Count(), scrollX_); break;
        case SB_LINEUP: ScrollTo(topIndex_ - 1, scrollX_); break;
        case SB_LINEDOWN: ScrollTo(topIndex_ + 1, scrollX_); break;
        case SB_PAGEUP: ScrollTo(topIndex_ - visible, scrollX_); break;
        case SB_PAGEDOWN: ScrollTo(topIndex_ + visible, scrollX_); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: ScrollTo(HIWORD(message.WParam), scrollX_); break;
        default: break;
        }
        message.Result = 0;
        return;
    }
    case WM_HSCROLL: {
        // SB_LEFT and SB_RIGHT share their numbers with SB_TOP and SB_BOTTOM.
        switch (LOWORD(message.WParam)) {
        case SB_TOP: ScrollTo(topIndex_, 0); break;
        case SB_BOTTOM: ScrollTo(topIndex_, ContentWidth()); break;
        case SB_LINEUP: ScrollTo(topIndex_, scrollX_ - LineScrollPixels); break;
        case SB_LINEDOWN: ScrollTo(topIndex_, scrollX_ + LineScrollPixels); break;
        case SB_PAGEUP: ScrollTo(topIndex_, scrollX_ - ClientWidth()); break;
        case SB_PAGEDOWN: ScrollTo(topIndex_, scrollX_ + ClientWidth()); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: ScrollTo(topIndex_, HIWORD(message.WParam)); break;
        default: break;
        }
        message.Result = 0;
        return;
    }
    default: break;
    }
    TWinControl::WndProc(message);
}

void TCustomListView::KeyDown(WORD& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    int count = items_->Count();
    if (!key || count == 0)
        return;
    int current = focusedIndex_ >= 0 ? focusedIndex_ : ItemIndex();
    int page = std::max(VisibleRowCount() - 1, 1);
    int target = -1;
    switch (key) {
    case VK_UP: target = current < 0 ? 0 : std::max(current - 1, 0); break;
    case VK_DOWN: target = current < 0 ? 0 : std::min(current + 1, count - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_PRIOR: target = std::max(current - page, 0); break;
    case VK_NEXT: target = std::min(std::max(current, 0) + page, count - 1); break;
    default: return;
    }
    SetItemIndex(target);
    EnsureVisible(target);
}
