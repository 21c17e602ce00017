// Starting programs: Windows' command-line rules, the start as the process system receives it,
// and real children that end on their own.
#include <sys/stat.h>
#include <unistd.h>

#include "process_support.h"
#include "win/clock.h"
#include "win/modules.h"
#include "win/paths.h"

namespace process_test {
namespace {

using Args = std::vector<std::u16string>;

TEST(CommandLine, SplitsAsWindowsRunTimeDoes)
{
    struct Case {
        std::u16string line;
        Args args;
    } cases[] = {
        {u"\"C:\\Marvex\\launcherKYV.exe\" -relogin", {u"C:\\Marvex\\launcherKYV.exe", u"-relogin"}},
        {u"prog a  b\tc", {u"prog", u"a", u"b", u"c"}},
        {u"prog \"a b\" c", {u"prog", u"a b", u"c"}},
        {u"prog a\\\\\\\"b", {u"prog", u"a\\\"b"}},        // 2n+1 backslashes: n and a quote
        {u"prog a\\\\\\\\\"b c\" d", {u"prog", u"a\\\\b c", u"d"}},  // 2n: n, and the quote groups
        {u"prog a\\b\\\\c", {u"prog", u"a\\b\\\\c"}},      // no quote after them: literal
        {u"prog a\"b\"\" c d", {u"prog", u"ab\" c d"}},    // "" inside quotes: a quote, still quoted
        {u"prog \"\"", {u"prog", u""}},
        {u"prog ", {u"prog"}},
        {u"\"C:\\Program Files\\a\\\" b", {u"C:\\Program Files\\a\\", u"b"}},  // no escapes in the name
        {u"C:\\x\\p.exe zażółć", {u"C:\\x\\p.exe", u"zażółć"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::CommandLineToArgv(c.line), c.args) << U(c.line);
}

// ---- the start as the process system receives it ----

class Start : public FakeSystem {
protected:
    void SetUp() override
    {
        FakeSystem::SetUp();
        previousExe = win::ExecutablePath();
        win::SetExecutablePath(host.Native("StartKYV.exe"));
        std::ofstream(host.Native("launcherKYV.exe")).put('x');
        fs::create_directory(host.Path() / "Logs");
        win::SetDriveRoot('D', host.Path().string());
    }
    void TearDown() override
    {
        win::SetExecutablePath(previousExe);
        win::ResetPathMappings();
        FakeSystem::TearDown();
    }

    BOOL Run(const char16_t* application, std::u16string line, STARTUPINFOW* si, PROCESS_INFORMATION* pi,
             DWORD flags = 0, const char16_t* cwd = nullptr)
    {
        return CreateProcessW(application, line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE, flags,
                              nullptr, cwd, si, pi);
    }

    TempFolder host;
    std::string previousExe;
};

TEST_F(Start, AHiddenStartOfTheLauncherReachesTheSystemResolved)
{
    std::u16string launcher = W(host.Native("launcherKYV.exe"));
    STARTUPINFOW si;
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(Run(nullptr, u"\"" + launcher + u"\" -relogin", &si, &pi));

    auto started = fake->StartedProcesses();
    ASSERT_EQ(started.size(), 1u);
    const win::StartRequest& r = started[0].request;
    EXPECT_EQ(r.application, host.Native("launcherKYV.exe"));
    EXPECT_EQ(r.commandLine, "\"" + host.Native("launcherKYV.exe") + "\" -relogin");
    EXPECT_EQ(r.arguments, (std::vector<std::string>{host.Native("launcherKYV.exe"), "-relogin"}));
    EXPECT_EQ(r.startupFlags, STARTF_USESHOWWINDOW);
    EXPECT_EQ(r.showWindow, SW_HIDE);
    EXPECT_TRUE(r.inheritEnvironment);
    EXPECT_EQ(r.currentDirectory, "");
    EXPECT_EQ(pi.dwProcessId, started[0].pid);

    // The started program runs in the fake's list until it ends.
    auto list = fake->Processes();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].exePath, host.Native("launcherKYV.exe"));
    EXPECT_EQ(fake->OpenHandles(), 2);
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
}

TEST_F(Start, TheExecutableIsFoundAsWindowsFindsIt)
{
    struct Case {
        const char16_t* application;
        std::u16string line;
    } cases[] = {
        {nullptr, u"D:\\LAUNCHERkyv.EXE -relogin"},   // a Windows path, any case
        {nullptr, u"launcherKYV -relogin"},           // a bare name: the executable's folder, ".exe" added
        {nullptr, u"LauncherKyv.exe"},
        {u"D:\\launcherKYV.exe", u"whatever -relogin"},  // the application name wins over the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U(c.line));
        PROCESS_INFORMATION pi;
        ASSERT_TRUE(Run(c.application, c.line, nullptr, &pi));
        EXPECT_EQ(fake->StartedProcesses().back().request.application, host.Native("launcherKYV.exe"));
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
}

TEST_F(Start, FailuresBeforeTheStart)
{
    fs::create_directory(host.Path() / "Folder.exe");
    struct Case {
        const char16_t* application;
        std::u16string line;
        DWORD flags;
        const char16_t* cwd;
        DWORD error;
    } cases[] = {
        {nullptr, u"D:\\brak.exe", 0, nullptr, ERROR_FILE_NOT_FOUND},
        {nullptr, u"brak -x", 0, nullptr, ERROR_FILE_NOT_FOUND},
        {nullptr, u"D:\\Brak\\launcherKYV.exe", 0, nullptr, ERROR_PATH_NOT_FOUND},
        {u"launcherKYV", u"launcherKYV", 0, nullptr, ERROR_FILE_NOT_FOUND},  // no search, no ".exe"
        {nullptr, u"D:\\Folder.exe", 0, nullptr, ERROR_ACCESS_DENIED},
        {nullptr, u"\\\\serwer\\dane\\launcherKYV.exe", 0, nullptr, ERROR_BAD_NETPATH},
        {nullptr, u"D:\\launcherKYV.exe", 0, u"D:\\Brak", ERROR_DIRECTORY},
        {nullptr, u"D:\\launcherKYV.exe", CREATE_SUSPENDED, nullptr, ERROR_NOT_SUPPORTED},
        {nullptr, u"", 0, nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U(c.line));
        PROCESS_INFORMATION pi;
        SetLastError(0);
        EXPECT_FALSE(Run(c.application, c.line, nullptr, &pi, c.flags, c.cwd));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(fake->StartedProcesses().empty());

    fake->SetStartError(ERROR_NOT_ENOUGH_MEMORY);
    PROCESS_INFORMATION pi;
    EXPECT_FALSE(Run(nullptr, u"D:\\launcherKYV.exe", nullptr, &pi));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

TEST_F(Start, TheCurrentFolderAndEnvironmentAreHandedOver)
{
    std::u16string env = u"KYV_PROBE=zażółć";
    env.push_back(0);
    env += u"PATH=/bin";
    env.push_back(0);
    env.push_back(0);
    std::u16string line = u"D:\\launcherKYV.exe";
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, env.data(),
                               u"d:\\LOGS", nullptr, &pi));
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    const win::StartRequest r = fake->StartedProcesses().back().request;
    EXPECT_EQ(r.currentDirectory, host.Native("Logs"));
    EXPECT_FALSE(r.inheritEnvironment);
    EXPECT_EQ(r.environment, (std::vector<std::string>{"KYV_PROBE=zażółć", "PATH=/bin"}));
    EXPECT_EQ(r.creationFlags, CREATE_UNICODE_ENVIRONMENT);
}

TEST_F(Start, ProcessAndThreadHandlesAreSignalledWhenTheProgramEnds)
{
    auto clock = win::UseManualClock();
    clock->SetAutoTimeout(true);
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(Run(nullptr, u"D:\\launcherKYV.exe", nullptr, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), static_cast<DWORD>(WAIT_TIMEOUT));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    fake->EndProcess(pi.dwProcessId, 3);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 3u);
    // A thread handle is not a process handle.
    EXPECT_FALSE(GetExitCodeProcess(pi.hThread, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    win::SetClock(nullptr);
}

// ---- real children ----

class RealChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        win::SetProcessSystem(nullptr);
        clock = win::UseManualClock();
        win::SetDriveRoot('D', temp.Path().string());
    }
    void TearDown() override
    {
        win::ResetPathMappings();
        win::SetClock(nullptr);
    }

    std::vector<std::string> Lines(const std::string& file)
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadNative(file));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Starts the probe, waits for its end and answers its exit code.
    DWORD RunToEnd(std::u16string line, STARTUPINFOW* si = nullptr, const char16_t* cwd = nullptr,
                   LPVOID env = nullptr, DWORD flags = 0)
    {
        PROCESS_INFORMATION pi;
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, env, cwd, si, &pi)) {
            ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
            return 0xDEAD;
        }
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
        DWORD code = 0xDEAD;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return code;
    }

    std::u16string Probe() const { return u"\"" + W(WIN_PROCESS_PROBE) + u"\""; }

    TempFolder temp;
    std::shared_ptr<win::ManualClock> clock;
};

