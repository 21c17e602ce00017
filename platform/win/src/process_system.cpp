// The process systems behind the process functions: the real one over /proc and posix_spawn,
// and the scripted fake for tests.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "internal.h"
#include "win/errors.h"
#include "win/messages.h"
#include "win/process.h"
#include "win/strings.h"
#include "win/sync.h"

extern char** environ;

namespace win {
namespace {

std::string BaseName(const std::string& path)
{
    std::size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

// Wakes waiters after a process ended; taking the wait lock first means no waiter that has just
// looked misses the change.
void ProcessEnded()
{
    { std::lock_guard g(detail::WaitMutex()); }
    detail::NotifyWaiters();
}

// ---- children of this process ----

struct Child {
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    bool killed = false;  // ended through TerminateProcess here
    DWORD killCode = 0;
};

// Reaper threads outlive static destruction, so what they touch is never destroyed.
std::mutex& ChildMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
std::map<pid_t, std::shared_ptr<Child>>& Children()
{
    static auto* children = new std::map<pid_t, std::shared_ptr<Child>>;
    return *children;
}
// Exit codes given to TerminateProcess for processes that are not children.
std::map<pid_t, DWORD>& KillCodes()
{
    static auto* codes = new std::map<pid_t, DWORD>;
    return *codes;
}

std::shared_ptr<Child> ChildOf(pid_t pid)
{
    auto it = Children().find(pid);
    return it == Children().end() ? nullptr : it->second;
}

void Reap(pid_t pid, std::shared_ptr<Child> child)
{
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    {
        std::lock_guard g(ChildMutex());
        child->ended = true;
        if (r < 0)
            child->exitCode = 0;  // reaped elsewhere: the code is lost
        else if (WIFSIGNALED(status) && child->killed && WTERMSIG(status) == SIGKILL)
            child->exitCode = child->killCode;
        else if (WIFSIGNALED(status))
            child->exitCode = 128 + static_cast<DWORD>(WTERMSIG(status));
        else
            child->exitCode = static_cast<DWORD>(WEXITSTATUS(status));
    }
    ProcessEnded();
}

bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

bool ReadLink(const std::string& path, std::string& target)
{
    char buf[4096];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0)
        return false;
    target.assign(buf, static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)";
    if (target.size() > deleted.size() && target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
        target.erase(target.size() - deleted.size());
    return true;
}

bool Exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// A process whose parent has not collected it yet has ended all the same.
bool IsZombie(pid_t pid)
{
    std::string stat;
    if (!ReadText("/proc/" + std::to_string(pid) + "/stat", stat))
        return false;
    std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

std::vector<ModuleInfo> MappedModules(pid_t pid, const std::string& exePath)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::vector<ModuleInfo> modules;
    std::map<std::string, std::size_t> index;
    std::vector<std::uintptr_t> ends;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string range, perms, offset, dev, inode, path;
        ls >> range >> perms >> offset >> dev >> inode;
        std::getline(ls, path);
        std::size_t first = path.find_first_not_of(' ');
        if (first == std::string::npos || inode == "0")
            continue;
        path = path.substr(first);
        if (path.empty() || path[0] != '/')
            continue;
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.erase(path.size() - deleted.size());
        std::size_t dash = range.find('-');
        if (dash == std::string::npos)
            continue;
        std::uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        std::uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        auto it = index.find(path);
        if (it == index.end()) {
            index[path] = modules.size();
            modules.push_back(ModuleInfo{path, start, 0});
            ends.push_back(end);
        } else {
            ModuleInfo& m = modules[it->second];
            m.base = std::min(m.base, start);
            ends[it->second] = std::max(ends[it->second], end);
        }
    }
    for (std::size_t i = 0; i < modules.size(); ++i)
        modules[i].size = static_cast<DWORD>(std::min<std::uintptr_t>(ends[i] - modules[i].base, 0xFFFFFFFF));
    auto exe = std::find_if(modules.begin(), modules.end(), [&](const ModuleInfo& m) { return m.path == exePath; });
    if (exe != modules.end())
        std::rotate(modules.begin(), exe, exe + 1);
    return modules;
}

std::map<std::string, DWORDLONG> MemInfoValues(const std::string& text)
{
    std::map<std::string, DWORDLONG> values;
    std::istringstream in(text);
    std::string key;
    DWORDLONG kb = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        if (ls >> key >> kb) {
            if (!key.empty() && key.back() == ':')
                key.pop_back();
            values[key] = kb * 1024;
        }
    }
    return values;
}

std::atomic<DWORD> gdiObjects{0};

class RealSystem : public ProcessSystem {
public:
    DWORD CurrentProcessId() override { return static_cast<DWORD>(::getpid()); }

