// What the person at the terminal can see and do to the windows: find the windows and their
// controls by name or text, click, type, choose and press keys. Every act sends exactly the
// window messages that the person's mouse and keyboard would, so the controls and the module's
// handlers behave as under real input.
#pragma once

#include <vector>

#include "vcl/vcl.h"
#include "win/msgbox.h"

namespace host::term {

// The windows on the screen: the visible forms except the host's own main window, oldest first.
std::vector<TCustomForm*> ShownWindows();

// The window the person works in: the modal window on top, else the active form when it is
// shown, else the newest window; null without windows. `modal` lists the modal windows, the
// top one last.
TCustomForm* ActiveWindow(const std::vector<TCustomForm*>& modal);

// Every showing control on `root`, parents before their children, in each parent's order.
std::vector<TControl*> ShowingControls(TWinControl* root);

// A caption without its accelerator marks ("&Zapisz" -> "Zapisz", "&&" -> "&").
String PlainCaption(const String& caption);
// What a control shows of itself as a label: its caption, else its hint.
String ControlText(TControl* control);

// The showing control of `window` with that name, else the first whose caption, hint or text is
// `text`, both without regard to case; only controls `accept` takes. Null when there is none.
TControl* FindControlOn(TCustomForm* window, const String& nameOrText, bool (*accept)(TControl*) = nullptr);

// The menu item with that name or caption among the popup menus that `root` and the components
// it owns hold, with its menu; null when there is none.
TMenuItem* FindMenuItem(TComponent* root, const String& nameOrCaption, TPopupMenu** menu = nullptr);
// The visible item of an open menu (searched through its sub-menus) by name, caption or its
// number in the listing the screen shows (1-based, sub-items counted after their parent).
TMenuItem* FindItemOfMenu(TPopupMenu* menu, const String& nameCaptionOrNumber);
// The visible items of a menu in the screen's order, with their depth (0 for the top level).
std::vector<std::pair<TMenuItem*, int>> MenuListing(TPopupMenu* menu);

enum class ClickKind { Left, Double, Right };

// A press and release of the mouse at the control's centre or at a point of its client area. A
// tool button is clicked through its tool bar, a tab sheet through its page control's tab.
void ClickControl(TControl* control, ClickKind kind = ClickKind::Left);
void ClickAt(TControl* control, int x, int y, ClickKind kind = ClickKind::Left);

// A key with the modifiers held.
struct KeyStroke {
    WORD key = 0;
    TShiftState shift = 0;
};
// "Down", "Enter", "Esc", "F5", "Ins", "Del", "PgDn", "A", "7", "Ctrl+A", "Shift+Tab", ... (any
// case); false for a name it does not know.
bool ParseKey(const String& text, KeyStroke& stroke);
// The key names ParseKey knows, for help ("Up, Down, ..."); any of them may follow Ctrl+,
// Shift+ and Alt+.
String KeyNames();
// The control the keyboard reaches on `window`: its focused control, else the window itself.
TWinControl* KeyTarget(TCustomForm* window);
// WM_KEYDOWN (WM_SYSKEYDOWN with Alt), the character it types (WM_CHAR) and WM_KEYUP, with the
// modifier keys held down meanwhile.
void PressKey(TWinControl* target, const KeyStroke& stroke);

// Clicks into the edit, selects all its text and types `text` over it, character by character.
void TypeInto(TWinControl* edit, const String& text);

// A message box button's name: "OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore", "Try",
// "Continue".
String BoxButtonName(int id);
// The button of the box with that name (without regard to case) or 1-based number; 0 for none.
int BoxButton(const win::MessageBoxRequest& box, const String& nameOrNumber);

// The item of a combo box with that text (without regard to case), else the item with that
// 1-based number; -1 when there is none.
int ComboItemIndex(TCustomComboBox* combo, const String& textOrNumber);

}  // namespace host::term
