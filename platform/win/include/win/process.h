// Processes: listing them (PSAPI and Toolhelp), opening, ending and starting them, the system's
// version, memory status, GUI object counts and screen metrics.
//
// Every function goes through one seam, win::ProcessSystem. The real one reads /proc and starts
// real processes; tests install win::FakeProcessSystem, a scripted list of processes, so that no
// test ever ends a real process. A handle remembers the system it was opened on.
//
// The built-in modules "PSAPI.DLL" (EnumProcesses, EnumProcessModules, GetModuleBaseNameW,
// GetModuleFileNameExW) and "Kernel32.DLL" (the Toolhelp functions, the K32 names of the PSAPI
// functions, OpenProcess, TerminateProcess, GetVersionExW, GlobalMemoryStatusEx, ...) export these
// functions for LoadLibraryW + GetProcAddress; a test can withdraw them (win/modules.h).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/files.h"
#include "win/messages.h"
#include "win/types.h"

constexpr DWORD ERROR_BAD_LENGTH = 24;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_PARTIAL_COPY = 299;

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_VM_READ = 0x0010;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
constexpr DWORD DETACHED_PROCESS = 0x00000008;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;

struct STARTUPINFOW {
    DWORD cb = 0;
    LPWSTR lpReserved = nullptr;
    LPWSTR lpDesktop = nullptr;
    LPWSTR lpTitle = nullptr;
    DWORD dwX = 0;
    DWORD dwY = 0;
    DWORD dwXSize = 0;
    DWORD dwYSize = 0;
    DWORD dwXCountChars = 0;
    DWORD dwYCountChars = 0;
    DWORD dwFillAttribute = 0;
    DWORD dwFlags = 0;
    WORD wShowWindow = 0;
    WORD cbReserved2 = 0;
    BYTE* lpReserved2 = nullptr;
    HANDLE hStdInput = nullptr;
    HANDLE hStdOutput = nullptr;
    HANDLE hStdError = nullptr;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
    HANDLE hProcess = nullptr;
    HANDLE hThread = nullptr;
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

constexpr DWORD TH32CS_SNAPHEAPLIST = 0x1;
constexpr DWORD TH32CS_SNAPPROCESS = 0x2;
constexpr DWORD TH32CS_SNAPTHREAD = 0x4;
constexpr DWORD TH32CS_SNAPMODULE = 0x8;
constexpr DWORD TH32CS_SNAPALL = 0xF;
constexpr DWORD MAX_MODULE_NAME32 = 255;

struct PROCESSENTRY32W {
    DWORD dwSize = 0;
    DWORD cntUsage = 0;
    DWORD th32ProcessID = 0;
    ULONG_PTR th32DefaultHeapID = 0;
    DWORD th32ModuleID = 0;
    DWORD cntThreads = 0;
    DWORD th32ParentProcessID = 0;
    LONG pcPriClassBase = 0;
    DWORD dwFlags = 0;
    WCHAR szExeFile[MAX_PATH] = {};  // the executable's file name
};
using LPPROCESSENTRY32W = PROCESSENTRY32W*;

struct MODULEENTRY32W {
    DWORD dwSize = 0;
    DWORD th32ModuleID = 0;
    DWORD th32ProcessID = 0;
    DWORD GlblcntUsage = 0;
    DWORD ProccntUsage = 0;
    BYTE* modBaseAddr = nullptr;
    DWORD modBaseSize = 0;
    HMODULE hModule = nullptr;
    WCHAR szModule[MAX_MODULE_NAME32 + 1] = {};
    WCHAR szExePath[MAX_PATH] = {};
};
using LPMODULEENTRY32W = MODULEENTRY32W*;

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    WCHAR szCSDVersion[128] = {};
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    WCHAR szCSDVersion[128] = {};
    WORD wServicePackMajor = 0;
    WORD wServicePackMinor = 0;
    WORD wSuiteMask = 0;
    BYTE wProductType = 0;
    BYTE wReserved = 0;
};

struct MEMORYSTATUSEX {
    DWORD dwLength = 0;
    DWORD dwMemoryLoad = 0;
    DWORDLONG ullTotalPhys = 0;
    DWORDLONG ullAvailPhys = 0;
    DWORDLONG ullTotalPageFile = 0;
    DWORDLONG ullAvailPageFile = 0;
    DWORDLONG ullTotalVirtual = 0;
    DWORDLONG ullAvailVirtual = 0;
    DWORDLONG ullAvailExtendedVirtual = 0;
};
using LPMEMORYSTATUSEX = MEMORYSTATUSEX*;