    bool ListProcesses(std::vector<DWORD>& ids, DWORD& error) override
    {
        ids.clear();
        DIR* dir = ::opendir("/proc");
        if (!dir) {
            error = ErrorFromErrno(errno);
            return false;
        }
        while (dirent* e = ::readdir(dir)) {
            char* end = nullptr;
            unsigned long id = std::strtoul(e->d_name, &end, 10);
            if (end && *end == 0 && id > 0)
                ids.push_back(static_cast<DWORD>(id));
        }
        ::closedir(dir);
        std::sort(ids.begin(), ids.end());
        return true;
    }

    DWORD CheckAccess(DWORD pid, DWORD access) override
    {
        pid_t p = static_cast<pid_t>(pid);
        if (pid == 0 || p < 0 || !Exists(p))
            return ERROR_INVALID_PARAMETER;
        std::string exe;
        if ((access & (PROCESS_QUERY_INFORMATION | PROCESS_VM_READ)) &&
            !ReadLink("/proc/" + std::to_string(pid) + "/exe", exe))
            return ERROR_ACCESS_DENIED;  // another user's process, or a kernel thread
        if ((access & PROCESS_TERMINATE) && ::kill(p, 0) != 0 && errno == EPERM)
            return ERROR_ACCESS_DENIED;
        return 0;
    }

    bool Describe(DWORD pid, ProcessInfo& info, DWORD& error) override
    {
        std::string dir = "/proc/" + std::to_string(pid);
        std::string stat;
        if (!ReadText(dir + "/stat", stat)) {
            error = ERROR_INVALID_PARAMETER;
            return false;
        }
        info = ProcessInfo{};
        info.id = pid;
        std::size_t close = stat.rfind(')');
        std::size_t open = stat.find('(');
        std::string comm = open != std::string::npos && close != std::string::npos && close > open
                               ? stat.substr(open + 1, close - open - 1)
                               : std::string();
        if (close != std::string::npos) {
            std::istringstream rest(stat.substr(close + 1));
            std::string field;
            std::vector<std::string> fields;
            while (rest >> field && fields.size() < 18)
                fields.push_back(field);
            // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
            // cutime cstime priority nice num_threads
            if (fields.size() >= 18) {
                info.parentId = static_cast<DWORD>(std::strtoul(fields[1].c_str(), nullptr, 10));
                info.threads = static_cast<DWORD>(std::strtoul(fields[17].c_str(), nullptr, 10));
            }
        }
        if (ReadLink(dir + "/exe", info.exePath)) {
            info.name = BaseName(info.exePath);
            info.modules = MappedModules(static_cast<pid_t>(pid), info.exePath);
        } else {
            // Not readable: the first word of its command line, else the kernel's (short) name.
            std::string cmdline;
            if (ReadText(dir + "/cmdline", cmdline) && !cmdline.empty() && cmdline[0])
                info.name = BaseName(cmdline.substr(0, cmdline.find('\0')));
            else
                info.name = comm;
        }
        return true;
    }

