#include "user_actions.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace host::term {

namespace {

constexpr WPARAM kMkLButton = 0x0001;
constexpr WPARAM kMkRButton = 0x0002;

LRESULT SendTo(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (auto* w = dynamic_cast<TWinControl*>(control))
        return SendMessageW(w->Handle(), msg, wParam, lParam);
    return DispatchToControl(control, msg, wParam, lParam);
}

void Collect(TWinControl* parent, std::vector<TControl*>& out)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible())
            continue;
        out.push_back(c);
        if (auto* w = dynamic_cast<TWinControl*>(c))
            Collect(w, out);
    }
}

void MenusOf(TComponent* root, std::vector<TPopupMenu*>& out)
{
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* c = root->Components(i);
        if (auto* m = dynamic_cast<TPopupMenu*>(c))
            out.push_back(m);
        MenusOf(c, out);
    }
}

bool Matches(TMenuItem* item, const String& nameOrCaption)
{
    return SameText(item->Name(), nameOrCaption) || AnsiSameText(PlainCaption(item->Caption()), nameOrCaption);
}

TMenuItem* FindIn(TMenuItem* root, const String& nameOrCaption, bool visibleOnly)
{
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        if (visibleOnly && !item->Visible())
            continue;
        if (!item->IsLine() && Matches(item, nameOrCaption))
            return item;
        if (TMenuItem* sub = FindIn(item, nameOrCaption, visibleOnly))
            return sub;
    }
    return nullptr;
}

void List(TMenuItem* root, int depth, std::vector<std::pair<TMenuItem*, int>>& out)
{
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        if (!item->Visible())
            continue;
        out.emplace_back(item, depth);
        List(item, depth + 1, out);
    }
}

bool IsNumber(const String& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

}  // namespace

std::vector<TCustomForm*> ShownWindows()
{
    std::vector<TCustomForm*> windows;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        if (f != Application->MainForm() && f->Visible())
            windows.push_back(f);
    }
    return windows;
}

TCustomForm* ActiveWindow(const std::vector<TCustomForm*>& modal)
{
    std::vector<TCustomForm*> windows = ShownWindows();
    for (auto it = modal.rbegin(); it != modal.rend(); ++it)
        if (std::find(windows.begin(), windows.end(), *it) != windows.end())
            return *it;
    TCustomForm* active = Screen->ActiveForm();
    if (std::find(windows.begin(), windows.end(), active) != windows.end())
        return active;
    return windows.empty() ? nullptr : windows.back();
}

std::vector<TControl*> ShowingControls(TWinControl* root)
{
    std::vector<TControl*> out;
    Collect(root, out);
    return out;
}

