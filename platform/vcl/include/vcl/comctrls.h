// The common controls: page control with tab sheets, tab set, status bar, tool bar with tool
// buttons, header control, list view, rich edit, progress bar and the animation control.
//
// How a user acts on them (window messages to the control's window, points in client
// coordinates via PointToLParam):
// - page control / tab set: WM_LBUTTONDOWN on a tab (TabRect / ItemRect) selects it;
// - tool bar: WM_LBUTTONDOWN + WM_LBUTTONUP on the bar's window at a point of a button reach that
//   button (the bar hands mouse messages to the button under the point); on a drop-down button
//   the rightmost DropDownArrowWidth pixels are the arrow, which opens the DropdownMenu instead
//   of clicking;
// - header control: a click on a section fires OnSectionClick;
// - list view: WM_LBUTTONDOWN selects the row under the point (an empty place clears the
//   selection), WM_LBUTTONUP raises OnMouseUp; WM_KEYDOWN with the arrow, Home, End, Page keys
//   moves the selection after OnKeyDown (a key set to 0 there does not act); WM_VSCROLL and
//   WM_HSCROLL scroll (SB_TOP is the first row, SB_LEFT the left edge);
// - rich edit: as the memo it is (vcl/stdctrls.h).
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "vcl/controls.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

class TCustomImageList;
class TPageControl;

// ---- page control ----

class TTabSheet : public TWinControl {
    KYV_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return pageControl_; }
    // Makes the sheet a page of the page control (its parent), or takes it out (null).
    void SetPageControl(TPageControl* pageControl);
    // A page control as the parent takes the sheet as its last page.
    void SetParent(TWinControl* parent) override;

    // Position among the page control's pages; -1 without a page control.
    int PageIndex() const;
    void SetPageIndex(int index);
    // Position among the shown tabs; -1 when the tab is hidden or there is no page control.
    int TabIndex() const;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; }

    // The sheet became the active page, or stopped being it.
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    int imageIndex_ = -1;
};

using TTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;

class TCustomTabControl : public TWinControl {
    KYV_CLASS(TCustomTabControl, TWinControl)
public:
    explicit TCustomTabControl(TComponent* owner);
    ~TCustomTabControl() override;

    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    // 0: each tab as high as its text needs.
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int height);
    // 0: each tab as wide as its caption needs.
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int width);

    // The shown tabs, in order.
    virtual int TabCount() const { return 0; }
    // Where tab `index` lies (client coordinates); empty for no such tab.
    TRect TabRect(int index) const;
    // The tab under a point, -1 for none.
    int IndexOfTabAt(int x, int y) const;
    // The area the pages fill.
    TRect DisplayRect() const;

    // A user's change of tab: OnChanging may refuse it, OnChange follows it.
    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    virtual String TabCaption(int index) const
    {
        (void)index;
        return String();
    }
    // The user picked a tab; answers whether it changed.
    virtual bool SelectTab(int index)
    {
        (void)index;
        return false;
    }
    bool CanChange();
    void Change();
    void WndProc(TMessage& message) override;
    void AdjustClientRect(TRect& rect) const override { rect = DisplayRect(); }
    void Notification(TComponent* component, TOperation operation) override;
    int RowHeight() const;

private:
    TCustomImageList* images_ = nullptr;
    int tabHeight_ = 0;
    int tabWidth_ = 0;
};

class TPageControl : public TCustomTabControl {
    KYV_CLASS(TPageControl, TCustomTabControl)
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const;
    // Setting the active page in code fires neither OnChanging nor OnChange. A page of another
    // page control is ignored.
    TTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* page);
    // -1 without an active page; an index out of range leaves no page active.
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // Position of the active page among the shown tabs, -1 when its tab is hidden.
    int TabIndex() const { return activePage_ ? activePage_->TabIndex() : -1; }

    // The page after (or before) `current`, wrapping around; with checkTabVisible only pages
    // with a shown tab. Null when there is none.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    // Activates the next page as a user would (OnChanging, OnChange).
    void SelectNextPage(bool goForward, bool checkTabVisible = true);

    int TabCount() const override;
    void AlignControls() override;