    DWORD Terminate(DWORD pid, UINT exitCode) override
    {
        pid_t p = static_cast<pid_t>(pid);
        if (p == ::getpid())
            ::_exit(static_cast<int>(exitCode));
        std::lock_guard g(ChildMutex());
        std::shared_ptr<Child> child = ChildOf(p);
        if (child && child->ended)
            return ERROR_ACCESS_DENIED;
        if (::kill(p, SIGKILL) != 0)
            return ERROR_ACCESS_DENIED;
        if (child) {
            child->killed = true;
            child->killCode = exitCode;
        } else {
            KillCodes()[p] = exitCode;
        }
        return 0;
    }

    bool HasEnded(DWORD pid, DWORD& exitCode) override
    {
        pid_t p = static_cast<pid_t>(pid);
        std::lock_guard g(ChildMutex());
        if (std::shared_ptr<Child> child = ChildOf(p)) {
            exitCode = child->ended ? child->exitCode : STILL_ACTIVE;
            return child->ended;
        }
        if (Exists(p) && !IsZombie(p)) {
            exitCode = STILL_ACTIVE;
            return false;
        }
        auto code = KillCodes().find(p);
        exitCode = code == KillCodes().end() ? 0 : code->second;
        return true;
    }

    DWORD Start(const StartRequest& request, DWORD& pid) override
    {
        std::vector<std::string> args = request.arguments;
        if (args.empty())
            args.push_back(request.application);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<std::string> env;
        if (request.inheritEnvironment) {
            for (char** e = environ; e && *e; ++e)
                env.emplace_back(*e);
        } else {
            env = request.environment;
        }
        std::string prefix = std::string(kStartupShowWindowVariable) + "=";
        env.erase(std::remove_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }),
                  env.end());
        if (request.startupFlags & STARTF_USESHOWWINDOW)
            env.push_back(prefix + std::to_string(request.showWindow));
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!request.currentDirectory.empty())
            posix_spawn_file_actions_addchdir_np(&actions, request.currentDirectory.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        pid_t child = 0;
        int rc;
        {
            // Registered before the reaper can run, so an early end is never missed.
            std::lock_guard g(ChildMutex());
            rc = ::posix_spawn(&child, request.application.c_str(), &actions, &attributes, argv.data(), envp.data());
            if (rc == 0)
                Children()[child] = std::make_shared<Child>();
        }
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        switch (rc) {
        case 0: break;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
        case ENOTDIR: return ERROR_DIRECTORY;
        default: return ErrorFromErrno(rc);
        }
        std::shared_ptr<Child> record;
        {
            std::lock_guard g(ChildMutex());
            record = Children()[child];
        }
        std::thread(Reap, child, record).detach();
        pid = static_cast<DWORD>(child);
        return 0;
    }

    DWORD GuiResources(DWORD pid, DWORD flags) override
    {
        if (pid != static_cast<DWORD>(::getpid()))
            return 0;
        return flags == GR_USEROBJECTS ? static_cast<DWORD>(WindowCount()) : GdiObjectCount();
    }

    bool Memory(MemoryStatus& status) override
    {
        std::string text;
        if (!ReadText("/proc/meminfo", text) || !ReadMemInfo(text, status))
            return false;
        status.totalVirtual = 0x7FFFFFFE0000ULL;
        DWORDLONG used = 0;
        std::ifstream in("/proc/self/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmSize:", 0) == 0)
                used = std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
        status.availVirtual = used < status.totalVirtual ? status.totalVirtual - used : 0;
        return true;
    }

    bool Version(OsVersion& version, bool extended) override
    {
        version = FakeProcessSystem::Windows10();
        return !extended || version.knowsExtendedRecord;
    }
};

std::mutex systemMutex;
std::shared_ptr<ProcessSystem>& Installed()
{
    static std::shared_ptr<ProcessSystem> installed;
    return installed;
}

}  // namespace

void GdiObjectCreated() { ++gdiObjects; }

