// The mail job and the mail thread: the hand-over of the job, what reaches the built-in Simple
// MAPI, and the quiet ends when the mail program cannot be had.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <thread>

#include "host_folder.h"
#include "shared/funkcje.h"
#include "vcl/scripted_driver.h"
#include "win/mapi.h"

namespace {

class MailThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<kyvtest::HostFolder>(kyvtest::HostFolder::NoFiles());
        host->Write("Dokumenty/umowa.pdf", "%PDF");
        host->Write("Dokumenty/skan 1.jpg", "JPG");
        clock = win::UseManualClock();
        driver = UseScriptedDriver();
        win::ResetMapi();
    }
    void TearDown() override
    {
        win::ResetMapi();
        win::SetThreadStartFailure(false);
        win::SetThreadStartSuspended(false);
        win::RestoreBuiltinModule("MAPI32.DLL");
        win::RestoreBuiltinExports("MAPI32.DLL");
        for (HANDLE h : events)
            CloseHandle(h);
        SetInteractionDriver(nullptr);
        win::SetClock(nullptr);
        host.reset();
    }

    // The handle of the named hand-over event, as the attached-documents unit holds it.
    HANDLE NamedEvent()
    {
        HANDLE h = CreateEventW(nullptr, TRUE, FALSE, MailHandOverEventName);
        events.push_back(h);
        return h;
    }
    // Starts the thread and waits for its end: every test's thread is over before the next.
    bool SendAndFinish(const dsll& job)
    {
        HANDLE thread = nullptr;
        bool taken = StartMailThread(job, &thread);
        Finish(thread);
        return taken;
    }
    static void Finish(HANDLE thread)
    {
        if (!thread)
            return;
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        DWORD code = STILL_ACTIVE;
        GetExitCodeThread(thread, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(thread);
    }
    static std::string MailFile(int n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Poczta/mail_%04d.txt", n);
        return name;
    }
    std::string Mail(int n) const { return host->Read(MailFile(n)); }
    bool AnyMail() const { return host->Exists("Poczta/mail_0001.txt"); }
    // References to the built-in mail library besides the test's own probe.
    static int MapiReferences()
    {
        HMODULE probe = LoadLibraryW(u"MAPI32.DLL");
        int n = win::ModuleReferenceCount(probe) - 1;
        FreeLibrary(probe);
        return n;
    }

    std::unique_ptr<kyvtest::HostFolder> host;
    std::shared_ptr<win::ManualClock> clock;
    std::shared_ptr<TScriptedDriver> driver;
    std::vector<HANDLE> events;
};

// What the built-in Simple MAPI records for a job the thread offered with its session 1.
std::string Recorded(const std::string& recipientLine, const std::string& subject,
                     const std::vector<std::string>& attachments, const std::string& body)
{
    std::string text = "Session: 1\nFlags: 9 (MAPI_LOGON_UI, MAPI_DIALOG)\nDialog: shown\n" + recipientLine +
                       "\nSubject:" + (subject.empty() ? "" : " " + subject) + "\n";
    for (const std::string& path : attachments) {
        std::size_t slash = path.find_last_of("\\/");
        text += "Attachment: " + path + "\n  name: " + path.substr(slash + 1) +
                " (from the path)\n  position: -1 (not in the text)\n";
    }
    return text + "Text:\n" + body;
}

// A recorded message without its first line, the session, which depends on the order in which
// concurrent threads logged on.
std::string AfterSession(const std::string& mail) { return mail.substr(mail.find('\n') + 1); }

}  // namespace

