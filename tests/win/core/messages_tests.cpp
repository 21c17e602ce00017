// Windows and messages: sent versus posted, queue order and filters, timers on the manual clock,
// destruction, cross-thread sends, keyboard translation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core_support.h"
#include "win/clock.h"
#include "win/errors.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/sync.h"

using namespace core_test;

namespace {

struct Entry {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
    bool operator==(const Entry&) const = default;
};

// What the test's windows received, from any thread.
class Log {
public:
    void Add(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        std::lock_guard g(mutex_);
        entries_.push_back({h, m, w, l, GetCurrentThreadId()});
    }
    std::vector<Entry> Entries() const
    {
        std::lock_guard g(mutex_);
        return entries_;
    }
    std::vector<UINT> Messages(HWND only = nullptr) const
    {
        std::vector<UINT> out;
        for (const Entry& e : Entries())
            if (!only || e.hwnd == only)
                out.push_back(e.message);
        return out;
    }
    std::vector<HWND> WindowsGot(UINT message) const
    {
        std::vector<HWND> out;
        for (const Entry& e : Entries())
            if (e.message == message)
                out.push_back(e.hwnd);
        return out;
    }
    void Clear()
    {
        std::lock_guard g(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// Posts a thread message to the creating thread's queue if it is not dismissed within a few
// real seconds, so that a message loop which never wakes fails its test instead of hanging.
class Watchdog {
public:
    static constexpr UINT kBark = WM_APP + 0x99;
    Watchdog() : thread_(GetCurrentThreadId()), watcher_([this] { Watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard g(mutex_);
            dismissed_ = true;
        }
        cv_.notify_all();
        watcher_.join();
    }

private:
    void Watch()
    {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, std::chrono::seconds(5), [this] { return dismissed_; }))
            PostThreadMessageW(thread_, kBark, 0, 0);
    }
    DWORD thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool dismissed_ = false;
    std::thread watcher_;
};

class WinMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = win::UseManualClock();
        baseWindows = win::WindowCount();
    }
    void TearDown() override
    {
        for (HWND h : made)
            if (IsWindow(h))
                DestroyWindow(h);
        Drain();
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        EXPECT_EQ(win::WindowCount(), baseWindows);
        win::SetKeyDown(VK_SHIFT, false);
        win::SetClock(nullptr);
    }

    // A window that logs every message and answers 1000 + its number.
    HWND Make(HWND parent = nullptr, const std::string& className = "TRecorder")
    {
        HWND h = win::CreateWindowHandle(
            [this](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                log.Add(hw, m, w, l);
                return 1000 + static_cast<LRESULT>(m);
            },
            parent, className);
        made.push_back(h);
        return h;
    }

    // Drains the calling thread's queue as a message loop does; answers what it took out.
    std::vector<MSG> Drain(bool translate = false)
    {
        std::vector<MSG> taken;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                taken.push_back(m);
                break;
            }
            taken.push_back(m);
            if (translate)
                TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        return taken;
    }

    int TimersFired(HWND hwnd)
    {
        int n = 0;
        for (const MSG& m : Drain())
            if (m.message == WM_TIMER && m.hwnd == hwnd)
                ++n;
        return n;
    }

    std::shared_ptr<win::ManualClock> clock;
    Log log;
    std::vector<HWND> made;
    int baseWindows = 0;
};

}  // namespace

TEST_F(WinMessages, SentMessageIsHandledAtOncePostedOnlyWhenTheQueueIsDrained)
{
    HWND w = Make();
    ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 10, 20));
    EXPECT_EQ(SendMessageW(w, WM_USER + 2, 30, 40), 1000 + WM_USER + 2);
    EXPECT_EQ(log.Messages(), (std::vector<UINT>{WM_USER + 2}));
    EXPECT_TRUE(win::HasPendingMessages());

    Drain();
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[1], (Entry{w, WM_USER + 1, 10, 20, GetCurrentThreadId()}));
    EXPECT_FALSE(win::HasPendingMessages());
}

