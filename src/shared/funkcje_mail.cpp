// The mail job and the mail thread: documents offered to the user's mail program through Simple
// MAPI, on a thread of their own because the program's compose window may stay open for long.
//
// The starter hands the thread its job through a record of their own and waits on that record's
// signal. The named hand-over event is shared by every starter of the process, so a wait on it
// could end on another thread's signal while this job is still being read; the thread signals it
// all the same, after its own signal, for starters that wait on it.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shared/funkcje.h"
#include "win/mapi.h"

dsll::dsll() : flag1(false), flag2(false), flag3(false), int1(0), int2(0) {}

namespace {

// What a starter and its mail thread share; it lives until both have let go of it, so a starter
// that stopped waiting leaves nothing behind that the thread could still write to.
struct TMailHandOver {
    std::mutex lock;
    // The starter's job while it waits; null once it has stopped waiting.
    const dsll* job = nullptr;
    bool taken = false;
    // Set once the thread has its copy.
    HANDLE copied = nullptr;

    TMailHandOver() = default;
    TMailHandOver(const TMailHandOver&) = delete;
    TMailHandOver& operator=(const TMailHandOver&) = delete;
    ~TMailHandOver()
    {
        if (copied)
            CloseHandle(copied);
    }
};

using THandOverRef = std::shared_ptr<TMailHandOver>;

std::string Ansi(const String& text) { return win::Utf8ToCodePage(text, CP_ACP); }

void SignalNamedHandOverEvent()
{
    // Only a starter that holds the event can wait on it; when nobody does, there is nobody to tell.
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, MailHandOverEventName);
    if (!event)
        return;
    SetEvent(event);
    CloseHandle(event);
}

class TLibraryRef {
public:
    explicit TLibraryRef(HMODULE module) : module_(module) {}
    ~TLibraryRef()
    {
        if (module_)
            FreeLibrary(module_);
    }
    TLibraryRef(const TLibraryRef&) = delete;
    TLibraryRef& operator=(const TLibraryRef&) = delete;
    HMODULE Get() const { return module_; }

private:
    HMODULE module_;
};

// Opens the mail program's compose window with the job filled in. Every result is ignored: the
// user completes, sends or cancels the message there.
void OfferMail(const dsll& job)
{
    TLibraryRef mapi(LoadLibraryW(u"MAPI32.DLL"));
    if (!mapi.Get())
        return;
    auto logon = win::GetProc<LPMAPILOGON>(mapi.Get(), "MAPILogon");
    auto sendMail = win::GetProc<LPMAPISENDMAIL>(mapi.Get(), "MAPISendMail");
    auto logoff = win::GetProc<LPMAPILOGOFF>(mapi.Get(), "MAPILogoff");
    if (!logon || !sendMail || !logoff)
        return;

    LHANDLE session = 0;
    logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session);

    // An empty address still gives the dialog a recipient line, which the user can fill in.
    std::string name = "_";
    std::string address;
    if (!job.address.empty()) {
        name = Ansi(job.address);
        address = "SMTP:" + name;
    }
    MapiRecipDesc recipient;
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = name.data();
    recipient.lpszAddress = address.data();

    std::vector<std::string> paths;
    paths.reserve(job.attachments.size());
    for (const String& path : job.attachments)
        paths.push_back(Ansi(path));
    std::vector<MapiFileDesc> files(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        files[i].flFlags = 0;
        files[i].nPosition = static_cast<ULONG>(-1);
        files[i].lpszPathName = paths[i].data();
    }

    std::string subject = Ansi(job.subject);
    std::string body = Ansi(job.body);
    MapiMessage message;
    message.lpszSubject = subject.data();
    message.lpszNoteText = body.data();
    message.flFlags = 0;
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
    message.nFileCount = static_cast<ULONG>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();

    sendMail(session, 0, &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
    logoff(session, 0, 0, 0);
}

}  // namespace

DWORD SendMailThreadProc(LPVOID handOver)
{
    try {
        dsll job;
        {
            std::unique_ptr<THandOverRef> ref(static_cast<THandOverRef*>(handOver));
            if (!ref || !*ref)
                return 0;
            TMailHandOver& h = **ref;
            std::lock_guard g(h.lock);
            if (!h.job)
                return 0;  // the starter has given up on this job
            job = *h.job;
            h.taken = true;
            SetEvent(h.copied);
        }
        // From here on the starter's job is not touched.
        SignalNamedHandOverEvent();
        OfferMail(job);
    } catch (...) {
        // Nothing is reported from the mail thread.
    }
    return 0;
}

bool StartMailThread(const dsll& job, HANDLE* thread)
{
    if (thread)
        *thread = nullptr;
    THandOverRef handOver;
    std::unique_ptr<THandOverRef> parameter;
    try {
        handOver = std::make_shared<TMailHandOver>();
        parameter = std::make_unique<THandOverRef>(handOver);
    } catch (...) {
        return false;
    }
    handOver->job = &job;
    handOver->copied = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!handOver->copied)
        return false;
    HANDLE worker = CreateThread(nullptr, 0, &SendMailThreadProc, parameter.get(), 0, nullptr);
    if (!worker)
        return false;  // the parameter was never handed over; it goes with this frame
    parameter.release();  // the thread owns it now

    WaitForSingleObject(handOver->copied, MailHandOverTimeoutMs);
    bool taken;
    {
        // Decided under the lock: either the thread has its copy, or it will never read the job.
        std::lock_guard g(handOver->lock);
        taken = handOver->taken;
        handOver->job = nullptr;
    }
    if (thread)
        *thread = worker;
    else
        CloseHandle(worker);
    return taken;
}
