/*
 * Drives the application from a stream of text commands: each line read becomes a click, a key, a
 * call into the module or an answer, and the screen is printed again before the next read. Run
 * installs a driver through which the class library hands message boxes, modal windows, popup
 * menus and dialogs back to the session, and these read further commands from the same stream in
 * nested loops. A dirty flag decides when to print, and an ending flag makes all the nested loops
 * unwind. Message boxes from other threads wait in a queue guarded by the mutex that also guards
 * the output.
 */
#include "terminal_session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "grid_view.h"
#include "term_text.h"
#include "win/clock.h"

namespace host::term {

namespace {

constexpr UINT_PTR kWaitTimer = 1;
// A window that keeps refusing to close while the session ends would hold it forever.
constexpr int kEndingTriesPerWindow = 20;

// The user the class library asks, passed on to the session.
class TTerminalDriver : public TInteractionDriver {
public:
    explicit TTerminalDriver(TerminalSession* session) : session_(session) {}
    int ShowMessageBox(const win::MessageBoxRequest& request) override { return session_->ShowMessageBox(request); }
    void ModalShown(TCustomForm* form) override { session_->ModalShown(form); }
    bool ModalIdle(TCustomForm* form) override { return session_->ModalIdle(form); }
    void ModalEnded(TCustomForm* form, int modalResult) override { session_->ModalEnded(form, modalResult); }
    bool ExecuteDialog(TCommonDialog* dialog) override { return session_->ExecuteDialog(dialog); }
    TMenuItem* ChoosePopupItem(TPopupMenu* menu) override { return session_->ChoosePopupItem(menu); }

private:
    TerminalSession* session_;
};

// At most nine digits pass, so std::stoi on an accepted text cannot overflow an int: the largest
// is 999999999.
bool IsNumber(const String& s)
{
    return !s.empty() && s.size() < 10 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// A lone "-" leaves an empty rest, which IsNumber refuses.
bool IsInteger(const String& s) { return !s.empty() && IsNumber(s[0] == '-' ? s.substr(1) : s); }

bool IsGrid(TControl* c) { return dynamic_cast<TCustomDBGrid*>(c) || dynamic_cast<TCustomGrid*>(c); }
bool IsWinControl(TControl* c) { return dynamic_cast<TWinControl*>(c) != nullptr; }
bool IsTypable(TControl* c) { return dynamic_cast<TCustomEdit*>(c) || dynamic_cast<TCustomComboBox*>(c); }
bool IsCombo(TControl* c) { return dynamic_cast<TCustomComboBox*>(c) != nullptr; }

String NameOf(TControl* c) { return c->Name().empty() ? c->ClassName() : c->Name(); }

}  // namespace

TerminalSession::TerminalSession(std::istream& in, std::ostream& out, const SessionOptions& options,
                                 const ListWindowExports& module)
    : in_(in), out_(out), options_(options), module_(module)
{
}

TerminalSession::~TerminalSession()
{
    if (wake_)
        DestroyWindow(wake_);
}

// ---- output ----

void TerminalSession::PrintLines(const std::vector<String>& lines)
{
    // Held for the whole block, so a box printed by a worker thread cannot land between two lines.
    // Callers come here without holding the mutex.
    std::lock_guard g(mutex_);
    for (const String& line : lines) {
        // Trailing blanks from padded columns are dropped; a line of blanks only is printed empty.
        std::size_t end = line.find_last_not_of(' ');
        out_.write(line.data(), static_cast<std::streamsize>(end == String::npos ? 0 : end + 1));
        out_ << '\n';
    }
    out_.flush();
}

void TerminalSession::PrintScreen()
{
    Overlay overlay;
    overlay.boxes = boxes_;
    {
        // Boxes of worker threads go above the session's own, since CommonCommand takes an answer
        // for them first. They are copied under the mutex because workers add to the queue at any
        // time.
        std::lock_guard g(mutex_);
        for (const auto& box : workerBoxes_)
            overlay.boxes.push_back(box->request);
    }
    overlay.popup = popup_;
    overlay.dialog = dialog_;
    std::vector<ReceivedMessage> all = HostMainForm() ? HostMainForm()->Received() : std::vector<ReceivedMessage>();
    // Only messages past the count already shown are new: with 5 seen and 8 received, the last 3
    // are printed. The minimum keeps the start inside the list should it be shorter than the
    // count.
    std::vector<ReceivedMessage> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(messagesSeen_, all.size())),
                                       all.end());
    messagesSeen_ = all.size();
    PrintLines(RenderScreen(Active(), overlay, fresh, options_.width));
}