TEST_F(WinMessages, PostedMessagesKeepTheirOrderAcrossWindowsAndThreadMessages)
{
    HWND a = Make();
    HWND b = Make();
    PostMessageW(a, WM_USER + 1, 0, 0);
    clock->Advance(5);
    PostMessageW(b, WM_USER + 2, 0, 0);
    PostMessageW(a, WM_USER + 3, 0, 0);
    PostMessageW(nullptr, WM_USER + 4, 0, 0);  // a thread message
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 5, 0, 0);
    PostMessageW(b, WM_USER + 6, 0, 0);

    std::vector<MSG> taken = Drain();
    ASSERT_EQ(taken.size(), 6u);
    const HWND expectedWindows[] = {a, b, a, nullptr, nullptr, b};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(taken[i].message, WM_USER + 1 + i);
        EXPECT_EQ(taken[i].hwnd, expectedWindows[i]);
    }
    EXPECT_EQ(taken[0].time, 0u);
    EXPECT_EQ(taken[1].time, 5u);
    EXPECT_EQ(taken[4].time, 5u);
    // Thread messages reach no window procedure.
    EXPECT_EQ(log.Messages(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 6}));
}

TEST_F(WinMessages, PeekFiltersByRangeByWindowWithItsChildrenAndByThreadMessages)
{
    HWND parent = Make();
    HWND child = Make(parent);
    HWND grandchild = Make(child);
    HWND other = Make();
    PostMessageW(other, WM_USER + 1, 0, 0);
    PostMessageW(grandchild, WM_USER + 2, 0, 0);
    PostMessageW(nullptr, WM_USER + 3, 0, 0);
    PostMessageW(parent, WM_APP, 0, 0);

    MSG m;
    // Without PM_REMOVE the message stays first in the queue.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);

    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(m.hwnd, parent);
    ASSERT_TRUE(PeekMessageW(&m, parent, 0, 0, PM_REMOVE));  // a grandchild's message is the parent's
    EXPECT_EQ(m.hwnd, grandchild);
    EXPECT_FALSE(PeekMessageW(&m, child, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 3);
    EXPECT_EQ(m.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, other);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(log.Entries().empty());  // peeking dispatches nothing
}

TEST_F(WinMessages, GetMessageAnswersFalseForQuitAfterThePostedMessages)
{
    HWND w = Make();
    PostMessageW(w, WM_USER, 0, 0);
    PostQuitMessage(7);
    MSG m;
    EXPECT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(win::HasPendingMessages());

    // WM_QUIT comes whatever message range the loop filters on.
    PostQuitMessage(2);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 2u);
}

TEST_F(WinMessages, TimerFiresOnlyWhenDueOnceHoweverLateAndRepeats)
{
    HWND w = Make();
    EXPECT_EQ(SetTimer(w, 7, 1000, nullptr), 7u);
    EXPECT_EQ(win::NextTimerDue(), 1000u);
    EXPECT_EQ(TimersFired(w), 0);
    clock->Advance(999);
    EXPECT_FALSE(win::HasPendingMessages());
    EXPECT_EQ(TimersFired(w), 0);
    clock->Advance(1);
    EXPECT_TRUE(win::HasPendingMessages());
    EXPECT_EQ(TimersFired(w), 1);
    EXPECT_EQ(TimersFired(w), 0);
    EXPECT_EQ(log.Entries().back(), (Entry{w, WM_TIMER, 7, 0, GetCurrentThreadId()}));

    clock->Advance(10000);  // ten periods late: one message, no burst
    EXPECT_EQ(TimersFired(w), 1);
    EXPECT_EQ(TimersFired(w), 0);
    clock->Advance(999);  // the next one is a full period after the late one
    EXPECT_EQ(TimersFired(w), 0);
    clock->Advance(1);
    EXPECT_EQ(TimersFired(w), 1);

    // Setting it again restarts it with the new period.
    clock->Advance(700);
    SetTimer(w, 7, 500, nullptr);
    clock->Advance(499);
    EXPECT_EQ(TimersFired(w), 0);
    clock->Advance(1);
    EXPECT_EQ(TimersFired(w), 1);

    EXPECT_TRUE(KillTimer(w, 7));
    clock->Advance(5000);
    EXPECT_EQ(TimersFired(w), 0);
    EXPECT_FALSE(KillTimer(w, 7));
    EXPECT_EQ(win::NextTimerDue(), UINT64_MAX);
}

