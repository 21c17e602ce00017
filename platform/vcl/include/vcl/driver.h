// The user, as the class library sees one: the interaction driver. Modal forms, message boxes and
// the common dialogs ask it. Tests install a scripted driver (vcl/scripted_driver.h) that acts as
// told and records what was shown; the host stand-in puts a person on the terminal behind it.
// Nothing in the module knows which one it talks to.
#pragma once

#include <memory>

#include "win/msgbox.h"

class TCustomForm;
class TCommonDialog;
class TMenuItem;
class TPopupMenu;

class TInteractionDriver : public win::MessageBoxDriver {
public:
    // A form's modal loop has started.
    virtual void ModalShown(TCustomForm* form) { (void)form; }
    // The modal loop of `form` has no message to handle. The driver may act on the form (press a
    // button, type into an edit, ...). Answer true when it did something, so the loop looks at
    // the queue again; false lets the loop wait for the next message or timer.
    virtual bool ModalIdle(TCustomForm* form) = 0;
    // A form's modal loop has ended with this result.
    virtual void ModalEnded(TCustomForm* form, int modalResult)
    {
        (void)form;
        (void)modalResult;
    }
    // A common dialog (open, save, folder, colour) asks for the user's answer: true when the user
    // confirmed, with the dialog's fields filled.
    virtual bool ExecuteDialog(TCommonDialog* dialog) = 0;
    // A popup menu is open: the item the user chooses, or null when the menu is dismissed.
    virtual TMenuItem* ChoosePopupItem(TPopupMenu* menu)
    {
        (void)menu;
        return nullptr;
    }
};

// Nobody at the screen: modal forms end with mrCancel, dialogs are cancelled, message boxes are
// recorded and answered with their first button.
class TNoUserDriver : public TInteractionDriver {
public:
    int ShowMessageBox(const win::MessageBoxRequest& request) override;
    bool ModalIdle(TCustomForm* form) override;
    bool ExecuteDialog(TCommonDialog* dialog) override;
};

// Installs the driver for the process, and as the Windows layer's message-box driver (null: the
// no-user driver).
void SetInteractionDriver(std::shared_ptr<TInteractionDriver> driver);
std::shared_ptr<TInteractionDriver> GetInteractionDriver();
