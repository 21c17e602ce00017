#include "win/messages.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "internal.h"
#include "win/clock.h"
#include "win/errors.h"
#include "win/input.h"
#include "win/strings.h"
#include "win/sync.h"

namespace {

struct WindowRecord {
    win::WindowProcedure procedure;
    HWND parent = nullptr;
    std::string className;
    std::string text;
    DWORD thread = 0;
    bool enabled = true;
    bool visible = false;
    bool needsPaint = false;
    bool destroying = false;  // WM_DESTROY sent; a second DestroyWindow must not start over
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
};

struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
};

struct TimerRecord {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;
};

struct ThreadQueue {
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<TimerRecord> timers;
    bool quit = false;
    int quitCode = 0;
};

// One lock for the window table and every queue: message traffic is light, and a single lock
// keeps cross-thread sends free of lock-order problems.
std::mutex mtx;
std::condition_variable cv;
std::map<std::uintptr_t, WindowRecord> windows;
std::map<DWORD, ThreadQueue> queues;
std::uintptr_t nextWindow = 0x10000;
UINT_PTR nextThreadTimerId = 0x7F00;
HWND desktopWindow = nullptr;
HWND foregroundWindow = nullptr;
thread_local HWND focusWindow = nullptr;

std::uintptr_t Key(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

WindowRecord* Find(HWND h)
{
    auto it = windows.find(Key(h));
    return it == windows.end() ? nullptr : &it->second;
}

// A window filter takes the window and its descendants, as IsChild sees them.
bool IsSelfOrDescendant(HWND filter, HWND target)
{
    for (int depth = 0; target && depth < 256; ++depth) {
        if (target == filter)
            return true;
        WindowRecord* w = Find(target);
        target = w ? w->parent : nullptr;
    }
    return false;
}

bool Matches(HWND filter, HWND target, UINT min, UINT max, UINT message)
{
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        if (target)
            return false;
    } else if (filter && !IsSelfOrDescendant(filter, target)) {
        return false;
    }
    // WM_QUIT is retrieved whatever range the caller asks for.
    if ((min == 0 && max == 0) || message == WM_QUIT)
        return true;
    return message >= min && message <= max;
}

// Handles the sent messages waiting for the calling thread. Called with the lock held; releases
// it around each window procedure.
void ServeSentMessages(std::unique_lock<std::mutex>& lock, ThreadQueue& q)
{
    while (!q.sent.empty()) {
        std::shared_ptr<SentMessage> m = q.sent.front();
        q.sent.pop_front();
        WindowRecord* w = Find(m->hwnd);
        win::WindowProcedure proc = w ? w->procedure : nullptr;
        lock.unlock();
        LRESULT r = proc ? proc(m->hwnd, m->message, m->wParam, m->lParam) : 0;
        lock.lock();
        m->result = r;
        m->done = true;
        cv.notify_all();
    }
}

bool TimerDue(const ThreadQueue& q, std::uint64_t now)
{
    return std::any_of(q.timers.begin(), q.timers.end(), [&](const TimerRecord& t) { return now >= t.due; });
}

bool PaintPending(DWORD thread)
{
    for (auto& [k, w] : windows)
        if (w.thread == thread && w.needsPaint)
            return true;
    return false;
}

bool Pending(ThreadQueue& q, DWORD thread)
{
    return !q.sent.empty() || !q.posted.empty() || q.quit || PaintPending(thread) ||
           TimerDue(q, win::GetClock().TickMs());
}

std::uint64_t NextDue(const ThreadQueue& q)
{
    std::uint64_t next = UINT64_MAX;
    for (const TimerRecord& t : q.timers)
        next = std::min(next, t.due);
    return next;
}

