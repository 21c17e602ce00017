// Toolhelp snapshots, the system's version, memory status, GUI object counts and screen metrics;
// and what the real process system answers about this very process (nothing is ended or
// started there).
#include <algorithm>

#include <unistd.h>

#include "process_support.h"
#include "win/messages.h"

namespace process_test {
namespace {

class Toolhelp : public FakeSystem {};

TEST_F(Toolhelp, AProcessSnapshotListsEveryProcessByExecutableName)
{
    win::FakeProcessSystem::Process host;
    host.exePath = "C:\\Marvex\\StartKYV.exe";
    host.parentId = 4;
    host.threads = 9;
    DWORD hostId = fake->AddProcess(host);
    DWORD other = Add("notepad.exe");

    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fake->OpenHandles(), 1);
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    ASSERT_TRUE(Process32FirstW(snap, &entry));
    EXPECT_EQ(entry.th32ProcessID, hostId);
    EXPECT_EQ(entry.th32ParentProcessID, 4u);
    EXPECT_EQ(entry.cntThreads, 9u);
    EXPECT_EQ(std::u16string(entry.szExeFile), u"StartKYV.exe");
    EXPECT_EQ(entry.dwSize, sizeof entry);
    ASSERT_TRUE(Process32NextW(snap, &entry));
    EXPECT_EQ(entry.th32ProcessID, other);
    EXPECT_FALSE(Process32NextW(snap, &entry));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    // First starts over.
    ASSERT_TRUE(Process32FirstW(snap, &entry));
    EXPECT_EQ(entry.th32ProcessID, hostId);

