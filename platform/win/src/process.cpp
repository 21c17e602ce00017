// The process functions over the installed process system, their handles, Toolhelp snapshots,
// and the built-in modules that export them.
#include "win/process.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <sys/stat.h>

#include "internal.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/paths.h"
#include "win/strings.h"
#include "win/sync.h"

using namespace win::detail;

namespace {

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

std::string BaseName(const std::string& path)
{
    std::size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

// Copies text into a caller's buffer, cut to size - 1 characters when it does not fit.
DWORD CopyOut(const std::string& text, LPWSTR buffer, DWORD size)
{
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string wide = win::Utf8ToUtf16(text);
    std::size_t n = std::min<std::size_t>(wide.size(), size - 1);
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = 0;
    if (n < wide.size())
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<DWORD>(n);
}

template <std::size_t N>
void CopyFixed(const std::string& text, WCHAR (&out)[N])
{
    std::u16string wide = win::Utf8ToUtf16(text);
    std::size_t n = std::min(wide.size(), N - 1);
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), out);
    out[n] = 0;
}

// Process and thread handles of a process; both are signalled when it has ended.
class ProcessBound : public KernelObject {
public:
    ProcessBound(std::shared_ptr<win::ProcessSystem> system, DWORD pid, DWORD access)
        : system_(std::move(system)), pid_(pid), access_(access)
    {
        system_->HandleOpened();
    }
    ~ProcessBound() override { system_->HandleClosed(); }

    bool Waitable() const override { return true; }
    bool Signalled() const override
    {
        DWORD code = 0;
        return system_->HasEnded(pid_, code);
    }

    const std::shared_ptr<win::ProcessSystem>& System() const { return system_; }
    DWORD Pid() const { return pid_; }
    DWORD Access() const { return access_; }

private:
    std::shared_ptr<win::ProcessSystem> system_;
    DWORD pid_;
    DWORD access_;
};

class ProcessObject final : public ProcessBound {
    using ProcessBound::ProcessBound;
};

class ProcessThreadObject final : public ProcessBound {
    using ProcessBound::ProcessBound;
};

struct Target {
    std::shared_ptr<win::ProcessSystem> system;
    DWORD pid = 0;
    DWORD access = 0;
};

bool TargetOf(HANDLE process, Target& t)
{
    if (process == kCurrentProcess) {
        t.system = win::GetProcessSystem();
        t.pid = t.system->CurrentProcessId();
        t.access = PROCESS_ALL_ACCESS;
        return true;
    }
    auto object = LookupAs<ProcessObject>(process);
    if (!object)
        return Fail(ERROR_INVALID_HANDLE);
    t.system = object->System();
    t.pid = object->Pid();
    t.access = object->Access();
    return true;
}

bool CanRead(const Target& t)
{
    return (t.access & PROCESS_QUERY_INFORMATION) && (t.access & PROCESS_VM_READ);
}

bool CanQuery(const Target& t) { return t.access & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION); }

// The modules of a process the handle may read; sets the last error otherwise.
bool ModulesOf(HANDLE process, Target& t, win::ProcessInfo& info)
{
    if (!TargetOf(process, t))
        return false;
    if (!CanRead(t))
        return Fail(ERROR_ACCESS_DENIED);
    DWORD error = 0;
    if (!t.system->Describe(t.pid, info, error))
        return Fail(error == ERROR_INVALID_PARAMETER ? ERROR_PARTIAL_COPY : error);
    if (info.modules.empty())
        return Fail(ERROR_PARTIAL_COPY);
    return true;
}

bool ModulePathOf(HANDLE process, HMODULE module, std::string& path)
{
    Target t;
    win::ProcessInfo info;
    if (!ModulesOf(process, t, info))
        return false;
    if (!module) {
        path = info.modules.front().path;
        return true;
    }
    for (const win::ModuleInfo& m : info.modules)
        if (m.base == reinterpret_cast<std::uintptr_t>(module)) {
            path = m.path;
            return true;
        }
    // The own process also knows its modules by the handles LoadLibraryW gave out.
    if (t.system == win::RealProcessSystem() && t.pid == t.system->CurrentProcessId()) {
        path = win::ModulePath(module);
        if (!path.empty())
            return true;
    }
    return Fail(ERROR_INVALID_HANDLE);
}

// ---- Toolhelp ----