constexpr DWORD GR_GDIOBJECTS = 0;
constexpr DWORD GR_USEROBJECTS = 1;
constexpr DWORD GR_GDIOBJECTS_PEAK = 2;
constexpr DWORD GR_USEROBJECTS_PEAK = 4;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;

// ---- PSAPI ----

// Fills `ids` with as many process ids as `cb` bytes hold; `needed` receives the bytes written
// (equal to `cb` when the list may have been cut).
BOOL EnumProcesses(DWORD* ids, DWORD cb, DWORD* needed);
// The process's modules, its executable first; `needed` receives the bytes all of them need.
// Needs PROCESS_QUERY_INFORMATION and PROCESS_VM_READ.
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb, DWORD* needed);
// The file name of a module of the process (null: its executable), taken from the executable's
// path, never cut short the way a kernel's process name is. Answers its length, 0 on failure;
// a name longer than the buffer is cut to size - 1 characters.
DWORD GetModuleBaseNameW(HANDLE process, HMODULE module, LPWSTR baseName, DWORD size);
DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size);

// ---- processes ----

// Fails with ERROR_INVALID_PARAMETER for an unknown id, ERROR_ACCESS_DENIED when the process
// does not grant the access.
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
// The own process ends at once with the code (_exit); another is killed, and its exit code is
// the one given here when this process started it. Needs PROCESS_TERMINATE; a process that has
// already ended answers ERROR_ACCESS_DENIED.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// The pseudo handle of the own process ((HANDLE)-1), usable by every process function.
HANDLE GetCurrentProcess();
// STILL_ACTIVE while the process runs. A process this one did not start reports 0 once ended,
// unless it was ended through TerminateProcess here.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// Starts a program. The executable is `applicationName`, else the first part of `commandLine`;
// either goes through the path mapping, and a bare name is looked for in the executable's
// folder, the current folder and PATH, with ".exe" added when it has no extension. The command
// line is split into the program's arguments by Windows' rules (win::CommandLineToArgv). With
// STARTF_USESHOWWINDOW the show command reaches the child's GetStartupInfoW (there is no window
// to hide here). `environment` is "NAME=value\0...\0\0", UTF-16 with CREATE_UNICODE_ENVIRONMENT,
// else 8-bit. The process handle is waitable (WaitForSingleObject) and ends signalled.
// CREATE_SUSPENDED is not supported (ERROR_NOT_SUPPORTED).
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// What the process's starter asked for (the show command of a hidden start).
void GetStartupInfoW(LPSTARTUPINFOW startupInfo);

namespace win {
// The show command of a start with STARTF_USESHOWWINDOW travels to the child in this
// environment variable, where its GetStartupInfoW reads it.
inline constexpr const char* kStartupShowWindowVariable = "KYV_STARTUP_SHOWWINDOW";
}  // namespace win

// ---- Toolhelp ----

// TH32CS_SNAPPROCESS: every process; TH32CS_SNAPMODULE: the modules of `processId` (0: the own
// process). Fails with INVALID_HANDLE_VALUE. Close the snapshot with CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// dwSize must be set to the record's size (ERROR_BAD_LENGTH otherwise); the end of the list
// answers FALSE with ERROR_NO_MORE_FILES.
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Module32FirstW(HANDLE snapshot, LPMODULEENTRY32W entry);
BOOL Module32NextW(HANDLE snapshot, LPMODULEENTRY32W entry);

// ---- the system ----

// Takes OSVERSIONINFOW or OSVERSIONINFOEXW by dwOSVersionInfoSize (any other size:
// ERROR_INSUFFICIENT_BUFFER). Windows 10 (NT 10.0, workstation) unless the process system says
// otherwise.
BOOL GetVersionExW(LPOSVERSIONINFOW versionInfo);
inline BOOL GetVersionExW(OSVERSIONINFOEXW* versionInfo)
{
    return GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(versionInfo));
}
// dwLength must be sizeof(MEMORYSTATUSEX) (ERROR_INVALID_PARAMETER otherwise).
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX buffer);
// GDI or USER objects of the process; 0 on failure (no query access, bad flag).
DWORD GetGuiResources(HANDLE process, DWORD flags);
// A screen of 1920 x 1080 with Windows' standard frame sizes; 0 for indexes it does not know.
int GetSystemMetrics(int index);

