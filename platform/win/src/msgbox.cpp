#include "win/msgbox.h"

#include "win/strings.h"
#include "win/sync.h"

namespace win {
namespace {
std::mutex driverMutex;
std::shared_ptr<MessageBoxDriver>& Installed()
{
    static std::shared_ptr<MessageBoxDriver> driver = std::make_shared<MessageBoxRecorder>();
    return driver;
}
}  // namespace

std::vector<int> MessageBoxButtons(UINT flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

int MessageBoxRecorder::ShowMessageBox(const MessageBoxRequest& request)
{
    std::lock_guard g(mutex_);
    shown_.push_back(request);
    if (!answers_.empty()) {
        int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    return MessageBoxButtons(request.flags).front();
}

void MessageBoxRecorder::QueueAnswer(int answer)
{
    std::lock_guard g(mutex_);
    answers_.push_back(answer);
}

std::vector<MessageBoxRequest> MessageBoxRecorder::Shown() const
{
    std::lock_guard g(mutex_);
    return shown_;
}

void MessageBoxRecorder::Clear()
{
    std::lock_guard g(mutex_);
    shown_.clear();
    answers_.clear();
}

std::shared_ptr<MessageBoxDriver> SetMessageBoxDriver(std::shared_ptr<MessageBoxDriver> driver)
{
    std::lock_guard g(driverMutex);
    Installed() = driver ? std::move(driver) : std::make_shared<MessageBoxRecorder>();
    return Installed();
}

std::shared_ptr<MessageBoxDriver> GetMessageBoxDriver()
{
    std::lock_guard g(driverMutex);
    return Installed();
}

std::shared_ptr<MessageBoxRecorder> RecordMessageBoxes()
{
    auto recorder = std::make_shared<MessageBoxRecorder>();
    SetMessageBoxDriver(recorder);
    return recorder;
}

}  // namespace win

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    win::MessageBoxRequest request;
    request.owner = owner;
    request.text = text ? win::Utf16ToUtf8(text) : std::string();
    request.caption = caption ? win::Utf16ToUtf8(caption) : std::string("Error");
    request.flags = type;
    request.thread = GetCurrentThreadId();
    return win::GetMessageBoxDriver()->ShowMessageBox(request);
}