void DestroyLocked(std::unique_lock<std::mutex>& lock, HWND hwnd)
{
    WindowRecord* w = Find(hwnd);
    if (!w || w->destroying)
        return;
    w->destroying = true;
    win::WindowProcedure proc = w->procedure;
    lock.unlock();
    if (proc)
        proc(hwnd, WM_DESTROY, 0, 0);
    lock.lock();
    std::vector<HWND> children;
    for (auto& [k, c] : windows)
        if (c.parent == hwnd)
            children.push_back(reinterpret_cast<HWND>(k));
    for (HWND c : children)
        DestroyLocked(lock, c);
    w = Find(hwnd);
    if (!w)
        return;
    ThreadQueue& q = queues[w->thread];
    std::erase_if(q.timers, [&](const TimerRecord& t) { return t.hwnd == hwnd; });
    std::erase_if(q.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    for (auto& s : q.sent)
        if (s->hwnd == hwnd)
            s->done = true;
    std::erase_if(q.sent, [&](const std::shared_ptr<SentMessage>& s) { return s->hwnd == hwnd; });
    windows.erase(Key(hwnd));
    if (foregroundWindow == hwnd)
        foregroundWindow = nullptr;
    if (focusWindow == hwnd)
        focusWindow = nullptr;
    cv.notify_all();
}

}  // namespace

namespace win {

HWND CreateWindowHandle(WindowProcedure procedure, HWND parent, const std::string& className, const std::string& text)
{
    std::lock_guard g(mtx);
    HWND h = reinterpret_cast<HWND>(nextWindow);
    nextWindow += 2;
    WindowRecord& w = windows[Key(h)];
    w.procedure = std::move(procedure);
    w.parent = parent;
    w.className = className;
    w.text = text;
    w.thread = GetCurrentThreadId();
    queues[w.thread];
    return h;
}

WindowProcedure SetWindowProcedure(HWND hwnd, WindowProcedure procedure)
{
    std::lock_guard g(mtx);
    WindowRecord* w = Find(hwnd);
    if (!w)
        return nullptr;
    WindowProcedure previous = std::move(w->procedure);
    w->procedure = std::move(procedure);
    return previous;
}

int WindowCount()
{
    std::lock_guard g(mtx);
    return static_cast<int>(windows.size()) - (desktopWindow ? 1 : 0);
}

bool HasPendingMessages()
{
    std::lock_guard g(mtx);
    DWORD self = GetCurrentThreadId();
    return Pending(queues[self], self);
}

std::uint64_t NextTimerDue()
{
    std::lock_guard g(mtx);
    return NextDue(queues[GetCurrentThreadId()]);
}

}  // namespace win