void TerminalSession::Error(const String& text)
{
    // The count decides the exit code: Run returns 2 for a script that had at least one error.
    ++errors_;
    PrintLines({"error: " + text});
}

void TerminalSession::Note(const String& text) { PrintLines({"note: " + text}); }

// ---- reading ----

bool TerminalSession::ReadCommand(Command& cmd)
{
    for (;;) {
        if (dirty_) {
            dirty_ = false;
            PrintScreen();
        }
        if (options_.prompt) {
            std::lock_guard g(mutex_);
            out_ << "> " << std::flush;
        }
        String line;
        if (!std::getline(in_, line)) {
            ending_ = true;
            return false;
        }
        cmd = ParseCommand(line);
        if (cmd.name.empty())
            continue;
        if (options_.echo)
            PrintLines({"> " + cmd.line});
        // A command is taken to change the screen; those that do not, such as help, clear the flag
        // again.
        dirty_ = true;
        return true;
    }
}

// Handles the commands that work the same whatever is open, and returns false for the rest so that
// the calling loop can interpret them. An error in such a command still returns true, since the
// command was dealt with.
bool TerminalSession::CommonCommand(const Command& cmd)
{
    if (cmd.name == "help") {
        PrintLines({HelpText()});
        dirty_ = false;
        return true;
    }
    if (cmd.name == "show")
        return true;
    if (cmd.name == "messages") {
        std::vector<String> lines;
        std::vector<ReceivedMessage> all = HostMainForm() ? HostMainForm()->Received() : std::vector<ReceivedMessage>();
        lines.push_back("The host's main window received " + std::to_string(all.size()) + " messages:");
        for (std::size_t i = 0; i < all.size(); ++i)
            lines.push_back(Fit(std::to_string(i + 1), 4, Align::Right) + "  " + DescribeMessage(all[i]));
        PrintLines(lines);
        // The full list was just printed, so the next screen must not repeat these messages as
        // new.
        messagesSeen_ = all.size();
        dirty_ = false;
        return true;
    }
    if (cmd.name == "quit" || cmd.name == "exit") {
        ending_ = quit_ = true;
        dirty_ = false;
        return true;
    }
    // A worker's box takes the answer even while a box, menu or dialog of the GUI thread is open;
    // that one gets the next answer.
    if (cmd.name == "answer" && WorkerBoxPending()) {
        std::shared_ptr<WorkerBox> box;
        {
            std::lock_guard g(mutex_);
            // The mutex is released while the answer is checked, yet the front stays the same box:
            // workers only add at the back, and removal happens on this thread.
            box = workerBoxes_.front();
        }
        int id = cmd.words.empty() ? 0 : BoxButton(box->request, cmd.words[0]);
        if (!id) {
            Error("answer one of the buttons of the message box on screen");
            return true;
        }
        {
            std::lock_guard g(mutex_);
            // An id of 0 means not answered yet, which is what the worker's wait tests; that is
            // why a button that is not found must not be stored.
            box->answer = id;
            workerBoxes_.pop_front();
        }
        answered_.notify_all();
        return true;
    }
    return false;
}

// Picks the answer that commits to the least: No, then Cancel, then the first button.
// Yes/No/Cancel gives No, OK/Cancel gives Cancel, and a box with OK alone gives OK.
int TerminalSession::LeavingAnswer(const win::MessageBoxRequest& box) const
{
    std::vector<int> buttons = win::MessageBoxButtons(box.flags);
    for (int preferred : {IDNO, IDCANCEL})
        if (std::find(buttons.begin(), buttons.end(), preferred) != buttons.end())
            return preferred;
    return buttons.front();
}

// Counts an error when a script runs out with something still open. Only the first report is made,
// as the outer loops unwind through here too, and a quit command reports nothing.
void TerminalSession::Leaving(const String& what)
{
    if (!quit_ && options_.script && !leftOpenReported_) {
        leftOpenReported_ = true;
        Error("the script ended while " + what + " was on screen");
    }
}

// ---- the main loop ----