class SnapshotObject : public KernelObject {
public:
    explicit SnapshotObject(std::shared_ptr<win::ProcessSystem> system) : system_(std::move(system))
    {
        system_->HandleOpened();
    }
    ~SnapshotObject() override { system_->HandleClosed(); }

    std::vector<win::ProcessInfo> processes;
    std::vector<win::ModuleInfo> modules;
    DWORD modulePid = 0;
    std::mutex cursorMutex;  // a snapshot may be walked from several threads
    std::size_t nextProcess = 0;
    std::size_t nextModule = 0;

private:
    std::shared_ptr<win::ProcessSystem> system_;
};

std::shared_ptr<SnapshotObject> SnapshotOf(HANDLE snapshot)
{
    auto object = LookupAs<SnapshotObject>(snapshot);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

BOOL NextProcess(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first)
{
    auto object = SnapshotOf(snapshot);
    if (!object)
        return FALSE;
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W))
        return Fail(ERROR_BAD_LENGTH);
    std::lock_guard g(object->cursorMutex);
    if (first)
        object->nextProcess = 0;
    if (object->nextProcess >= object->processes.size())
        return Fail(ERROR_NO_MORE_FILES);
    const win::ProcessInfo& p = object->processes[object->nextProcess++];
    DWORD size = entry->dwSize;
    *entry = PROCESSENTRY32W{};
    entry->dwSize = size;
    entry->th32ProcessID = p.id;
    entry->cntThreads = p.threads;
    entry->th32ParentProcessID = p.parentId;
    entry->pcPriClassBase = 8;  // normal priority
    CopyFixed(p.name, entry->szExeFile);
    return TRUE;
}

BOOL NextModule(HANDLE snapshot, LPMODULEENTRY32W entry, bool first)
{
    auto object = SnapshotOf(snapshot);
    if (!object)
        return FALSE;
    if (!entry || entry->dwSize < sizeof(MODULEENTRY32W))
        return Fail(ERROR_BAD_LENGTH);
    std::lock_guard g(object->cursorMutex);
    if (first)
        object->nextModule = 0;
    if (object->nextModule >= object->modules.size())
        return Fail(ERROR_NO_MORE_FILES);
    const win::ModuleInfo& m = object->modules[object->nextModule++];
    DWORD size = entry->dwSize;
    *entry = MODULEENTRY32W{};
    entry->dwSize = size;
    entry->th32ModuleID = 1;
    entry->th32ProcessID = object->modulePid;
    entry->GlblcntUsage = 0xFFFF;
    entry->ProccntUsage = 0xFFFF;
    entry->modBaseAddr = reinterpret_cast<BYTE*>(m.base);
    entry->modBaseSize = m.size;
    entry->hModule = reinterpret_cast<HMODULE>(m.base);
    CopyFixed(BaseName(m.path), entry->szModule);
    CopyFixed(m.path, entry->szExePath);
    return TRUE;
}

// ---- starting processes ----

bool IsFile(const std::string& native)
{
    struct stat st;
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& native)
{
    struct stat st;
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& native)
{
    std::size_t p = native.find_last_of('/');
    return p == std::string::npos ? std::string(".") : p == 0 ? std::string("/") : native.substr(0, p);
}

