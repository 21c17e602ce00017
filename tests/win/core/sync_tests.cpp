// Events, threads and waits.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core_support.h"
#include "win/clock.h"
#include "win/errors.h"
#include "win/sync.h"

using namespace core_test;

namespace {

class WinSync : public ::testing::Test {
protected:
    void SetUp() override { clock = win::UseManualClock(); }
    void TearDown() override
    {
        for (HANDLE h : handles)
            CloseHandle(h);
        win::SetClock(nullptr);
    }
    HANDLE Keep(HANDLE h)
    {
        handles.push_back(h);
        return h;
    }
    std::shared_ptr<win::ManualClock> clock;
    std::vector<HANDLE> handles;
};

// Waits for `event` on a thread of its own; counts how many such waits have ended.
class Waiters {
public:
    Waiters(HANDLE event, int n)
    {
        for (int i = 0; i < n; ++i)
            threads_.emplace_back([this, event] {
                if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0)
                    ++released_;
            });
    }
    ~Waiters()
    {
        for (auto& t : threads_)
            t.join();
    }
    int Released() const { return released_; }

private:
    std::atomic<int> released_{0};
    std::vector<std::thread> threads_;
};

}  // namespace

TEST_F(WinSync, ManualResetEventStaysSignalledForEveryWaiterUntilReset)
{
    HANDLE event = Keep(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    {
        Waiters waiters(event, 3);
        HandOver();
        EXPECT_EQ(waiters.Released(), 0);
        EXPECT_TRUE(SetEvent(event));
        ASSERT_TRUE(Eventually([&] { return waiters.Released() == 3; }));
    }
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    HANDLE initiallySet = Keep(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_OBJECT_0);
}

TEST_F(WinSync, AutoResetEventReleasesOneWaitPerSet)
{
    HANDLE event = Keep(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    Waiters waiters(event, 2);
    HandOver();
    SetEvent(event);
    ASSERT_TRUE(Eventually([&] { return waiters.Released() >= 1; }));
    HandOver();
    EXPECT_EQ(waiters.Released(), 1);
    SetEvent(event);
    ASSERT_TRUE(Eventually([&] { return waiters.Released() == 2; }));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // both signals were consumed
}

TEST_F(WinSync, NamedEventIsOneObjectForEveryHandle)
{
    const char16_t* name = u"Kyv.Core.Tests.Named";
    SetLastError(1234);
    HANDLE first = Keep(CreateEventW(nullptr, TRUE, FALSE, name));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = Keep(CreateEventW(nullptr, FALSE, TRUE, name));  // kind and state of the first stay
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(first, second);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);

    HANDLE opened = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name);
    ASSERT_NE(opened, nullptr);
    SetEvent(opened);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);  // still manual reset
    ResetEvent(second);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);

    // The object lives while a handle to it is open.
    CloseHandle(opened);
    for (HANDLE h : handles)
        CloseHandle(h);
    handles.clear();
    SetLastError(0);
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(WinSync, UnnamedEventsAreSeparateAndUnknownNamesDoNotOpen)
{
    HANDLE a = Keep(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE b = Keep(CreateEventW(nullptr, TRUE, FALSE, u""));
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);

    SetLastError(0);
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"Kyv.Core.Tests.NobodyMadeThis"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, nullptr), nullptr);
}

TEST_F(WinSync, BadHandlesFailEveryCall)
{
    HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    HANDLE bad[] = {nullptr, reinterpret_cast<HANDLE>(0x7654321), closed, INVALID_HANDLE_VALUE};
    for (HANDLE h : bad) {
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(SetEvent(h));
        EXPECT_FALSE(ResetEvent(h));
        EXPECT_FALSE(CloseHandle(h));
    }
    // An event is not a thread, nor the other way round.
    HANDLE event = Keep(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeThread(event, &code));
    EXPECT_EQ(ResumeThread(event), static_cast<DWORD>(-1));
}