int TerminalSession::Run(bool openListWindow)
{
    // A window that does nothing itself. It gives the wait timer and the messages posted by worker
    // threads a target on this thread, so that WaitMessage returns. It must exist before the
    // driver is installed, as the driver's calls use it.
    wake_ = win::CreateWindowHandle([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, "TerminalWake");
    SetInteractionDriver(std::make_shared<TTerminalDriver>(this));
    // Messages received before the start are not shown as new on the first screen.
    messagesSeen_ = HostMainForm() ? HostMainForm()->Received().size() : 0;
    if (openListWindow)
        Execute(options_.access);
    Application->ProcessMessages();
    dirty_ = true;
    while (!ending_) {
        Command cmd;
        if (!ReadCommand(cmd))
            break;
        if (!CommonCommand(cmd))
            WindowCommand(cmd);
        // Messages posted by the command are handled here, so that the next screen shows their
        // effect.
        Application->ProcessMessages();
    }
    CloseEverything();
    // The driver holds a plain pointer to this session, so it is taken out before the session can
    // go. It stays in place through CloseEverything, where closing windows may still raise message
    // boxes.
    SetInteractionDriver(nullptr);
    return options_.script && errors_ > 0 ? 2 : 0;
}

void TerminalSession::CloseEverything()
{
    // Set before the queue is emptied: a worker's box is either queued already and answered below,
    // or finds ending_ set once it gets the mutex and answers itself. On this thread, boxes raised
    // by closing windows are answered at once instead of reading commands.
    ending_ = true;
    AnswerWorkerBoxes(0);
    std::vector<TCustomForm*> windows = ShownWindows();
    bool changed = !windows.empty() || dirty_;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        // Closing one window may destroy others, so the pointers from the first list can be stale.
        // Each is only compared with a fresh list before it is used.
        std::vector<TCustomForm*> now = ShownWindows();
        if (std::find(now.begin(), now.end(), *it) == now.end())
            continue;
        try {
            (*it)->Close();
        } catch (const std::exception& e) {
            Application->HandleException(*it, e);
        }
        Application->ProcessMessages();
    }
    // What would not close goes with the host.
    for (int i = Application->ComponentCount() - 1; i >= 0; --i) {
        if (i >= Application->ComponentCount())
            continue;
        auto* form = dynamic_cast<TCustomForm*>(Application->Components(i));
        if (!form || form == Application->MainForm())
            continue;
        if (form->Visible())
            Note("the window \"" + form->Caption() + "\" did not close; the host frees it");
        form->Free();
        changed = true;
    }
    Application->ProcessMessages();
    dirty_ = false;
    // The last screen is printed only if there was something to close, a print was still due or
    // new messages arrived.
    if (changed || (HostMainForm() && HostMainForm()->Received().size() > messagesSeen_))
        PrintScreen();
}

// ---- what the class library asks ----

int TerminalSession::ShowMessageBox(const win::MessageBoxRequest& request)
{
    if (!Application->IsGuiThread())
        return AnswerFromWorker(request);
    boxes_.push_back(request);
    dirty_ = true;
    int answer = 0;
    while (!answer) {
        Command cmd;
        // ending_ is tested before reading, so a box raised while the session is ending never asks
        // for input.
        if (ending_ || !ReadCommand(cmd)) {
            Leaving("a message box");
            answer = LeavingAnswer(request);
            break;
        }
        if (CommonCommand(cmd))
            continue;
        if (cmd.name != "answer") {
            String names;
            for (int id : win::MessageBoxButtons(request.flags))
                names += (names.empty() ? "" : "|") + BoxButtonName(id);
            Error("a message box is on screen: answer it first (answer " + names + ")");
            continue;
        }
        answer = cmd.words.empty() ? 0 : BoxButton(request, cmd.words[0]);
        if (!answer)
            Error("the message box has no button \"" + (cmd.words.empty() ? String() : cmd.words[0]) + "\"");
    }
    boxes_.pop_back();
    dirty_ = true;
    return answer;
}

// Runs on the worker thread, which blocks here until the GUI thread stores an answer. The worker
// prints the box itself, because the GUI thread may be sitting in a blocking read and would not
// redraw. The box is shared, so it stays valid for the worker after it has left the queue.
int TerminalSession::AnswerFromWorker(const win::MessageBoxRequest& request)
{
    auto box = std::make_shared<WorkerBox>();
    box->request = request;
    std::unique_lock lock(mutex_);
    if (ending_)
        return LeavingAnswer(request);
    workerBoxes_.push_back(box);
    std::vector<String> view = MessageBoxView(request, options_.width);
    for (const String& line : view)
        out_ << line << '\n';
    out_.flush();
    HWND wake = wake_;
    lock.unlock();
    // Wakes a wait command that is blocked in WaitMessage, so that it sees the pending box and
    // ends early.
    PostMessageW(wake, WM_NULL, 0, 0);
    lock.lock();
    answered_.wait(lock, [&] { return box->answer != 0; });
    return box->answer;
}

