// The built-in Simple MAPI: sessions, what a send checks before it offers the message, the
// recorded message files, and the failures a test can ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_folder.h"
#include "win/errors.h"
#include "win/mapi.h"
#include "win/modules.h"
#include "win/strings.h"
#include "win/sync.h"

namespace {

std::string Ansi(const std::string& utf8) { return win::Utf8ToCodePage(utf8, CP_ACP); }

// A message whose texts live as long as the builder, handed to MAPISendMail in the ANSI code page.
class MessageBuilder {
public:
    MessageBuilder& Subject(const std::string& text)
    {
        subject_ = Ansi(text);
        hasSubject_ = true;
        return *this;
    }
    MessageBuilder& Text(const std::string& text)
    {
        text_ = Ansi(text);
        hasText_ = true;
        return *this;
    }
    MessageBuilder& Recipient(ULONG recipClass, const std::string& name, const std::string& address)
    {
        recipients_.push_back({recipClass, Ansi(name), Ansi(address)});
        return *this;
    }
    MessageBuilder& Attachment(const std::string& path, const char* name = nullptr, ULONG position = ULONG(-1))
    {
        files_.push_back({Ansi(path), name ? Ansi(name) : std::string(), name != nullptr, position});
        return *this;
    }

    MapiMessage* Build()
    {
        recipDescs_.assign(recipients_.size(), MapiRecipDesc());
        for (std::size_t i = 0; i < recipients_.size(); ++i) {
            recipDescs_[i].ulRecipClass = recipients_[i].recipClass;
            recipDescs_[i].lpszName = recipients_[i].name.data();
            recipDescs_[i].lpszAddress = recipients_[i].address.data();
        }
        fileDescs_.assign(files_.size(), MapiFileDesc());
        for (std::size_t i = 0; i < files_.size(); ++i) {
            fileDescs_[i].nPosition = files_[i].position;
            fileDescs_[i].lpszPathName = files_[i].path.data();
            fileDescs_[i].lpszFileName = files_[i].hasName ? files_[i].name.data() : nullptr;
        }
        message_ = MapiMessage();
        message_.lpszSubject = hasSubject_ ? subject_.data() : nullptr;
        message_.lpszNoteText = hasText_ ? text_.data() : nullptr;
        message_.nRecipCount = static_cast<ULONG>(recipDescs_.size());
        message_.lpRecips = recipDescs_.empty() ? nullptr : recipDescs_.data();
        message_.nFileCount = static_cast<ULONG>(fileDescs_.size());
        message_.lpFiles = fileDescs_.empty() ? nullptr : fileDescs_.data();
        return &message_;
    }

private:
    struct Recip {
        ULONG recipClass;
        std::string name;
        std::string address;
    };
    struct File {
        std::string path;
        std::string name;
        bool hasName;
        ULONG position;
    };
    std::string subject_, text_;
    bool hasSubject_ = false, hasText_ = false;
    std::vector<Recip> recipients_;
    std::vector<File> files_;
    std::vector<MapiRecipDesc> recipDescs_;
    std::vector<MapiFileDesc> fileDescs_;
    MapiMessage message_;
};

class WinMapi : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<kyvtest::HostFolder>(kyvtest::HostFolder::NoFiles());
        win::ResetMapi();
        mapi = LoadLibraryW(u"MAPI32.DLL");
        ASSERT_NE(mapi, nullptr);
        logon = win::GetProc<LPMAPILOGON>(mapi, "MAPILogon");
        sendMail = win::GetProc<LPMAPISENDMAIL>(mapi, "MAPISendMail");
        logoff = win::GetProc<LPMAPILOGOFF>(mapi, "MAPILogoff");
        ASSERT_TRUE(logon && sendMail && logoff);
        host->Write("dok/umowa.pdf", "%PDF");
        host->Write("dok/skan 1.jpg", "JPG");
    }
    void TearDown() override
    {
        if (mapi)
            FreeLibrary(mapi);
        win::ResetMapi();
        win::RestoreBuiltinModule("MAPI32.DLL");
        win::RestoreBuiltinExports("MAPI32.DLL");
        host.reset();
    }

    LHANDLE LogOn()
    {
        LHANDLE session = 0;
        EXPECT_EQ(logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &session), SUCCESS_SUCCESS);
        EXPECT_NE(session, 0u);
        return session;
    }
    // The recorded message files, by name.
    std::vector<std::string> MailFiles() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(host->File("Poczta"), ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A Windows spelling of a file in the host folder.
    std::string WindowsPath(const std::string& relative) const
    {
        std::string path = host->File(relative);
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }

    std::unique_ptr<kyvtest::HostFolder> host;
    HMODULE mapi = nullptr;
    LPMAPILOGON logon = nullptr;
    LPMAPISENDMAIL sendMail = nullptr;
    LPMAPILOGOFF logoff = nullptr;
};

}  // namespace