TEST_F(RealChild, GetsItsArgumentsByWindowsRulesAndItsExitCode)
{
    std::string out = temp.Native("out.txt");
    DWORD code = RunToEnd(Probe() + u" " + W(out) + u" \"dwa słowa\" a\\\\\\\"b \"\" --exit=7");
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(Lines(out), (std::vector<std::string>{"argc=6", "arg=[dwa słowa]", "arg=[a\\\"b]", "arg=[]",
                                                    "arg=[--exit=7]", "cwd=" + fs::current_path().string(),
                                                    "show=none", "env=(none)"}));
}

TEST_F(RealChild, AHiddenStartReachesTheChildsStartupInfo)
{
    fs::create_directory(temp.Path() / "Praca");
    std::u16string env = u"KYV_PROBE=zażółć";
    env.push_back(0);
    env.push_back(0);
    STARTUPINFOW si;
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    std::string out = temp.Native("out.txt");
    EXPECT_EQ(RunToEnd(Probe() + u" " + W(out), &si, u"D:\\praca", env.data(), CREATE_UNICODE_ENVIRONMENT), 0u);
    auto lines = Lines(out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "cwd=" + temp.Native("Praca"));
    EXPECT_EQ(lines[2], "show=0");
    EXPECT_EQ(lines[3], "env=zażółć");
}