namespace win {

// ---- the seam ----

struct ModuleInfo {
    std::string path;            // the module's file, as the process system names it
    std::uintptr_t base = 0;     // load address; it is also the module's HMODULE in that process
    DWORD size = 0;
};

struct ProcessInfo {
    DWORD id = 0;
    DWORD parentId = 0;
    DWORD threads = 1;
    std::string exePath;               // the executable's full path ("" when it cannot be read)
    std::string name;                  // its file name as process lists show it (even then)
    std::vector<ModuleInfo> modules;   // the executable first; empty when they cannot be read
};

struct OsVersion {
    DWORD major = 10;
    DWORD minor = 0;
    DWORD build = 19045;
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    std::string servicePack;  // szCSDVersion
    WORD servicePackMajor = 0;
    WORD servicePackMinor = 0;
    WORD suiteMask = 0x0100;  // VER_SUITE_SINGLEUSERTS
    BYTE productType = VER_NT_WORKSTATION;
    // The 9x family does not know OSVERSIONINFOEXW: GetVersionExW fails for it.
    bool knowsExtendedRecord = true;
};

struct MemoryStatus {
    DWORD memoryLoad = 0;  // percent of physical memory in use
    DWORDLONG totalPhys = 0;
    DWORDLONG availPhys = 0;
    DWORDLONG totalPageFile = 0;  // the commit limit: physical memory and page file together
    DWORDLONG availPageFile = 0;
    DWORDLONG totalVirtual = 0;
    DWORDLONG availVirtual = 0;
};

// What CreateProcessW hands the process system, resolved.
struct StartRequest {
    std::string application;             // native path of the executable
    std::string commandLine;             // the command line as given (UTF-8)
    std::vector<std::string> arguments;  // the command line split by Windows' rules
    std::string currentDirectory;        // native; "" = the caller's
    bool inheritEnvironment = true;
    std::vector<std::string> environment;  // "NAME=value", when not inherited
    DWORD creationFlags = 0;
    DWORD startupFlags = 0;  // STARTUPINFOW::dwFlags
    WORD showWindow = 0;     // STARTUPINFOW::wShowWindow
};

class ProcessSystem {
public:
    virtual ~ProcessSystem() = default;

    // The id the own process has in this system's list.
    virtual DWORD CurrentProcessId() = 0;
    // Every process id; false with an error when the list cannot be read.
    virtual bool ListProcesses(std::vector<DWORD>& ids, DWORD& error) = 0;
    // 0 when the process exists and grants the access, else ERROR_INVALID_PARAMETER (no such
    // process) or ERROR_ACCESS_DENIED.
    virtual DWORD CheckAccess(DWORD pid, DWORD access) = 0;
    // The process's executable and modules; false with an error when it cannot be read.
    virtual bool Describe(DWORD pid, ProcessInfo& info, DWORD& error) = 0;
    // Ends a process: 0 or an error.
    virtual DWORD Terminate(DWORD pid, UINT exitCode) = 0;
    // Whether the process has ended, and its exit code then. Called with the wait lock held.
    virtual bool HasEnded(DWORD pid, DWORD& exitCode) = 0;
    // Starts a program: 0 and its id, or an error.
    virtual DWORD Start(const StartRequest& request, DWORD& pid) = 0;
    // GDI (GR_GDIOBJECTS) or USER (GR_USEROBJECTS) objects of a process.
    virtual DWORD GuiResources(DWORD pid, DWORD flags) = 0;
    virtual bool Memory(MemoryStatus& status) = 0;
    // `extended`: asked for through OSVERSIONINFOEXW, which the 9x family does not know.
    virtual bool Version(OsVersion& version, bool extended) = 0;
    // Every process handle and snapshot opened on this system, and closed again.
    virtual void HandleOpened() {}
    virtual void HandleClosed() {}
};

// The system over /proc. Modules are the files mapped into a process (/proc/PID/maps); the own
// process's USER objects are its live windows (WindowCount) and its GDI objects the live drawing
// objects (GdiObjectCount); other processes have none. Memory comes from /proc/meminfo
// (ReadMemInfo). The version is Windows 10.
std::shared_ptr<ProcessSystem> RealProcessSystem();

// The drawing objects the class library holds now (canvases and bitmaps), which the real system
// answers as the own process's GDI objects; the class library reports each it makes and frees.
void GdiObjectCreated();
void GdiObjectDeleted();
DWORD GdiObjectCount();

// The memory status from the text of /proc/meminfo, as Windows counts the page file: its total is
// the commit limit ("CommitLimit") and what is available the limit less the commit charge
// ("Committed_AS", none when that exceeds the limit). Physical memory is "MemTotal" and
// "MemAvailable" (else "MemFree"). False without a commit limit or with one of 0.
bool ReadMemInfo(const std::string& meminfoText, MemoryStatus& status);

// A scripted process list for tests.
class FakeProcessSystem : public ProcessSystem {
public:
    struct Process {
        DWORD id = 0;                      // 0: the next free id
        std::string exePath;               // "C:\Marvex\StartKYV.exe" or just "StartKYV.exe"
        std::vector<std::string> modules;  // further modules after the executable
        DWORD parentId = 0;
        DWORD threads = 1;
        DWORD gdiObjects = 0;
        DWORD userObjects = 0;
        DWORD openError = 0;       // what OpenProcess answers (ERROR_ACCESS_DENIED: protected)
        DWORD terminateError = 0;  // what TerminateProcess answers
        bool modulesReadable = true;  // false: EnumProcessModules fails with ERROR_PARTIAL_COPY
    };
    struct Termination {
        DWORD pid = 0;
        std::string exePath;
        UINT exitCode = 0;
    };
    struct Started {
        DWORD pid = 0;
        StartRequest request;
    };