// The executable a command line names, found as CreateProcessW finds it.
bool FindExecutable(const std::string& name, bool searched, std::string& native)
{
    bool hasFolder = name.find_first_of("\\/") != std::string::npos || (name.size() >= 2 && name[1] == ':');
    if (!searched || hasFolder) {
        win::ResolvedPath r = win::ResolvePath(name);
        if (r.error)
            return Fail(r.error);
        native = r.native;
        if (IsFolder(native))
            return Fail(ERROR_ACCESS_DENIED);
        if (!IsFile(native))
            return Fail(IsFolder(FolderOf(native)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return true;
    }
    std::string base = BaseName(name);
    std::vector<std::string> candidates;
    if (base.find('.') == std::string::npos)
        candidates.push_back(name + ".exe");
    candidates.push_back(name);
    std::vector<std::string> folders{win::ExecutableFolder(), "."};
    if (const char* path = std::getenv("PATH")) {
        std::string all = path;
        std::size_t pos = 0;
        while (pos <= all.size()) {
            std::size_t colon = all.find(':', pos);
            std::string dir = all.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
            if (!dir.empty())
                folders.push_back(dir);
            if (colon == std::string::npos)
                break;
            pos = colon + 1;
        }
    }
    for (const std::string& folder : folders) {
        for (const std::string& c : candidates) {
            std::string path = folder.empty() || folder.back() == '/' ? folder + c : folder + "/" + c;
            std::string found = win::NativePath(path);
            if (IsFile(found)) {
                native = found;
                return true;
            }
        }
    }
    return Fail(ERROR_FILE_NOT_FOUND);
}

std::vector<std::string> EnvironmentBlock(LPVOID block, bool unicode)
{
    std::vector<std::string> env;
    if (unicode) {
        const WCHAR* p = static_cast<const WCHAR*>(block);
        while (*p) {
            std::u16string entry(p);
            env.push_back(win::Utf16ToUtf8(entry));
            p += entry.size() + 1;
        }
    } else {
        const char* p = static_cast<const char*>(block);
        while (*p) {
            std::string entry(p);
            env.push_back(win::CodePageToUtf8(entry));
            p += entry.size() + 1;
        }
    }
    return env;
}

// ---- built-in modules ----

template <class F>
void* Export(F* function)
{
    return reinterpret_cast<void*>(function);
}

struct BuiltinExports {
    BuiltinExports()
    {
        void* enumProcesses = Export(&EnumProcesses);
        void* enumModules = Export(&EnumProcessModules);
        void* baseName = Export(&GetModuleBaseNameW);
        void* fileNameEx = Export(&GetModuleFileNameExW);
        win::RegisterBuiltinModule("PSAPI.DLL", {{"EnumProcesses", enumProcesses},
                                                 {"EnumProcessModules", enumModules},
                                                 {"GetModuleBaseNameW", baseName},
                                                 {"GetModuleFileNameExW", fileNameEx}});
        win::RegisterBuiltinModule(
            "Kernel32.DLL",
            {{"CreateToolhelp32Snapshot", Export(&CreateToolhelp32Snapshot)},
             {"Process32FirstW", Export(&Process32FirstW)},
             {"Process32NextW", Export(&Process32NextW)},
             {"Module32FirstW", Export(&Module32FirstW)},
             {"Module32NextW", Export(&Module32NextW)},
             {"K32EnumProcesses", enumProcesses},
             {"K32EnumProcessModules", enumModules},
             {"K32GetModuleBaseNameW", baseName},
             {"K32GetModuleFileNameExW", fileNameEx},
             {"OpenProcess", Export(&OpenProcess)},
             {"TerminateProcess", Export(&TerminateProcess)},
             {"GetCurrentProcess", Export(&GetCurrentProcess)},
             {"GetCurrentProcessId", Export(&GetCurrentProcessId)},
             {"GetExitCodeProcess", Export(&GetExitCodeProcess)},
             {"CreateProcessW", Export(&CreateProcessW)},
             {"GetStartupInfoW", Export(&GetStartupInfoW)},
             {"CloseHandle", Export(&CloseHandle)},
             {"GetVersionExW", Export(static_cast<BOOL (*)(LPOSVERSIONINFOW)>(&GetVersionExW))},
             {"GlobalMemoryStatusEx", Export(&GlobalMemoryStatusEx)}});
    }
} builtinExports;

}  // namespace

// ---- PSAPI ----

BOOL EnumProcesses(DWORD* ids, DWORD cb, DWORD* needed)
{
    if (!needed)
        return Fail(ERROR_INVALID_PARAMETER);
    *needed = 0;
    std::vector<DWORD> all;
    DWORD error = 0;
    if (!win::GetProcessSystem()->ListProcesses(all, error))
        return Fail(error);
    std::size_t n = std::min<std::size_t>(all.size(), cb / sizeof(DWORD));
    if (n && !ids)
        return Fail(ERROR_INVALID_PARAMETER);
    std::copy(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), ids);
    *needed = static_cast<DWORD>(n * sizeof(DWORD));
    return TRUE;
}

BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb, DWORD* needed)
{
    if (!needed)
        return Fail(ERROR_INVALID_PARAMETER);
    Target t;
    win::ProcessInfo info;
    if (!ModulesOf(process, t, info))
        return FALSE;
    std::size_t n = std::min<std::size_t>(info.modules.size(), cb / sizeof(HMODULE));
    if (n && !modules)
        return Fail(ERROR_INVALID_PARAMETER);
    for (std::size_t i = 0; i < n; ++i)
        modules[i] = reinterpret_cast<HMODULE>(info.modules[i].base);
    *needed = static_cast<DWORD>(info.modules.size() * sizeof(HMODULE));
    return TRUE;
}