String PlainCaption(const String& caption)
{
    String out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&')
                out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

String ControlText(TControl* control)
{
    String caption = PlainCaption(control->Caption());
    return caption.empty() ? control->Hint() : caption;
}

TControl* FindControlOn(TCustomForm* window, const String& nameOrText, bool (*accept)(TControl*))
{
    if (!window)
        return nullptr;
    std::vector<TControl*> controls = ShowingControls(window);
    for (TControl* c : controls)
        if ((!accept || accept(c)) && SameText(c->Name(), nameOrText))
            return c;
    for (TControl* c : controls)
        if ((!accept || accept(c)) &&
            (AnsiSameText(PlainCaption(c->Caption()), nameOrText) || AnsiSameText(c->Hint(), nameOrText)))
            return c;
    return nullptr;
}

TMenuItem* FindMenuItem(TComponent* root, const String& nameOrCaption, TPopupMenu** menu)
{
    std::vector<TPopupMenu*> menus;
    MenusOf(root, menus);
    for (TPopupMenu* m : menus)
        if (TMenuItem* item = FindIn(m->Items(), nameOrCaption, false)) {
            if (menu)
                *menu = m;
            return item;
        }
    return nullptr;
}

TMenuItem* FindItemOfMenu(TPopupMenu* menu, const String& nameCaptionOrNumber)
{
    if (TMenuItem* item = FindIn(menu->Items(), nameCaptionOrNumber, true))
        return item;
    if (IsNumber(nameCaptionOrNumber) && nameCaptionOrNumber.size() < 7) {
        auto listing = MenuListing(menu);
        int n = std::stoi(nameCaptionOrNumber);
        if (n >= 1 && n <= static_cast<int>(listing.size()))
            return listing[static_cast<std::size_t>(n - 1)].first;
    }
    return nullptr;
}

std::vector<std::pair<TMenuItem*, int>> MenuListing(TPopupMenu* menu)
{
    std::vector<std::pair<TMenuItem*, int>> out;
    List(menu->Items(), 0, out);
    return out;
}

void ClickAt(TControl* control, int x, int y, ClickKind kind)
{
    switch (kind) {
    case ClickKind::Left: UserClickAt(control, x, y); break;
    case ClickKind::Double: UserDoubleClickAt(control, x, y); break;
    case ClickKind::Right:
        SendTo(control, WM_RBUTTONDOWN, kMkRButton, PointToLParam(x, y));
        SendTo(control, WM_RBUTTONUP, 0, PointToLParam(x, y));
        break;
    }
}

void ClickControl(TControl* control, ClickKind kind)
{
    // A tool bar hands the mouse to the button under the point.
    if (auto* button = dynamic_cast<TToolButton*>(control); button && button->ToolBar()) {
        TRect b = button->BoundsRect();
        ClickAt(button->ToolBar(), (b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2, kind);
        return;
    }
    if (auto* sheet = dynamic_cast<TTabSheet*>(control); sheet && sheet->PageControl() && sheet->TabIndex() >= 0) {
        TRect tab = sheet->PageControl()->TabRect(sheet->TabIndex());
        ClickAt(sheet->PageControl(), (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2, kind);
        return;
    }
    ClickAt(control, control->ClientWidth() / 2, control->ClientHeight() / 2, kind);
}

namespace {

struct KeyName {
    const char* name;
    WORD key;
};

const KeyName kKeys[] = {
    {"Up", VK_UP},          {"Down", VK_DOWN},        {"Left", VK_LEFT},       {"Right", VK_RIGHT},
    {"Home", VK_HOME},      {"End", VK_END},          {"PgUp", VK_PRIOR},      {"PageUp", VK_PRIOR},
    {"PgDn", VK_NEXT},      {"PageDown", VK_NEXT},    {"Enter", VK_RETURN},    {"Return", VK_RETURN},
    {"Esc", VK_ESCAPE},     {"Escape", VK_ESCAPE},    {"Tab", VK_TAB},         {"Space", VK_SPACE},
    {"Backspace", VK_BACK}, {"Ins", VK_INSERT},       {"Insert", VK_INSERT},   {"Del", VK_DELETE},
    {"Delete", VK_DELETE},  {"Minus", 0xBD},          {"Period", 0xBE},        {"Comma", 0xBC},
};

}  // namespace

bool ParseKey(const String& text, KeyStroke& stroke)
{
    stroke = KeyStroke{};
    String rest = text;
    for (;;) {
        std::size_t plus = rest.find('+');
        if (plus == String::npos || plus + 1 >= rest.size())
            break;
        String modifier = rest.substr(0, plus);
        if (SameText(modifier, "Ctrl") || SameText(modifier, "Control"))
            stroke.shift |= ssCtrl;
        else if (SameText(modifier, "Shift"))
            stroke.shift |= ssShift;
        else if (SameText(modifier, "Alt"))
            stroke.shift |= ssAlt;
        else
            return false;
        rest = rest.substr(plus + 1);
    }
    for (const KeyName& k : kKeys)
        if (SameText(rest, k.name)) {
            stroke.key = k.key;
            return true;
        }
    if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
        stroke.key = static_cast<WORD>(std::toupper(static_cast<unsigned char>(rest[0])));
        return true;
    }
    if ((rest[0] == 'F' || rest[0] == 'f') && rest.size() <= 3 && IsNumber(rest.substr(1))) {
        int n = std::stoi(rest.substr(1));
        if (n >= 1 && n <= 12) {
            stroke.key = static_cast<WORD>(VK_F1 + n - 1);
            return true;
        }
    }
    return false;
}

String KeyNames()
{
    String names;
    for (const KeyName& k : kKeys)
        names += String(names.empty() ? "" : ", ") + k.name;
    return names + ", F1-F12, A-Z, 0-9";
}

TWinControl* KeyTarget(TCustomForm* window)
{
    if (!window)
        return nullptr;
    if (TWinControl* active = window->ActiveControl(); active && active->Showing())
        return active;
    return window;
}

void PressKey(TWinControl* target, const KeyStroke& stroke)
{
    const std::pair<int, int> modifiers[] = {{ssCtrl, VK_CONTROL}, {ssShift, VK_SHIFT}, {ssAlt, VK_MENU}};
    for (auto [flag, vk] : modifiers)
        if (stroke.shift & flag)
            win::SetKeyDown(vk, true);
    HWND h = target->Handle();
    bool alt = stroke.shift & ssAlt;
    SendMessageW(h, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, stroke.key, 0);
    char16_t ch = 0;
    if (!alt) {
        if ((stroke.shift & ssCtrl) && stroke.key >= 'A' && stroke.key <= 'Z')
            ch = static_cast<char16_t>(stroke.key - 'A' + 1);
        else if (!(stroke.shift & ssCtrl))
            ch = win::CharacterOfKey(stroke.key);
    }
    // The key may have closed the control's window (Esc on a dialog).
    if (ch && IsWindow(h))
        SendMessageW(h, WM_CHAR, ch, 0);
    if (IsWindow(h))
        SendMessageW(h, WM_KEYUP, stroke.key, 0);
    for (auto [flag, vk] : modifiers)
        if (stroke.shift & flag)
            win::SetKeyDown(vk, false);
}

void TypeInto(TWinControl* edit, const String& text)
{
    if (!edit->Focused())
        ClickControl(edit);
    HWND h = edit->Handle();
    if (!IsWindow(h))
        return;
    // Ctrl+A, then the text over the selection (Backspace clears it for an empty text).
    SendMessageW(h, WM_CHAR, 1, 0);
    if (text.empty())
        SendMessageW(h, WM_CHAR, 8, 0);
    else
        UserType(edit, text);
}

String BoxButtonName(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    case IDTRYAGAIN: return "Try";
    case IDCONTINUE: return "Continue";
    default: return std::to_string(id);
    }
}

int BoxButton(const win::MessageBoxRequest& box, const String& nameOrNumber)
{
    std::vector<int> buttons = win::MessageBoxButtons(box.flags);
    for (int id : buttons)
        if (SameText(BoxButtonName(id), nameOrNumber))
            return id;
    if (IsNumber(nameOrNumber) && nameOrNumber.size() < 3) {
        int n = std::stoi(nameOrNumber);
        if (n >= 1 && n <= static_cast<int>(buttons.size()))
            return buttons[static_cast<std::size_t>(n - 1)];
    }
    return 0;
}

int ComboItemIndex(TCustomComboBox* combo, const String& textOrNumber)
{
    TStrings* items = combo->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (AnsiSameText(items->Strings(i), textOrNumber))
            return i;
    if (IsNumber(textOrNumber) && textOrNumber.size() < 7) {
        int n = std::stoi(textOrNumber);
        if (n >= 1 && n <= items->Count())
            return n - 1;
    }
    return -1;
}

}  // namespace host::term