protected:
    String TabCaption(int index) const override;
    bool SelectTab(int index) override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int index);
    void TabVisibilityChanged(TTabSheet* page, int formerTabIndex);
    TTabSheet* TabPage(int tabIndex) const;

    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
};

// ---- tab set ----

using TTabChangeEvent = std::function<void(TObject* sender, int newTab, bool& allowChange)>;

// A row of tabs without pages, along the bottom of what it serves.
class TCustomTabSet : public TCustomControl {
    KYV_CLASS(TCustomTabSet, TCustomControl)
public:
    explicit TCustomTabSet(TComponent* owner);
    ~TCustomTabSet() override;

    TStrings* Tabs() const { return tabs_.get(); }
    int TabIndex() const { return tabIndex_; }
    // Also in code: OnChange may refuse, then OnClick. Raises EListError out of range.
    void SetTabIndex(int index);
    TColor BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(TColor color);
    TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor color);
    TColor UnselectedColor() const { return unselectedColor_; }
    void SetUnselectedColor(TColor color);
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int height);
    int StartMargin() const { return startMargin_; }
    void SetStartMargin(int margin);

    TRect ItemRect(int index) const;
    // The tab under a point, -1 for none.
    int ItemAtPos(int x, int y) const;

    TTabChangeEvent OnChange;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    std::unique_ptr<TStringList> tabs_;
    int tabIndex_ = -1;
    TColor backgroundColor_ = clBtnFace;
    TColor selectedColor_ = clBtnFace;
    TColor unselectedColor_ = clWindow;
    int tabHeight_ = 20;
    int startMargin_ = 5;
};

class TTabSet : public TCustomTabSet {
    KYV_CLASS(TTabSet, TCustomTabSet)
public:
    using TCustomTabSet::TCustomTabSet;
};

// ---- status bar ----

class TCustomStatusBar;
class TStatusBar;
class TStatusPanels;

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusPanel : public TPersistent {
    KYV_CLASS(TStatusPanel, TPersistent)
public:
    explicit TStatusPanel(TStatusPanels* collection) : collection_(collection) {}

    const String& Text() const { return text_; }
    // Repaints the status bar at once (an owner-drawn panel is drawn again).
    void SetText(const String& text);
    int Width() const { return width_; }
    void SetWidth(int width);
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle style);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel bevel);
    int Index() const;
    TStatusPanels* Collection() const { return collection_; }
    void Assign(TPersistent* source) override;

private:
    void Changed();
    TStatusPanels* collection_;
    String text_;
    int width_ = 50;
    TStatusPanelStyle style_ = psText;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelBevel bevel_ = pbLowered;
};

class TStatusPanels : public TOwnedCollection<TStatusPanel, TStatusPanels> {
    KYV_CLASS(TStatusPanels, TPersistent)
public:
    explicit TStatusPanels(TCustomStatusBar* statusBar) : statusBar_(statusBar) {}
    ~TStatusPanels() override;

    // Changes between these repaint once, at the end.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    TCustomStatusBar* StatusBar() const { return statusBar_; }

protected:
    void Changed() override;

private:
    friend class TStatusPanel;
    TCustomStatusBar* statusBar_;
    int updateCount_ = 0;
    bool changed_ = false;
};

class TCustomStatusBar : public TWinControl {
    KYV_CLASS(TCustomStatusBar, TWinControl)
public:
    explicit TCustomStatusBar(TComponent* owner);
    ~TCustomStatusBar() override;

