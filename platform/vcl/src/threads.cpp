#include "vcl/threads.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "win/messages.h"
#include "win/sync.h"

namespace {

struct SyncRequest {
    const TThreadMethod* method = nullptr;
    std::exception_ptr error;
    bool ran = false;
};

// Wakes a GUI thread that waits in TThread::WaitFor: a Synchronize call is on its way, or a
// thread's procedure has ended. Never destroyed: a thread that frees itself may still be on its
// way out while the process ends.
struct WaitState {
    std::mutex mutex;
    std::condition_variable cv;
    std::uint64_t generation = 0;
};

WaitState& Waiting()
{
    static WaitState* state = new WaitState;
    return *state;
}

void WakeWaiters()
{
    WaitState& w = Waiting();
    {
        std::lock_guard g(w.mutex);
        ++w.generation;
    }
    w.cv.notify_all();
}

std::mutex hookMutex;
std::atomic<bool> hooked{false};

LRESULT RunSynchronized(LPARAM lParam)
{
    auto* request = reinterpret_cast<SyncRequest*>(lParam);
    try {
        (*request->method)();
    } catch (...) {
        request->error = std::current_exception();
    }
    request->ran = true;
    return 0;
}

// Gives the application's window the Synchronize message. Only on the GUI thread, so that the
// window (made on first use) belongs to it.
void HookApplicationWindow()
{
    if (hooked || !Application || !Application->IsGuiThread())
        return;
    std::lock_guard g(hookMutex);
    if (hooked)
        return;
    auto previous = std::make_shared<win::WindowProcedure>();
    *previous = win::SetWindowProcedure(
        Application->Handle(), [previous](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == CM_SYNCHRONIZE)
                return RunSynchronized(lParam);
            return *previous ? (*previous)(hwnd, message, wParam, lParam)
                             : DefWindowProcW(hwnd, message, wParam, lParam);
        });
    hooked = true;
}

// The class library loads on the GUI thread: the window is ready before any worker asks.
struct SynchronizeInit {
    SynchronizeInit() { HookApplicationWindow(); }
} synchronizeInit;

}  // namespace

bool IsGuiThread() { return Application && Application->IsGuiThread(); }

// ---- TThread ----

TThread::TThread(bool createSuspended) : createSuspended_(createSuspended) { HookApplicationWindow(); }

TThread::~TThread()
{
    if (started_ && GetCurrentThreadId() != threadId_) {
        Terminate();
        // A destructor must not raise; the wait itself only fails for the cases ruled out here.
        if (!FreeOnTerminate)
            WaitFor();
    }
    if (handle_)
        CloseHandle(handle_);
}

void TThread::AfterConstruction()
{
    TObject::AfterConstruction();
    if (!createSuspended_)
        Start();
}

void TThread::Start()
{
    if (started_)
        throw EThread("Cannot call Start on a running or finished thread");
    started_ = true;
    // Made suspended and resumed once the handle is stored: a thread that frees itself may be
    // gone as soon as it runs.
    HANDLE h = CreateThread(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &threadId_);
    if (!h) {
        started_ = false;
        throw EThread("Thread creation error");
    }
    handle_ = h;
    ResumeThread(h);
}

DWORD TThread::ThreadProc(LPVOID self)
{
    auto* thread = static_cast<TThread*>(self);
    if (!thread->terminated_) {
        try {
            thread->Execute();
        } catch (...) {
            thread->fatalException_ = std::current_exception();
        }
    }
    bool freeThread = thread->FreeOnTerminate;
    DWORD result = static_cast<DWORD>(thread->ReturnValue);
    thread->finished_ = true;
    try {
        thread->DoTerminate();
    } catch (...) {
        if (!thread->fatalException_)
            thread->fatalException_ = std::current_exception();
    }
    if (freeThread)
        thread->Free();
    WakeWaiters();
    return result;
}

void TThread::DoTerminate()
{
    if (OnTerminate)
        Synchronize([this] { OnTerminate(this); });
}

int TThread::WaitFor()
{
    if (!started_)
        throw EThread("Cannot wait for a thread that was never started");
    if (GetCurrentThreadId() == threadId_)
        throw EThread("A thread cannot wait for itself");
    if (FreeOnTerminate)
        throw EThread("Cannot wait for a thread that frees itself on terminate");
    if (IsGuiThread()) {
        // Serve the messages other threads send to this thread's windows (Synchronize among
        // them) until the thread's procedure is done; only then block on its handle.
        WaitState& w = Waiting();
        for (;;) {
            std::uint64_t seen;
            {
                std::lock_guard g(w.mutex);
                seen = w.generation;
            }
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            if (finished_ && WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0)
                break;
            std::unique_lock lock(w.mutex);
            // Messages sent to other windows of this thread wake nobody here: look again soon.
            w.cv.wait_for(lock, std::chrono::milliseconds(2), [&] { return w.generation != seen; });
        }
    }
    WaitForSingleObject(handle_, INFINITE);
    return ReturnValue;
}

void TThread::Synchronize(TThread* thread, const TThreadMethod& method)
{
    (void)thread;
    if (!method)
        return;
    if (IsGuiThread()) {
        method();
        return;
    }
    if (!hooked)
        throw EThread("Synchronize needs the application window, made on the GUI thread");
    SyncRequest request;
    request.method = &method;
    WakeWaiters();
    SendMessageW(Application->Handle(), CM_SYNCHRONIZE, 0, reinterpret_cast<LPARAM>(&request));
    if (!request.ran)
        throw EThread("Synchronize: the application window is gone");
    if (request.error)
        std::rethrow_exception(request.error);
}
