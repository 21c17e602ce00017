// Worker threads the class library's way, and the GUI-thread hand-over.
//
// Forms and controls belong to the GUI thread. A worker that needs them (a message box of the
// program's own, the connection-lost dialog) calls Synchronize: the call is sent to the
// application's window with SendMessageW, so the worker waits while the GUI thread runs it from
// whatever loop it is in (Application->ProcessMessages, a modal loop, TThread::WaitFor).
#pragma once

#include <atomic>
#include <exception>
#include <functional>

#include "vcl/classes.h"
#include "vcl/forms.h"

KYV_EXCEPTION(EThread, Exception);

// The message that carries a Synchronize call to the application's window.
constexpr UINT CM_SYNCHRONIZE = 0xB000 + 0x200;

// True on the thread that runs the application's windows.
bool IsGuiThread();

using TThreadMethod = std::function<void()>;

// A thread object: derive, override Execute, make it with New<T>(createSuspended) (the thread
// starts after construction unless created suspended; then Start starts it).
class TThread : public TObject {
    KYV_CLASS(TThread, TObject)
public:
    explicit TThread(bool createSuspended);
    // A running thread is asked to terminate and waited for; a thread never started is dropped.
    ~TThread() override;

    // Starts a thread made suspended. Raises EThread when it was started already.
    void Start();
    // The class library's older name for Start.
    void Resume() { Start(); }
    // Sets Terminated; Execute is expected to look at it and return.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Waits for the thread's end and answers ReturnValue. On the GUI thread the wait serves the
    // Synchronize calls (and other messages sent from other threads) that arrive meanwhile.
    // Raises EThread for a thread never started or one that frees itself on terminate.
    int WaitFor();
    bool Finished() const { return finished_; }
    bool Started() const { return started_; }
    HANDLE Handle() const { return handle_; }
    DWORD ThreadID() const { return threadId_; }

    // Runs `method` on the GUI thread and returns when it has run; an exception it raises is
    // raised again here. On the GUI thread itself the method runs at once.
    void Synchronize(const TThreadMethod& method) { Synchronize(this, method); }
    static void Synchronize(TThread* thread, const TThreadMethod& method);

    // Freed by its own thread after Execute and OnTerminate.
    bool FreeOnTerminate = false;
    // Runs on the GUI thread (through Synchronize) after Execute has returned.
    TNotifyEvent OnTerminate;
    // The exception that ended Execute, if one did.
    std::exception_ptr FatalException() const { return fatalException_; }

    void AfterConstruction() override;

protected:
    virtual void Execute() = 0;
    // Calls OnTerminate on the GUI thread.
    virtual void DoTerminate();
    int ReturnValue = 0;

private:
    static DWORD ThreadProc(LPVOID self);
    void Launch(bool suspended);

    HANDLE handle_ = nullptr;
    DWORD threadId_ = 0;
    bool createSuspended_;
    std::atomic<bool> started_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::exception_ptr fatalException_;
};
