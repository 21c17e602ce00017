#include "win/sync.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "internal.h"
#include "win/clock.h"
#include "win/errors.h"

namespace win::detail {
namespace {

std::mutex handleMutex;
// Never destroyed: a thread freeing itself as it ends may close its handles while the process
// exits.
std::map<std::uintptr_t, std::shared_ptr<KernelObject>>& Handles()
{
    static auto* handles = new std::map<std::uintptr_t, std::shared_ptr<KernelObject>>;
    return *handles;
}
std::uintptr_t nextHandle = 0x100;

std::mutex waitMutex;
// Never destroyed: a finished detached thread may still be notifying while the process exits.
std::condition_variable& WaitCv()
{
    static auto* cv = new std::condition_variable;
    return *cv;
}

class EventObject : public KernelObject {
public:
    EventObject(bool manual, bool state) : manual_(manual), state_(state) {}
    bool Waitable() const override { return true; }
    bool Signalled() const override { return state_; }
    void Consume() override
    {
        if (!manual_)
            state_ = false;
    }
    void Set(bool on) { state_ = on; }

private:
    bool manual_;
    bool state_;
};

std::mutex nameMutex;
std::map<std::u16string, std::weak_ptr<EventObject>>& NamedEvents()
{
    static std::map<std::u16string, std::weak_ptr<EventObject>> events;
    return events;
}

class ThreadObject : public KernelObject {
public:
    bool Waitable() const override { return true; }
    bool Signalled() const override { return finished; }

    // Guarded by WaitMutex.
    int suspendCount = 0;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD id = 0;
};

thread_local std::shared_ptr<ThreadObject> currentThread;
std::atomic<int> runningThreads{0};
std::atomic<bool> threadStartFails{false};
std::atomic<bool> threadStartSuspended{false};

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object)
{
    std::lock_guard g(handleMutex);
    std::uintptr_t value = nextHandle;
    nextHandle += 4;
    Handles()[value] = std::move(object);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    std::lock_guard g(handleMutex);
    auto it = Handles().find(reinterpret_cast<std::uintptr_t>(handle));
    return it == Handles().end() ? nullptr : it->second;
}

bool ReleaseHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> released;  // destroyed outside the lock
    std::lock_guard g(handleMutex);
    auto it = Handles().find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == Handles().end())
        return false;
    released = std::move(it->second);
    Handles().erase(it);
    return true;
}

std::mutex& WaitMutex() { return waitMutex; }

void NotifyWaiters() { WaitCv().notify_all(); }

void SuspensionPoint()
{
    std::shared_ptr<ThreadObject> self = currentThread;
    if (!self)
        return;
    std::unique_lock lock(waitMutex);
    WaitCv().wait(lock, [&] { return self->suspendCount <= 0; });
}

}  // namespace win::detail

using namespace win::detail;

BOOL CloseHandle(HANDLE handle)
{
    if (!ReleaseHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    std::shared_ptr<EventObject> event;
    DWORD error = ERROR_SUCCESS;
    if (name && *name) {
        std::lock_guard g(nameMutex);
        std::u16string key(name);
        event = NamedEvents()[key].lock();
        if (event) {
            error = ERROR_ALREADY_EXISTS;
        } else {
            event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
            NamedEvents()[key] = event;
        }
    } else {
        event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
    }
    HANDLE h = RegisterHandle(event);
    SetLastError(error);
    return h;
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<EventObject> event;
    {
        std::lock_guard g(nameMutex);
        auto it = NamedEvents().find(name);
        if (it != NamedEvents().end())
            event = it->second.lock();
    }
    if (!event) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return RegisterHandle(event);
}

namespace {
BOOL SetEventState(HANDLE handle, bool on)
{
    auto event = LookupAs<EventObject>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard g(WaitMutex());
        event->Set(on);
    }
    NotifyWaiters();
    return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }

BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    auto object = LookupHandle(handle);
    if (!object || !object->Waitable()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    SuspensionPoint();
    win::Clock& clock = win::GetClock();
    std::uint64_t deadline = milliseconds == INFINITE ? UINT64_MAX : clock.TickMs() + milliseconds;
    std::unique_lock lock(WaitMutex());
    if (!clock.WaitUntil(lock, WaitCv(), deadline, [&] { return object->Signalled(); }))
        return WAIT_TIMEOUT;
    object->Consume();
    return WAIT_OBJECT_0;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (threadStartFails.load()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    object->suspendCount = ((flags & CREATE_SUSPENDED) || threadStartSuspended.load()) ? 1 : 0;
    // The id is handed over through a promise: the creator may return, and its locals go, while
    // the new thread is still inside the hand-over.
    std::promise<DWORD> idPromise;
    std::future<DWORD> idFuture = idPromise.get_future();
    ++runningThreads;
    std::thread worker([object, start, parameter, idPromise = std::move(idPromise)]() mutable {
        currentThread = object;
        idPromise.set_value(static_cast<DWORD>(::syscall(SYS_gettid)));
        SuspensionPoint();  // a thread created suspended starts when resumed
        DWORD code = start(parameter);
        currentThread.reset();
        {
            // Counted out before the end is signalled, so whoever has waited for the thread
            // sees it gone from the count.
            std::lock_guard g(WaitMutex());
            --runningThreads;
            object->exitCode = code;
            object->finished = true;
        }
        NotifyWaiters();
    });
    DWORD id = idFuture.get();
    worker.detach();
    {
        std::lock_guard g(WaitMutex());
        object->id = id;
    }
    if (threadId)
        *threadId = id;
    return RegisterHandle(object);
}

DWORD ResumeThread(HANDLE thread)
{
    auto object = LookupAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    DWORD previous;
    {
        std::lock_guard g(WaitMutex());
        previous = static_cast<DWORD>(object->suspendCount);
        if (object->suspendCount > 0)
            --object->suspendCount;
    }
    NotifyWaiters();
    return previous;
}

DWORD SuspendThread(HANDLE thread)
{
    auto object = LookupAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    std::lock_guard g(WaitMutex());
    return static_cast<DWORD>(object->suspendCount++);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    auto object = LookupAs<ThreadObject>(thread);
    if (!object || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard g(WaitMutex());
    *exitCode = object->exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

HRESULT CoInitialize(LPVOID) { return S_OK; }

void CoUninitialize() {}

namespace win {
int RunningThreadCount() { return runningThreads.load(); }
void SetThreadStartFailure(bool fail) { threadStartFails = fail; }
void SetThreadStartSuspended(bool suspended) { threadStartSuspended = suspended; }
}  // namespace win
