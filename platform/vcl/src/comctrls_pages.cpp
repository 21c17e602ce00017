// Page control with its tab sheets, and the tab set.
#include <algorithm>

#include "vcl/comctrls.h"

// ---- TTabSheet ----

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner)
{
    // A sheet shows only while it is the active page, and fills its page control's page area.
    SetVisible(false);
    SetAlign(alClient);
}

TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* pageControl)
{
    if (pageControl == pageControl_)
        return;
    if (pageControl_)
        pageControl_->RemovePage(this);
    TWinControl::SetParent(pageControl);
    if (pageControl)
        pageControl->InsertPage(this);
}

void TTabSheet::SetParent(TWinControl* parent)
{
    if (auto* pc = dynamic_cast<TPageControl*>(parent)) {
        SetPageControl(pc);
        return;
    }
    if (pageControl_)
        pageControl_->RemovePage(this);
    TWinControl::SetParent(parent);
}

int TTabSheet::PageIndex() const
{
    if (!pageControl_)
        return -1;
    auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index)
{
    if (pageControl_)
        pageControl_->MovePage(this, index);
}

int TTabSheet::TabIndex() const
{
    if (!pageControl_ || !tabVisible_)
        return -1;
    int n = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this)
            return n;
        if (p->tabVisible_)
            ++n;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool visible)
{
    if (visible == tabVisible_)
        return;
    int former = TabIndex();
    tabVisible_ = visible;
    if (pageControl_)
        pageControl_->TabVisibilityChanged(this, former);
}

// ---- TCustomTabControl ----

TCustomTabControl::TCustomTabControl(TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

TCustomTabControl::~TCustomTabControl()
{
    if (images_)
        images_->RemoveFreeNotification(this);
}

void TCustomTabControl::SetImages(TCustomImageList* images)
{
    if (images_)
        images_->RemoveFreeNotification(this);
    images_ = images;
    if (images_)
        images_->FreeNotification(this);
    AlignControls();
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == images_) {
        images_ = nullptr;
        AlignControls();
    }
}

void TCustomTabControl::SetTabHeight(int height)
{
    tabHeight_ = std::max(height, 0);
    AlignControls();
}

void TCustomTabControl::SetTabWidth(int width)
{
    tabWidth_ = std::max(width, 0);
    AlignControls();
}

int TCustomTabControl::RowHeight() const { return tabHeight_ ? tabHeight_ : TextHeightOf(*Font()) + 8; }

TRect TCustomTabControl::TabRect(int index) const
{
    if (index < 0 || index >= TabCount())
        return TRect{};
    int x = 2;
    for (int i = 0;; ++i) {
        int w = tabWidth_;
        if (!w) {
            w = TextWidthOf(*Font(), TabCaption(i)) + 12;
            if (images_)
                w += images_->Width() + 3;
        }
        if (i == index)
            return ::Rect(x, 2, x + w, 2 + RowHeight());
        x += w;
    }
}

int TCustomTabControl::IndexOfTabAt(int x, int y) const
{
    for (int i = 0; i < TabCount(); ++i)
        if (TabRect(i).Contains(Point(x, y)))
            return i;
    return -1;
}

TRect TCustomTabControl::DisplayRect() const
{
    int top = TabCount() > 0 ? RowHeight() + 3 : 4;
    return ::Rect(4, top, std::max(Width() - 4, 4), std::max(Height() - 4, top));
}

bool TCustomTabControl::CanChange()
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomTabControl::WndProc(TMessage& message)
{
    if (message.Msg == WM_LBUTTONDOWN && EnabledInParents()) {
        TPoint p = LParamToPoint(message.LParam);
        int tab = IndexOfTabAt(p.X, p.Y);
        if (tab >= 0)
            SelectTab(tab);
    }
    TWinControl::WndProc(message);
}

// ---- TPageControl ----

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

TPageControl::~TPageControl()
{
    // The sheets are freed as children after this; they must not come back to the pages list.
    for (TTabSheet* p : pages_)
        p->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const
{
    if (index < 0 || index >= PageCount())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return pages_[static_cast<std::size_t>(index)];
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index)
{
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    if (page && page->pageControl_ != this)
        return;
    if (page == activePage_)
        return;
    TTabSheet* old = activePage_;
    activePage_ = page;
    if (page) {
        page->SetBounds(DisplayRect().Left, DisplayRect().Top, DisplayRect().Width(), DisplayRect().Height());
        page->BringToFront();
        page->SetVisible(true);
        if (page->OnShow)
            page->OnShow(page);
    }
    if (old) {
        old->SetVisible(false);
        if (old->OnHide)
            old->OnHide(old);
    }
}

int TPageControl::TabCount() const
{
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(), [](TTabSheet* p) { return p->tabVisible_; }));
}

TTabSheet* TPageControl::TabPage(int tabIndex) const
{
    int n = 0;
    for (TTabSheet* p : pages_)
        if (p->tabVisible_ && n++ == tabIndex)
            return p;
    return nullptr;
}

String TPageControl::TabCaption(int index) const
{
    TTabSheet* p = TabPage(index);
    return p ? p->Caption() : String();
}

