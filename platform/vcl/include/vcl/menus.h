// Menus: menu items with captions, shortcuts, images and sub-items, and the popup menu. A popup
// menu that opens asks the interaction driver which item the user chooses.
#pragma once

#include "vcl/controls.h"

class TCustomImageList;

// A key with its modifiers: the virtual key in the low byte, plus scShift, scCtrl, scAlt.
using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(WORD key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift);
// "Ctrl+A", "Del", "Ins", "F5", ...
String ShortCutToText(TShortCut shortCut);

class TMenuItem : public TComponent {
    KYV_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption) { caption_ = caption; }
    const String& Hint() const { return hint_; }
    void SetHint(const String& hint) { hint_ = hint; }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut shortCut) { shortCut_ = shortCut; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; }
    bool Visible() const { return visible_; }
    void SetVisible(bool on) { visible_ = on; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool on) { radioItem_ = on; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index) { groupIndex_ = index; }
    bool Default() const { return default_; }
    void SetDefault(bool on) { default_ = on; }
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool on) { autoCheck_ = on; }
    // A separator's caption is "-".
    bool IsLine() const { return caption_ == "-"; }

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;
    int IndexOf(const TMenuItem* item) const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out of this menu without freeing it.
    void Remove(TMenuItem* item);
    // Takes the item out and frees it.
    void Delete(int index);
    void Clear();
    // The sub-item with that name, searched through the sub-menus, or null.
    TMenuItem* Find(const String& caption) const;

    // Fires OnClick (an enabled item only).
    virtual void Click();
    TNotifyEvent OnClick;

private:
    String caption_;
    String hint_;
    TShortCut shortCut_ = 0;
    int imageIndex_ = -1;
    bool visible_ = true;
    bool enabled_ = true;
    bool checked_ = false;
    bool radioItem_ = false;
    int groupIndex_ = 0;
    bool default_ = false;
    bool autoCheck_ = false;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

class TMenu : public TComponent {
    KYV_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    // The root item whose sub-items are the menu's items.
    TMenuItem* Items() const { return items_; }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images) { images_ = images; }
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool on) { ownerDraw_ = on; }
    // Clicks the enabled, visible item (searched through the sub-menus) with that shortcut;
    // answers whether there was one.
    bool IsShortCut(TShortCut shortCut);

private:
    TMenuItem* items_;
    TCustomImageList* images_ = nullptr;
    bool ownerDraw_ = false;
};

class TPopupMenu : public TMenu {
    KYV_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
    // Opens the menu at a screen point: OnPopup, then the item the user chooses is clicked.
    virtual void Popup(int x, int y);
    TPoint PopupPoint() const { return popupPoint_; }
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c) { popupComponent_ = c; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool on) { autoPopup_ = on; }
    TNotifyEvent OnPopup;

private:
    TPoint popupPoint_{-1, -1};
    TComponent* popupComponent_ = nullptr;
    bool autoPopup_ = true;
};
