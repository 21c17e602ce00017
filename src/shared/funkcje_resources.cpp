// Whether the process and the system still have room for another window.
#include <cstdint>

#include "hostapi/siblings.h"

#include "shared/funkcje.h"
#include "win/process.h"

namespace {

constexpr std::int64_t kDefaultObjectLimit = 10000;
constexpr std::int64_t kAllProcessesLimit = 32768;
constexpr std::int64_t kObjectMargin = 1500;
constexpr DWORD kProcessRoom = 1024;

// The per-process limits the host sets, when it has both of them.
void ReadHostLimits(std::int64_t& gdiLimit, std::int64_t& userLimit)
{
    try {
        TSiblingModule kelmont("Kelmont.dll");
        auto gdi = kelmont.Find<decltype(&getGdiLimitInfo)>("getGdiLimitInfo");
        auto user = kelmont.Find<decltype(&getUserObjectsLimitInfo)>("getUserObjectsLimitInfo");
        if (!gdi || !user)
            return;
        try {
            gdiLimit = gdi();
            userLimit = user();
        } catch (const std::exception&) {
            userLimit = kDefaultObjectLimit;
        }
    } catch (const std::exception&) {
        gdiLimit = kDefaultObjectLimit;
        userLimit = kDefaultObjectLimit;
    }
}

class ProcessHandle {
public:
    explicit ProcessHandle(HANDLE h) : handle_(h) {}
    ~ProcessHandle()
    {
        if (handle_)
            CloseHandle(handle_);
    }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// The objects of every process that can be opened; both 0 when the count fails.
void CountAllProcesses(std::int64_t& gdi, std::int64_t& user)
{
    gdi = 0;
    user = 0;
    try {
        DWORD ids[kProcessRoom];
        DWORD needed = 0;
        if (!EnumProcesses(ids, sizeof ids, &needed))
            return;
        for (DWORD i = 0; i < needed / sizeof(DWORD); ++i) {
            ProcessHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]));
            if (!process.get())
                continue;
            gdi += GetGuiResources(process.get(), GR_GDIOBJECTS);
            user += GetGuiResources(process.get(), GR_USEROBJECTS);
        }
    } catch (const std::exception&) {
        gdi = 0;
        user = 0;
    }
}

// Percent of the page file (the commit limit) in use; 0 when the system does not tell.
std::int64_t PageFileUse()
{
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status) || status.ullTotalPageFile == 0)
        return 0;
    if (status.ullAvailPageFile >= status.ullTotalPageFile)
        return 0;
    return static_cast<std::int64_t>((status.ullTotalPageFile - status.ullAvailPageFile) * 100 /
                                     status.ullTotalPageFile);
}

}  // namespace

bool CheckResourceLimits(int reserve, bool show)
{
    std::int64_t gdiLimit = kDefaultObjectLimit, userLimit = kDefaultObjectLimit;
    ReadHostLimits(gdiLimit, userLimit);
    const std::int64_t margin = kObjectMargin + reserve;
    gdiLimit -= margin;
    userLimit -= margin;
    const std::int64_t allLimit = kAllProcessesLimit - margin;
    const std::int64_t memoryLimit = reserve <= 0 ? 90 : 88;

    const std::int64_t ownGdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const std::int64_t ownUser = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    std::int64_t allGdi = 0, allUser = 0;
    CountAllProcesses(allGdi, allUser);
    const std::int64_t memoryUse = PageFileUse();

    if (ownGdi <= gdiLimit && ownUser <= userLimit && allGdi <= allLimit && allUser <= allLimit &&
        memoryUse <= memoryLimit)
        return true;
    if (show)
        AppMessageBox(GetResourceText("Resstrings_IDS_limit_zakladek"), MB_ICONERROR);
    return false;
}