bool TerminalSession::WorkerBoxPending() const
{
    std::lock_guard g(mutex_);
    return !workerBoxes_.empty();
}

void TerminalSession::AnswerWorkerBoxes(int answer)
{
    {
        std::lock_guard g(mutex_);
        // An answer of 0 gives each box its own leaving answer, since different boxes have
        // different buttons.
        for (const auto& box : workerBoxes_)
            box->answer = answer ? answer : LeavingAnswer(box->request);
        workerBoxes_.clear();
    }
    answered_.notify_all();
}

void TerminalSession::ModalShown(TCustomForm* form)
{
    modal_.push_back(form);
    dirty_ = true;
}

void TerminalSession::ModalEnded(TCustomForm* form, int)
{
    modal_.erase(std::remove(modal_.begin(), modal_.end(), form), modal_.end());
    // A wait started in this modal window ends with it; otherwise the timer would run on and
    // waiting_ would hold up the next modal window.
    if (waiting_) {
        waiting_ = false;
        KillTimer(wake_, kWaitTimer);
    }
    dirty_ = true;
}

// Called while a modal window has nothing to do; this takes the place of Run's loop for as long as
// the window is open. It returns false while a wait command is still running, without reading
// anything, and true once a command was carried out or the window was told to close.
bool TerminalSession::ModalIdle(TCustomForm* form)
{
    if (waiting_) {
        // A worker's box cuts the wait short, because its thread is blocked until a command
        // answers it.
        if (GetTickCount64() < waitUntil_ && !WorkerBoxPending())
            return false;
        waiting_ = false;
        KillTimer(wake_, kWaitTimer);
    }
    Command cmd;
    if (!ending_ && ReadCommand(cmd)) {
        if (!CommonCommand(cmd))
            WindowCommand(cmd);
        // Quit, or the end of the input in a nested loop, sets ending_ during the command; control
        // then falls through to the closing steps.
        if (!ending_)
            return true;
    }
    // Leaving: the window is closed as its close box would.
    Leaving("the window \"" + form->Caption() + "\"");
    AnswerWorkerBoxes(0);
    // The tries count per window, so a chain of nested modal windows gets a fresh allowance for
    // each.
    if (form != lastEndingForm_) {
        lastEndingForm_ = form;
        endingTries_ = 0;
    }
    // The window gets 20 attempts with mrCancel; the 21st call ends the process. std::_Exit runs
    // no destructors or exit handlers, so nothing on the way out can wait on the window again.
    if (++endingTries_ > kEndingTriesPerWindow) {
        Error("the window \"" + form->Caption() + "\" refuses to close; the host ends");
        std::_Exit(options_.script ? 2 : 1);
    }
    form->SetModalResult(mrCancel);
    return true;
}

TMenuItem* TerminalSession::ChoosePopupItem(TPopupMenu* menu)
{
    // Serves the menu command: Menu stores the item first and then opens the menu, which leads
    // here. The choice is cleared before it is used, so it counts for one opening only.
    if (chosenItem_ && chosenMenu_ == menu) {
        // Chosen before the menu opened; the menu's OnPopup has set its items' states by now.
        TMenuItem* item = chosenItem_;
        chosenItem_ = nullptr;
        chosenMenu_ = nullptr;
        if (item->Visible() && item->Enabled())
            return item;
        Error("the item \"" + PlainCaption(item->Caption()) + "\" is " + (item->Visible() ? "disabled" : "hidden"));
        return nullptr;
    }
    // The outer menu is kept and put back at the end, so a menu opened while another is open
    // leaves the right one on screen.
    TPopupMenu* outer = popup_;
    popup_ = menu;
    dirty_ = true;
    TMenuItem* chosen = nullptr;
    for (;;) {
        Command cmd;
        if (ending_ || !ReadCommand(cmd)) {
            Leaving("a popup menu");
            break;
        }
        if (CommonCommand(cmd))
            continue;
        if (cmd.name == "answer" || cmd.name == "close" ||
            (cmd.name == "key" && !cmd.words.empty() && (SameText(cmd.words[0], "Esc") || SameText(cmd.words[0], "Escape"))))
            break;
        if (cmd.name != "menu" || cmd.words.empty()) {
            Error("a popup menu is open: choose an item (menu ITEM) or close it (answer Cancel)");
            continue;
        }
        TMenuItem* item = FindItemOfMenu(menu, cmd.RestFrom(0));
        // A missing or disabled item leaves the menu open and reads another command; only a valid
        // item or closing the menu ends the loop.
        if (!item || item->IsLine())
            Error("the menu has no item \"" + cmd.RestFrom(0) + "\"");
        else if (!item->Enabled())
            Error("the item \"" + PlainCaption(item->Caption()) + "\" is disabled");
        else {
            chosen = item;
            break;
        }
    }
    popup_ = outer;
    dirty_ = true;
    return chosen;
}