TEST_F(WinMapi, ASentMessageIsRecordedWithEverythingItCarries)
{
    LHANDLE session = LogOn();
    MessageBuilder m;
    m.Subject("Zażółć gęślą jaźń – 日本")
        .Text("Dzień dobry,\nw załączeniu dokumenty.\n")
        .Recipient(MAPI_TO, "Jan Kowalski", "SMTP:jan@firma.pl")
        .Recipient(MAPI_CC, "Biuro", "SMTP:biuro@firma.pl")
        .Attachment(host->File("dok/umowa.pdf"))
        .Attachment(WindowsPath("dok/skan 1.jpg"), "Skan faktury.jpg", 3);
    ASSERT_EQ(sendMail(session, 0, m.Build(), MAPI_LOGON_UI | MAPI_DIALOG, 0), SUCCESS_SUCCESS);

    EXPECT_EQ(win::MapiMailFolder(), host->File("Poczta/"));
    ASSERT_EQ(MailFiles(), std::vector<std::string>{"mail_0001.txt"});
    // The Japanese letters have no place in the ANSI code page and arrive as "?".
    EXPECT_EQ(host->Read("Poczta/mail_0001.txt"),
              "Session: 1\n"
              "Flags: 9 (MAPI_LOGON_UI, MAPI_DIALOG)\n"
              "Dialog: shown\n"
              "To: Jan Kowalski <SMTP:jan@firma.pl>\n"
              "Cc: Biuro <SMTP:biuro@firma.pl>\n"
              "Subject: Zażółć gęślą jaźń – ??\n"
              "Attachment: " + host->File("dok/umowa.pdf") + "\n"
              "  name: umowa.pdf (from the path)\n"
              "  position: -1 (not in the text)\n"
              "Attachment: " + WindowsPath("dok/skan 1.jpg") + "\n"
              "  name: Skan faktury.jpg\n"
              "  position: 3\n"
              "Text:\n"
              "Dzień dobry,\nw załączeniu dokumenty.\n");

    auto calls = win::MapiCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].function, win::MapiFunction::SendMail);
    EXPECT_EQ(calls[1].session, session);
    EXPECT_EQ(calls[1].flags, MAPI_LOGON_UI | MAPI_DIALOG);
    EXPECT_EQ(calls[1].recordFile, host->File("Poczta/mail_0001.txt"));
    EXPECT_EQ(logoff(session, 0, 0, 0), SUCCESS_SUCCESS);
}

TEST_F(WinMapi, EachMessageGetsAFileOfItsOwnNextToEarlierOnes)
{
    host->Write("Poczta/mail_0001.txt", "earlier");
    LHANDLE session = LogOn();
    for (const char* subject : {"Pierwsza", "Druga"}) {
        MessageBuilder m;
        m.Subject(subject).Recipient(MAPI_TO, "a", "SMTP:a@b.pl");
        ASSERT_EQ(sendMail(session, 0, m.Build(), 0, 0), SUCCESS_SUCCESS);
    }
    EXPECT_EQ(MailFiles(), (std::vector<std::string>{"mail_0001.txt", "mail_0002.txt", "mail_0003.txt"}));
    EXPECT_EQ(host->Read("Poczta/mail_0001.txt"), "earlier");
    EXPECT_NE(host->Read("Poczta/mail_0002.txt").find("Subject: Pierwsza\n"), std::string::npos);
    EXPECT_NE(host->Read("Poczta/mail_0003.txt").find("Subject: Druga\n"), std::string::npos);
    // Without MAPI_DIALOG the message went out as it was: no dialog was shown.
    EXPECT_NE(host->Read("Poczta/mail_0003.txt").find("Flags: 0\nDialog: none\n"), std::string::npos);
}