TEST_F(MailThreadTest, TheThreadTakesItsJobAndOffersItThroughSimpleMapi)
{
    dsll job;
    job.address = "jan@firma.pl";
    job.subject = "Dokumenty – łódź";
    job.body = "W załączeniu.\nPozdrawiam";
    job.attachments = {host->File("Dokumenty/umowa.pdf"), host->File("Dokumenty/skan 1.jpg")};
    std::uint64_t before = clock->TickMs();

    EXPECT_TRUE(SendAndFinish(job));

    EXPECT_EQ(Mail(1), Recorded("To: jan@firma.pl <SMTP:jan@firma.pl>", "Dokumenty – łódź", job.attachments,
                                "W załączeniu.\nPozdrawiam"));
    auto calls = win::MapiCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].function, win::MapiFunction::Logon);
    EXPECT_EQ(calls[0].uiParam, 0u);
    EXPECT_FALSE(calls[0].profileGiven);
    EXPECT_FALSE(calls[0].passwordGiven);
    EXPECT_EQ(calls[0].flags, MAPI_LOGON_UI);
    EXPECT_EQ(calls[1].function, win::MapiFunction::SendMail);
    EXPECT_EQ(calls[1].session, calls[0].session);
    EXPECT_EQ(calls[1].uiParam, 0u);
    EXPECT_EQ(calls[1].flags, MAPI_LOGON_UI | MAPI_DIALOG);
    EXPECT_EQ(calls[1].reserved, 0u);
    EXPECT_EQ(calls[1].result, SUCCESS_SUCCESS);
    EXPECT_EQ(calls[2].function, win::MapiFunction::Logoff);
    EXPECT_EQ(calls[2].session, calls[0].session);
    EXPECT_EQ(calls[2].result, SUCCESS_SUCCESS);
    EXPECT_EQ(MapiReferences(), 0);
    // The hand-over took no time on the clock and nothing is ever shown to the user.
    EXPECT_EQ(clock->TickMs(), before);
    EXPECT_TRUE(driver->Boxes().empty());
}

struct JobCase {
    const char* name;
    String address;
    String subject;
    std::vector<String> attachments;  // relative to the host folder
    String body;
    // As the mail program receives them.
    std::string recipientLine;
    std::string recordedSubject;
    std::string recordedBody;
};

TEST_F(MailThreadTest, RecipientAndAttachmentsFollowTheJob)
{
    const JobCase cases[] = {
        {"an empty address gives a recipient the user can replace", "", "Temat", {"Dokumenty/umowa.pdf"}, "",
         "To: _ <>", "Temat", ""},
        {"no attachments still opens the dialog", "a@b.pl", "", {}, "Tekst", "To: a@b.pl <SMTP:a@b.pl>", "", "Tekst"},
        {"attachments keep their order", "a@b.pl", "", {"Dokumenty/skan 1.jpg", "Dokumenty/umowa.pdf"}, "",
         "To: a@b.pl <SMTP:a@b.pl>", "", ""},
        // What the ANSI code page lacks arrives as "?", one for each character.
        {"texts outside the ANSI code page", "bürö@firma.de", "Смета", {}, "日本",
         "To: bürö@firma.de <SMTP:bürö@firma.de>", "?????", "??"},
    };
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.name);
        host->Remove("Poczta/mail_0001.txt");
        win::ResetMapi();
        dsll job;
        job.address = c.address;
        job.subject = c.subject;
        job.body = c.body;
        for (const String& a : c.attachments)
            job.attachments.push_back(host->File(a));
        ASSERT_TRUE(SendAndFinish(job));
        EXPECT_EQ(Mail(1), Recorded(c.recipientLine, c.recordedSubject, job.attachments, c.recordedBody));
    }
}

