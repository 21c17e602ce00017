// A driver for tests: it acts on modal forms, answers message boxes, dialogs and popup menus as
// the test scripted, and records everything that was shown.
//
// A modal form that idles with no step scripted for it is recorded as unscripted and ended with
// mrCancel, so a test never hangs on a form it did not expect. A step may also leave the form
// open and wait (a progress dialog that closes itself when its worker ends).
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "vcl/driver.h"
#include "vcl/forms.h"

class TScriptedDriver : public TInteractionDriver {
public:
    struct ShownForm {
        String className;
        String name;
        String caption;
        int modalResult = -1;  // -1 while the form is up
        bool scripted = true;
    };
    struct ShownDialog {
        String className;  // "TSaveDialog", "TBrowseForFolderDialog", ...
        String title;      // the title the dialog shows (its own or the system's default)
        bool answered = false;
    };
    // What a modal step does to the form. Answer true when done with it (the step is used up);
    // false to wait: the loop then waits for its next message or timer (on the manual clock it
    // moves to the next timer) and asks the step again.
    using ModalStep = std::function<bool(TCustomForm* form)>;
    using DialogAnswer = std::function<bool(TCommonDialog* dialog)>;

    // The next modal form whose class name or component name is `form` ("" any form) gets the step.
    void OnModal(const String& form, ModalStep step);
    // Shorthands: end the next matching modal form with a result.
    void EndModal(const String& form, TModalResult result);
    // A form that the program ends itself (a progress dialog): the driver lets its loop wait.
    void LetRun(const String& form);

    // The next message box is answered with `answer` (IDYES, IDNO, ...).
    void AnswerBox(int answer);
    // The next common dialog gets this answer.
    void AnswerDialog(DialogAnswer answer);
    // The next popup menu chooses the item with this name ("" dismisses it).
    void ChooseMenuItem(const String& itemName);

    std::vector<win::MessageBoxRequest> Boxes() const;
    std::vector<ShownForm> ModalForms() const;
    std::vector<ShownDialog> Dialogs() const;
    // Steps and answers the program never used.
    int PendingSteps() const;
    void Clear();

    int ShowMessageBox(const win::MessageBoxRequest& request) override;
    void ModalShown(TCustomForm* form) override;
    bool ModalIdle(TCustomForm* form) override;
    void ModalEnded(TCustomForm* form, int modalResult) override;
    bool ExecuteDialog(TCommonDialog* dialog) override;
    TMenuItem* ChoosePopupItem(TPopupMenu* menu) override;

private:
    struct Step {
        String form;
        ModalStep action;
        bool letRun = false;
    };
    static bool Matches(const String& wanted, TCustomForm* form);

    mutable std::recursive_mutex mutex_;
    std::deque<Step> steps_;
    std::deque<int> boxAnswers_;
    std::deque<DialogAnswer> dialogAnswers_;
    std::deque<String> menuChoices_;
    std::vector<win::MessageBoxRequest> boxes_;
    std::vector<ShownForm> forms_;
    std::vector<ShownDialog> dialogs_;
};

// Installs a fresh scripted driver for the process and answers it.
std::shared_ptr<TScriptedDriver> UseScriptedDriver();
