// Pieces of the Windows layer that its own source files share.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "win/types.h"

namespace win::detail {

// Where a cooperatively suspended thread stops until it is resumed (every Sleep, wait and
// cross-thread send of that thread passes here).
void SuspensionPoint();

// Kernel objects behind HANDLEs: events, threads, processes, open files, search handles.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Waitable objects answer whether a wait on them is satisfied now (called with the wait
    // lock held) and may consume the signal (auto-reset events).
    virtual bool Waitable() const { return false; }
    virtual bool Signalled() const { return false; }
    virtual void Consume() {}
};

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
bool ReleaseHandle(HANDLE handle);

// Wakes every thread waiting on a kernel object, after the state of one changed. Callers change
// the state with WaitLock held.
std::mutex& WaitMutex();
void NotifyWaiters();

// Days since 1970-01-01 of a civil date, and back.
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d);
void CivilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d);

}  // namespace win::detail