BOOL DestroyWindow(HWND hwnd)
{
    std::unique_lock lock(mtx);
    if (!Find(hwnd) || hwnd == desktopWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DestroyLocked(lock, hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    std::lock_guard g(mtx);
    return Find(hwnd) ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd)
{
    std::lock_guard g(mtx);
    WindowRecord* w = Find(hwnd);
    return w ? w->parent : nullptr;
}

HWND SetParent(HWND hwnd, HWND parent)
{
    HWND previous;
    {
        std::lock_guard g(mtx);
        WindowRecord* w = Find(hwnd);
        if (!w)
            return nullptr;
        previous = w->parent;
        w->parent = parent;
    }
    return previous ? previous : GetDesktopWindow();
}

HWND GetDesktopWindow()
{
    static std::once_flag once;
    std::call_once(once, [] {
        HWND h = win::CreateWindowHandle(DefWindowProcW, nullptr, "#32769");
        std::lock_guard g(mtx);
        desktopWindow = h;
    });
    std::lock_guard g(mtx);
    return desktopWindow;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    std::lock_guard g(mtx);
    WindowRecord* w = Find(hwnd);
    if (processId)
        *processId = w ? GetCurrentProcessId() : 0;
    return w ? w->thread : 0;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    bool wasDisabled;
    win::WindowProcedure proc;
    {
        std::lock_guard g(mtx);
        WindowRecord* w = Find(hwnd);
        if (!w)
            return FALSE;
        wasDisabled = !w->enabled;
        bool changed = w->enabled != (enable != FALSE);
        w->enabled = enable != FALSE;
        if (changed)
            proc = w->procedure;
    }
    if (proc)
        proc(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    std::lock_guard g(mtx);
    WindowRecord* w = Find(hwnd);
    return w && w->enabled ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int command)
{
    std::lock_guard g(mtx);
    WindowRecord* w = Find(hwnd);
    if (!w)
        return FALSE;
    BOOL wasVisible = w->visible ? TRUE : FALSE;
    w->visible = command != SW_HIDE;
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd)
{
    std::lock_guard g(mtx);
    WindowRecord* w = Find(hwnd);
    return w && w->visible ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    std::lock_guard g(mtx);
    WindowRecord* w = Find(hwnd);
    if (!w)
        return FALSE;
    w->text = text ? win::Utf16ToUtf8(text) : std::string();
    return TRUE;
}

namespace {
int CopyOut(const std::string& value, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    std::u16string wide = win::Utf8ToUtf16(value);
    int n = std::min<int>(static_cast<int>(wide.size()), size - 1);
    std::copy(wide.begin(), wide.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}
}  // namespace

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size)
{
    std::lock_guard g(mtx);
    WindowRecord* w = Find(hwnd);
    return w ? CopyOut(w->text, buffer, size) : 0;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size)
{
    std::lock_guard g(mtx);
    WindowRecord* w = Find(hwnd);
    return w ? CopyOut(w->className, buffer, size) : 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    std::lock_guard g(mtx);
    WindowRecord* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR* slot = index == GWLP_USERDATA ? &w->userData : index == GWLP_ID ? &w->id : nullptr;
    if (!slot) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG_PTR previous = *slot;
    *slot = value;
    return previous;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    std::lock_guard g(mtx);
    WindowRecord* w = Find(hwnd);
    if (!w)
        return 0;
    return index == GWLP_USERDATA ? w->userData : index == GWLP_ID ? w->id : 0;
}

HWND GetForegroundWindow()
{
    std::lock_guard g(mtx);
    return foregroundWindow;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    std::lock_guard g(mtx);
    if (!Find(hwnd))
        return FALSE;
    foregroundWindow = hwnd;
    return TRUE;
}

HWND SetFocus(HWND hwnd)
{
    HWND previous;
    {
        std::lock_guard g(mtx);
        if (hwnd && !Find(hwnd))
            return nullptr;
        previous = focusWindow;
        focusWindow = hwnd;
    }
    return previous;
}

HWND GetFocus()
{
    std::lock_guard g(mtx);
    return focusWindow;
}

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL)
{
    std::lock_guard g(mtx);
    WindowRecord* w = Find(hwnd);
    if (!w)
        return FALSE;
    w->needsPaint = true;
    cv.notify_all();
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    win::WindowProcedure proc;
    {
        std::lock_guard g(mtx);
        WindowRecord* w = Find(hwnd);
        if (!w)
            return FALSE;
        if (!w->needsPaint)
            return TRUE;
        w->needsPaint = false;
        proc = w->procedure;
    }
    if (proc)
        proc(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    win::detail::SuspensionPoint();
    std::unique_lock lock(mtx);
    WindowRecord* w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    DWORD self = GetCurrentThreadId();
    if (w->thread == self) {
        win::WindowProcedure proc = w->procedure;
        lock.unlock();
        return proc ? proc(hwnd, message, wParam, lParam) : 0;
    }
    auto m = std::make_shared<SentMessage>();
    m->hwnd = hwnd;
    m->message = message;
    m->wParam = wParam;
    m->lParam = lParam;
    queues[w->thread].sent.push_back(m);
    cv.notify_all();
    // While waiting, the sender handles messages sent to its own windows, as Windows does, so
    // that two threads sending to each other do not stall.
    ThreadQueue& own = queues[self];
    while (!m->done) {
        ServeSentMessages(lock, own);
        if (m->done)
            break;
        cv.wait(lock, [&] { return m->done || !own.sent.empty(); });
    }
    return m->result;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard g(mtx);
    DWORD thread;
    if (!hwnd) {
        thread = GetCurrentThreadId();
    } else {
        WindowRecord* w = Find(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        thread = w->thread;
    }
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(win::GetClock().TickMs());
    queues[thread].posted.push_back(m);
    cv.notify_all();
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard g(mtx);
    auto it = queues.find(threadId);
    if (it == queues.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(win::GetClock().TickMs());
    it->second.posted.push_back(m);
    cv.notify_all();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    std::lock_guard g(mtx);
    ThreadQueue& q = queues[GetCurrentThreadId()];
    q.quit = true;
    q.quitCode = exitCode;
    cv.notify_all();
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove)
{
    std::unique_lock lock(mtx);
    DWORD self = GetCurrentThreadId();
    ThreadQueue& q = queues[self];
    ServeSentMessages(lock, q);

    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!Matches(hwnd, it->hwnd, filterMin, filterMax, it->message))
            continue;
        if (msg)
            *msg = *it;
        if (remove & PM_REMOVE)
            q.posted.erase(it);
        return TRUE;
    }
    if (q.quit && Matches(hwnd, nullptr, filterMin, filterMax, WM_QUIT)) {
        if (msg) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(q.quitCode);
        }
        if (remove & PM_REMOVE)
            q.quit = false;
        return TRUE;
    }
    for (auto& [k, w] : windows) {
        HWND h = reinterpret_cast<HWND>(k);
        if (w.thread != self || !w.needsPaint || !Matches(hwnd, h, filterMin, filterMax, WM_PAINT))
            continue;
        if (msg) {
            *msg = MSG{};
            msg->hwnd = h;
            msg->message = WM_PAINT;
        }
        if (remove & PM_REMOVE)
            w.needsPaint = false;
        return TRUE;
    }
    std::uint64_t now = win::GetClock().TickMs();
    for (TimerRecord& t : q.timers) {
        if (now < t.due || !Matches(hwnd, t.hwnd, filterMin, filterMax, WM_TIMER))
            continue;
        if (msg) {
            *msg = MSG{};
            msg->hwnd = t.hwnd;
            msg->message = WM_TIMER;
            msg->wParam = t.id;
            msg->lParam = reinterpret_cast<LPARAM>(t.proc);
            msg->time = static_cast<DWORD>(now);
        }
        if (remove & PM_REMOVE)
            t.due = now + t.elapse;  // a late timer fires once, not once per missed period
        return TRUE;
    }
    return FALSE;
}

BOOL WaitMessage()
{
    std::unique_lock lock(mtx);
    DWORD self = GetCurrentThreadId();
    ThreadQueue& q = queues[self];
    if (Pending(q, self))
        return TRUE;
    win::Clock& clock = win::GetClock();
    std::uint64_t next = NextDue(q);
    clock.Idle(next);
    clock.WaitUntil(lock, cv, next, [&] { return Pending(q, self); });
    return TRUE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    MSG local;
    LPMSG out = msg ? msg : &local;
    while (!PeekMessageW(out, hwnd, filterMin, filterMax, PM_REMOVE))
        WaitMessage();
    return out->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return FALSE;
    char16_t ch = win::CharacterOfKey(static_cast<int>(msg->wParam));
    if (!ch)
        return FALSE;
    std::lock_guard g(mtx);
    WindowRecord* w = msg->hwnd ? Find(msg->hwnd) : nullptr;
    DWORD thread = w ? w->thread : GetCurrentThreadId();
    MSG c = *msg;
    c.message = WM_CHAR;
    c.wParam = ch;
    queues[thread].posted.push_front(c);  // the character comes next, before anything queued
    cv.notify_all();
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    win::WindowProcedure proc;
    {
        std::lock_guard g(mtx);
        WindowRecord* w = Find(msg->hwnd);
        if (!w)
            return 0;
        proc = w->procedure;
    }
    return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(hwnd);
    return 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    std::lock_guard g(mtx);
    DWORD thread = GetCurrentThreadId();
    if (hwnd) {
        WindowRecord* w = Find(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        thread = w->thread;
    }
    ThreadQueue& q = queues[thread];
    // A thread timer keeps its id when the caller names one of its own; else it gets a new one.
    if (!hwnd && !std::any_of(q.timers.begin(), q.timers.end(),
                              [&](const TimerRecord& t) { return !t.hwnd && t.id == id; }))
        id = nextThreadTimerId++;
    std::erase_if(q.timers, [&](const TimerRecord& t) { return t.hwnd == hwnd && t.id == id; });
    TimerRecord t;
    t.hwnd = hwnd;
    t.id = id;
    t.elapse = std::max<UINT>(elapse, 1);
    t.proc = proc;
    t.due = win::GetClock().TickMs() + t.elapse;
    q.timers.push_back(t);
    cv.notify_all();
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    std::lock_guard g(mtx);
    for (auto& [thread, q] : queues) {
        auto before = q.timers.size();
        std::erase_if(q.timers, [&](const TimerRecord& t) { return t.hwnd == hwnd && t.id == id; });
        if (q.timers.size() != before)
            return TRUE;
    }
    return FALSE;
}