void GdiObjectDeleted() { --gdiObjects; }

DWORD GdiObjectCount() { return gdiObjects.load(); }

bool ReadMemInfo(const std::string& meminfoText, MemoryStatus& status)
{
    auto values = MemInfoValues(meminfoText);
    auto value = [&values](const char* key) {
        auto it = values.find(key);
        return it == values.end() ? DWORDLONG(0) : it->second;
    };
    const DWORDLONG commitLimit = value("CommitLimit");
    if (commitLimit == 0)
        return false;
    const DWORDLONG committed = value("Committed_AS");
    status.totalPageFile = commitLimit;
    // Linux may commit more than its limit (overcommit); Windows never shows more than none left.
    status.availPageFile = committed < commitLimit ? commitLimit - committed : 0;
    status.totalPhys = value("MemTotal");
    DWORDLONG avail = values.count("MemAvailable") ? value("MemAvailable") : value("MemFree");
    status.availPhys = std::min(avail, status.totalPhys);
    status.memoryLoad =
        status.totalPhys ? static_cast<DWORD>((status.totalPhys - status.availPhys) * 100 / status.totalPhys) : 0;
    return true;
}

std::shared_ptr<ProcessSystem> RealProcessSystem()
{
    static std::shared_ptr<ProcessSystem> real = std::make_shared<RealSystem>();
    return real;
}

std::shared_ptr<ProcessSystem> SetProcessSystem(std::shared_ptr<ProcessSystem> system)
{
    std::lock_guard g(systemMutex);
    std::shared_ptr<ProcessSystem> previous = Installed() ? Installed() : RealProcessSystem();
    Installed() = system ? std::move(system) : RealProcessSystem();
    return previous;
}

std::shared_ptr<ProcessSystem> GetProcessSystem()
{
    std::lock_guard g(systemMutex);
    if (!Installed())
        Installed() = RealProcessSystem();
    return Installed();
}

std::shared_ptr<FakeProcessSystem> UseFakeProcessSystem()
{
    auto fake = std::make_shared<FakeProcessSystem>();
    SetProcessSystem(fake);
    return fake;
}

// ---- command lines ----

