// PSAPI, opening and ending processes, exit codes and waits, the built-in modules, all on the
// scripted process system.
#include <algorithm>
#include <cwctype>
#include <thread>

#include "process_support.h"
#include "win/modules.h"

namespace process_test {
namespace {

class Processes : public FakeSystem {};

TEST_F(Processes, EnumProcessesFillsWhatTheBufferHolds)
{
    DWORD a = Add("System");
    DWORD b = Add("C:\\Windows\\explorer.exe");
    DWORD c = Add("C:\\Marvex\\StartKYV.exe");
    DWORD ids[8] = {};
    DWORD needed = 0;
    ASSERT_TRUE(EnumProcesses(ids, sizeof ids, &needed));
    EXPECT_EQ(needed, 3 * sizeof(DWORD));
    EXPECT_EQ(ids[0], a);
    EXPECT_EQ(ids[1], b);
    EXPECT_EQ(ids[2], c);
    EXPECT_EQ(a % 4, 0u);

    // A full buffer may mean a cut list: `needed` equals the buffer's size then.
    DWORD two[2] = {};
    ASSERT_TRUE(EnumProcesses(two, sizeof two, &needed));
    EXPECT_EQ(needed, sizeof two);
    EXPECT_EQ(two[1], b);
    ASSERT_TRUE(EnumProcesses(nullptr, 0, &needed));
    EXPECT_EQ(needed, 0u);

    fake->SetListError(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(EnumProcesses(ids, sizeof ids, &needed));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Processes, OpenProcessChecksTheIdAndTheAccess)
{
    win::FakeProcessSystem::Process guarded;
    guarded.exePath = "csrss.exe";
    guarded.openError = ERROR_ACCESS_DENIED;
    DWORD protectedId = fake->AddProcess(guarded);
    DWORD plain = Add("notepad.exe");

    SetLastError(0);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 4242), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, protectedId), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, plain);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fake->OpenHandles(), 1);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(fake->OpenHandles(), 0);
}