bool TerminalSession::ExecuteDialog(TCommonDialog* dialog)
{
    TCommonDialog* outer = dialog_;
    dialog_ = dialog;
    dirty_ = true;
    bool confirmed = false;
    for (;;) {
        Command cmd;
        if (ending_ || !ReadCommand(cmd)) {
            Leaving("a dialog");
            break;
        }
        if (CommonCommand(cmd))
            continue;
        if (cmd.name != "answer" || cmd.words.empty()) {
            Error("a dialog is open: answer OK [VALUE] or answer Cancel");
            continue;
        }
        if (SameText(cmd.words[0], "Cancel"))
            break;
        if (!SameText(cmd.words[0], "OK")) {
            Error("answer the dialog with OK [VALUE] or Cancel");
            continue;
        }
        String value = cmd.RestFrom(1);
        if (!value.empty()) {
            if (auto* open = dynamic_cast<TOpenDialog*>(dialog)) {
                // The name goes into both FileName and Files, so that a program reading either one
                // gets the same file. Earlier entries are cleared first.
                open->SetFileName(value);
                open->Files()->Clear();
                open->Files()->Add(value);
            } else if (auto* folder = dynamic_cast<TBrowseForFolderDialog*>(dialog)) {
                folder->SetFolder(value);
            } else if (auto* colour = dynamic_cast<TColorDialog*>(dialog)) {
                TColor c = 0;
                // A colour name is tried first, then the general conversion, which throws on bad
                // text. The dialog then stays open and the next command is read.
                if (!IdentToColor(value, c)) {
                    try {
                        c = StringToColor(value);
                    } catch (const std::exception&) {
                        Error("\"" + value + "\" is not a colour");
                        continue;
                    }
                }
                colour->SetColor(c);
            }
        } else if (auto* open = dynamic_cast<TOpenDialog*>(dialog); open && open->Files()->Count() == 0 &&
                                                                     !open->FileName().empty()) {
            open->Files()->Add(open->FileName());
        }
        confirmed = true;
        break;
    }
    dialog_ = outer;
    dirty_ = true;
    return confirmed;
}

// ---- commands on the windows ----

void TerminalSession::WindowCommand(const Command& cmd)
{
    try {
        const String& n = cmd.name;
        if (n == "click")
            Click(cmd);
        else if (n == "menu")
            Menu(cmd);
        else if (n == "cell")
            GridClick(cmd, false);
        else if (n == "title")
            GridClick(cmd, true);
        else if (n == "type")
            Type(cmd);
        else if (n == "choose")
            Choose(cmd);
        else if (n == "key")
            Key(cmd);
        else if (n == "focus")
            Focus(cmd);
        else if (n == "close")
            Close(cmd);
        else if (n == "window")
            Activate(cmd);
        else if (n == "wait")
            Wait(cmd, !modal_.empty());
        else if (n == "execute" || n == "setdll") {
            // The modal flag tells Wait which loop is running: inside a modal window, the call
            // must return to that window's loop.
            if (!modal_.empty()) {
                Error("a modal window is open: the host cannot call the module now");
                return;
            }
            if (n == "setdll") {
                SetDllInstance(cmd);
            } else if (cmd.words.empty()) {
                Execute(options_.access);
            } else if (IsInteger(cmd.words[0])) {
                Execute(std::stoi(cmd.words[0]));
            } else {
                Error("execute takes the access mode as a number");
            }
        } else if (n == "answer") {
            Error("there is no message box, popup menu or dialog to answer");
        } else {
            Error("unknown command \"" + n + "\" (help lists the commands)");
            // Nothing happened on the windows, so the screen is not printed again after the error.
            dirty_ = false;
        }
    } catch (const std::exception& e) {
        // What a window procedure would not have caught: the class library's default handling.
        Application->HandleException(nullptr, e);
    }
}