std::vector<std::u16string> CommandLineToArgv(std::u16string_view line)
{
    std::vector<std::u16string> args;
    std::size_t i = 0, n = line.size();
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    // The program name: no escapes, quotes only group.
    {
        std::u16string name;
        bool quoted = false;
        while (i < n && (quoted || !blank(line[i]))) {
            if (line[i] == u'"')
                quoted = !quoted;
            else
                name += line[i];
            ++i;
        }
        args.push_back(name);
    }
    for (;;) {
        while (i < n && blank(line[i]))
            ++i;
        if (i >= n)
            break;
        std::u16string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(line[i]))) {
            if (line[i] == u'\\') {
                std::size_t count = 0;
                while (i < n && line[i] == u'\\') {
                    ++count;
                    ++i;
                }
                if (i < n && line[i] == u'"') {
                    arg.append(count / 2, u'\\');
                    if (count % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg.append(count, u'\\');
                }
                continue;
            }
            if (line[i] == u'"') {
                if (quoted && i + 1 < n && line[i + 1] == u'"') {
                    arg += u'"';  // "" inside quotes: a quote, still quoted
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += line[i++];
        }
        args.push_back(arg);
    }
    return args;
}

// ---- the fake ----

FakeProcessSystem::FakeProcessSystem() : currentId_(static_cast<DWORD>(::getpid())), version_(Windows10())
{
    const DWORDLONG gb = 1024ULL * 1024 * 1024;
    memory_.totalPhys = 16 * gb;
    memory_.availPhys = 12 * gb;
    memory_.memoryLoad = 25;
    memory_.totalPageFile = 20 * gb;
    memory_.availPageFile = 15 * gb;
    memory_.totalVirtual = 0x7FFFFFFE0000ULL;
    memory_.availVirtual = 0x7FFF00000000ULL;
}

OsVersion FakeProcessSystem::Windows10() { return OsVersion{}; }

OsVersion FakeProcessSystem::WindowsXP()
{
    OsVersion v;
    v.major = 5;
    v.minor = 1;
    v.build = 2600;
    v.servicePack = "Service Pack 3";
    v.servicePackMajor = 3;
    v.suiteMask = 0x0100;
    return v;
}

OsVersion FakeProcessSystem::Windows98()
{
    OsVersion v;
    v.major = 4;
    v.minor = 10;
    v.build = 0x040A08AE;  // the 9x family keeps major and minor in the high word
    v.platformId = VER_PLATFORM_WIN32_WINDOWS;
    v.servicePack = " A ";
    v.suiteMask = 0;
    v.productType = 0;
    v.knowsExtendedRecord = false;
    return v;
}

const FakeProcessSystem::Process* FakeProcessSystem::Find(DWORD pid) const
{
    for (const Process& p : processes_)
        if (p.id == pid)
            return &p;
    return nullptr;
}

DWORD FakeProcessSystem::NextId() const
{
    DWORD highest = 1000;
    for (const Process& p : processes_)
        highest = std::max(highest, p.id);
    for (const auto& e : ended_)
        highest = std::max(highest, e.first);
    return (highest / 4 + 1) * 4;  // Windows' ids are multiples of 4
}

DWORD FakeProcessSystem::AddProcess(Process process)
{
    std::lock_guard g(mutex_);
    if (process.id == 0)
        process.id = NextId();
    ended_.erase(std::remove_if(ended_.begin(), ended_.end(), [&](auto& e) { return e.first == process.id; }),
                 ended_.end());
    processes_.push_back(std::move(process));
    return processes_.back().id;
}

void FakeProcessSystem::EndProcess(DWORD pid, DWORD exitCode)
{
    {
        std::lock_guard g(mutex_);
        auto it = std::find_if(processes_.begin(), processes_.end(), [&](const Process& p) { return p.id == pid; });
        if (it == processes_.end())
            return;
        processes_.erase(it);
        ended_.emplace_back(pid, exitCode);
    }
    ProcessEnded();
}

void FakeProcessSystem::RemoveProcess(DWORD pid) { EndProcess(pid, 0); }

std::vector<FakeProcessSystem::Process> FakeProcessSystem::Processes() const
{
    std::lock_guard g(mutex_);
    return processes_;
}

void FakeProcessSystem::SetCurrentProcessId(DWORD pid)
{
    std::lock_guard g(mutex_);
    currentId_ = pid;
}

void FakeProcessSystem::SetListError(DWORD error)
{
    std::lock_guard g(mutex_);
    listError_ = error;
}

void FakeProcessSystem::SetStartError(DWORD error)
{
    std::lock_guard g(mutex_);
    startError_ = error;
}

void FakeProcessSystem::SetVersion(const OsVersion& version)
{
    std::lock_guard g(mutex_);
    version_ = version;
}

void FakeProcessSystem::SetVersionAvailable(bool plain, bool extended)
{
    std::lock_guard g(mutex_);
    plainVersion_ = plain;
    extendedVersion_ = extended;
}

void FakeProcessSystem::SetMemoryStatus(const MemoryStatus& status)
{
    std::lock_guard g(mutex_);
    memory_ = status;
}

void FakeProcessSystem::SetMemoryAvailable(bool available)
{
    std::lock_guard g(mutex_);
    memoryAvailable_ = available;
}

std::vector<FakeProcessSystem::Termination> FakeProcessSystem::Terminations() const
{
    std::lock_guard g(mutex_);
    return terminations_;
}

std::vector<FakeProcessSystem::Started> FakeProcessSystem::StartedProcesses() const
{
    std::lock_guard g(mutex_);
    return started_;
}

int FakeProcessSystem::OpenHandles() const
{
    std::lock_guard g(mutex_);
    return openHandles_;
}

DWORD FakeProcessSystem::CurrentProcessId()
{
    std::lock_guard g(mutex_);
    return currentId_;
}

bool FakeProcessSystem::ListProcesses(std::vector<DWORD>& ids, DWORD& error)
{
    std::lock_guard g(mutex_);
    ids.clear();
    if (listError_) {
        error = listError_;
        return false;
    }
    for (const Process& p : processes_)
        ids.push_back(p.id);
    return true;
}

DWORD FakeProcessSystem::CheckAccess(DWORD pid, DWORD)
{
    std::lock_guard g(mutex_);
    const Process* p = Find(pid);
    if (!p)
        return ERROR_INVALID_PARAMETER;
    return p->openError;
}

bool FakeProcessSystem::Describe(DWORD pid, ProcessInfo& info, DWORD& error)
{
    std::lock_guard g(mutex_);
    const Process* p = Find(pid);
    if (!p) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    info = ProcessInfo{};
    info.id = p->id;
    info.parentId = p->parentId;
    info.threads = p->threads;
    info.exePath = p->exePath;
    info.name = BaseName(p->exePath);
    if (p->modulesReadable) {
        info.modules.push_back(ModuleInfo{p->exePath, 0x00400000, 0x00100000});
        for (std::size_t i = 0; i < p->modules.size(); ++i)
            info.modules.push_back(ModuleInfo{p->modules[i], 0x10000000 + 0x01000000 * i, 0x00100000});
    }
    return true;
}

DWORD FakeProcessSystem::Terminate(DWORD pid, UINT exitCode)
{
    {
        std::lock_guard g(mutex_);
        auto it = std::find_if(processes_.begin(), processes_.end(), [&](const Process& p) { return p.id == pid; });
        if (it == processes_.end())
            return ERROR_ACCESS_DENIED;
        if (it->terminateError)
            return it->terminateError;
        terminations_.push_back(Termination{pid, it->exePath, exitCode});
        processes_.erase(it);
        ended_.emplace_back(pid, exitCode);
    }
    ProcessEnded();
    return 0;
}

bool FakeProcessSystem::HasEnded(DWORD pid, DWORD& exitCode)
{
    std::lock_guard g(mutex_);
    for (const auto& e : ended_)
        if (e.first == pid) {
            exitCode = e.second;
            return true;
        }
    exitCode = STILL_ACTIVE;
    return false;
}

DWORD FakeProcessSystem::Start(const StartRequest& request, DWORD& pid)
{
    std::lock_guard g(mutex_);
    if (startError_)
        return startError_;
    Process p;
    p.id = NextId();
    p.exePath = request.application;
    p.parentId = currentId_;
    processes_.push_back(p);
    started_.push_back(Started{p.id, request});
    pid = p.id;
    return 0;
}

DWORD FakeProcessSystem::GuiResources(DWORD pid, DWORD flags)
{
    std::lock_guard g(mutex_);
    const Process* p = Find(pid);
    if (!p)
        return 0;
    return flags == GR_GDIOBJECTS ? p->gdiObjects : p->userObjects;
}

bool FakeProcessSystem::Memory(MemoryStatus& status)
{
    std::lock_guard g(mutex_);
    status = memory_;
    return memoryAvailable_;
}

bool FakeProcessSystem::Version(OsVersion& version, bool extended)
{
    std::lock_guard g(mutex_);
    version = version_;
    if (extended)
        return extendedVersion_ && version_.knowsExtendedRecord;
    return plainVersion_;
}

void FakeProcessSystem::HandleOpened()
{
    std::lock_guard g(mutex_);
    ++openHandles_;
}

void FakeProcessSystem::HandleClosed()
{
    std::lock_guard g(mutex_);
    --openHandles_;
}

}  // namespace win
