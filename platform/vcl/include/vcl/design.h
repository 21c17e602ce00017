// Building a form resource in code: one statement per component, in the order the designer
// streams them, each creating the component with its owner and name, placing it on its parent
// and applying its design-time settings. Reads like the designed form:
//
//     Design(StatusBar, "StatusBar", this, this, [](TStatusBar* c) { c->SetAlign(alBottom); });
//     Design(pnowy, "pnowy", this, dostosuj_popup->Items(), [](TMenuItem* m) { m->SetCaption("..."); });
#pragma once

#include <utility>

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/menus.h"

// A control: created, named, put on its parent (none: stays without one), then set up.
template <class T, class Settings>
T* Design(T*& field, const char* name, TComponent* owner, TWinControl* parent, Settings&& settings)
{
    field = New<T>(owner);
    field->SetName(name);
    if (parent)
        field->SetParent(parent);
    std::forward<Settings>(settings)(field);
    return field;
}

template <class T>
T* Design(T*& field, const char* name, TComponent* owner, TWinControl* parent)
{
    return Design(field, name, owner, parent, [](T*) {});
}

// A component that is not a control (data sets, dialogs, timers, menus).
template <class T, class Settings>
T* Design(T*& field, const char* name, TComponent* owner, Settings&& settings)
{
    field = New<T>(owner);
    field->SetName(name);
    std::forward<Settings>(settings)(field);
    return field;
}

template <class T>
T* Design(T*& field, const char* name, TComponent* owner)
{
    return Design(field, name, owner, [](T*) {});
}

// A menu item, added to `parent` (a menu's Items or another item).
template <class Settings>
TMenuItem* Design(TMenuItem*& field, const char* name, TComponent* owner, TMenuItem* parent, Settings&& settings)
{
    field = New<TMenuItem>(owner);
    field->SetName(name);
    parent->Add(field);
    std::forward<Settings>(settings)(field);
    return field;
}

// A menu separator; the designer names them too ("N1", ...).
inline TMenuItem* DesignSeparator(const char* name, TComponent* owner, TMenuItem* parent)
{
    auto* item = New<TMenuItem>(owner);
    if (*name)
        item->SetName(name);
    item->SetCaption("-");
    parent->Add(item);
    return item;
}