namespace {

// Takes a trailing "double" or "right" off the words and returns it as the kind of click. A single
// word is left alone, so a control named "right" can still be clicked.
ClickKind KindOf(std::vector<String>& words)
{
    if (words.size() > 1) {
        if (SameText(words.back(), "double")) {
            words.pop_back();
            return ClickKind::Double;
        }
        if (SameText(words.back(), "right")) {
            words.pop_back();
            return ClickKind::Right;
        }
    }
    return ClickKind::Left;
}

}  // namespace

void TerminalSession::Click(const Command& cmd)
{
    std::vector<String> words = cmd.words;
    ClickKind kind = KindOf(words);
    if (words.empty()) {
        Error("click what? (click NAME|CAPTION [double|right])");
        return;
    }
    String target;
    for (const String& w : words)
        target += (target.empty() ? "" : " ") + w;
    TControl* control = FindControlOn(Active(), words.size() == 1 ? words[0] : target);
    if (!control) {
        Error("no control \"" + target + "\" on the window");
        return;
    }
    // Only a note: the click is still sent, as a person could also click a disabled control.
    if (!control->EnabledInParents())
        Note(NameOf(control) + " is disabled: the click does nothing");
    ClickControl(control, kind);
}

void TerminalSession::Menu(const Command& cmd)
{
    if (cmd.words.empty()) {
        Error("menu ITEM: which item?");
        return;
    }
    String wanted = cmd.RestFrom(0);
    TCustomForm* window = Active();
    TPopupMenu* menu = nullptr;
    TMenuItem* item = window ? FindMenuItem(window, wanted, &menu) : nullptr;
    if (!item) {
        Error("no menu of the window has an item \"" + wanted + "\"");
        return;
    }
    // ChoosePopupItem returns this item when the menu opens, in place of reading a command. It
    // clears chosenItem_ as it does so, which is how the code below can tell whether the right
    // click opened the menu.
    chosenItem_ = item;
    chosenMenu_ = menu;
    // The person opens the menu where it belongs: a right click on the control that has it.
    TControl* owner = nullptr;
    for (TControl* c : ShowingControls(window))
        if (c->PopupMenu() == menu) {
            owner = c;
            break;
        }
    if (owner)
        ClickControl(owner, ClickKind::Right);
    if (chosenItem_) {
        // No control opened it (a tool button's drop-down menu, a menu the program opens
        // itself): it opens where the control is, or at the screen's corner.
        TPoint p = owner ? owner->ClientToScreen(Point(owner->ClientWidth() / 2, owner->ClientHeight() / 2)) : Point(0, 0);
        menu->SetPopupComponent(owner);
        menu->Popup(p.X, p.Y);
    }
    // If the menu did not open at all, the choice must not linger and be taken the next time
    // someone opens that menu.
    chosenItem_ = nullptr;
    chosenMenu_ = nullptr;
}

void TerminalSession::GridClick(const Command& cmd, bool title)
{
    std::vector<String> words = cmd.words;
    ClickKind kind = KindOf(words);
    TCustomForm* window = Active();
    TControl* grid = nullptr;
    std::size_t needed = title ? 1 : 2;
    // One word more than needed means that the first names the grid: "cell 3 2" uses the first
    // grid showing, while "cell orders 3 2" looks for one called orders.
    if (words.size() > needed) {
        grid = FindControlOn(window, words[0], IsGrid);
        if (!grid) {
            Error("no grid \"" + words[0] + "\" on the window");
            return;
        }
        words.erase(words.begin());
    } else if (window) {
        for (TControl* c : ShowingControls(window))
            if (IsGrid(c)) {
                grid = c;
                break;
            }
    }
    if (!grid) {
        Error("the window shows no grid");
        return;
    }
    if (words.size() != needed || (!title && !IsNumber(words[0]))) {
        Error(title ? "title [GRID] COL [right]" : "cell [GRID] ROW COL [double|right]");
        return;
    }
    auto* db = dynamic_cast<TCustomDBGrid*>(grid);
    GridLayout layout = db ? LayoutOf(db) : LayoutOf(dynamic_cast<TCustomGrid*>(grid));
    // The title line is row 0 of the layout, so a title click shares the search below with
    // ordinary cells.
    int rowNumber = title ? 0 : std::stoi(words[0]);
    const String& colText = words[needed - 1];
    int colNumber = IsNumber(colText) ? std::stoi(colText) : -1;
    // In a database grid, a column can also be given by its title or field name. Column numbers
    // start at 1, hence the + 1; if several columns match, the last one counts.
    if (colNumber < 0 && db)
        for (int i = 0; i < db->Columns()->Count(); ++i)
            if (AnsiSameText(db->Columns()->Items(i)->Title()->Caption(), colText) ||
                SameText(db->Columns()->Items(i)->FieldName(), colText))
                colNumber = i + 1;
    const GridLayout::Row* row = nullptr;
    for (const auto& r : layout.rows)
        if (r.number == rowNumber) {
            row = &r;
            break;
        }
    const GridLayout::Column* col = nullptr;
    for (const auto& c : layout.columns)
        if (c.number == colNumber && colNumber > 0) {
            col = &c;
            break;
        }
    if (!row) {
        Error(title ? String("the grid shows no titles") : "the grid shows no row " + words[0]);
        return;
    }
    if (!col) {
        Error("the grid shows no column \"" + colText + "\"");
        return;
    }
    // Clicks the middle of the cell: edges at 40 and 100 give x = 70.
    ClickAt(grid, (col->left + col->right) / 2, (row->top + row->bottom) / 2, kind);
}

