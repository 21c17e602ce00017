// The person at the terminal, or a script in their place: reads commands, acts on the windows,
// and prints the screen after each command. It is also the user the class library asks: a
// message box, a modal window, a popup menu or a common dialog is shown on the screen and the
// next commands deal with it, as the person would, before the program goes on.
//
// Between two commands the program does not run (the GUI thread waits for the next line);
// `wait` lets its queue and timers run for a while. Everything that reads commands runs on the
// GUI thread. A message box asked for on another thread is printed at once and handed to the
// GUI thread, which takes the next `answer` for it; the asking thread waits for that answer.
#pragma once

#include <condition_variable>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "commands.h"
#include "host_app.h"
#include "screen_view.h"
#include "user_actions.h"
#include "vcl/vcl.h"

namespace host::term {

struct SessionOptions {
    // Unattended: every command is echoed, and any command that fails makes the exit code 2.
    bool script = false;
    bool echo = false;    // echo each command (script mode, or input that is not a terminal)
    bool prompt = false;  // print "> " before reading (a person at a terminal)
    int width = 100;
    int access = 1;       // `execute` without an argument
};

class TerminalSession {
public:
    TerminalSession(std::istream& in, std::ostream& out, const SessionOptions& options, const ListWindowExports& module);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Installs itself as the interaction driver, opens the list window when asked, then reads
    // commands until `quit` or the end of the input; closes the windows at the end. Answers the
    // exit code: 2 when a script had a failing command, else 0.
    int Run(bool openListWindow);

    // What the class library asks the user (through the driver).
    int ShowMessageBox(const win::MessageBoxRequest& request);
    void ModalShown(TCustomForm* form);
    bool ModalIdle(TCustomForm* form);
    void ModalEnded(TCustomForm* form, int modalResult);
    bool ExecuteDialog(TCommonDialog* dialog);
    TMenuItem* ChoosePopupItem(TPopupMenu* menu);

    int Errors() const { return errors_; }

private:
    struct WorkerBox {
        win::MessageBoxRequest request;
        int answer = 0;
    };

    // Prints the screen when something happened since it was last printed, then reads the next
    // command (comments and blank lines skipped); false at the end of the input.
    bool ReadCommand(Command& cmd);
    void PrintLines(const std::vector<String>& lines);
    void PrintScreen();
    void Error(const String& text);
    void Note(const String& text);

    // Commands that every state takes: help, show, messages, quit, and `answer` for a message box
    // of another thread. Answers whether it took the command.
    bool CommonCommand(const Command& cmd);
    // Commands on the windows, in the main loop or in a modal window's loop.
    void WindowCommand(const Command& cmd);
    void Click(const Command& cmd);
    void Menu(const Command& cmd);
    void GridClick(const Command& cmd, bool title);
    void Type(const Command& cmd);
    void Choose(const Command& cmd);
    void Key(const Command& cmd);
    void Focus(const Command& cmd);
    void Close(const Command& cmd);
    void Activate(const Command& cmd);
    void Execute(int access);
    void SetDllInstance(const Command& cmd);
    void Wait(const Command& cmd, bool modal);

    TCustomForm* Active() const { return ActiveWindow(modal_); }
    TCustomForm* FindWindow(const String& numberNameOrCaption) const;
    // The answer given to a box left on screen when the input ends or the person quits: No,
    // else Cancel, else its first button.
    int LeavingAnswer(const win::MessageBoxRequest& box) const;
    // The input ended (or `quit` came) while something waited for the person.
    void Leaving(const String& what);
    int AnswerFromWorker(const win::MessageBoxRequest& request);
    bool WorkerBoxPending() const;
    void AnswerWorkerBoxes(int answerOrLeaving);
    void CloseEverything();

    std::istream& in_;
    std::ostream& out_;
    SessionOptions options_;
    ListWindowExports module_;

    std::vector<TCustomForm*> modal_;
    std::vector<win::MessageBoxRequest> boxes_;
    TPopupMenu* popup_ = nullptr;
    TCommonDialog* dialog_ = nullptr;
    // An item that `menu` chose before the menu opened.
    TMenuItem* chosenItem_ = nullptr;
    TPopupMenu* chosenMenu_ = nullptr;

    bool dirty_ = true;
    bool ending_ = false;  // quit, or the end of the input
    bool quit_ = false;
    bool leftOpenReported_ = false;
    int errors_ = 0;
    std::size_t messagesSeen_ = 0;

    // A `wait` inside a modal window's loop.
    bool waiting_ = false;
    std::uint64_t waitUntil_ = 0;
    TCustomForm* lastEndingForm_ = nullptr;
    int endingTries_ = 0;

    HWND wake_ = nullptr;  // woken by other threads' boxes and by `wait`'s timer
    mutable std::mutex mutex_;  // worker boxes and the output
    std::condition_variable answered_;
    std::deque<std::shared_ptr<WorkerBox>> workerBoxes_;
};

}  // namespace host::term