TEST_F(WinMessages, TimersOfOneWindowAreKeptApartByIdAndKilledOneByOne)
{
    HWND w = Make();
    SetTimer(w, 1, 100, nullptr);
    SetTimer(w, 2, 300, nullptr);
    clock->Advance(300);
    std::vector<WPARAM> ids;
    for (const MSG& m : Drain())
        ids.push_back(m.wParam);
    EXPECT_EQ(ids.size(), 2u);
    KillTimer(w, 1);
    clock->Advance(300);
    ids.clear();
    for (const MSG& m : Drain())
        ids.push_back(m.wParam);
    EXPECT_EQ(ids, (std::vector<WPARAM>{2}));
}

namespace {
struct TimerCall {
    HWND hwnd;
    UINT message;
    UINT_PTR id;
    DWORD time;
};
std::vector<TimerCall> timerCalls;
void RecordTimer(HWND h, UINT m, UINT_PTR id, DWORD t) { timerCalls.push_back({h, m, id, t}); }
}  // namespace

TEST_F(WinMessages, TimerProcedureIsCalledByDispatchInsteadOfTheWindow)
{
    timerCalls.clear();
    HWND w = Make();
    SetTimer(w, 3, 100, &RecordTimer);
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 250, &RecordTimer);
    EXPECT_NE(threadTimer, 0u);
    clock->Advance(250);
    Drain();
    ASSERT_EQ(timerCalls.size(), 2u);
    for (const TimerCall& c : timerCalls) {
        EXPECT_EQ(c.message, WM_TIMER);
        EXPECT_EQ(c.time, 250u);
    }
    EXPECT_TRUE((timerCalls[0].hwnd == w && timerCalls[0].id == 3 && timerCalls[1].hwnd == nullptr &&
                 timerCalls[1].id == threadTimer) ||
                (timerCalls[1].hwnd == w && timerCalls[1].id == 3 && timerCalls[0].hwnd == nullptr &&
                 timerCalls[0].id == threadTimer));
    EXPECT_TRUE(log.Entries().empty());

    // Naming its own id again replaces the thread timer instead of adding one.
    EXPECT_EQ(SetTimer(nullptr, threadTimer, 50, &RecordTimer), threadTimer);
    KillTimer(w, 3);
    timerCalls.clear();
    clock->Advance(50);
    Drain();
    ASSERT_EQ(timerCalls.size(), 1u);
    EXPECT_EQ(timerCalls[0].id, threadTimer);
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
    EXPECT_EQ(win::NextTimerDue(), UINT64_MAX);
}

TEST_F(WinMessages, WaitingWithAPendingTimerMovesTheManualClockToIt)
{
    HWND w = Make();
    clock->Advance(40);
    SetTimer(w, 9, 3000, nullptr);
    auto start = std::chrono::steady_clock::now();
    Watchdog watchdog;
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_LT(RealMsSince(start), 1000);
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 9u);
    EXPECT_EQ(GetTickCount(), 3040u);
    EXPECT_TRUE(clock->Sleeps().empty());

    // With something in the queue, waiting returns at once and leaves the clock alone.
    PostMessageW(w, WM_USER, 0, 0);
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(GetTickCount(), 3040u);
}