    TStatusPanels* Panels() const { return panels_.get(); }
    // One panel showing SimpleText instead of the panels.
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool on);
    const String& SimpleText() const { return simpleText_; }
    void SetSimpleText(const String& text);
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool on) { sizeGrip_ = on; }

    // The canvas owner-drawn panels are drawn on; its record is that of the last paint.
    TCanvas* Canvas() const { return canvas_.get(); }
    // Where panel `index` lies: the panels side by side from the left, each its Width wide, the
    // last one to the right edge; from 2 pixels below the top to the bottom.
    TRect PanelRect(int index) const;
    // Paints at once: text panels show their text, owner-drawn panels are drawn by DrawPanel.
    void Repaint() override;

protected:
    // An owner-drawn panel is to be drawn; the canvas has the bar's font and a clBtnFace brush.
    virtual void DrawPanel(TStatusPanel* panel, const TRect& rect) { (void)panel, (void)rect; }
    void WndProc(TMessage& message) override;

private:
    std::unique_ptr<TStatusPanels> panels_;
    std::unique_ptr<TCanvas> canvas_;
    bool simplePanel_ = false;
    String simpleText_;
    bool sizeGrip_ = true;
    bool painting_ = false;
};

using TDrawPanelEvent = std::function<void(TStatusBar* statusBar, TStatusPanel* panel, const TRect& rect)>;

class TStatusBar : public TCustomStatusBar {
    KYV_CLASS(TStatusBar, TCustomStatusBar)
public:
    using TCustomStatusBar::TCustomStatusBar;
    TDrawPanelEvent OnDrawPanel;

protected:
    void DrawPanel(TStatusPanel* panel, const TRect& rect) override;
};

// ---- tool bar ----

class TToolBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TGraphicControl {
    KYV_CLASS(TToolButton, TGraphicControl)
public:
    // The arrow part of a drop-down button, at its right edge.
    static constexpr int DropDownArrowWidth = 15;

    explicit TToolButton(TComponent* owner);
    ~TToolButton() override;

    // A tool bar as the parent takes the button as its last button.
    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void SetCaption(const String& caption) override;
    void SetEnabled(bool enabled) override;
    void SetAutoSize(bool on) override;

    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle style);
    TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu* menu);
    // A check button's state; within a group of adjacent Grouped check buttons one at most is down.
    bool Down() const { return down_; }
    void SetDown(bool down);
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool on) { grouped_ = on; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool on) { allowAllUp_ = on; }
    // Position among its tool bar's buttons, -1 without a tool bar.
    int Index() const;
    TToolBar* ToolBar() const { return toolBar_; }

    // Opens the drop-down menu below the button; answers whether there was one.
    bool CheckMenuDropdown();

protected:
    void WndProc(TMessage& message) override;
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TToolBar;
    void Rearrange();
    void SetDownState(bool down);
    TToolBar* toolBar_ = nullptr;
    int imageIndex_ = -1;
    TToolButtonStyle style_ = tbsButton;
    TPopupMenu* dropdownMenu_ = nullptr;
    bool down_ = false;
    bool grouped_ = false;
    bool allowAllUp_ = false;
    bool buttonPressed_ = false;
    bool placing_ = false;
};

enum TTBDrawingStyle { dsNormal, dsGradient };