TEST_F(Processes, ModulesAndTheirNames)
{
    DWORD pid = Add("C:\\Marvex\\StartKYV_rpt.exe", {"C:\\Marvex\\wirsaki.dll", "C:\\Windows\\System32\\KERNEL32.DLL"});
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    ASSERT_NE(h, nullptr);

    HMODULE first = nullptr;
    DWORD needed = 0;
    ASSERT_TRUE(EnumProcessModules(h, &first, sizeof first, &needed));
    EXPECT_EQ(needed, 3 * sizeof(HMODULE));  // what all of them need
    HMODULE all[3] = {};
    ASSERT_TRUE(EnumProcessModules(h, all, sizeof all, &needed));
    EXPECT_EQ(all[0], first);

    WCHAR name[MAX_PATH];
    // The whole name, longer than the 15 characters a kernel keeps of a process's name.
    EXPECT_EQ(GetModuleBaseNameW(h, first, name, MAX_PATH), 16u);
    EXPECT_EQ(std::u16string(name), u"StartKYV_rpt.exe");
    EXPECT_EQ(GetModuleBaseNameW(h, nullptr, name, MAX_PATH), 16u);
    EXPECT_EQ(std::u16string(name), u"StartKYV_rpt.exe");
    EXPECT_EQ(GetModuleBaseNameW(h, all[1], name, MAX_PATH), 11u);
    EXPECT_EQ(std::u16string(name), u"wirsaki.dll");
    EXPECT_GT(GetModuleFileNameExW(h, all[2], name, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(name), u"C:\\Windows\\System32\\KERNEL32.DLL");

    // Cut to the buffer, terminated.
    WCHAR small[9];
    EXPECT_EQ(GetModuleBaseNameW(h, first, small, 9), 8u);
    EXPECT_EQ(std::u16string(small), u"StartKYV");
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    SetLastError(0);
    EXPECT_EQ(GetModuleBaseNameW(h, reinterpret_cast<HMODULE>(0x1234), name, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(h);
}

TEST_F(Processes, ModulesNeedQueryAndReadAccessAndReadableModules)
{
    DWORD pid = Add("C:\\Marvex\\StartKYV.exe");
    win::FakeProcessSystem::Process system;
    system.exePath = "System";
    system.modulesReadable = false;
    DWORD unreadable = fake->AddProcess(system);

    HANDLE queryOnly = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    ASSERT_NE(queryOnly, nullptr);
    HMODULE m = nullptr;
    DWORD needed = 0;
    WCHAR name[MAX_PATH];
    EXPECT_FALSE(EnumProcessModules(queryOnly, &m, sizeof m, &needed));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetModuleBaseNameW(queryOnly, nullptr, name, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(queryOnly);

    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, unreadable);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(EnumProcessModules(h, &m, sizeof m, &needed));
    EXPECT_EQ(GetLastError(), ERROR_PARTIAL_COPY);
    EXPECT_EQ(GetModuleBaseNameW(h, nullptr, name, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_PARTIAL_COPY);
    CloseHandle(h);

    EXPECT_FALSE(EnumProcessModules(reinterpret_cast<HANDLE>(0x5678), &m, sizeof m, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Processes, TerminateProcessRecordsTheEndAndSignalsTheHandle)
{
    DWORD pid = Add("C:\\Marvex\\StartKYV.exe");
    HANDLE h = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(TerminateProcess(h, 3));

    auto ended = fake->Terminations();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].pid, pid);
    EXPECT_EQ(ended[0].exePath, "C:\\Marvex\\StartKYV.exe");
    EXPECT_EQ(ended[0].exitCode, 3u);
    EXPECT_TRUE(fake->Processes().empty());
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 3u);
    // Ending it again is refused, as for an ended process on Windows.
    EXPECT_FALSE(TerminateProcess(h, 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(fake->Terminations().size(), 1u);
    CloseHandle(h);
    // Gone from the list, it can no longer be opened.
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, pid), nullptr);
}

TEST_F(Processes, TerminateProcessNeedsTheRightAndTheProcessMayRefuse)
{
    win::FakeProcessSystem::Process stubborn;
    stubborn.exePath = "StartKYV.exe";
    stubborn.terminateError = ERROR_ACCESS_DENIED;
    DWORD refusing = fake->AddProcess(stubborn);
    DWORD other = Add("StartKYV.exe");

    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, refusing);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(TerminateProcess(h, 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);

    h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, other);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(TerminateProcess(h, 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    CloseHandle(h);

    h = OpenProcess(PROCESS_TERMINATE, FALSE, other);
    EXPECT_FALSE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
    EXPECT_TRUE(fake->Terminations().empty());
}

TEST_F(Processes, AWaitEndsWhenTheProcessEndsOnItsOwn)
{
    DWORD pid = Add("launcherKYV.exe");
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    ASSERT_NE(h, nullptr);
    DWORD result = WAIT_FAILED;
    std::thread waiter([&] { result = WaitForSingleObject(h, INFINITE); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it block
    fake->EndProcess(pid, 7);
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(h);
}

TEST_F(Processes, ThePseudoHandleIsTheOwnProcess)
{
    win::FakeProcessSystem::Process self;
    self.exePath = "C:\\Marvex\\StartKYV.exe";
    self.id = 4000;
    self.userObjects = 12;
    fake->AddProcess(self);
    fake->SetCurrentProcessId(4000);

    EXPECT_EQ(GetCurrentProcess(), reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)));
    WCHAR name[MAX_PATH];
    EXPECT_EQ(GetModuleBaseNameW(GetCurrentProcess(), nullptr, name, MAX_PATH), 12u);
    EXPECT_EQ(std::u16string(name), u"StartKYV.exe");
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), 12u);
    // On the fake, ending the own process is only recorded.
    ASSERT_TRUE(TerminateProcess(GetCurrentProcess(), 0));
    ASSERT_EQ(fake->Terminations().size(), 1u);
    EXPECT_EQ(fake->Terminations()[0].pid, 4000u);
}

TEST_F(Processes, BuiltinModulesExportTheFunctionsAndCanBeWithdrawn)
{
    HMODULE psapi = LoadLibraryW(u"PSAPI.DLL");
    ASSERT_NE(psapi, nullptr);
    EXPECT_EQ(win::GetProc<BOOL (*)(DWORD*, DWORD, DWORD*)>(psapi, "EnumProcesses"), &EnumProcesses);
    EXPECT_EQ(win::GetProc<BOOL (*)(HANDLE, HMODULE*, DWORD, DWORD*)>(psapi, "EnumProcessModules"),
              &EnumProcessModules);
    EXPECT_EQ(win::GetProc<DWORD (*)(HANDLE, HMODULE, LPWSTR, DWORD)>(psapi, "GetModuleBaseNameW"),
              &GetModuleBaseNameW);
    HMODULE kernel = LoadLibraryW(u"kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    for (const char* name : {"CreateToolhelp32Snapshot", "Process32FirstW", "Process32NextW", "Module32FirstW",
                             "Module32NextW", "K32EnumProcesses", "OpenProcess", "TerminateProcess", "CloseHandle",
                             "GetVersionExW", "GlobalMemoryStatusEx"})
        EXPECT_NE(GetProcAddress(kernel, name), nullptr) << name;
    EXPECT_EQ(GetProcAddress(kernel, "Process32First"), nullptr);  // only the wide functions

    win::WithdrawBuiltinExport("PSAPI.DLL", "GetModuleBaseNameW");
    EXPECT_EQ(GetProcAddress(psapi, "GetModuleBaseNameW"), nullptr);
    EXPECT_NE(GetProcAddress(psapi, "EnumProcesses"), nullptr);
    win::RestoreBuiltinExports("PSAPI.DLL");
    EXPECT_NE(GetProcAddress(psapi, "GetModuleBaseNameW"), nullptr);
    FreeLibrary(psapi);
    FreeLibrary(kernel);

    win::WithdrawBuiltinModule("PSAPI.DLL");
    EXPECT_EQ(LoadLibraryW(u"PSAPI.DLL"), nullptr);
    win::RestoreBuiltinModule("PSAPI.DLL");
    HMODULE again = LoadLibraryW(u"psapi.dll");
    EXPECT_NE(again, nullptr);
    FreeLibrary(again);
}

// The way the shared library ends the host: through the exports of "PSAPI.DLL" only, matching the
// first module's base name without regard to case, first match in list order.
int EndByName(const std::u16string& wanted)
{
    auto upper = [](std::u16string s) {
        for (char16_t& c : s)
            c = static_cast<char16_t>(std::towupper(c));
        return s;
    };
    HMODULE psapi = LoadLibraryW(u"PSAPI.DLL");
    if (!psapi)
        return 3;
    auto enumProcesses = win::GetProc<BOOL (*)(DWORD*, DWORD, DWORD*)>(psapi, "EnumProcesses");
    auto enumModules = win::GetProc<BOOL (*)(HANDLE, HMODULE*, DWORD, DWORD*)>(psapi, "EnumProcessModules");
    auto baseName = win::GetProc<DWORD (*)(HANDLE, HMODULE, LPWSTR, DWORD)>(psapi, "GetModuleBaseNameW");
    int result = 1;
    DWORD ids[1000];
    DWORD needed = 0;
    if (!enumProcesses || !enumModules || !baseName)
        result = 8;
    else if (!enumProcesses(ids, sizeof ids, &needed))
        result = 9;
    for (DWORD i = 0; result == 1 && i < needed / sizeof(DWORD); ++i) {
        HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
        std::u16string name = u"Unknown";
        if (h) {
            HMODULE first = nullptr;
            DWORD bytes = 0;
            WCHAR buffer[MAX_PATH];
            if (enumModules(h, &first, sizeof first, &bytes) && baseName(h, first, buffer, MAX_PATH))
                name = buffer;
            CloseHandle(h);
        }
        if (upper(name) == upper(wanted)) {
            HANDLE victim = OpenProcess(PROCESS_TERMINATE, FALSE, ids[i]);
            if (!victim) {
                result = 2;
                break;
            }
            result = TerminateProcess(victim, 0) ? 0 : 4;
            CloseHandle(victim);
        }
    }
    FreeLibrary(psapi);
    return result;
}

TEST_F(Processes, EndingAProcessByNameThroughTheExports)
{
    win::FakeProcessSystem::Process system;
    system.exePath = "System";
    system.openError = ERROR_ACCESS_DENIED;
    fake->AddProcess(system);
    Add("C:\\Windows\\explorer.exe");
    DWORD host = Add("C:\\Marvex\\StartKYV.exe", {"C:\\Marvex\\wirsaki.dll"});
    Add("D:\\Kopia\\startkyv.EXE");

    EXPECT_EQ(EndByName(u"startkyv.exe"), 0);
    ASSERT_EQ(fake->Terminations().size(), 1u);
    EXPECT_EQ(fake->Terminations()[0].pid, host);
    EXPECT_EQ(fake->Terminations()[0].exitCode, 0u);
    EXPECT_EQ(EndByName(u"wirsaki.dll"), 1);  // only the first module counts

    win::WithdrawBuiltinExport("PSAPI.DLL", "EnumProcessModules");
    EXPECT_EQ(EndByName(u"StartKYV.exe"), 8);
    win::RestoreBuiltinExports("PSAPI.DLL");
    fake->SetListError(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(EndByName(u"StartKYV.exe"), 9);
    EXPECT_EQ(fake->Terminations().size(), 1u);
}

}  // namespace
}  // namespace process_test
