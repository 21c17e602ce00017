#include <mutex>
#include <optional>

#include "hostapi/siblings.h"

#include "shared/funkcje.h"
#include "shared/funkcje_internal.h"

String HostFolder() { return ExtractFilePath(Application->ExeName()); }

String HostPath(const String& relativeName) { return HostFolder() + relativeName; }

TSiblingModule::TSiblingModule(const String& fileName)
    : handle_(LoadLibraryW(win::Utf8ToUtf16(HostPath(fileName)).c_str()))
{
}

TSiblingModule::~TSiblingModule()
{
    if (handle_)
        FreeLibrary(handle_);
}

namespace {
std::mutex runnerMutex;
std::optional<bool> runnerAnswer;
}  // namespace

bool IsReportRunnerHost()
{
    std::lock_guard g(runnerMutex);
    if (!runnerAnswer)
        runnerAnswer = funkcje_detail::ReadInternalNameSilently(Application->ExeName()) == "StartKYV_rpt.exe";
    return *runnerAnswer;
}

void ResetReportRunnerHostCache()
{
    std::lock_guard g(runnerMutex);
    runnerAnswer.reset();
}

HMODULE GetHostModuleHandle(const String& fullPath)
{
    try {
        TSiblingModule kelmont("Kelmont.dll");
        auto getLoader = kelmont.Find<decltype(&_Get_Funk_GetDLL)>("_Get_Funk_GetDLL");
        if (!getLoader)
            return nullptr;
        THostLoaderFunc loader = getLoader();
        return loader ? loader(UnicodeString(fullPath)) : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

int GetAppVersionCode()
{
    using GetAppVersionFunc = decltype(&_getAppVersion);
    try {
        if (HMODULE kept = GetHostModuleHandle(HostPath("revlin.dll")))
            if (auto f = win::GetProc<GetAppVersionFunc>(kept, "_getAppVersion"))
                return f();
        TSiblingModule revlin("revlin.dll");
        if (auto f = revlin.Find<GetAppVersionFunc>("_getAppVersion"))
            return f();
    } catch (const std::exception&) {
    }
    return -1;
}

bool IsAppVersion2() { return GetAppVersionCode() == 2; }

bool IsAppVersion3() { return GetAppVersionCode() == 3; }

bool IsAppVersion4() { return GetAppVersionCode() == 4; }
