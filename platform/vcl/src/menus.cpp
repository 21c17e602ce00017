#include "vcl/menus.h"

#include <algorithm>

#include "vcl/driver.h"

TShortCut ShortCut(WORD key, TShiftState shift)
{
    TShortCut s = static_cast<TShortCut>(key & 0xFF);
    if (shift & ssShift)
        s |= scShift;
    if (shift & ssCtrl)
        s |= scCtrl;
    if (shift & ssAlt)
        s |= scAlt;
    return s;
}

void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift)
{
    key = shortCut & 0xFF;
    shift = 0;
    if (shortCut & scShift)
        shift |= ssShift;
    if (shortCut & scCtrl)
        shift |= ssCtrl;
    if (shortCut & scAlt)
        shift |= ssAlt;
}

String ShortCutToText(TShortCut shortCut)
{
    WORD key = shortCut & 0xFF;
    String name;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        name = String(1, static_cast<char>(key));
    else if (key >= VK_F1 && key <= VK_F12)
        name = "F" + IntToStr(key - VK_F1 + 1);
    else {
        switch (key) {
        case VK_BACK: name = "BkSp"; break;
        case VK_TAB: name = "Tab"; break;
        case VK_RETURN: name = "Enter"; break;
        case VK_ESCAPE: name = "Esc"; break;
        case VK_SPACE: name = "Space"; break;
        case VK_PRIOR: name = "PgUp"; break;
        case VK_NEXT: name = "PgDn"; break;
        case VK_END: name = "End"; break;
        case VK_HOME: name = "Home"; break;
        case VK_LEFT: name = "Left"; break;
        case VK_UP: name = "Up"; break;
        case VK_RIGHT: name = "Right"; break;
        case VK_DOWN: name = "Down"; break;
        case VK_INSERT: name = "Ins"; break;
        case VK_DELETE: name = "Del"; break;
        default: return key ? "#" + IntToStr(key) : String();
        }
    }
    String prefix;
    if (shortCut & scShift)
        prefix += "Shift+";
    if (shortCut & scCtrl)
        prefix += "Ctrl+";
    if (shortCut & scAlt)
        prefix += "Alt+";
    return prefix + name;
}

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem()
{
    // Sub-items the menu owns are freed by their owner; only the links go here.
    for (TMenuItem* item : items_)
        item->parent_ = nullptr;
    if (parent_)
        std::erase(parent_->items_, this);
}

void TMenuItem::SetChecked(bool on)
{
    checked_ = on;
    if (on && radioItem_ && parent_)
        for (TMenuItem* sibling : parent_->items_)
            if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
                sibling->checked_ = false;
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item)
        return;
    if (item->parent_)
        throw EInvalidOperation("Menu inserted twice");
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    if (!item || item->parent_ != this)
        return;
    std::erase(items_, item);
    item->parent_ = nullptr;
}

void TMenuItem::Delete(int index)
{
    TMenuItem* item = Items(index);
    Remove(item);
    item->Free();
}

void TMenuItem::Clear()
{
    while (!items_.empty())
        Delete(Count() - 1);
}

TMenuItem* TMenuItem::Find(const String& caption) const
{
    for (TMenuItem* item : items_) {
        if (SameText(StringReplace(item->caption_, "&", "", rfReplaceAll), caption))
            return item;
    }
    return nullptr;
}

void TMenuItem::Click()
{
    if (!enabled_)
        return;
    if (autoCheck_)
        SetChecked(!checked_);
    if (OnClick)
        OnClick(this);
}

// ---- TMenu, TPopupMenu ----

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(New<TMenuItem>(nullptr)) {}

TMenu::~TMenu() { items_->Free(); }

namespace {
TMenuItem* FindShortCut(TMenuItem* root, TShortCut shortCut)
{
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        if (!item->Visible() || !item->Enabled())
            continue;
        if (item->ShortCut() == shortCut)
            return item;
        if (TMenuItem* sub = FindShortCut(item, shortCut))
            return sub;
    }
    return nullptr;
}
}  // namespace

bool TMenu::IsShortCut(TShortCut shortCut)
{
    if (!shortCut)
        return false;
    TMenuItem* item = FindShortCut(items_, shortCut);
    if (!item)
        return false;
    item->Click();
    return true;
}

void TPopupMenu::Popup(int x, int y)
{
    popupPoint_ = {x, y};
    if (OnPopup)
        OnPopup(this);
    if (TMenuItem* chosen = GetInteractionDriver()->ChoosePopupItem(this))
        if (chosen->Enabled() && chosen->Visible())
            chosen->Click();
}

// Called by the controls for a right click and for keys.

void PopupMenuFor(TPopupMenu* menu, TControl* control, TPoint screenPoint)
{
    if (!menu || !menu->AutoPopup())
        return;
    menu->SetPopupComponent(control);
    menu->Popup(screenPoint.X, screenPoint.Y);
}

bool DispatchPopupShortCut(TControl* control, WORD key, TShiftState shift)
{
    TShortCut sc = ShortCut(key, shift);
    for (TControl* c = control; c; c = c->Parent())
        if (c->PopupMenu() && c->PopupMenu()->IsShortCut(sc))
            return true;
    return false;
}