TEST_F(WinMapi, ASendWithoutSessionLogsOnForItself)
{
    MessageBuilder m;
    m.Recipient(MAPI_TO, "a", "SMTP:a@b.pl");
    ASSERT_EQ(sendMail(0, 0, m.Build(), 0, 0), SUCCESS_SUCCESS);
    EXPECT_EQ(host->Read("Poczta/mail_0001.txt").rfind("Session: opened for this message\n", 0), 0u);

    win::SetMapiFailure(win::MapiFunction::Logon, MAPI_E_USER_ABORT);
    EXPECT_EQ(sendMail(0, 0, m.Build(), 0, 0), MAPI_E_LOGIN_FAILURE);
    EXPECT_EQ(MailFiles().size(), 1u);
}

struct SendCheckCase {
    const char* name;
    std::function<void(MessageBuilder&, const kyvtest::HostFolder&)> fill;
    FLAGS flags;
    ULONG expected;
};

TEST_F(WinMapi, ASendIsCheckedAsAMailProgramChecksItBeforeItOffersTheMessage)
{
    const SendCheckCase cases[] = {
        {"no recipient without the dialog", [](MessageBuilder&, const kyvtest::HostFolder&) {}, 0,
         MAPI_E_INVALID_RECIPS},
        {"no recipient with the dialog", [](MessageBuilder&, const kyvtest::HostFolder&) {}, MAPI_DIALOG,
         SUCCESS_SUCCESS},
        {"an originator alone is no recipient",
         [](MessageBuilder& m, const kyvtest::HostFolder&) { m.Recipient(MAPI_ORIG, "Ja", "SMTP:ja@b.pl"); }, 0,
         MAPI_E_INVALID_RECIPS},
        {"a name without an address, without the dialog",
         [](MessageBuilder& m, const kyvtest::HostFolder&) { m.Recipient(MAPI_TO, "_", ""); }, 0,
         MAPI_E_UNKNOWN_RECIPIENT},
        {"a name without an address, with the dialog",
         [](MessageBuilder& m, const kyvtest::HostFolder&) { m.Recipient(MAPI_TO, "_", ""); }, MAPI_DIALOG,
         SUCCESS_SUCCESS},
        {"an unknown recipient class",
         [](MessageBuilder& m, const kyvtest::HostFolder&) { m.Recipient(4, "a", "SMTP:a@b.pl"); }, MAPI_DIALOG,
         MAPI_E_BAD_RECIPTYPE},
        {"a blind copy",
         [](MessageBuilder& m, const kyvtest::HostFolder&) { m.Recipient(MAPI_BCC, "a", "SMTP:a@b.pl"); }, 0,
         SUCCESS_SUCCESS},
        {"a missing attachment",
         [](MessageBuilder& m, const kyvtest::HostFolder& h) { m.Attachment(h.File("dok/brak.pdf")); }, MAPI_DIALOG,
         MAPI_E_ATTACHMENT_NOT_FOUND},
        {"an attachment without a path",
         [](MessageBuilder& m, const kyvtest::HostFolder&) { m.Attachment(""); }, MAPI_DIALOG,
         MAPI_E_ATTACHMENT_NOT_FOUND},
        {"a folder as attachment", [](MessageBuilder& m, const kyvtest::HostFolder& h) { m.Attachment(h.File("dok")); },
         MAPI_DIALOG, MAPI_E_ATTACHMENT_OPEN_FAILURE},
        {"an attachment found without regard to case",
         [](MessageBuilder& m, const kyvtest::HostFolder& h) { m.Attachment(h.File("DOK/Umowa.PDF")); }, MAPI_DIALOG,
         SUCCESS_SUCCESS},
    };
    LHANDLE session = LogOn();
    for (const SendCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t before = MailFiles().size();
        MessageBuilder m;
        c.fill(m, *host);
        EXPECT_EQ(sendMail(session, 0, m.Build(), c.flags, 0), c.expected);
        EXPECT_EQ(MailFiles().size(), before + (c.expected == SUCCESS_SUCCESS ? 1 : 0));
    }
}