TEST_F(MailThreadTest, TheStartersWaitEndsBeforeTheMailDialogAndItsJobMayGo)
{
    std::promise<void> dialogEntered;
    std::promise<void> dialogClosed;
    std::shared_future<void> closed = dialogClosed.get_future().share();
    win::SetMapiCallHook([&, closed](win::MapiFunction f) {
        if (f != win::MapiFunction::SendMail)
            return;
        dialogEntered.set_value();
        // The mail program's window stays open until the test closes it (bounded, should the
        // starter wrongly wait for it).
        closed.wait_for(std::chrono::seconds(20));
    });
    auto job = std::make_unique<dsll>();
    job->address = "jan@firma.pl";
    job->subject = "Oferta";
    job->attachments = {host->File("Dokumenty/umowa.pdf")};
    HANDLE thread = nullptr;

    ASSERT_TRUE(StartMailThread(*job, &thread));
    // The caller drops its job at once; the thread works from its copy.
    job->subject = "zmieniony";
    job->attachments.assign(5, "/nie/ma/takiego.pdf");
    job.reset();
    EXPECT_EQ(dialogEntered.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(AnyMail());
    dialogClosed.set_value();
    Finish(thread);

    EXPECT_EQ(Mail(1),
              Recorded("To: jan@firma.pl <SMTP:jan@firma.pl>", "Oferta", {host->File("Dokumenty/umowa.pdf")}, ""));
}

TEST_F(MailThreadTest, AnotherStartersSignalOnTheNamedEventCannotFreeTheJob)
{
    // Other starters' threads keep signalling the shared event, also after a reset. A starter
    // waiting on it would return before its own thread has its copy and free the job under it.
    class OtherStarters {
    public:
        explicit OtherStarters(HANDLE event)
            : thread_([this, event] {
                  while (!done_) {
                      SetEvent(event);
                      std::this_thread::yield();
                  }
              })
        {
        }
        ~OtherStarters()
        {
            done_ = true;
            thread_.join();
        }

    private:
        std::atomic<bool> done_{false};
        std::thread thread_;
    };
    // Long attachment lists keep each thread copying for a while.
    constexpr int kJobs = 8;
    constexpr std::size_t kAttachments = 4000;
    const std::vector<std::string> attachments(kAttachments, host->File("Dokumenty/umowa.pdf"));
    std::vector<HANDLE> threads;
    {
        OtherStarters others(NamedEvent());
        for (int i = 0; i < kJobs; ++i) {
            auto job = std::make_unique<dsll>();
            job->address = "odbiorca" + std::to_string(i) + "@firma.pl";
            job->subject = "Zadanie " + std::to_string(i);
            job->body = std::string(200, static_cast<char>('a' + i));
            job->attachments = attachments;
            HANDLE thread = nullptr;
            EXPECT_TRUE(StartMailThread(*job, &thread));
            job->subject.assign(300, 'x');
            job->attachments.clear();
            job.reset();
            threads.push_back(thread);
        }
    }
    for (HANDLE t : threads)
        Finish(t);

    std::set<int> recorded;
    for (int n = 1; n <= kJobs; ++n) {
        SCOPED_TRACE(MailFile(n));
        std::string mail = Mail(n);
        std::size_t at = mail.find("Subject: Zadanie ");
        ASSERT_NE(at, std::string::npos);
        int i = std::stoi(mail.substr(at + 17));
        recorded.insert(i);
        std::string to = "odbiorca" + std::to_string(i) + "@firma.pl";
        EXPECT_TRUE(AfterSession(mail) == AfterSession(Recorded("To: " + to + " <SMTP:" + to + ">",
                                                                "Zadanie " + std::to_string(i), attachments,
                                                                std::string(200, static_cast<char>('a' + i)))));
    }
    EXPECT_EQ(recorded.size(), static_cast<std::size_t>(kJobs));
}

TEST_F(MailThreadTest, TheNamedEventIsStillSignalledForStartersThatWaitOnIt)
{
    HANDLE named = NamedEvent();
    ResetEvent(named);
    DWORD stateWhenMapiIsReached = WAIT_FAILED;
    win::SetMapiCallHook([&](win::MapiFunction f) {
        if (f == win::MapiFunction::Logon)
            stateWhenMapiIsReached = WaitForSingleObject(named, 0);
    });
    // A starter of the old kind, elsewhere in the process, waiting on the shared event.
    std::atomic<DWORD> otherStarter{WAIT_FAILED};
    std::thread other([&] { otherStarter = WaitForSingleObject(named, MailHandOverTimeoutMs); });

    dsll job;
    job.address = "a@b.pl";
    EXPECT_TRUE(SendAndFinish(job));
    // Its time runs out now; by then the event must have been signalled.
    clock->Advance(MailHandOverTimeoutMs + 1);
    other.join();

    EXPECT_EQ(stateWhenMapiIsReached, WAIT_OBJECT_0);
    EXPECT_EQ(otherStarter.load(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(named, 0), WAIT_OBJECT_0);
}

TEST_F(MailThreadTest, AThreadThatCannotStartReturnsAtOnce)
{
    HANDLE named = NamedEvent();
    win::SetThreadStartFailure(true);
    // A wait the starter should not make would end at once, but move the clock.
    clock->SetAutoTimeout(true);
    dsll job;
    job.address = "a@b.pl";
    std::uint64_t before = clock->TickMs();
    HANDLE thread = reinterpret_cast<HANDLE>(1);

    EXPECT_FALSE(StartMailThread(job, &thread));

    EXPECT_EQ(thread, nullptr);
    EXPECT_EQ(clock->TickMs(), before);
    EXPECT_TRUE(win::MapiCalls().empty());
    EXPECT_EQ(WaitForSingleObject(named, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(driver->Boxes().empty());

    win::SetThreadStartFailure(false);
    clock->SetAutoTimeout(false);
    EXPECT_TRUE(SendAndFinish(job));
    EXPECT_TRUE(AnyMail());
}

TEST_F(MailThreadTest, AStarterThatStopsWaitingLeavesNoReaderOfItsJob)
{
    // The thread is held before it can take the job; the starter's wait ends at its deadline.
    HANDLE named = NamedEvent();
    win::SetThreadStartSuspended(true);
    clock->SetAutoTimeout(true);
    auto job = std::make_unique<dsll>();
    job->address = "a@b.pl";
    std::uint64_t before = clock->TickMs();
    HANDLE thread = nullptr;

    EXPECT_FALSE(StartMailThread(*job, &thread));

    win::SetThreadStartSuspended(false);
    EXPECT_EQ(clock->TickMs() - before, MailHandOverTimeoutMs);
    ASSERT_NE(thread, nullptr);
    // The starter may now change its job as it likes; the thread must not take it any more.
    job->subject = "zmieniony";
    ResumeThread(thread);
    Finish(thread);
    job.reset();
    EXPECT_TRUE(win::MapiCalls().empty());
    EXPECT_FALSE(AnyMail());
    EXPECT_EQ(WaitForSingleObject(named, 0), WAIT_TIMEOUT);
}

struct QuietEndCase {
    const char* name;
    std::function<void()> arrange;
    std::vector<win::MapiFunction> calls;
    std::vector<ULONG> results;
};

TEST_F(MailThreadTest, WithoutAWorkingMailProgramTheThreadEndsQuietly)
{
    using F = win::MapiFunction;
    const QuietEndCase cases[] = {
        {"no mail library", [] { win::WithdrawBuiltinModule("MAPI32.DLL"); }, {}, {}},
        {"no MAPILogon", [] { win::WithdrawBuiltinExport("MAPI32.DLL", "MAPILogon"); }, {}, {}},
        {"no MAPISendMail", [] { win::WithdrawBuiltinExport("MAPI32.DLL", "MAPISendMail"); }, {}, {}},
        {"no MAPILogoff", [] { win::WithdrawBuiltinExport("MAPI32.DLL", "MAPILogoff"); }, {}, {}},
        {"the logon fails",
         [] { win::SetMapiFailure(F::Logon, MAPI_E_LOGIN_FAILURE); },
         {F::Logon, F::SendMail, F::Logoff},
         {MAPI_E_LOGIN_FAILURE, MAPI_E_LOGIN_FAILURE, MAPI_E_INVALID_SESSION}},
        {"the user cancels the dialog",
         [] { win::SetMapiFailure(F::SendMail, MAPI_E_USER_ABORT); },
         {F::Logon, F::SendMail, F::Logoff},
         {SUCCESS_SUCCESS, MAPI_E_USER_ABORT, SUCCESS_SUCCESS}},
        {"the send fails",
         [] { win::SetMapiFailure(F::SendMail, MAPI_E_FAILURE); },
         {F::Logon, F::SendMail, F::Logoff},
         {SUCCESS_SUCCESS, MAPI_E_FAILURE, SUCCESS_SUCCESS}},
        {"an attachment has gone", [this] { host->Remove("Dokumenty/umowa.pdf"); },
         {F::Logon, F::SendMail, F::Logoff},
         {SUCCESS_SUCCESS, MAPI_E_ATTACHMENT_NOT_FOUND, SUCCESS_SUCCESS}},
    };
    for (const QuietEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        win::ResetMapi();
        host->Write("Dokumenty/umowa.pdf", "%PDF");
        c.arrange();
        dsll job;
        job.address = "a@b.pl";
        job.attachments = {host->File("Dokumenty/umowa.pdf")};

        EXPECT_TRUE(SendAndFinish(job));

        std::vector<F> functions;
        std::vector<ULONG> results;
        for (const auto& call : win::MapiCalls()) {
            functions.push_back(call.function);
            results.push_back(call.result);
        }
        EXPECT_EQ(functions, c.calls);
        EXPECT_EQ(results, c.results);
        EXPECT_FALSE(AnyMail());
        EXPECT_TRUE(driver->Boxes().empty());
        win::RestoreBuiltinModule("MAPI32.DLL");
        win::RestoreBuiltinExports("MAPI32.DLL");
        EXPECT_EQ(MapiReferences(), 0);
    }
}
