// The process clock: a manual clock makes every wait free in real time and observable.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core_support.h"
#include "win/clock.h"
#include "win/sync.h"

using namespace core_test;

namespace {

class WinManualClock : public ::testing::Test {
protected:
    void SetUp() override { clock = win::UseManualClock(); }
    void TearDown() override { win::SetClock(nullptr); }
    std::shared_ptr<win::ManualClock> clock;
};

SYSTEMTIME Local()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return st;
}

void ExpectTime(const SYSTEMTIME& st, int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    EXPECT_EQ(st.wYear, y);
    EXPECT_EQ(st.wMonth, mo);
    EXPECT_EQ(st.wDay, d);
    EXPECT_EQ(st.wHour, h);
    EXPECT_EQ(st.wMinute, mi);
    EXPECT_EQ(st.wSecond, s);
    EXPECT_EQ(st.wMilliseconds, ms);
}

}  // namespace

TEST_F(WinManualClock, StartsOnAMondayMorningOneHourAheadOfUtc)
{
    SYSTEMTIME local = Local();
    ExpectTime(local, 2026, 3, 2, 8, 0, 0);
    EXPECT_EQ(local.wDayOfWeek, 1);
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    ExpectTime(utc, 2026, 3, 2, 7, 0, 0);
    EXPECT_EQ(GetTickCount64(), 0u);
}

TEST_F(WinManualClock, LongSleepCostsNoRealTimeAndIsRecorded)
{
    DWORD tick = GetTickCount();
    auto start = std::chrono::steady_clock::now();
    Sleep(5000);
    EXPECT_LT(RealMsSince(start), 1000);
    EXPECT_EQ(GetTickCount() - tick, 5000u);
    ExpectTime(Local(), 2026, 3, 2, 8, 0, 5);

    Sleep(250);
    EXPECT_EQ(clock->Sleeps(), (std::vector<DWORD>{5000, 250}));
    EXPECT_EQ(clock->TotalSleptMs(), 5250u);
    clock->ClearSleeps();
    EXPECT_TRUE(clock->Sleeps().empty());
    EXPECT_EQ(clock->TotalSleptMs(), 0u);
}

TEST_F(WinManualClock, AdvanceMovesTimeButIsNoSleep)
{
    clock->Advance(90 * 60 * 1000);
    EXPECT_EQ(GetTickCount(), 90u * 60 * 1000);
    ExpectTime(Local(), 2026, 3, 2, 9, 30, 0);
    EXPECT_TRUE(clock->Sleeps().empty());
}

TEST_F(WinManualClock, SleepsOfOtherThreadsMoveTheSameClock)
{
    std::thread worker([] { Sleep(1200); });
    worker.join();
    EXPECT_EQ(GetTickCount(), 1200u);
    EXPECT_EQ(clock->Sleeps(), (std::vector<DWORD>{1200}));
}

TEST_F(WinManualClock, SetLocalTimeLeavesTheTickCountAndCrossesDaysCorrectly)
{
    clock->Advance(777);
    clock->SetLocalTime(2024, 2, 29, 23, 59, 59, 500);
    EXPECT_EQ(GetTickCount(), 777u);
    ExpectTime(Local(), 2024, 2, 29, 23, 59, 59, 500);
    EXPECT_EQ(Local().wDayOfWeek, 4);  // a Thursday

    clock->Advance(600);
    ExpectTime(Local(), 2024, 3, 1, 0, 0, 0, 100);
    EXPECT_EQ(Local().wDayOfWeek, 5);
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    ExpectTime(utc, 2024, 2, 29, 23, 0, 0, 100);

    clock->SetUtcOffsetMinutes(120);
    GetSystemTime(&utc);
    ExpectTime(utc, 2024, 2, 29, 22, 0, 0, 100);
    ExpectTime(Local(), 2024, 3, 1, 0, 0, 0, 100);
}