TEST_F(RealChild, AWaitTimesOutWhileTheChildRuns)
{
    clock->SetAutoTimeout(true);
    std::string out = temp.Native("out.txt");
    std::string go = temp.Native("go");
    std::u16string line = Probe() + u" " + W(out) + u" --wait-for=" + W(go) + u" --exit=5";
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 3000), static_cast<DWORD>(WAIT_TIMEOUT));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // Listed while it runs, under its executable's whole name.
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pi.dwProcessId);
    ASSERT_NE(h, nullptr);
    WCHAR name[MAX_PATH];
    ASSERT_GT(GetModuleBaseNameW(h, nullptr, name, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(name), u"ProbeChild.exe");
    CloseHandle(h);

    std::ofstream(go).put('x');
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 5u);
    // Ended and collected: no longer there to open or end.
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 1));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

TEST_F(RealChild, ABareNameIsFoundInTheExecutablesFolder)
{
    std::string previous = win::ExecutablePath();
    win::SetExecutablePath((fs::path(WIN_PROCESS_PROBE).parent_path() / "StartKYV.exe").string());
    std::string out = temp.Native("out.txt");
    DWORD code = RunToEnd(u"probechild " + W(out) + u" --exit=9");
    win::SetExecutablePath(previous);
    EXPECT_EQ(code, 9u);
    EXPECT_EQ(Lines(out).front(), "argc=3");
}

TEST_F(RealChild, FilesThatCannotRun)
{
    std::string plain = temp.Native("plain.exe");
    std::ofstream(plain) << "not a program\n";
    std::string script = temp.Native("text.exe");
    std::ofstream(script) << "not a program either\n";
    ::chmod(script.c_str(), 0755);
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {{plain, ERROR_ACCESS_DENIED}, {script, ERROR_BAD_EXE_FORMAT}};
    for (const Case& c : cases) {
        std::u16string line = W(c.path);
        PROCESS_INFORMATION pi;
        SetLastError(0);
        EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
            << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}

}  // namespace
}  // namespace process_test
