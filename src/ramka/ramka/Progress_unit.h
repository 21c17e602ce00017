// A worker function run on its own thread while a modal progress dialog shows its steps and lets
// the user cancel (or pause) it: the dialog TNewProgressForm, the worker's view of it
// progress_handle, and progress_thread, which starts the worker suspended, shows the dialog
// modally and returns when the worker has ended and the dialog has closed.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "shared/funkcje.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/gauges.h"
#include "vcl/stdctrls.h"
#include "vcl/threads.h"
#include "win/sync.h"

// Sent to the dialog's window by the worker before each step: wParam the index of the step
// about to run, lParam 0.
inline constexpr UINT WM_PROGRESS_STEP = WM_USER + 1;

class TNewProgressForm : public TForm {
    KYV_CLASS(TNewProgressForm, TForm)
public:
    explicit TNewProgressForm(TComponent* owner);

    TPanel* pnlTop = nullptr;
    TLabel* lblTitle = nullptr;
    TLabel* lblDesc = nullptr;
    TCGauge* progressBar = nullptr;
    TAnimate* animateProgress = nullptr;
    TPanel* pnlBottom = nullptr;
    TButton* btnCancel = nullptr;
    TButton* btnSuspend = nullptr;

    void btnCancelClick(TObject* sender);
    void btnSuspendClick(TObject* sender);
    void FormShow(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);
    // For workers that report no steps: the host executable's "ANIMATE_PROGRESS" clip plays just
    // above the buttons instead of the gauge.
    void SetAnimation(bool on);

    // The worker, created suspended; none until progress_thread made it.
    HANDLE workerThread = nullptr;
    String pauseCaption = "Wstrzymaj";
    String resumeCaption = "Wznów";
    String cancelCaption = "Anuluj";
    // Written by the GUI thread, read by the worker after each step.
    std::atomic<bool> cancelled{false};
    // Set once by the worker's end, before it closes the dialog.
    std::atomic<bool> finished{false};

private:
    void ProgressWindowProc(TMessage& message);
    void ResumeWorker();
    void PlayAnimation(bool on);
    TWndMethod previousWindowProc;
};

// The worker's view of the dialog, handed to it by value. Every operation does nothing without a
// dialog; those that change the dialog take effect on the GUI thread.
class progress_handle {
public:
    progress_handle() = default;
    explicit progress_handle(TNewProgressForm* dialog) : dialog_(dialog) {}

    int Position() const { return position_; }
    void SetPosition(int n);
    void SetMaximum(int n);
    // The dialog's window; made on the GUI thread before the worker starts.
    HWND Window() const;
    bool Cancelled() const;
    // Sets the dialog's finished flag and closes it, which ends its modal loop.
    void Finish();

    // For progress_thread, on the GUI thread: the window the worker may reach from its thread.
    void BindWindow() { window_ = dialog_ ? dialog_->Handle() : nullptr; }

private:
    int position_ = 0;
    TNewProgressForm* dialog_ = nullptr;
    HWND window_ = nullptr;
};

// One run of a worker under its dialog: constructed, run once, destroyed.
template <class T>
class progress_thread {
public:
    using callback_type = std::function<void(T* owner, progress_handle progress)>;

    progress_thread(T* owner, callback_type callback)
        : dialog_(New<TNewProgressForm>(nullptr)), owner_(owner), progress_(dialog_.get()),
          callback_(std::move(callback))
    {
    }
    progress_thread(const progress_thread&) = delete;
    progress_thread& operator=(const progress_thread&) = delete;

    TNewProgressForm* Dialog() const { return dialog_.get(); }

    // Returns when the worker has ended and the dialog has closed. Raises EThread when no thread
    // can be started: then nothing of the worker has run.
    void run(const String& title, const String& description, bool showCancel)
    {
        TNewProgressForm* dialog = dialog_.get();
        dialog->lblDesc->SetCaption(description);
        dialog->lblDesc->SetVisible(true);
        if (!showCancel)
            dialog->btnCancel->SetVisible(false);
        dialog->btnSuspend->SetVisible(false);
        dialog->lblTitle->SetCaption(title);
        dialog->lblTitle->SetVisible(true);

        progress_.BindWindow();
        start_ = StartData{owner_, progress_, callback_};
        HANDLE thread = CreateThread(nullptr, 0, &progress_thread::ThreadProc, &start_, CREATE_SUSPENDED, nullptr);
        if (!thread)
            throw EThread("Thread creation error");
        dialog->workerThread = thread;
        try {
            dialog->ShowModal();
        } catch (...) {
            // The worker must not outlive its start data: let it run to its cancel point.
            dialog->cancelled = true;
            while (ResumeThread(thread) > 1) {
            }
            Join(thread);
            throw;
        }
        Join(thread);
    }

private:
    struct StartData {
        T* owner = nullptr;
        progress_handle progress;
        callback_type callback;
    };

    static DWORD ThreadProc(LPVOID parameter)
    {
        auto* start = static_cast<StartData*>(parameter);
        progress_handle progress = start->progress;
        try {
            start->callback(start->owner, progress);
        } catch (...) {
            // However the worker ends, the dialog must be closed, or the user is left in it.
            WriteDebugLog(__FILE__, "progress_thread::ThreadProc", __LINE__, "CATCH");
        }
        try {
            progress.Finish();
        } catch (...) {
            // The application's window is gone: there is no loop left to end.
            WriteDebugLog(__FILE__, "progress_thread::ThreadProc", __LINE__, "CATCH");
        }
        return 0;
    }

    // Joined, not left behind: nothing of the worker may run once the dialog is freed. Its last
    // marshalled call may still be on its way, so pending messages are served meanwhile.
    void Join(HANDLE thread)
    {
        while (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0) {
            Application->ProcessMessages();
            std::this_thread::yield();
        }
        dialog_->workerThread = nullptr;
        CloseHandle(thread);
    }

    TOwned<TNewProgressForm> dialog_;
    T* owner_;
    progress_handle progress_;
    callback_type callback_;
    StartData start_;
};