TEST_F(WinManualClock, FileTimesCountHundredNanosecondsFrom1601)
{
    SYSTEMTIME epoch{};
    epoch.wYear = 1970;
    epoch.wMonth = 1;
    epoch.wDay = 1;
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&epoch, &ft));
    std::uint64_t v = (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    EXPECT_EQ(v, 116444736000000000ULL);

    clock->SetLocalTime(2025, 12, 31, 13, 14, 15, 160);
    GetSystemTimeAsFileTime(&ft);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    ExpectTime(back, 2025, 12, 31, 12, 14, 15, 160);  // UTC

    FILETIME local;
    ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &local));
    ASSERT_TRUE(FileTimeToSystemTime(&local, &back));
    ExpectTime(back, 2025, 12, 31, 13, 14, 15, 160);

    EXPECT_FALSE(FileTimeToSystemTime(nullptr, &back));
    EXPECT_FALSE(SystemTimeToFileTime(&back, nullptr));
}

TEST(WinClockConversion, SystemTimeRoundTripsAcrossCenturiesAndBefore1970)
{
    struct Case {
        WORD y, mo, d, h, mi, s, ms, dow;
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, 6},     // the class library's day zero, a Saturday
        {1900, 3, 1, 12, 0, 0, 1, 4},      // after the year without Feb 29
        {1969, 12, 31, 23, 59, 59, 999, 3},
        {2000, 2, 29, 6, 7, 8, 9, 2},
        {2100, 3, 1, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SYSTEMTIME st{};
        st.wYear = c.y;
        st.wMonth = c.mo;
        st.wDay = c.d;
        st.wHour = c.h;
        st.wMinute = c.mi;
        st.wSecond = c.s;
        st.wMilliseconds = c.ms;
        SYSTEMTIME back = win::MsToSystemTime(win::SystemTimeToMs(st));
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d);
        ExpectTime(back, c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        EXPECT_EQ(back.wDayOfWeek, c.dow);
    }
}

TEST_F(WinManualClock, AutoTimeoutEndsAnUnsatisfiedWaitAtOnceAtItsDeadline)
{
    clock->SetAutoTimeout(true);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    clock->Advance(100);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(event, 4000), WAIT_TIMEOUT);
    EXPECT_LT(RealMsSince(start), 1000);
    EXPECT_EQ(GetTickCount(), 4100u);
    EXPECT_TRUE(clock->Sleeps().empty());  // a wait is not a sleep

    // A satisfied wait does not move the clock.
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 4000), WAIT_OBJECT_0);
    EXPECT_EQ(GetTickCount(), 4100u);
    CloseHandle(event);
}

TEST_F(WinManualClock, WithoutAutoTimeoutAWaitEndsWhenAnotherThreadMovesTheClockPastTheDeadline)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> done{false};
    std::atomic<DWORD> result{0};
    std::atomic<DWORD> waited{0};
    std::thread worker([&] {
        DWORD start = GetTickCount();
        result = WaitForSingleObject(event, 4000);
        waited = GetTickCount() - start;
        done = true;
    });
    // The clock stands still: the wait does not end on its own in real time.
    HandOver();
    EXPECT_FALSE(done);
    auto start = std::chrono::steady_clock::now();
    while (!done && RealMsSince(start) < 10000) {
        clock->Advance(500);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);
    EXPECT_GE(waited, 4000u);
    CloseHandle(event);
}

TEST_F(WinManualClock, WithoutAutoTimeoutAWaitEndsWhenAnotherThreadSetsTheEvent)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> result{WAIT_FAILED};
    std::thread worker([&] { result = WaitForSingleObject(event, 60000); });
    HandOver();
    EXPECT_EQ(result, WAIT_FAILED);  // still waiting
    SetEvent(event);
    worker.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_EQ(GetTickCount(), 0u);
    CloseHandle(event);
}

TEST(WinSystemClock, IsInstalledAgainAfterTheManualOne)
{
    win::UseManualClock()->Advance(123456789);
    win::SetClock(nullptr);
    EXPECT_NE(dynamic_cast<win::SystemClock*>(&win::GetClock()), nullptr);
    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2024);
}