void TerminalSession::Type(const Command& cmd)
{
    if (cmd.words.empty()) {
        Error("type EDIT TEXT");
        return;
    }
    TControl* edit = FindControlOn(Active(), cmd.words[0], IsTypable);
    if (!edit) {
        Error("no edit \"" + cmd.words[0] + "\" on the window");
        return;
    }
    if (!edit->EnabledInParents()) {
        Error(NameOf(edit) + " is disabled");
        return;
    }
    TypeInto(dynamic_cast<TWinControl*>(edit), cmd.RestFrom(1));
}

void TerminalSession::Choose(const Command& cmd)
{
    if (cmd.words.size() < 2) {
        Error("choose COMBO ITEM");
        return;
    }
    auto* combo = dynamic_cast<TCustomComboBox*>(FindControlOn(Active(), cmd.words[0], IsCombo));
    if (!combo) {
        Error("no combo box \"" + cmd.words[0] + "\" on the window");
        return;
    }
    int index = ComboItemIndex(combo, cmd.RestFrom(1));
    if (index < 0) {
        Error(combo->Name() + " has no item \"" + cmd.RestFrom(1) + "\"");
        return;
    }
    if (!UserChooseItem(combo, index))
        Error(combo->Name() + " did not open its list");
}

void TerminalSession::Key(const Command& cmd)
{
    KeyStroke stroke;
    if (cmd.words.empty() || !ParseKey(cmd.words[0], stroke)) {
        Error(cmd.words.empty() ? String("key KEY [COUNT]") : "unknown key \"" + cmd.words[0] + "\"");
        return;
    }
    int count = 1;
    if (cmd.words.size() > 1) {
        // IsNumber comes first, so that std::stoi is only called on text it can convert.
        if (!IsNumber(cmd.words[1]) || std::stoi(cmd.words[1]) < 1 || std::stoi(cmd.words[1]) > 1000) {
            Error("COUNT is a number from 1 to 1000");
            return;
        }
        count = std::stoi(cmd.words[1]);
    }
    for (int i = 0; i < count; ++i) {
        // Looked up anew for each repeat, because the key before may have moved the focus, as Tab
        // does, or closed the window.
        TWinControl* target = KeyTarget(Active());
        if (!target) {
            Error("no window takes the key");
            return;
        }
        if (i == 0 && target == Active())
            Note("no control of the window has the focus: the key goes to the window");
        PressKey(target, stroke);
        // A person's next key comes after the program has handled this one.
        if (i + 1 < count)
            Application->ProcessMessages();
    }
}

void TerminalSession::Focus(const Command& cmd)
{
    if (cmd.words.empty()) {
        Error("focus CONTROL");
        return;
    }
    auto* control = dynamic_cast<TWinControl*>(FindControlOn(Active(), cmd.RestFrom(0), IsWinControl));
    if (!control) {
        Error("no control \"" + cmd.RestFrom(0) + "\" that can take the focus");
        return;
    }
    // SetFocus raises an exception on a disabled or hidden control, so this is tested first and
    // reported as a plain error.
    if (!control->CanFocus()) {
        Error(NameOf(control) + " cannot take the focus");
        return;
    }
    control->SetFocus();
}