TEST_F(WinMapi, AMalformedMessageOrSessionIsRefused)
{
    LHANDLE session = LogOn();
    EXPECT_EQ(sendMail(session, 0, nullptr, MAPI_DIALOG, 0), MAPI_E_FAILURE);

    MessageBuilder m;
    m.Recipient(MAPI_TO, "a", "SMTP:a@b.pl");
    MapiMessage* message = m.Build();
    EXPECT_EQ(sendMail(session + 100, 0, message, MAPI_DIALOG, 0), MAPI_E_INVALID_SESSION);

    MapiMessage noRecipList = *message;
    noRecipList.lpRecips = nullptr;
    EXPECT_EQ(sendMail(session, 0, &noRecipList, MAPI_DIALOG, 0), MAPI_E_INVALID_RECIPS);
    MapiMessage noFileList = *message;
    noFileList.nFileCount = 2;
    EXPECT_EQ(sendMail(session, 0, &noFileList, MAPI_DIALOG, 0), MAPI_E_FAILURE);

    EXPECT_EQ(logoff(session, 0, 0, 0), SUCCESS_SUCCESS);
    EXPECT_EQ(logoff(session, 0, 0, 0), MAPI_E_INVALID_SESSION);
    EXPECT_EQ(sendMail(session, 0, message, MAPI_DIALOG, 0), MAPI_E_INVALID_SESSION);
    EXPECT_TRUE(MailFiles().empty());
}

TEST_F(WinMapi, ALogonIsRecordedAsItWasAsked)
{
    std::string profile = "Outlook", password = "";
    LHANDLE first = 0, second = 0;
    EXPECT_EQ(logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &first), SUCCESS_SUCCESS);
    EXPECT_EQ(logon(77, profile.data(), password.data(), MAPI_NEW_SESSION, 0, &second), SUCCESS_SUCCESS);
    EXPECT_NE(first, second);
    EXPECT_EQ(logon(0, nullptr, nullptr, 0, 0, nullptr), MAPI_E_FAILURE);

    auto calls = win::MapiCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].profileGiven);
    EXPECT_FALSE(calls[0].passwordGiven);
    EXPECT_EQ(calls[0].flags, MAPI_LOGON_UI);
    EXPECT_EQ(calls[0].session, first);
    EXPECT_TRUE(calls[1].profileGiven);
    EXPECT_EQ(calls[1].profile, "Outlook");
    EXPECT_TRUE(calls[1].passwordGiven);
    EXPECT_EQ(calls[1].password, "");
    EXPECT_EQ(calls[1].uiParam, 77u);
    EXPECT_EQ(calls[2].result, MAPI_E_FAILURE);
    EXPECT_EQ(calls[2].session, 0u);
}

struct FailureCase {
    win::MapiFunction function;
    ULONG code;
};

