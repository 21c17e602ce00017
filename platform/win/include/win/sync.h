// Kernel objects: handles, events (named or not, manual or auto reset), threads and waits.
// Every timed wait goes through the process clock.
#pragma once

#include <functional>

#include "win/types.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD EVENT_ALL_ACCESS = 0x1F0003;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD SYNCHRONIZE = 0x00100000;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

BOOL CloseHandle(HANDLE handle);

// A named event is one object per process: a second CreateEventW with the same name answers a new
// handle to it and sets the last error to ERROR_ALREADY_EXISTS.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Waits for an event, a thread's or a process's end. Answers WAIT_OBJECT_0, WAIT_TIMEOUT or
// WAIT_FAILED (not a waitable handle).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
// Resume and suspend count as on Windows. Suspending another thread is cooperative: it stops at
// its next Sleep, wait or cross-thread send until its count drops to 0.
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// COM needs no set-up here; the calls keep the module's balanced initialise and uninitialise.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

namespace win {
// The thread ids of threads started by CreateThread that are still running (for tests that
// check that a worker has ended).
int RunningThreadCount();
// Makes every later CreateThread fail (null, last error ERROR_NOT_ENOUGH_MEMORY) until switched
// off again, as when the system can start no more threads (for tests).
void SetThreadStartFailure(bool fail);
// Makes every later CreateThread start its thread suspended, as CREATE_SUSPENDED does, until
// switched off again: a test can then hold a thread that it cannot reach before it is started.
void SetThreadStartSuspended(bool suspended);
}  // namespace win