TEST_F(WinMessages, WithoutAdvanceWhenIdleTheWaitEndsWhenAnotherThreadMovesTheClock)
{
    clock->SetAdvanceToTimersWhenIdle(false);
    HWND w = Make();
    SetTimer(w, 1, 2000, nullptr);
    std::thread mover([&] {
        HandOver();
        clock->Advance(2000);
    });
    Watchdog watchdog;
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    mover.join();
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(GetTickCount(), 2000u);
}

TEST_F(WinMessages, DestroyWindowSendsDestroyParentFirstDestroysChildrenAndDropsTheirQueue)
{
    HWND parent = Make();
    HWND first = Make(parent);
    HWND grandchild = Make(first);
    HWND second = Make(parent);
    HWND other = Make();
    bool validDuringDestroy = false;
    HWND probe = win::CreateWindowHandle(
        [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            log.Add(h, m, w, l);
            if (m == WM_DESTROY)
                validDuringDestroy = IsWindow(h) && IsWindow(parent);
            return 0;
        },
        second);
    PostMessageW(parent, WM_USER + 1, 0, 0);
    PostMessageW(grandchild, WM_USER + 2, 0, 0);
    PostMessageW(other, WM_USER + 3, 0, 0);
    SetTimer(second, 5, 10, nullptr);
    int count = win::WindowCount();

    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<HWND> destroyed = log.WindowsGot(WM_DESTROY);
    ASSERT_EQ(destroyed.size(), 5u);
    EXPECT_EQ(destroyed[0], parent);
    auto at = [&](HWND h) { return std::find(destroyed.begin(), destroyed.end(), h) - destroyed.begin(); };
    EXPECT_LT(at(first), at(grandchild));
    EXPECT_LT(at(second), at(probe));
    EXPECT_TRUE(validDuringDestroy);
    for (HWND h : {parent, first, grandchild, second, probe})
        EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(win::WindowCount(), count - 5);

    clock->Advance(100);
    log.Clear();
    std::vector<MSG> taken = Drain();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].hwnd, other);
    EXPECT_EQ(log.Messages(), (std::vector<UINT>{WM_USER + 3}));

    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageW(parent, WM_USER, 0, 0));
    EXPECT_FALSE(SetTimer(first, 1, 10, nullptr));
}

TEST_F(WinMessages, DestroyingAWindowFromItsOwnDestroyHandlerDestroysItOnce)
{
    int destroys = 0;
    HWND w = win::CreateWindowHandle([&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_DESTROY) {
            ++destroys;
            DestroyWindow(h);
        }
        return 0;
    });
    HWND child = Make(w);
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_EQ(destroys, 1);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(log.WindowsGot(WM_DESTROY), (std::vector<HWND>{child}));
}

TEST_F(WinMessages, CloseThroughTheDefaultProcedureDestroysTheWindow)
{
    HWND w = win::CreateWindowHandle([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        log.Add(h, m, wp, lp);
        return DefWindowProcW(h, m, wp, lp);
    });
    SendMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(log.Messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
}

TEST_F(WinMessages, SendToADestroyedWindowAnswersZero)
{
    HWND w = Make();
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 1000 + WM_USER);
    DestroyWindow(w);
    log.Clear();
    SetLastError(0);
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(WinMessages, SendFromAWorkerWaitsUntilTheWindowsThreadHandlesIt)
{
    HWND w = Make();
    std::atomic<bool> returned{false};
    std::atomic<LRESULT> result{0};
    std::thread worker([&] {
        result = SendMessageW(w, WM_USER + 5, 1, 2);
        returned = true;
    });
    EXPECT_TRUE(Eventually([] { return win::HasPendingMessages(); }));
    HandOver();
    EXPECT_FALSE(returned);
    EXPECT_TRUE(log.Entries().empty());

    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));  // served inside; nothing to take out
    if (!Eventually([&] { return returned.load(); }, std::chrono::seconds(5)))
        DestroyWindow(w);  // releases the worker, so that the failure does not hang the run
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(result, 1000 + WM_USER + 5);
    EXPECT_EQ(log.Entries(), (std::vector<Entry>{{w, WM_USER + 5, 1, 2, GetCurrentThreadId()}}));
}

