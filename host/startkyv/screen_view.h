// The screen as the terminal prints it: the windows, the one the person works in with the
// controls worth showing and its grids as painted, what is open above it (message boxes, a popup
// menu, a common dialog), and the messages the host's main window received since the last look.
#pragma once

#include <vector>

#include "host_main_form.h"
#include "vcl/vcl.h"
#include "win/msgbox.h"

namespace host::term {

// What is open above the windows, waiting for the person.
struct Overlay {
    std::vector<win::MessageBoxRequest> boxes;  // the one to answer first last
    TPopupMenu* popup = nullptr;
    TCommonDialog* dialog = nullptr;
};

// "0x2a (lista_wirsaki_form)": the handle, with the component name of the control behind it
// while it exists.
String WindowHandleText(HWND window);
// "1168 WM_HOST_FORM_READY wParam=0x2a (lista_wirsaki_form) lParam=0"; wParam is a window for
// the messages that carry one, a number otherwise.
String DescribeMessage(const ReceivedMessage& message);

// One line per window: its number, "*" on the active one, its caption, component name, handle,
// and "modal" for a modal one.
std::vector<String> WindowList(const std::vector<TCustomForm*>& windows, TCustomForm* active);
// The window's controls worth showing, grouped by kind (tool buttons with their state, buttons,
// edits, combo boxes, check boxes, tabs, lists, texts, headers, status panels), the focused
// control, then its grids as painted.
std::vector<String> WindowContents(TCustomForm* window, int width);
std::vector<String> MessageBoxView(const win::MessageBoxRequest& box, int width);
std::vector<String> PopupView(TPopupMenu* menu, int width);
std::vector<String> DialogView(TCommonDialog* dialog, int width);

// The whole screen.
std::vector<String> RenderScreen(TCustomForm* active, const Overlay& overlay,
                                 const std::vector<ReceivedMessage>& newMessages, int width);

}  // namespace host::term
