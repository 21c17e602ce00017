#include "win/modules.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win/errors.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

struct Module {
    std::string path;       // as loaded (native)
    std::string canonical;  // realpath, the identity of a file module
    std::string name;       // file name
    void* dl = nullptr;
    bool builtin = false;
    bool executable = false;
    bool withdrawn = false;  // built-in module made unavailable by a test
    int references = 0;
    win::ExportTable exports;          // built-in modules
    std::set<std::string> withdrawnExports;
};

// Modules are never destroyed: an HMODULE stays a valid pointer for the life of the process.
std::recursive_mutex mtx;
std::vector<std::unique_ptr<Module>>& Modules()
{
    static std::vector<std::unique_ptr<Module>> modules;
    return modules;
}
std::string executablePath;
thread_local std::string lastLoadError;

// Module names compare as Windows compares file names.
std::u16string Folded(const std::string& s) { return win::FoldName(win::Utf8ToUtf16(s)); }

std::string BaseName(const std::string& path)
{
    std::size_t p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string Canonical(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

std::string RunningExecutable()
{
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

Module& ExecutableModule()
{
    static Module* exe = [] {
        auto m = std::make_unique<Module>();
        m->executable = true;
        m->references = 1;
        m->dl = ::dlopen(nullptr, RTLD_NOW);
        Module* raw = m.get();
        Modules().push_back(std::move(m));
        return raw;
    }();
    return *exe;
}

Module* FromHandle(HMODULE h)
{
    if (!h)
        return &ExecutableModule();
    for (auto& m : Modules())
        if (reinterpret_cast<HMODULE>(m.get()) == h)
            return m.get();
    return nullptr;
}

Module* FindBuiltin(const std::string& name)
{
    std::u16string want = Folded(name);
    for (auto& m : Modules())
        if (m->builtin && Folded(m->name) == want)
            return m.get();
    return nullptr;
}

// A loaded file module with this file name, wherever it was loaded from.
Module* FindLoadedByName(const std::string& name)
{
    std::u16string want = Folded(name);
    for (auto& m : Modules())
        if (!m->builtin && !m->executable && m->references > 0 && Folded(m->name) == want)
            return m.get();
    return nullptr;
}

bool IsRegularFile(const std::string& native)
{
    struct stat st;
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file a path with a folder names. A relative one is looked for in the executable's folder
// first, as Windows' search for modules begins there, then in the current folder.
std::string ModuleFileOf(const std::string& name)
{
    std::string mapped = win::MapSeparators(name);
    if (!mapped.empty() && mapped[0] != '/') {
        std::string besideExe = win::NativePath(win::ExecutableFolder() + mapped);
        if (IsRegularFile(besideExe))
            return besideExe;
    }
    return win::NativePath(name);
}

HMODULE Handle(Module* m) { return reinterpret_cast<HMODULE>(m); }

// dlsym on a handle also searches the objects the module depends on (libwin, libc, ...); an
// export is only the module's own symbol, as a DLL's export table holds only its own.
void* OwnSymbol(void* dl, const char* name)
{
    void* address = ::dlsym(dl, name);
    if (!address)
        return nullptr;
    link_map* own = nullptr;
    link_map* found = nullptr;
    Dl_info info{};
    if (::dlinfo(dl, RTLD_DI_LINKMAP, &own) != 0 ||
        !::dladdr1(address, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP))
        return nullptr;
    return found == own ? address : nullptr;
}

bool CallEntry(Module& m, DWORD reason)
{
    if (!m.dl)
        return true;
    auto entry = reinterpret_cast<DLLENTRYPROC>(OwnSymbol(m.dl, "DllEntryPoint"));
    return !entry || entry(reinterpret_cast<HINSTANCE>(&m), reason, nullptr) != FALSE;
}

HMODULE LoadFile(const std::string& native)
{
    if (!IsRegularFile(native)) {
        lastLoadError = "no such file: " + native;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string canonical = Canonical(native);
    // The executable's own file answers its module, as Windows does (an executable cannot be
    // loaded a second time here anyway).
    if (canonical == Canonical(win::NativePath(win::ExecutablePath())))
        return Handle(&ExecutableModule());
    for (auto& m : Modules()) {
        if (m->builtin || m->executable || m->canonical != canonical)
            continue;
        if (m->references == 0 && !CallEntry(*m, DLL_PROCESS_ATTACH)) {
            lastLoadError = "entry point refused to attach: " + native;
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
        ++m->references;
        return Handle(m.get());
    }
    void* dl = ::dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        const char* why = ::dlerror();
        lastLoadError = why ? why : "dlopen failed";
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto m = std::make_unique<Module>();
    // GetModuleFileNameW answers a full path, whatever the current folder becomes later.
    m->path = native;
    if (native[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            m->path = std::string(cwd) + "/" + (native.rfind("./", 0) == 0 ? native.substr(2) : native);
    }
    m->canonical = canonical;
    m->name = BaseName(native);
    m->dl = dl;
    Module* raw = m.get();
    Modules().push_back(std::move(m));
    if (!CallEntry(*raw, DLL_PROCESS_ATTACH)) {
        lastLoadError = "entry point refused to attach: " + native;
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    raw->references = 1;
    return Handle(raw);
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string name = win::Utf16ToUtf8(fileName);
    std::lock_guard g(mtx);
    ExecutableModule();
    lastLoadError.clear();
    if (name.find_first_of("\\/") == std::string::npos) {
        if (Module* b = FindBuiltin(name)) {
            if (b->withdrawn) {
                lastLoadError = "built-in module withdrawn: " + name;
                SetLastError(ERROR_MOD_NOT_FOUND);
                return nullptr;
            }
            ++b->references;
            return Handle(b);
        }
        // As on Windows, a module already loaded under this name answers a bare name, wherever
        // it was loaded from.
        if (Module* loaded = FindLoadedByName(name)) {
            ++loaded->references;
            return Handle(loaded);
        }
        return LoadFile(win::NativePath(win::ExecutableFolder() + name));
    }
    return LoadFile(ModuleFileOf(name));
}

BOOL FreeLibrary(HMODULE module)
{
    std::lock_guard g(mtx);
    Module* m = module ? FromHandle(module) : nullptr;
    if (!m || m->executable || m->references <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--m->references == 0 && !m->builtin)
        CallEntry(*m, DLL_PROCESS_DETACH);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    std::lock_guard g(mtx);
    Module* m = FromHandle(module);
    if (!m || !name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* address = nullptr;
    if (m->builtin) {
        auto it = m->exports.find(name);
        if (it != m->exports.end() && !m->withdrawnExports.count(name))
            address = it->second;
    } else if (m->dl) {
        address = OwnSymbol(m->dl, name);
    }
    if (!address) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    std::lock_guard g(mtx);
    Module& exe = ExecutableModule();
    if (!moduleName)
        return Handle(&exe);
    std::string name = win::Utf16ToUtf8(moduleName);
    bool bare = name.find_first_of("\\/") == std::string::npos;
    std::string wantCanonical = bare ? std::string() : Canonical(ModuleFileOf(name));
    std::u16string wantName = Folded(bare ? name : BaseName(win::MapSeparators(name)));
    for (auto& m : Modules()) {
        if (m->executable) {
            std::string exe = win::MapSeparators(win::ExecutablePath());
            if ((bare && Folded(BaseName(exe)) == wantName) ||
                (!bare && Canonical(win::NativePath(exe)) == wantCanonical))
                return Handle(m.get());
            continue;
        }
        if (m->references <= 0 || m->withdrawn)
            continue;
        if (bare ? Folded(m->name) == wantName : m->canonical == wantCanonical)
            return Handle(m.get());
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR nameOrAddress, HMODULE* module)
{
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HMODULE h = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
                    ? win::ModuleOfAddress(reinterpret_cast<const void*>(nameOrAddress))
                    : GetModuleHandleW(nameOrAddress);
    *module = h;
    if (!h)
        return FALSE;
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
        std::lock_guard g(mtx);
        Module* m = FromHandle(h);
        if (m && !m->executable)
            ++m->references;
    }
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    std::string path;
    {
        std::lock_guard g(mtx);
        Module* m = FromHandle(module);
        if (!m) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = m->executable ? win::ExecutablePath() : m->builtin ? m->name : m->path;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string wide = win::Utf8ToUtf16(path);
    if (wide.size() >= size) {
        std::copy(wide.begin(), wide.begin() + (size - 1), fileName);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(wide.begin(), wide.end(), fileName);
    fileName[wide.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(wide.size());
}

namespace win {

void SetExecutablePath(const std::string& path)
{
    std::lock_guard g(mtx);
    executablePath = path;
}

std::string ExecutablePath()
{
    std::lock_guard g(mtx);
    if (executablePath.empty())
        executablePath = RunningExecutable();
    return executablePath;
}

std::string ExecutableFolder()
{
    std::string exe = MapSeparators(ExecutablePath());
    std::size_t p = exe.find_last_of('/');
    return p == std::string::npos ? std::string() : exe.substr(0, p + 1);
}

std::string ModulePath(HMODULE module)
{
    std::lock_guard g(mtx);
    Module* m = FromHandle(module);
    if (!m)
        return {};
    return m->executable ? ExecutablePath() : m->builtin ? m->name : m->path;
}

HMODULE ModuleOfAddress(const void* address)
{
    Dl_info info{};
    std::lock_guard g(mtx);
    if (address && ::dladdr(address, &info) && info.dli_fname) {
        std::string canonical = Canonical(info.dli_fname);
        for (auto& m : Modules())
            if (!m->builtin && !m->executable && m->canonical == canonical)
                return Handle(m.get());
    }
    return Handle(&ExecutableModule());
}

int ModuleReferenceCount(HMODULE module)
{
    std::lock_guard g(mtx);
    Module* m = FromHandle(module);
    return m ? m->references : 0;
}

std::string LastLoadError() { return lastLoadError; }

void RegisterBuiltinModule(const std::string& name, const ExportTable& exports)
{
    std::lock_guard g(mtx);
    Module* m = FindBuiltin(name);
    if (!m) {
        auto created = std::make_unique<Module>();
        created->builtin = true;
        created->name = name;
        m = created.get();
        Modules().push_back(std::move(created));
    }
    for (auto& [k, v] : exports)
        m->exports[k] = v;
}

void WithdrawBuiltinExport(const std::string& module, const std::string& exportName)
{
    std::lock_guard g(mtx);
    if (Module* m = FindBuiltin(module))
        m->withdrawnExports.insert(exportName);
}

void RestoreBuiltinExports(const std::string& module)
{
    std::lock_guard g(mtx);
    if (Module* m = FindBuiltin(module))
        m->withdrawnExports.clear();
}

void WithdrawBuiltinModule(const std::string& module)
{
    std::lock_guard g(mtx);
    if (Module* m = FindBuiltin(module))
        m->withdrawn = true;
}

void RestoreBuiltinModule(const std::string& module)
{
    std::lock_guard g(mtx);
    if (Module* m = FindBuiltin(module))
        m->withdrawn = false;
}

}  // namespace win