TEST_F(WinMapi, ACallMadeToFailAnswersItsCodeAndDoesNothing)
{
    const FailureCase cases[] = {
        {win::MapiFunction::Logon, MAPI_E_LOGIN_FAILURE},  {win::MapiFunction::Logon, MAPI_E_USER_ABORT},
        {win::MapiFunction::SendMail, MAPI_E_USER_ABORT},  {win::MapiFunction::SendMail, MAPI_E_FAILURE},
        {win::MapiFunction::SendMail, MAPI_E_DISK_FULL},   {win::MapiFunction::Logoff, MAPI_E_FAILURE},
        {win::MapiFunction::Logoff, MAPI_E_INVALID_SESSION},
    };
    MessageBuilder m;
    m.Recipient(MAPI_TO, "a", "SMTP:a@b.pl");
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.function)) + " -> " + std::to_string(c.code));
        LHANDLE session = LogOn();
        win::SetMapiFailure(c.function, c.code);
        switch (c.function) {
        case win::MapiFunction::Logon: {
            LHANDLE none = 0;
            EXPECT_EQ(logon(0, nullptr, nullptr, MAPI_LOGON_UI, 0, &none), c.code);
            EXPECT_EQ(none, 0u);
            break;
        }
        case win::MapiFunction::SendMail:
            EXPECT_EQ(sendMail(session, 0, m.Build(), MAPI_DIALOG, 0), c.code);
            EXPECT_TRUE(MailFiles().empty());
            break;
        case win::MapiFunction::Logoff:
            EXPECT_EQ(logoff(session, 0, 0, 0), c.code);
            break;
        }
        win::SetMapiFailure(c.function, SUCCESS_SUCCESS);
        // The session a failed logoff did not end is still open; the others end now.
        EXPECT_EQ(logoff(session, 0, 0, 0), SUCCESS_SUCCESS);
    }
    LHANDLE session = LogOn();
    EXPECT_EQ(sendMail(session, 0, m.Build(), MAPI_DIALOG, 0), SUCCESS_SUCCESS);
}

TEST_F(WinMapi, AMailFolderThatCannotBeMadeFailsTheSend)
{
    host->Write("Poczta", "a file where the folder belongs");
    MessageBuilder m;
    m.Recipient(MAPI_TO, "a", "SMTP:a@b.pl");
    EXPECT_EQ(sendMail(0, 0, m.Build(), MAPI_DIALOG, 0), MAPI_E_DISK_FULL);
    EXPECT_EQ(win::MapiCalls().back().recordFile, "");
}

TEST_F(WinMapi, TheHookSeesEachCallOnItsThreadBeforeItIsAnswered)
{
    std::vector<win::MapiFunction> seen;
    std::vector<std::size_t> answeredBefore;
    std::vector<DWORD> threads;
    win::SetMapiCallHook([&](win::MapiFunction f) {
        seen.push_back(f);
        answeredBefore.push_back(win::MapiCalls().size());
        threads.push_back(GetCurrentThreadId());
    });
    LHANDLE session = LogOn();
    MessageBuilder m;
    m.Recipient(MAPI_TO, "a", "SMTP:a@b.pl");
    sendMail(session, 0, m.Build(), MAPI_DIALOG, 0);
    logoff(session, 0, 0, 0);
    EXPECT_EQ(seen, (std::vector<win::MapiFunction>{win::MapiFunction::Logon, win::MapiFunction::SendMail,
                                                     win::MapiFunction::Logoff}));
    EXPECT_EQ(answeredBefore, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(threads, std::vector<DWORD>(3, GetCurrentThreadId()));
}

TEST_F(WinMapi, TheModuleAndItsExportsCanBeWithdrawn)
{
    win::WithdrawBuiltinExport("MAPI32.DLL", "MAPISendMail");
    EXPECT_EQ(GetProcAddress(mapi, "MAPISendMail"), nullptr);
    EXPECT_NE(GetProcAddress(mapi, "MAPILogon"), nullptr);
    win::RestoreBuiltinExports("MAPI32.DLL");
    EXPECT_NE(GetProcAddress(mapi, "MAPISendMail"), nullptr);

    win::WithdrawBuiltinModule("MAPI32.DLL");
    EXPECT_EQ(LoadLibraryW(u"mapi32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    win::RestoreBuiltinModule("MAPI32.DLL");
    HMODULE again = LoadLibraryW(u"mapi32.dll");
    EXPECT_EQ(again, mapi);
    FreeLibrary(again);
}