// A number is a position in the list of shown windows, counted from 1, and is never tried as a
// name or caption. For other text, component names win over captions. Returns null if nothing
// matches.
TCustomForm* TerminalSession::FindWindow(const String& which) const
{
    std::vector<TCustomForm*> windows = ShownWindows();
    if (IsNumber(which)) {
        int n = std::stoi(which);
        return n >= 1 && n <= static_cast<int>(windows.size()) ? windows[static_cast<std::size_t>(n - 1)] : nullptr;
    }
    for (TCustomForm* w : windows)
        if (SameText(w->Name(), which))
            return w;
    for (TCustomForm* w : windows)
        if (AnsiSameText(w->Caption(), which))
            return w;
    return nullptr;
}

void TerminalSession::Close(const Command& cmd)
{
    TCustomForm* window = cmd.words.empty() ? Active() : FindWindow(cmd.RestFrom(0));
    if (!window) {
        Error(cmd.words.empty() ? String("there is no window to close") : "no window \"" + cmd.RestFrom(0) + "\"");
        return;
    }
    // Only the innermost modal window can be closed; those below it are still waiting for it to
    // return.
    if (!modal_.empty() && window != modal_.back()) {
        Error("a modal window is open: close that first");
        return;
    }
    window->Close();
}

void TerminalSession::Activate(const Command& cmd)
{
    TCustomForm* window = cmd.words.empty() ? nullptr : FindWindow(cmd.RestFrom(0));
    if (!window) {
        Error("no window \"" + cmd.RestFrom(0) + "\"");
        return;
    }
    if (!modal_.empty() && window != modal_.back()) {
        Error("a modal window is open: the other windows take no input");
        return;
    }
    Screen->SetActiveForm(window);
    SetForegroundWindow(window->Handle());
}

void TerminalSession::Execute(int access)
{
    if (!module_.execute) {
        Error("the module has no _Execute");
        return;
    }
    try {
        module_.execute(0, access);
    } catch (const std::exception& e) {
        // The exports catch nothing: the host's default error handling shows it.
        Application->HandleException(nullptr, e);
    }
}

void TerminalSession::SetDllInstance(const Command& cmd)
{
    // The integer check comes first, as std::stoi would throw on other text. Negative values are
    // accepted.
    if (cmd.words.size() != 1 || !IsInteger(cmd.words[0])) {
        Error("setdll VALUE (a number)");
        return;
    }
    if (!module_.setDllInstance) {
        Error("the module has no _SetDllInstance");
        return;
    }
    int value = std::stoi(cmd.words[0]);
    // The time covers everything up to the note, including any wait for an answer to a message box
    // raised during the call.
    std::uint64_t start = GetTickCount64();
    try {
        module_.setDllInstance(value);
    } catch (const std::exception& e) {
        Application->HandleException(nullptr, e);
    }
    Note("_SetDllInstance(" + std::to_string(value) + ") returned after " + std::to_string(GetTickCount64() - start) +
         " ms");
}

// Lets the program run for the given milliseconds, or until a worker's box needs an answer.
// Without a number it only handles the messages already queued.
void TerminalSession::Wait(const Command& cmd, bool modal)
{
    int ms = 0;
    if (!cmd.words.empty()) {
        if (!IsNumber(cmd.words[0])) {
            Error("wait [MS]");
            return;
        }
        ms = std::stoi(cmd.words[0]);
    }
    // WaitMessage sleeps until a message arrives; without this timer, a quiet program would sleep
    // past the deadline.
    if (ms > 0)
        SetTimer(wake_, kWaitTimer, static_cast<UINT>(ms), nullptr);
    waitUntil_ = GetTickCount64() + static_cast<std::uint64_t>(ms);
    if (modal) {
        // The modal loop runs; its idle calls wait until the time is up.
        waiting_ = ms > 0;
        return;
    }
    for (;;) {
        Application->ProcessMessages();
        // Tested after the messages are handled and before sleeping, so that a box queued or a
        // quit made in the meantime ends the wait at once.
        if (GetTickCount64() >= waitUntil_ || WorkerBoxPending() || ending_)
            break;
        WaitMessage();
    }
    // The timer repeats until it is killed, so it would keep sending messages after the wait.
    KillTimer(wake_, kWaitTimer);
}

}  // namespace host::term