TEST_F(WinMessages, GetMessageServesSentMessagesWhileItWaitsForAPostedOne)
{
    HWND w = Make();
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        HandOver();  // let the loop below block first
        result = SendMessageW(w, WM_USER + 1, 0, 0);
        PostMessageW(w, WM_USER + 2, 0, 0);
        done = true;
    });
    Watchdog watchdog;
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 2);
    DispatchMessageW(&m);
    if (!Eventually([&] { return done.load(); }, std::chrono::seconds(5)))
        DestroyWindow(w);
    worker.join();
    EXPECT_EQ(result, 1000 + WM_USER + 1);
    EXPECT_EQ(log.Messages(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    for (const Entry& e : log.Entries())
        EXPECT_EQ(e.thread, GetCurrentThreadId());
}

TEST_F(WinMessages, PendingSendIsAnsweredZeroWhenTheWindowIsDestroyed)
{
    HWND w = Make();
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = SendMessageW(w, WM_USER, 0, 0); });
    EXPECT_TRUE(Eventually([] { return win::HasPendingMessages(); }));
    DestroyWindow(w);
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.Messages(), (std::vector<UINT>{WM_DESTROY}));
}

TEST_F(WinMessages, TwoThreadsSendingToEachOtherDoNotStall)
{
    // The worker owns a window and sends to ours; our procedure sends back to the worker's window
    // while the worker is still waiting for its send.
    std::atomic<HWND> workerWindow{nullptr};
    std::atomic<DWORD> workerThread{0};
    std::atomic<LRESULT> workerResult{0};
    std::atomic<bool> finish{false};
    HWND ours = win::CreateWindowHandle([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_USER)
            return SendMessageW(workerWindow, WM_USER + 1, 0, 0) + 1;
        return 0;
    });
    made.push_back(ours);
    std::thread worker([&] {
        workerThread = GetCurrentThreadId();
        HWND mine = win::CreateWindowHandle([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
            return m == WM_USER + 1 && GetCurrentThreadId() == workerThread ? 40 : -1;
        });
        workerWindow = mine;
        workerResult = SendMessageW(ours, WM_USER, 0, 0);
        DestroyWindow(mine);
        finish = true;
    });
    EXPECT_TRUE(Eventually([&] {
        MSG m;
        PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
        return finish.load();
    }, std::chrono::seconds(5))) << "the sends stalled";
    if (!finish)
        DestroyWindow(ours);
    worker.join();
    EXPECT_EQ(workerResult, 41);
}

TEST_F(WinMessages, TranslateMessageTurnsAKeyDownIntoACharacterThatComesNext)
{
    HWND w = Make();
    PostMessageW(w, WM_KEYDOWN, 'A', 0);
    PostMessageW(w, WM_USER, 0, 0);
    Drain(true);
    std::vector<Entry> got = log.Entries();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, WM_KEYDOWN);
    EXPECT_EQ(got[1].message, WM_CHAR);
    EXPECT_EQ(got[1].wParam, static_cast<WPARAM>('a'));
    EXPECT_EQ(got[1].hwnd, w);
    EXPECT_EQ(got[2].message, WM_USER);

    log.Clear();
    win::SetKeyDown(VK_SHIFT, true);
    PostMessageW(w, WM_KEYDOWN, 'A', 0);
    Drain(true);
    win::SetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(log.Entries().at(1).wParam, static_cast<WPARAM>('A'));

    struct Case {
        int key;
        char16_t typed;
    };
    for (Case c : {Case{VK_RETURN, 13}, Case{VK_SPACE, u' '}, Case{'7', u'7'}, Case{VK_NUMPAD0 + 3, u'3'},
                   Case{VK_LEFT, 0}, Case{VK_F1, 0}}) {
        MSG key{};
        key.hwnd = w;
        key.message = WM_KEYDOWN;
        key.wParam = static_cast<WPARAM>(c.key);
        EXPECT_EQ(TranslateMessage(&key), c.typed ? TRUE : FALSE) << c.key;
        MSG next;
        bool got = PeekMessageW(&next, nullptr, 0, 0, PM_REMOVE);
        EXPECT_EQ(got, c.typed != 0) << c.key;
        if (got) {
            EXPECT_EQ(next.message, WM_CHAR);
            EXPECT_EQ(next.wParam, static_cast<WPARAM>(c.typed));
        }
    }
    MSG up{};
    up.hwnd = w;
    up.message = WM_KEYUP;
    up.wParam = 'A';
    EXPECT_FALSE(TranslateMessage(&up));
}

