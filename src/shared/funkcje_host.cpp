#include <mutex>
#include <optional>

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