    // Empty list; the own process id is getpid(), as GetCurrentProcessId answers; Windows 10;
    // 16 GB of memory and 20 GB of commit limit, a quarter in use.
    FakeProcessSystem();

    // Adds a process (in listing order) and answers its id.
    DWORD AddProcess(Process process);
    // Ends a process as if on its own (its handles become signalled).
    void EndProcess(DWORD pid, DWORD exitCode);
    // Takes a process off the list, as if it had ended with 0 (one that vanishes between the
    // listing and the opening).
    void RemoveProcess(DWORD pid);
    std::vector<Process> Processes() const;
    void SetCurrentProcessId(DWORD pid);
    // A failure of every listing (EnumProcesses, Toolhelp snapshots); 0: none.
    void SetListError(DWORD error);
    // A failure of every CreateProcessW that reaches the system; 0: none.
    void SetStartError(DWORD error);
    void SetVersion(const OsVersion& version);
    // Makes GetVersionExW fail for the plain and/or the extended record.
    void SetVersionAvailable(bool plain, bool extended);
    void SetMemoryStatus(const MemoryStatus& status);
    void SetMemoryAvailable(bool available);

    std::vector<Termination> Terminations() const;
    std::vector<Started> StartedProcesses() const;
    // Process handles and snapshots open now.
    int OpenHandles() const;

    static OsVersion Windows10();
    static OsVersion WindowsXP();  // NT 5.1 build 2600, Service Pack 3, workstation
    static OsVersion Windows98();  // the 9x platform, 4.10 build 2222, "A" (Second Edition)

    DWORD CurrentProcessId() override;
    bool ListProcesses(std::vector<DWORD>& ids, DWORD& error) override;
    DWORD CheckAccess(DWORD pid, DWORD access) override;
    bool Describe(DWORD pid, ProcessInfo& info, DWORD& error) override;
    DWORD Terminate(DWORD pid, UINT exitCode) override;
    bool HasEnded(DWORD pid, DWORD& exitCode) override;
    DWORD Start(const StartRequest& request, DWORD& pid) override;
    DWORD GuiResources(DWORD pid, DWORD flags) override;
    bool Memory(MemoryStatus& status) override;
    bool Version(OsVersion& version, bool extended) override;
    void HandleOpened() override;
    void HandleClosed() override;

private:
    const Process* Find(DWORD pid) const;
    DWORD NextId() const;

    mutable std::mutex mutex_;
    std::vector<Process> processes_;
    std::vector<std::pair<DWORD, DWORD>> ended_;  // pid, exit code
    std::vector<Termination> terminations_;
    std::vector<Started> started_;
    DWORD currentId_ = 0;
    DWORD listError_ = 0;
    DWORD startError_ = 0;
    OsVersion version_;
    bool plainVersion_ = true;
    bool extendedVersion_ = true;
    MemoryStatus memory_;
    bool memoryAvailable_ = true;
    int openHandles_ = 0;
};

// Installs a process system (null: the real one again) and answers the one installed before.
std::shared_ptr<ProcessSystem> SetProcessSystem(std::shared_ptr<ProcessSystem> system);
std::shared_ptr<ProcessSystem> GetProcessSystem();
// Installs a fresh FakeProcessSystem and answers it.
std::shared_ptr<FakeProcessSystem> UseFakeProcessSystem();

// Splits a command line as Windows' run time does: the program name runs to the first blank, or
// between quotes without escapes; then arguments are separated by blanks and tabs, quotes group,
// 2n backslashes before a quote give n and the quote groups, 2n+1 give n and a literal quote,
// other backslashes are literal, and "" inside quotes is a literal quote.
std::vector<std::u16string> CommandLineToArgv(std::u16string_view commandLine);

}  // namespace win