DWORD GetModuleBaseNameW(HANDLE process, HMODULE module, LPWSTR baseName, DWORD size)
{
    std::string path;
    if (!ModulePathOf(process, module, path))
        return 0;
    return CopyOut(BaseName(path), baseName, size);
}

DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size)
{
    std::string path;
    if (!ModulePathOf(process, module, path))
        return 0;
    return CopyOut(path, fileName, size);
}

// ---- processes ----

HANDLE OpenProcess(DWORD desiredAccess, BOOL, DWORD processId)
{
    auto system = win::GetProcessSystem();
    if (DWORD error = system->CheckAccess(processId, desiredAccess)) {
        SetLastError(error);
        return nullptr;
    }
    return RegisterHandle(std::make_shared<ProcessObject>(system, processId, desiredAccess));
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    Target t;
    if (!TargetOf(process, t))
        return FALSE;
    if (!(t.access & PROCESS_TERMINATE))
        return Fail(ERROR_ACCESS_DENIED);
    DWORD code = 0;
    if (t.system->HasEnded(t.pid, code))
        return Fail(ERROR_ACCESS_DENIED);
    if (DWORD error = t.system->Terminate(t.pid, exitCode))
        return Fail(error);
    return TRUE;
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    Target t;
    if (!TargetOf(process, t))
        return FALSE;
    if (!exitCode)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!CanQuery(t))
        return Fail(ERROR_ACCESS_DENIED);
    DWORD code = STILL_ACTIVE;
    if (!t.system->HasEnded(t.pid, code))
        code = STILL_ACTIVE;
    *exitCode = code;
    return TRUE;
}

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                    LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation)
{
    if ((!applicationName || !*applicationName) && (!commandLine || !*commandLine))
        return Fail(ERROR_INVALID_PARAMETER);
    if (creationFlags & CREATE_SUSPENDED)
        return Fail(ERROR_NOT_SUPPORTED);
    std::u16string line = commandLine && *commandLine ? std::u16string(commandLine) : std::u16string(applicationName);
    win::StartRequest request;
    request.commandLine = win::Utf16ToUtf8(line);
    for (const std::u16string& arg : win::CommandLineToArgv(line))
        request.arguments.push_back(win::Utf16ToUtf8(arg));
    bool named = applicationName && *applicationName;
    std::string program = named ? win::Utf16ToUtf8(applicationName) : request.arguments.front();
    if (program.empty())
        return Fail(ERROR_FILE_NOT_FOUND);
    if (!FindExecutable(program, !named, request.application))
        return FALSE;
    if (currentDirectory && *currentDirectory) {
        win::ResolvedPath r = win::ResolvePath(win::Utf16ToUtf8(currentDirectory));
        if (r.error)
            return Fail(r.error);
        if (!IsFolder(r.native))
            return Fail(ERROR_DIRECTORY);
        request.currentDirectory = r.native;
    }
    if (environment) {
        request.inheritEnvironment = false;
        request.environment = EnvironmentBlock(environment, creationFlags & CREATE_UNICODE_ENVIRONMENT);
    }
    request.creationFlags = creationFlags;
    if (startupInfo) {
        request.startupFlags = startupInfo->dwFlags;
        request.showWindow = startupInfo->wShowWindow;
    }
    auto system = win::GetProcessSystem();
    DWORD pid = 0;
    if (DWORD error = system->Start(request, pid))
        return Fail(error);
    if (processInformation) {
        processInformation->hProcess = RegisterHandle(std::make_shared<ProcessObject>(system, pid, PROCESS_ALL_ACCESS));
        processInformation->hThread =
            RegisterHandle(std::make_shared<ProcessThreadObject>(system, pid, PROCESS_ALL_ACCESS));
        processInformation->dwProcessId = pid;
        processInformation->dwThreadId = pid;  // the main thread's id is the process's
    }
    return TRUE;
}

void GetStartupInfoW(LPSTARTUPINFOW startupInfo)
{
    if (!startupInfo)
        return;
    *startupInfo = STARTUPINFOW{};
    startupInfo->cb = sizeof(STARTUPINFOW);
    if (const char* show = std::getenv(win::kStartupShowWindowVariable)) {
        startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        startupInfo->wShowWindow = static_cast<WORD>(std::strtoul(show, nullptr, 10));
    }
}