    PROCESSENTRY32W unsized;
    EXPECT_FALSE(Process32FirstW(snap, &unsized));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    EXPECT_TRUE(CloseHandle(snap));
}

TEST_F(Toolhelp, AModuleSnapshotListsTheModulesOfOneProcess)
{
    DWORD pid = Add("C:\\Marvex\\StartKYV.exe", {"C:\\Marvex\\wirsaki.dll"});
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    MODULEENTRY32W entry;
    entry.dwSize = sizeof entry;
    ASSERT_TRUE(Module32FirstW(snap, &entry));
    EXPECT_EQ(entry.th32ProcessID, pid);
    EXPECT_EQ(std::u16string(entry.szModule), u"StartKYV.exe");
    EXPECT_EQ(std::u16string(entry.szExePath), u"C:\\Marvex\\StartKYV.exe");
    EXPECT_EQ(reinterpret_cast<void*>(entry.hModule), static_cast<void*>(entry.modBaseAddr));
    HMODULE exe = entry.hModule;
    ASSERT_TRUE(Module32NextW(snap, &entry));
    EXPECT_EQ(std::u16string(entry.szModule), u"wirsaki.dll");
    EXPECT_FALSE(Module32NextW(snap, &entry));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    CloseHandle(snap);

    // The same handles PSAPI gives.
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    HMODULE first = nullptr;
    DWORD needed = 0;
    ASSERT_TRUE(EnumProcessModules(h, &first, sizeof first, &needed));
    EXPECT_EQ(first, exe);
    CloseHandle(h);
}

TEST_F(Toolhelp, ProcessZeroIsTheOwnProcess)
{
    DWORD self = Add("C:\\Marvex\\StartKYV.exe");
    fake->SetCurrentProcessId(self);
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    MODULEENTRY32W entry;
    entry.dwSize = sizeof entry;
    ASSERT_TRUE(Module32FirstW(snap, &entry));
    EXPECT_EQ(entry.th32ProcessID, self);
    CloseHandle(snap);
}

TEST_F(Toolhelp, SnapshotFailures)
{
    win::FakeProcessSystem::Process guarded;
    guarded.exePath = "csrss.exe";
    guarded.openError = ERROR_ACCESS_DENIED;
    DWORD denied = fake->AddProcess(guarded);
    win::FakeProcessSystem::Process system;
    system.exePath = "System";
    system.modulesReadable = false;
    DWORD unreadable = fake->AddProcess(system);

    struct Case {
        DWORD flags;
        DWORD pid;
        DWORD error;
    } cases[] = {
        {TH32CS_SNAPMODULE, denied, ERROR_ACCESS_DENIED},
        {TH32CS_SNAPMODULE, unreadable, ERROR_PARTIAL_COPY},
        {TH32CS_SNAPMODULE, 4242, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateToolhelp32Snapshot(c.flags, c.pid), INVALID_HANDLE_VALUE) << c.pid;
        EXPECT_EQ(GetLastError(), c.error) << c.pid;
    }
    fake->SetListError(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);

    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    EXPECT_FALSE(Process32FirstW(reinterpret_cast<HANDLE>(0x9999), &entry));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// ---- version ----

class Version : public FakeSystem {};

TEST_F(Version, AnswersPlainAndExtendedRecords)
{
    struct Case {
        const char* name;
        win::OsVersion version;
        bool extendedAnswers;
        DWORD major, minor, platform;
        BYTE productType;
        WORD servicePack;
        std::u16string csd;
    } cases[] = {
        {"10", win::FakeProcessSystem::Windows10(), true, 10, 0, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION, 0, u""},
        {"XP", win::FakeProcessSystem::WindowsXP(), true, 5, 1, VER_PLATFORM_WIN32_NT, VER_NT_WORKSTATION, 3,
         u"Service Pack 3"},
        {"98", win::FakeProcessSystem::Windows98(), false, 4, 10, VER_PLATFORM_WIN32_WINDOWS, 0, 0, u" A "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->SetVersion(c.version);
        OSVERSIONINFOW plain;
        plain.dwOSVersionInfoSize = sizeof plain;
        ASSERT_TRUE(GetVersionExW(&plain));
        EXPECT_EQ(plain.dwMajorVersion, c.major);
        EXPECT_EQ(plain.dwMinorVersion, c.minor);
        EXPECT_EQ(plain.dwPlatformId, c.platform);
        EXPECT_EQ(std::u16string(plain.szCSDVersion), c.csd);

        OSVERSIONINFOEXW ex;
        ex.dwOSVersionInfoSize = sizeof ex;
        EXPECT_EQ(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)) != FALSE, c.extendedAnswers);
        if (c.extendedAnswers) {
            EXPECT_EQ(ex.dwMajorVersion, c.major);
            EXPECT_EQ(ex.wProductType, c.productType);
            EXPECT_EQ(ex.wServicePackMajor, c.servicePack);
        }
    }
}

TEST_F(Version, CanBeMadeToFailAndChecksTheRecordSize)
{
    OSVERSIONINFOEXW ex;
    ex.dwOSVersionInfoSize = sizeof ex;
    OSVERSIONINFOW plain;
    plain.dwOSVersionInfoSize = sizeof plain;

    fake->SetVersionAvailable(true, false);
    EXPECT_FALSE(GetVersionExW(&ex));
    EXPECT_TRUE(GetVersionExW(&plain));
    fake->SetVersionAvailable(false, false);
    EXPECT_FALSE(GetVersionExW(&plain));

    fake->SetVersionAvailable(true, true);
    OSVERSIONINFOW wrong;
    wrong.dwOSVersionInfoSize = sizeof wrong - 4;
    EXPECT_FALSE(GetVersionExW(&wrong));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// ---- memory, GUI objects, metrics ----

class SystemState : public FakeSystem {};

TEST_F(SystemState, MemoryStatusComesFromTheSystem)
{
    win::MemoryStatus m;
    m.totalPageFile = 40ULL << 30;  // above 32 bits
    m.availPageFile = 3ULL << 30;
    m.totalPhys = 32ULL << 30;
    m.availPhys = 1ULL << 30;
    m.memoryLoad = 97;
    fake->SetMemoryStatus(m);
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.ullTotalPageFile, 40ULL << 30);
    EXPECT_EQ(status.ullAvailPageFile, 3ULL << 30);
    EXPECT_EQ(status.ullTotalPhys, 32ULL << 30);
    EXPECT_EQ(status.dwMemoryLoad, 97u);

    MEMORYSTATUSEX unsized;
    EXPECT_FALSE(GlobalMemoryStatusEx(&unsized));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    fake->SetMemoryAvailable(false);
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
}

TEST_F(SystemState, GuiResourcesPerProcess)
{
    win::FakeProcessSystem::Process p;
    p.exePath = "StartKYV.exe";
    p.gdiObjects = 8501;
    p.userObjects = 120;
    DWORD pid = fake->AddProcess(p);

    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    EXPECT_EQ(GetGuiResources(h, GR_GDIOBJECTS), 8501u);
    EXPECT_EQ(GetGuiResources(h, GR_USEROBJECTS), 120u);
    EXPECT_EQ(GetGuiResources(h, GR_USEROBJECTS_PEAK), 120u);
    SetLastError(0);
    EXPECT_EQ(GetGuiResources(h, 7), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(h);

    HANDLE limited = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    EXPECT_EQ(GetGuiResources(limited, GR_GDIOBJECTS), 8501u);
    CloseHandle(limited);
    HANDLE terminateOnly = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    EXPECT_EQ(GetGuiResources(terminateOnly, GR_GDIOBJECTS), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(terminateOnly);
}

TEST(SystemMetrics, AFullHdScreenWithStandardFrames)
{
    struct Case {
        int index;
        int value;
    } cases[] = {{SM_CXSCREEN, 1920}, {SM_CYSCREEN, 1080}, {SM_CXDLGFRAME, 3}, {SM_CYDLGFRAME, 3},
                 {SM_CXVSCROLL, 17}, {SM_CYCAPTION, 23}, {9999, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
}

// ---- the real system, read only ----

TEST(RealSystem, FindsThisProcessWithItsWholeExecutableName)
{
    win::SetProcessSystem(nullptr);
    DWORD self = static_cast<DWORD>(::getpid());
    std::vector<DWORD> ids(100000);
    DWORD needed = 0;
    ASSERT_TRUE(EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &needed));
    ids.resize(needed / sizeof(DWORD));
    EXPECT_NE(std::find(ids.begin(), ids.end(), self), ids.end());

    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, self);
    ASSERT_NE(h, nullptr);
    HMODULE modules[512];
    ASSERT_TRUE(EnumProcessModules(h, modules, sizeof modules, &needed));
    WCHAR name[MAX_PATH];
    ASSERT_GT(GetModuleBaseNameW(h, modules[0], name, MAX_PATH), 0u);
    // "win_process_tests" is longer than the kernel's 15-character process name.
    EXPECT_EQ(std::u16string(name), u"win_process_tests");
    bool hasLayer = false;
    for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 512; ++i)
        if (GetModuleBaseNameW(h, modules[i], name, MAX_PATH) && std::u16string(name) == u"libwin.so")
            hasLayer = true;
    EXPECT_TRUE(hasLayer);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    CloseHandle(h);

    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL ok = Process32FirstW(snap, &entry); ok; ok = Process32NextW(snap, &entry))
        if (entry.th32ProcessID == self) {
            found = true;
            EXPECT_EQ(std::u16string(entry.szExeFile), u"win_process_tests");
            EXPECT_EQ(entry.th32ParentProcessID, static_cast<DWORD>(::getppid()));
        }
    EXPECT_TRUE(found);
    CloseHandle(snap);
}

TEST(RealSystem, AnswersForTheOwnProcessAndTheMachine)
{
    win::SetProcessSystem(nullptr);
    SetLastError(0);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0x7FFFFFF0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_GT(status.ullTotalPhys, 0u);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_GT(status.ullTotalPageFile, 0u);  // the commit limit, which may be below the memory
    EXPECT_LE(status.ullAvailPageFile, status.ullTotalPageFile);
    EXPECT_LE(status.dwMemoryLoad, 100u);

    OSVERSIONINFOEXW ex;
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(&ex));
    EXPECT_EQ(ex.dwMajorVersion, 10u);
    EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), static_cast<DWORD>(win::WindowCount()));
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), 0u);

    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    MODULEENTRY32W entry;
    entry.dwSize = sizeof entry;
    ASSERT_TRUE(Module32FirstW(snap, &entry));
    EXPECT_EQ(std::u16string(entry.szModule), u"win_process_tests");
    EXPECT_EQ(entry.th32ProcessID, static_cast<DWORD>(::getpid()));
    CloseHandle(snap);
}

}  // namespace
}  // namespace process_test