namespace {
struct Job {
    HANDLE go = nullptr;
    std::atomic<bool> started{false};
    std::atomic<DWORD> seenThreadId{0};
    int input = 0;
};

DWORD RunJob(LPVOID parameter)
{
    auto* job = static_cast<Job*>(parameter);
    job->started = true;
    job->seenThreadId = GetCurrentThreadId();
    if (job->go)
        WaitForSingleObject(job->go, INFINITE);
    return static_cast<DWORD>(job->input * 2);
}
}  // namespace

TEST_F(WinSync, ThreadRunsItsRoutineWithItsParameterAndKeepsItsExitCode)
{
    int running = win::RunningThreadCount();
    Job job;
    job.input = 21;
    job.go = Keep(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    DWORD id = 0;
    HANDLE thread = Keep(CreateThread(nullptr, 0, &RunJob, &job, 0, &id));
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(Eventually([&] { return job.started.load(); }));
    EXPECT_EQ(job.seenThreadId, id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(win::RunningThreadCount(), running + 1);

    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

    SetEvent(job.go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(win::RunningThreadCount(), running);
    // A finished thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_EQ(GetTickCount(), 0u);
}

TEST_F(WinSync, SuspendedThreadStartsOnlyWhenItsCountDropsToZero)
{
    Job job;
    job.input = 5;
    HANDLE thread = Keep(CreateThread(nullptr, 0, &RunJob, &job, CREATE_SUSPENDED, nullptr));
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(SuspendThread(thread), 1u);  // count now 2
    HandOver();
    EXPECT_FALSE(job.started);
    EXPECT_EQ(ResumeThread(thread), 2u);
    HandOver();
    EXPECT_FALSE(job.started);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, STILL_ACTIVE);

    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(job.started);
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 10u);
    EXPECT_EQ(ResumeThread(thread), 0u);  // not suspended any more
}

TEST_F(WinSync, ASuspendedWorkerStopsAtItsNextSleep)
{
    struct Loop {
        std::atomic<int> rounds{0};
        std::atomic<bool> stop{false};
    } loop;
    auto body = [](LPVOID p) -> DWORD {
        auto* l = static_cast<Loop*>(p);
        while (!l->stop) {
            ++l->rounds;
            Sleep(10);  // free on the manual clock; the real pause below keeps the loop gentle
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    };
    HANDLE thread = Keep(CreateThread(nullptr, 0, body, &loop, 0, nullptr));
    ASSERT_TRUE(Eventually([&] { return loop.rounds > 0; }));
    EXPECT_EQ(SuspendThread(thread), 0u);
    int seen = loop.rounds;
    HandOver();
    EXPECT_LE(loop.rounds - seen, 1);  // at most the round it was in
    seen = loop.rounds;
    HandOver();
    EXPECT_EQ(loop.rounds, seen);
    ResumeThread(thread);
    ASSERT_TRUE(Eventually([&] { return loop.rounds > seen; }));
    loop.stop = true;
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
}

TEST_F(WinSync, CreateThreadWithoutARoutineFails)
{
    SetLastError(0);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(WinSync, ManyThreadsStartAndJoin)
{
    // Every creation hands its id over while the creator returns at once.
    std::vector<HANDLE> threads;
    std::vector<DWORD> ids(32);
    for (int i = 0; i < 32; ++i)
        threads.push_back(Keep(CreateThread(
            nullptr, 0, [](LPVOID p) -> DWORD { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p)); },
            reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(i)), 0, &ids[i])));
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(WaitForSingleObject(threads[i], INFINITE), WAIT_OBJECT_0);
        DWORD code = 99;
        GetExitCodeThread(threads[i], &code);
        EXPECT_EQ(code, static_cast<DWORD>(i));
        EXPECT_NE(ids[i], 0u);
    }
}

TEST(WinCom, InitialiseAndUninitialiseAreBalancedNoOps)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}