// Lays its buttons out side by side from Indent, wrapping to a new row of ButtonHeight when
// Wrapable and a button would pass the right edge. Tool buttons are ButtonWidth wide, or with
// ShowCaptions as wide as the longest caption needs if that is more (a drop-down one
// DropDownArrowWidth more; an AutoSize one fits its own caption and image; separators keep their
// own width) and ButtonHeight high; other controls keep their size.
// AutoSize fits the bar's height (its width when aligned left or right) to the buttons.
class TToolBar : public TWinControl {
    KYV_CLASS(TToolBar, TWinControl)
public:
    explicit TToolBar(TComponent* owner);
    ~TToolBar() override;

    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int height);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int width);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    TCustomImageList* DisabledImages() const { return disabledImages_; }
    void SetDisabledImages(TCustomImageList* images);
    TCustomImageList* HotImages() const { return hotImages_; }
    void SetHotImages(TCustomImageList* images);
    // The tool buttons in their order (other controls on the bar are laid out, not counted).
    int ButtonCount() const;
    TToolButton* Buttons(int index) const;
    int Indent() const { return indent_; }
    void SetIndent(int indent);
    // Captions to the right of the images instead of below them.
    bool List() const { return list_; }
    void SetList(bool on);
    bool Wrapable() const { return wrapable_; }
    void SetWrapable(bool on);
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool on);
    bool Flat() const { return flat_; }
    void SetFlat(bool on) { flat_ = on; }
    TTBDrawingStyle DrawingStyle() const { return drawingStyle_; }
    void SetDrawingStyle(TTBDrawingStyle style) { drawingStyle_ = style; }
    TColor GradientStartColor() const { return gradientStartColor_; }
    void SetGradientStartColor(TColor color) { gradientStartColor_ = color; }
    TColor GradientEndColor() const { return gradientEndColor_; }
    void SetGradientEndColor(TColor color) { gradientEndColor_ = color; }
    void SetAutoSize(bool on) override;

    void AlignControls() override;
    // Paints the buttons at once.
    void Repaint() override;

protected:
    void WndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TToolButton;
    // Takes in the controls placed on the bar since the last layout, then lays them all out.
    void ArrangeButtons();
    void SyncButtons() const;
    bool HasChild(const TControl* control) const;
    void RemoveButton(TControl* control);
    int WidthOf(TControl* control) const;
    // What a button needs for its image and caption.
    int FitWidth(const TToolButton* button) const;
    TControl* ControlAt(TPoint p) const;
    void SetImageList(TCustomImageList*& slot, TCustomImageList* images);

    mutable std::vector<TControl*> buttons_;
    int buttonHeight_ = 22;
    int buttonWidth_ = 23;
    TCustomImageList* images_ = nullptr;
    TCustomImageList* disabledImages_ = nullptr;
    TCustomImageList* hotImages_ = nullptr;
    int indent_ = 0;
    bool list_ = false;
    bool wrapable_ = true;
    bool showCaptions_ = false;
    bool flat_ = false;
    TTBDrawingStyle drawingStyle_ = dsNormal;
    TColor gradientStartColor_ = clWindow;
    TColor gradientEndColor_ = clBtnFace;
    bool arranging_ = false;
    int sharedWidth_ = 23;
    TControl* mouseTarget_ = nullptr;
};

// ---- header control ----

class THeaderSections;
class TCustomHeaderControl;
class THeaderControl;

class THeaderSection : public TPersistent {
    KYV_CLASS(THeaderSection, TPersistent)
public:
    explicit THeaderSection(THeaderSections* collection) : collection_(collection) {}

    const String& Text() const { return text_; }
    void SetText(const String& text);
    // Kept between MinWidth and MaxWidth.
    int Width() const { return width_; }
    void SetWidth(int width);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int width);
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int width);
    // The sum of the widths of the sections before it.
    int Left() const;
    int Right() const { return Left() + width_; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool AllowClick() const { return allowClick_; }
    void SetAllowClick(bool on) { allowClick_ = on; }
    int Index() const;
    THeaderSections* Collection() const { return collection_; }

private:
    void Changed();
    THeaderSections* collection_;
    String text_;
    int width_ = 50;
    int minWidth_ = 0;
    int maxWidth_ = 10000;
    TAlignment alignment_ = taLeftJustify;
    bool allowClick_ = true;
};

class THeaderSections : public TOwnedCollection<THeaderSection, THeaderSections> {
    KYV_CLASS(THeaderSections, TPersistent)
public:
    explicit THeaderSections(TCustomHeaderControl* header) : header_(header) {}
    ~THeaderSections() override;
    TCustomHeaderControl* Owner() const { return header_; }

protected:
    void Changed() override;

private:
    friend class THeaderSection;
    TCustomHeaderControl* header_;
};

using TSectionNotifyEvent = std::function<void(THeaderControl* headerControl, THeaderSection* section)>;