// ---- Toolhelp ----

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId)
{
    auto system = win::GetProcessSystem();
    std::vector<DWORD> ids;
    DWORD error = 0;
    if (!system->ListProcesses(ids, error)) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<SnapshotObject>(system);
    if (flags & TH32CS_SNAPPROCESS) {
        for (DWORD id : ids) {
            win::ProcessInfo info;
            if (system->Describe(id, info, error))  // one that ended meanwhile is left out
                snapshot->processes.push_back(std::move(info));
        }
    }
    if (flags & TH32CS_SNAPMODULE) {
        DWORD pid = processId ? processId : system->CurrentProcessId();
        if (DWORD denied = system->CheckAccess(pid, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ)) {
            SetLastError(denied);
            return INVALID_HANDLE_VALUE;
        }
        win::ProcessInfo info;
        if (!system->Describe(pid, info, error) || info.modules.empty()) {
            SetLastError(info.modules.empty() ? ERROR_PARTIAL_COPY : error);
            return INVALID_HANDLE_VALUE;
        }
        snapshot->modulePid = pid;
        snapshot->modules = std::move(info.modules);
    }
    return RegisterHandle(snapshot);
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return NextProcess(snapshot, entry, true); }

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) { return NextProcess(snapshot, entry, false); }

BOOL Module32FirstW(HANDLE snapshot, LPMODULEENTRY32W entry) { return NextModule(snapshot, entry, true); }

BOOL Module32NextW(HANDLE snapshot, LPMODULEENTRY32W entry) { return NextModule(snapshot, entry, false); }

// ---- the system ----

BOOL GetVersionExW(LPOSVERSIONINFOW versionInfo)
{
    if (!versionInfo)
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD size = versionInfo->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    bool extended = size == sizeof(OSVERSIONINFOEXW);
    win::OsVersion v;
    if (!win::GetProcessSystem()->Version(v, extended))
        return Fail(ERROR_INVALID_PARAMETER);
    versionInfo->dwMajorVersion = v.major;
    versionInfo->dwMinorVersion = v.minor;
    versionInfo->dwBuildNumber = v.build;
    versionInfo->dwPlatformId = v.platformId;
    CopyFixed(v.servicePack, versionInfo->szCSDVersion);
    if (extended) {
        auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(versionInfo);
        ex->wServicePackMajor = v.servicePackMajor;
        ex->wServicePackMinor = v.servicePackMinor;
        ex->wSuiteMask = v.suiteMask;
        ex->wProductType = v.productType;
        ex->wReserved = 0;
    }
    return TRUE;
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX buffer)
{
    if (!buffer || buffer->dwLength != sizeof(MEMORYSTATUSEX))
        return Fail(ERROR_INVALID_PARAMETER);
    win::MemoryStatus m;
    if (!win::GetProcessSystem()->Memory(m))
        return Fail(ERROR_NOT_SUPPORTED);
    buffer->dwMemoryLoad = m.memoryLoad;
    buffer->ullTotalPhys = m.totalPhys;
    buffer->ullAvailPhys = m.availPhys;
    buffer->ullTotalPageFile = m.totalPageFile;
    buffer->ullAvailPageFile = m.availPageFile;
    buffer->ullTotalVirtual = m.totalVirtual;
    buffer->ullAvailVirtual = m.availVirtual;
    buffer->ullAvailExtendedVirtual = 0;
    return TRUE;
}

DWORD GetGuiResources(HANDLE process, DWORD flags)
{
    Target t;
    if (!TargetOf(process, t))
        return 0;
    if (!CanQuery(t)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    DWORD kind;
    switch (flags) {
    case GR_GDIOBJECTS:
    case GR_GDIOBJECTS_PEAK: kind = GR_GDIOBJECTS; break;
    case GR_USEROBJECTS:
    case GR_USEROBJECTS_PEAK: kind = GR_USEROBJECTS; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
    return t.system->GuiResources(t.pid, kind);
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return 1920;
    case SM_CYSCREEN: return 1080;
    case SM_CYFULLSCREEN: return 1080 - 23 - 40;  // without caption and task bar
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CYMENU: return 20;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
    }
}
