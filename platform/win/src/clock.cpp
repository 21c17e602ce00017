#include "win/clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "internal.h"

namespace win {
namespace detail {

std::int64_t DaysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

}  // namespace detail

namespace {
constexpr std::int64_t kMsPerDay = 86400000;
// FILETIME counts 100 ns from 1601-01-01.
constexpr std::int64_t kMsFrom1601To1970 = 11644473600000LL;

std::mutex clockMutex;
std::shared_ptr<Clock>& InstalledClock()
{
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
}  // namespace

SYSTEMTIME MsToSystemTime(std::int64_t ms)
{
    std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    std::int64_t rest = ms - days * kMsPerDay;
    int y;
    unsigned m, d;
    detail::CivilFromDays(days, y, m, d);
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    st.wHour = static_cast<WORD>(rest / 3600000);
    st.wMinute = static_cast<WORD>(rest / 60000 % 60);
    st.wSecond = static_cast<WORD>(rest / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(rest % 1000);
    return st;
}

std::int64_t SystemTimeToMs(const SYSTEMTIME& st)
{
    return detail::DaysFromCivil(st.wYear, st.wMonth, st.wDay) * kMsPerDay + st.wHour * 3600000LL +
           st.wMinute * 60000LL + st.wSecond * 1000LL + st.wMilliseconds;
}

// ---- SystemClock ----

std::uint64_t SystemClock::TickMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::int64_t SystemClock::UtcMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::LocalMs()
{
    std::int64_t utc = UtcMs();
    std::time_t t = static_cast<std::time_t>(utc / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    return utc + static_cast<std::int64_t>(tm.tm_gmtoff) * 1000;
}

void SystemClock::Sleep(DWORD ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool SystemClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                            std::uint64_t deadlineTick, const std::function<bool()>& ready)
{
    // Some waits end on a state nobody notifies about (a child process ending), so a wait looks
    // again at least every 50 ms.
    while (!ready()) {
        std::uint64_t now = TickMs();
        if (now >= deadlineTick)
            return ready();
        cv.wait_for(lock, std::chrono::milliseconds(std::min<std::uint64_t>(deadlineTick - now, 50)));
    }
    return true;
}

// ---- ManualClock ----

ManualClock::ManualClock() { SetLocalTime(2026, 3, 2, 8, 0, 0); }

std::uint64_t ManualClock::TickMs()
{
    std::lock_guard g(mutex_);
    return tick_;
}

std::int64_t ManualClock::LocalMs()
{
    std::lock_guard g(mutex_);
    return localBaseMs_ + static_cast<std::int64_t>(tick_);
}

std::int64_t ManualClock::UtcMs()
{
    std::lock_guard g(mutex_);
    return localBaseMs_ + static_cast<std::int64_t>(tick_) - utcOffsetMinutes_ * 60000LL;
}

void ManualClock::Sleep(DWORD ms)
{
    std::lock_guard g(mutex_);
    sleeps_.push_back(ms);
    tick_ += ms;
}

void ManualClock::Advance(std::uint64_t ms)
{
    std::lock_guard g(mutex_);
    tick_ += ms;
}

void ManualClock::Idle(std::uint64_t nextDueTick)
{
    std::lock_guard g(mutex_);
    if (advanceWhenIdle_ && nextDueTick != UINT64_MAX && nextDueTick > tick_)
        tick_ = nextDueTick;
}

bool ManualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                            std::uint64_t deadlineTick, const std::function<bool()>& ready)
{
    // Another thread may satisfy the wait (a real event) or move the clock past the deadline
    // (which notifies nobody), so the wait looks again every few milliseconds.
    while (!ready()) {
        {
            std::lock_guard g(mutex_);
            if (deadlineTick != UINT64_MAX && tick_ >= deadlineTick)
                return false;
            if (autoTimeout_ && deadlineTick != UINT64_MAX) {
                tick_ = deadlineTick;
                return false;
            }
        }
        cv.wait_for(lock, std::chrono::milliseconds(2));
    }
    return true;
}

void ManualClock::SetLocalTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    st.wMilliseconds = static_cast<WORD>(ms);
    std::lock_guard g(mutex_);
    localBaseMs_ = SystemTimeToMs(st) - static_cast<std::int64_t>(tick_);
}

void ManualClock::SetUtcOffsetMinutes(int minutes)
{
    std::lock_guard g(mutex_);
    utcOffsetMinutes_ = minutes;
}

void ManualClock::SetAutoTimeout(bool on)
{
    std::lock_guard g(mutex_);
    autoTimeout_ = on;
}

void ManualClock::SetAdvanceToTimersWhenIdle(bool on)
{
    std::lock_guard g(mutex_);
    advanceWhenIdle_ = on;
}

std::vector<DWORD> ManualClock::Sleeps() const
{
    std::lock_guard g(mutex_);
    return sleeps_;
}

std::uint64_t ManualClock::TotalSleptMs() const
{
    std::lock_guard g(mutex_);
    std::uint64_t total = 0;
    for (DWORD s : sleeps_)
        total += s;
    return total;
}

void ManualClock::ClearSleeps()
{
    std::lock_guard g(mutex_);
    sleeps_.clear();
}

// ---- installation ----

Clock& GetClock()
{
    std::lock_guard g(clockMutex);
    return *InstalledClock();
}

std::shared_ptr<Clock> SetClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard g(clockMutex);
    // A thread may still be inside the old clock; it stays alive for the process.
    static std::vector<std::shared_ptr<Clock>> retired;
    retired.push_back(InstalledClock());
    InstalledClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
    return InstalledClock();
}

std::shared_ptr<ManualClock> UseManualClock()
{
    auto clock = std::make_shared<ManualClock>();
    SetClock(clock);
    return clock;
}

}  // namespace win

void Sleep(DWORD ms)
{
    win::detail::SuspensionPoint();
    win::GetClock().Sleep(ms);
}

DWORD GetTickCount() { return static_cast<DWORD>(win::GetClock().TickMs()); }

std::uint64_t GetTickCount64() { return win::GetClock().TickMs(); }

void GetLocalTime(SYSTEMTIME* st)
{
    if (st)
        *st = win::MsToSystemTime(win::GetClock().LocalMs());
}

void GetSystemTime(SYSTEMTIME* st)
{
    if (st)
        *st = win::MsToSystemTime(win::GetClock().UtcMs());
}

namespace {
FILETIME MsToFileTime(std::int64_t ms1970)
{
    std::uint64_t v = static_cast<std::uint64_t>(ms1970 + win::kMsFrom1601To1970) * 10000ULL;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v & 0xFFFFFFFF);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return ft;
}
std::int64_t FileTimeToMs(const FILETIME& ft)
{
    std::uint64_t v = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<std::int64_t>(v / 10000ULL) - win::kMsFrom1601To1970;
}
}  // namespace

void GetSystemTimeAsFileTime(FILETIME* ft)
{
    if (ft)
        *ft = MsToFileTime(win::GetClock().UtcMs());
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st)
{
    if (!ft || !st)
        return FALSE;
    *st = win::MsToSystemTime(FileTimeToMs(*ft));
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft)
{
    if (!st || !ft)
        return FALSE;
    *ft = MsToFileTime(win::SystemTimeToMs(*st));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* ft, FILETIME* local)
{
    if (!ft || !local)
        return FALSE;
    win::Clock& c = win::GetClock();
    std::int64_t offset = c.LocalMs() - c.UtcMs();
    *local = MsToFileTime(FileTimeToMs(*ft) + offset);
    return TRUE;
}