bool TPageControl::SelectTab(int index)
{
    TTabSheet* page = TabPage(index);
    if (!page || page == activePage_ || !CanChange())
        return false;
    SetActivePage(page);
    Change();
    return true;
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const
{
    int count = PageCount();
    if (count == 0)
        return nullptr;
    auto it = std::find(pages_.begin(), pages_.end(), current);
    int start = it == pages_.end() ? (goForward ? count - 1 : 0) : static_cast<int>(it - pages_.begin());
    int i = start;
    do {
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TTabSheet* p = pages_[static_cast<std::size_t>(i)];
        if (!checkTabVisible || p->tabVisible_)
            return p;
    } while (i != start);
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible)
{
    TTabSheet* page = FindNextPage(activePage_, goForward, checkTabVisible);
    if (page && page != activePage_ && CanChange()) {
        SetActivePage(page);
        Change();
    }
}

void TPageControl::AlignControls()
{
    TRect r = DisplayRect();
    for (TTabSheet* p : pages_)
        p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    TWinControl::AlignControls();
}

void TPageControl::InsertPage(TTabSheet* page)
{
    pages_.push_back(page);
    page->pageControl_ = this;
    AlignControls();
    // The first shown tab of a page control without an active page is selected.
    if (!activePage_ && page->tabVisible_)
        SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    bool wasActive = page == activePage_;
    TTabSheet* next = wasActive ? FindNextPage(page, true, true) : nullptr;
    if (next == page)
        next = nullptr;
    pages_.erase(it);
    page->pageControl_ = nullptr;
    if (wasActive) {
        activePage_ = nullptr;
        if (!Destroying())
            SetActivePage(next);
    }
    AlignControls();
}

void TPageControl::MovePage(TTabSheet* page, int index)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    pages_.erase(it);
    index = std::clamp(index, 0, PageCount());
    pages_.insert(pages_.begin() + index, page);
}

void TPageControl::TabVisibilityChanged(TTabSheet* page, int formerTabIndex)
{
    AlignControls();
    if (page->tabVisible_) {
        if (!activePage_)
            SetActivePage(page);
        return;
    }
    // A hidden tab hands the selection to the tab now in its place, else the last one.
    if (page == activePage_) {
        int count = TabCount();
        SetActivePage(count == 0 ? nullptr : TabPage(std::min(formerTabIndex, count - 1)));
    }
}

// ---- TCustomTabSet ----

TCustomTabSet::TCustomTabSet(TComponent* owner) : TCustomControl(owner), tabs_(std::make_unique<TStringList>())
{
    SetBounds(0, 0, 185, 21);
    tabs_->OnChange = [this](TObject*) {
        if (tabIndex_ >= tabs_->Count())
            tabIndex_ = tabs_->Count() - 1;
        Invalidate();
    };
}

TCustomTabSet::~TCustomTabSet() { tabs_->OnChange = nullptr; }

void TCustomTabSet::SetTabIndex(int index)
{
    if (index == tabIndex_)
        return;
    if (index < -1 || index >= tabs_->Count())
        throw EListError("Tab index out of bounds");
    bool allow = true;
    if (OnChange)
        OnChange(this, index, allow);
    if (!allow)
        return;
    tabIndex_ = index;
    Invalidate();
    Click();
}

void TCustomTabSet::SetBackgroundColor(TColor color)
{
    backgroundColor_ = color;
    Invalidate();
}

void TCustomTabSet::SetSelectedColor(TColor color)
{
    selectedColor_ = color;
    Invalidate();
}

void TCustomTabSet::SetUnselectedColor(TColor color)
{
    unselectedColor_ = color;
    Invalidate();
}

void TCustomTabSet::SetTabHeight(int height)
{
    tabHeight_ = std::max(height, 0);
    Invalidate();
}

void TCustomTabSet::SetStartMargin(int margin)
{
    startMargin_ = std::max(margin, 0);
    Invalidate();
}

TRect TCustomTabSet::ItemRect(int index) const
{
    if (index < 0 || index >= tabs_->Count())
        return TRect{};
    int x = startMargin_;
    for (int i = 0; i < index; ++i)
        x += TextWidthOf(*Font(), tabs_->Get(i)) + 10;
    return ::Rect(x, 0, x + TextWidthOf(*Font(), tabs_->Get(index)) + 10, tabHeight_);
}

int TCustomTabSet::ItemAtPos(int x, int y) const
{
    for (int i = 0; i < tabs_->Count(); ++i)
        if (ItemRect(i).Contains(Point(x, y)))
            return i;
    return -1;
}

void TCustomTabSet::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetColor(backgroundColor_);
    c->FillRect(::Rect(0, 0, Width(), Height()));
    for (int i = 0; i < tabs_->Count(); ++i) {
        TRect r = ItemRect(i);
        c->Brush()->SetColor(i == tabIndex_ ? selectedColor_ : unselectedColor_);
        c->Rectangle(r);
        c->TextOut(r.Left + 5, r.Top + (r.Height() - c->TextHeight(tabs_->Get(i))) / 2, tabs_->Get(i));
    }
}

void TCustomTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        int tab = ItemAtPos(x, y);
        if (tab >= 0)
            SetTabIndex(tab);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}