class TCustomHeaderControl : public TWinControl {
    KYV_CLASS(TCustomHeaderControl, TWinControl)
public:
    explicit TCustomHeaderControl(TComponent* owner);
    ~TCustomHeaderControl() override;

    THeaderSections* Sections() const { return sections_.get(); }
    // Space kept inside the control's edge.
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    TCanvas* Canvas() const { return canvas_.get(); }
    // The section under a point (client x), null for none.
    THeaderSection* SectionAt(int x) const;
    // Paints the sections at once: each one's frame and text.
    void Repaint() override;

protected:
    void AdjustClientRect(TRect& rect) const override;
    virtual void SectionClick(THeaderSection* section) { (void)section; }
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    std::unique_ptr<THeaderSections> sections_;
    std::unique_ptr<TCanvas> canvas_;
    int borderWidth_ = 0;
};

class THeaderControl : public TCustomHeaderControl {
    KYV_CLASS(THeaderControl, TCustomHeaderControl)
public:
    using TCustomHeaderControl::TCustomHeaderControl;
    TSectionNotifyEvent OnSectionClick;

protected:
    void SectionClick(THeaderSection* section) override;
};

// ---- list view ----

class TCustomListView;
class TListItems;
class TListColumns;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TDisplayCode { drBounds, drIcon, drLabel, drSelectBounds };

class TListColumn : public TPersistent {
    KYV_CLASS(TListColumn, TPersistent)
public:
    explicit TListColumn(TListColumns* collection) : collection_(collection) {}

    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption);
    // An auto-sized column fills what the other columns leave of the client width.
    int Width() const;
    void SetWidth(int width);
    // Switching it off keeps the width the column has now.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    int Index() const;

private:
    void Changed();
    TListColumns* collection_;
    String caption_;
    int width_ = 50;
    bool autoSize_ = false;
    TAlignment alignment_ = taLeftJustify;
};

class TListColumns : public TOwnedCollection<TListColumn, TListColumns> {
    KYV_CLASS(TListColumns, TPersistent)
public:
    explicit TListColumns(TCustomListView* owner) : owner_(owner) {}
    ~TListColumns() override;
    TCustomListView* Owner() const { return owner_; }

protected:
    void Changed() override;

private:
    friend class TListColumn;
    TCustomListView* owner_;
};

class TListItem : public TPersistent {
    KYV_CLASS(TListItem, TPersistent)
public:
    explicit TListItem(TListItems* owner);
    ~TListItem() override;

    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    TStrings* SubItems() const { return subItems_.get(); }
    // The program's own pointer.
    void* Data = nullptr;

    int Index() const { return index_; }
    bool Selected() const;
    void SetSelected(bool on);
    bool Focused() const;
    void SetFocused(bool on);
    // Where the item lies in the list view's client area.
    TRect DisplayRect(TDisplayCode code) const;
    TListItems* Owner() const { return owner_; }
    TCustomListView* ListView() const;

private:
    friend class TListItems;
    void Reset(int index);
    TListItems* owner_;
    String caption_;
    int imageIndex_ = -1;
    std::unique_ptr<TStringList> subItems_;
    int index_ = -1;
};

// The list view's items. With OwnerData there are no item objects: Count is set by the program,
// and Item(i) answers one shared item filled by OnData for row i (valid until the next Item call).
class TListItems : public TPersistent {
    KYV_CLASS(TListItems, TPersistent)
public:
    explicit TListItems(TCustomListView* owner);
    ~TListItems() override;

    int Count() const;
    // Owner data only: the number of rows.
    void SetCount(int count);
    // Raises EListError out of range.
    TListItem* Item(int index);
    TListItem* operator[](int index) { return Item(index); }
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    TCustomListView* Owner() const { return owner_; }

private:
    friend class TCustomListView;
    friend class TListItem;
    void Renumber();
    void Changed();
    TCustomListView* owner_;
    std::vector<TOwned<TListItem>> items_;
    TOwned<TListItem> virtualItem_;
    int virtualCount_ = 0;
    int updateCount_ = 0;
};