TEST_F(WinMessages, PaintComesAfterPostedMessagesAndOnceForManyInvalidations)
{
    HWND w = Make();
    InvalidateRect(w, nullptr, TRUE);
    InvalidateRect(w, nullptr, TRUE);
    PostMessageW(w, WM_USER, 0, 0);
    Drain();
    EXPECT_EQ(log.Messages(), (std::vector<UINT>{WM_USER, WM_PAINT}));

    log.Clear();
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_TRUE(UpdateWindow(w));  // paints at once
    EXPECT_TRUE(UpdateWindow(w));  // nothing left to paint
    Drain();
    EXPECT_EQ(log.Messages(), (std::vector<UINT>{WM_PAINT}));
}

TEST_F(WinMessages, WindowStateTextLongsParentsAndProcedures)
{
    HWND parent = Make(nullptr, "TFormMain");
    HWND w = Make();

    std::u16string text = W("Odcinki trasy – Łódź");
    ASSERT_TRUE(SetWindowTextW(w, text.c_str()));
    WCHAR buffer[64];
    EXPECT_EQ(GetWindowTextW(w, buffer, 64), static_cast<int>(text.size()));
    EXPECT_EQ(std::u16string(buffer), text);
    EXPECT_EQ(GetWindowTextW(w, buffer, 5), 4);
    EXPECT_EQ(std::u16string(buffer), text.substr(0, 4));
    EXPECT_EQ(GetClassNameW(parent, buffer, 64), 9);
    EXPECT_EQ(std::u16string(buffer), u"TFormMain");

    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 99), 1234);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 99);

    EXPECT_EQ(GetParent(w), nullptr);
    EXPECT_EQ(SetParent(w, parent), GetDesktopWindow());
    EXPECT_EQ(GetParent(w), parent);
    EXPECT_EQ(SetParent(w, nullptr), parent);

    // EnableWindow answers whether the window was disabled, and tells it of a change only.
    EXPECT_FALSE(EnableWindow(w, FALSE));
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_TRUE(EnableWindow(w, FALSE));
    EXPECT_TRUE(EnableWindow(w, TRUE));
    EXPECT_EQ(log.Messages(w), (std::vector<UINT>{WM_ENABLE, WM_ENABLE}));

    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));

    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(w, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());

    // A subclass chains to the procedure it replaced.
    win::WindowProcedure previous;
    previous = win::SetWindowProcedure(w, [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        return m == WM_USER ? 7 : previous(h, m, wp, lp);
    });
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 7);
    EXPECT_EQ(SendMessageW(w, WM_USER + 1, 0, 0), 1000 + WM_USER + 1);

    EXPECT_TRUE(SetForegroundWindow(w));
    EXPECT_EQ(GetForegroundWindow(), w);
    EXPECT_EQ(SetFocus(w), nullptr);
    EXPECT_EQ(GetFocus(), w);
    DestroyWindow(w);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}
