// One clock for the whole process: Sleep, GetTickCount, the local and system time, timer due
// times and every timed wait read it. Tests install a ManualClock, so a 5-second probe timer or
// a 4-second retry wait costs no real time and the waits the program asked for can be asserted.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "win/types.h"

namespace win {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual std::uint64_t TickMs() = 0;
    // Wall time as milliseconds since 1970-01-01 00:00, in UTC and in local time.
    virtual std::int64_t UtcMs() = 0;
    virtual std::int64_t LocalMs() = 0;
    virtual void Sleep(DWORD ms) = 0;
    // Waits on `cv` (with `lock` held) until `ready()` holds or the tick count reaches
    // `deadlineTick` (UINT64_MAX: no deadline). Answers ready().
    virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           std::uint64_t deadlineTick, const std::function<bool()>& ready) = 0;
    // Called by a thread that has nothing to do until `nextDueTick` (a timer); a manual clock may
    // move there at once instead of letting the thread wait.
    virtual void Idle(std::uint64_t /*nextDueTick*/) {}
};

// The real clock.
class SystemClock : public Clock {
public:
    std::uint64_t TickMs() override;
    std::int64_t UtcMs() override;
    std::int64_t LocalMs() override;
    void Sleep(DWORD ms) override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint64_t deadlineTick,
                   const std::function<bool()>& ready) override;
};

// A clock that moves only when told to: by Advance, by any thread's Sleep (which moves it by the
// slept time and records it), or, when the GUI thread is idle with a timer pending, to that
// timer's due time. Timed waits end when the clock passes their deadline or, with AutoTimeout
// on, at once when they are not satisfied (for single-threaded tests of time-outs).
class ManualClock : public Clock {
public:
    // Starts at 2026-03-02 08:00:00 local time, one hour ahead of UTC.
    ManualClock();

    std::uint64_t TickMs() override;
    std::int64_t UtcMs() override;
    std::int64_t LocalMs() override;
    void Sleep(DWORD ms) override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint64_t deadlineTick,
                   const std::function<bool()>& ready) override;
    void Idle(std::uint64_t nextDueTick) override;

    void Advance(std::uint64_t ms);
    // Sets the wall time (local); the tick count is not affected.
    void SetLocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0);
    void SetUtcOffsetMinutes(int minutes);
    void SetAutoTimeout(bool on);
    void SetAdvanceToTimersWhenIdle(bool on);

    // Every Sleep asked for since the clock was installed or last cleared, in order.
    std::vector<DWORD> Sleeps() const;
    std::uint64_t TotalSleptMs() const;
    void ClearSleeps();

private:
    mutable std::mutex mutex_;
    std::uint64_t tick_ = 0;
    std::int64_t localBaseMs_ = 0;
    int utcOffsetMinutes_ = 60;
    bool autoTimeout_ = false;
    bool advanceWhenIdle_ = true;
    std::vector<DWORD> sleeps_;
};

Clock& GetClock();
// Installs a clock for the process (null: the system clock again). Answers the clock installed.
std::shared_ptr<Clock> SetClock(std::shared_ptr<Clock> clock);
// Installs a fresh ManualClock and answers it.
std::shared_ptr<ManualClock> UseManualClock();

// Local wall time as a SYSTEMTIME.
SYSTEMTIME MsToSystemTime(std::int64_t msSince1970);
std::int64_t SystemTimeToMs(const SYSTEMTIME& st);

}  // namespace win

void Sleep(DWORD ms);
DWORD GetTickCount();
std::uint64_t GetTickCount64();
void GetLocalTime(SYSTEMTIME* st);
void GetSystemTime(SYSTEMTIME* st);
void GetSystemTimeAsFileTime(FILETIME* ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
BOOL FileTimeToLocalFileTime(const FILETIME* ft, FILETIME* local);