enum TCustomDrawStateFlag {
    cdsSelected = 1,
    cdsGrayed = 2,
    cdsDisabled = 4,
    cdsChecked = 8,
    cdsFocused = 16,
    cdsDefault = 32,
    cdsHot = 64,
    cdsMarked = 128,
    cdsIndeterminate = 256
};
using TCustomDrawState = int;

using TLVOwnerDataEvent = std::function<void(TObject* sender, TListItem* item)>;
using TLVCustomDrawItemEvent =
    std::function<void(TCustomListView* sender, TListItem* item, TCustomDrawState state, bool& defaultDraw)>;

// Report style: rows of RowHeight below the column headers (when shown), one row per item,
// columns side by side from the left, all of it scrolled by whole rows vertically and by pixels
// horizontally.
class TCustomListView : public TWinControl {
    KYV_CLASS(TCustomListView, TWinControl)
public:
    explicit TCustomListView(TComponent* owner);
    ~TCustomListView() override;

    TListColumns* Columns() const { return columns_.get(); }
    TListItems* Items() const { return items_.get(); }
    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle style);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool on);
    TCustomImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TCustomImageList* images);
    bool OwnerData() const { return ownerData_; }
    void SetOwnerData(bool on);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool on) { rowSelect_ = on; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool on) { hideSelection_ = on; }
    bool FlatScrollBars() const { return flatScrollBars_; }
    void SetFlatScrollBars(bool on) { flatScrollBars_ = on; }
    TCanvas* Canvas() const { return canvas_.get(); }

    // The first selected item (for owner data, the shared item filled for it); null for none.
    TListItem* Selected();
    // Selects only that item (null: clears the selection).
    void SetSelected(TListItem* item);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int SelCount() const { return static_cast<int>(selection_.size()); }
    void ClearSelection();
    TListItem* ItemFocused();

    // The item whose row holds the point over its first column (the whole row with RowSelect);
    // null elsewhere.
    TListItem* GetItemAt(int x, int y);
    TListItem* TopItem();
    int VisibleRowCount() const;
    // Scrolls by pixels (vertically rounded to whole rows).
    void Scroll(int dx, int dy);
    int RowHeight() const;
    int HeaderHeight() const;
    // The sum of the column widths (the client width without columns).
    int ContentWidth() const;

    // Paints the visible rows at once: OnData, then OnCustomDrawItem for each, then (when the
    // handler leaves defaultDraw set) the item's image and caption in the canvas's font.
    void Repaint() override;

    TLVOwnerDataEvent OnData;
    TLVCustomDrawItemEvent OnCustomDrawItem;

protected:
    void WndProc(TMessage& message) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TListItems;
    friend class TListItem;
    friend class TListColumn;
    friend class TListColumns;
    int IndexAt(int x, int y) const;
    TRect ItemRect(int index, TDisplayCode code) const;
    void ScrollTo(int topIndex, int scrollX);
    void EnsureVisible(int index);
    void SetSelectedIndex(int index, bool on);
    void CountChanged();

    std::unique_ptr<TListColumns> columns_;
    std::unique_ptr<TListItems> items_;
    std::unique_ptr<TCanvas> canvas_;
    TViewStyle viewStyle_ = vsIcon;
    bool readOnly_ = false;
    bool showColumnHeaders_ = true;
    TCustomImageList* smallImages_ = nullptr;
    bool ownerData_ = false;
    bool multiSelect_ = false;
    bool rowSelect_ = false;
    bool hideSelection_ = true;
    bool flatScrollBars_ = false;
    std::set<int> selection_;
    int focusedIndex_ = -1;
    int topIndex_ = 0;
    int scrollX_ = 0;
    bool painting_ = false;
};

class TListView : public TCustomListView {
    KYV_CLASS(TListView, TCustomListView)
public:
    using TCustomListView::TCustomListView;
};

// ---- rich edit ----

// A memo that keeps formatted text; nothing here formats, so its text, lines and typing are the
// memo's.
class TCustomRichEdit : public TCustomMemo {
    KYV_CLASS(TCustomRichEdit, TCustomMemo)
public:
    explicit TCustomRichEdit(TComponent* owner);
    bool PlainText() const { return plainText_; }
    void SetPlainText(bool on) { plainText_ = on; }

private:
    bool plainText_ = false;
};

class TRichEdit : public TCustomRichEdit {
    KYV_CLASS(TRichEdit, TCustomRichEdit)
public:
    using TCustomRichEdit::TCustomRichEdit;
};

// ---- progress bar ----

class TProgressBar : public TWinControl {
    KYV_CLASS(TProgressBar, TWinControl)
public:
    explicit TProgressBar(TComponent* owner);
    int Min() const { return min_; }
    void SetMin(int value);
    int Max() const { return max_; }
    void SetMax(int value);
    // Kept between Min and Max.
    int Position() const { return position_; }
    void SetPosition(int value);
    int Step() const { return step_; }
    void SetStep(int value) { step_ = value; }
    void StepIt();
    void StepBy(int delta) { SetPosition(position_ + delta); }
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool on) { smooth_ = on; }

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 10;
    bool smooth_ = false;
};

// ---- animation ----

// Plays a silent AVI clip from a module's resources (type "AVI"). Nothing is shown: opening reads
// the clip (a RIFF "AVI " form; its main header, when there is one, gives the frame count, the
// frame size and the frame time), playing runs on the process clock. Frames count from 1; a stop
// frame of 0 means the last frame. A clip that cannot be found or is not an AVI raises Exception
// "Cannot open AVI".
class TAnimate : public TWinControl {
    KYV_CLASS(TAnimate, TWinControl)
public:
    explicit TAnimate(TComponent* owner);
    ~TAnimate() override;

    // The module whose resources hold the clip (null: the executable).
    HINSTANCE ResHandle() const { return resHandle_; }
    void SetResHandle(HINSTANCE module);
    const String& ResName() const { return resName_; }
    void SetResName(const String& name);
    int ResId() const { return resId_; }
    void SetResId(int id);

    // Opens (reads) or closes the clip.
    bool Open() const { return open_; }
    void SetOpen(bool on);
    // Playing; true plays StartFrame to StopFrame Repetitions times (0: until stopped).
    bool Active() const { return active_; }
    void SetActive(bool on);
    void Play(int fromFrame, int toFrame, int count);
    void Stop();
    // Shows one frame (stops playing).
    void Seek(int frame);
    void Reset() { Seek(1); }

    int StartFrame() const { return startFrame_; }
    void SetStartFrame(int frame);
    int StopFrame() const { return stopFrame_; }
    void SetStopFrame(int frame);
    int Repetitions() const { return repetitions_; }
    void SetRepetitions(int count) { repetitions_ = count; }
    bool Center() const { return center_; }
    void SetCenter(bool on) { center_ = on; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { transparent_ = on; }

    // Of the open clip (opening it when needed); 0 when its header does not say.
    int FrameCount();
    int FrameWidth();
    int FrameHeight();

    TNotifyEvent OnOpen;
    TNotifyEvent OnClose;
    TNotifyEvent OnStart;
    TNotifyEvent OnStop;

protected:
    void WndProc(TMessage& message) override;

private:
    void SourceChanged();
    void CheckOpen();
    HINSTANCE resHandle_ = nullptr;
    String resName_;
    int resId_ = 0;
    bool open_ = false;
    bool active_ = false;
    int startFrame_ = 1;
    int stopFrame_ = 0;
    int repetitions_ = 0;
    bool center_ = true;
    bool transparent_ = true;
    int frameCount_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int frameMicroseconds_ = 0;
    bool timerRunning_ = false;
};
