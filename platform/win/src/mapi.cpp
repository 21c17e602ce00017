// The built-in "MAPI32.DLL": Simple MAPI without a mail program. Sessions are numbers handed
// out by MAPILogon; MAPISendMail checks the message as a mail program would before it offers it
// for sending and then records it in the host's mail folder.
#include "win/mapi.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "win/files.h"
#include "win/modules.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

struct MapiState {
    std::map<win::MapiFunction, ULONG> failures;
    std::function<void(win::MapiFunction)> hook;
    std::vector<win::MapiCallRecord> calls;
    std::set<LHANDLE> sessions;
    LHANDLE nextSession = 1;
};

std::mutex stateMutex;
MapiState& State()
{
    static MapiState state;
    return state;
}

// Runs the test's hook outside the lock: it may block for as long as a mail window stays open.
void EnterCall(win::MapiFunction function)
{
    std::function<void(win::MapiFunction)> hook;
    {
        std::lock_guard g(stateMutex);
        hook = State().hook;
    }
    if (hook)
        hook(function);
}

ULONG FailureOf(win::MapiFunction function)
{
    std::lock_guard g(stateMutex);
    auto it = State().failures.find(function);
    return it == State().failures.end() ? SUCCESS_SUCCESS : it->second;
}

ULONG Answer(win::MapiCallRecord record)
{
    ULONG result = record.result;
    std::lock_guard g(stateMutex);
    State().calls.push_back(std::move(record));
    return result;
}

std::string Text(LPCSTR ansi) { return ansi ? win::CodePageToUtf8(ansi, CP_ACP) : std::string(); }

std::string FileNameOf(const std::string& path)
{
    std::size_t p = path.find_last_of("\\/");
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string FlagsText(FLAGS flags, const std::vector<std::pair<FLAGS, const char*>>& names)
{
    std::string text = std::to_string(flags);
    std::string known;
    for (const auto& [bit, name] : names) {
        if (flags & bit) {
            known += known.empty() ? "" : ", ";
            known += name;
            flags &= ~bit;
        }
    }
    if (flags) {
        std::ostringstream rest;
        rest << "0x" << std::hex << flags;
        known += (known.empty() ? "" : ", ") + rest.str();
    }
    return known.empty() ? text : text + " (" + known + ")";
}

const char* ClassName(ULONG recipClass)
{
    switch (recipClass) {
    case MAPI_ORIG:
        return "From";
    case MAPI_TO:
        return "To";
    case MAPI_CC:
        return "Cc";
    default:
        return "Bcc";
    }
}

std::string RecipientLine(const MapiRecipDesc& r)
{
    std::string line = std::string(ClassName(r.ulRecipClass)) + ": " +
                       (r.lpszName ? Text(r.lpszName) : std::string("(no name)")) + " <" + Text(r.lpszAddress) + ">";
    if (r.ulEIDSize > 0 && r.lpEntryID)
        line += " [entry id of " + std::to_string(r.ulEIDSize) + " bytes]";
    return line + "\n";
}

void Field(std::ostringstream& out, const char* name, LPCSTR value)
{
    out << name << ':';
    std::string text = Text(value);
    if (!text.empty())
        out << ' ' << text;
    out << '\n';
}

std::string MessageText(LHANDLE session, const MapiMessage& m, FLAGS flags)
{
    std::ostringstream out;
    out << "Session: " << (session ? std::to_string(session) : std::string("opened for this message")) << '\n';
    out << "Flags: "
        << FlagsText(flags, {{MAPI_LOGON_UI, "MAPI_LOGON_UI"},
                             {MAPI_NEW_SESSION, "MAPI_NEW_SESSION"},
                             {MAPI_DIALOG, "MAPI_DIALOG"}})
        << '\n';
    out << "Dialog: " << ((flags & MAPI_DIALOG) ? "shown" : "none") << '\n';
    if (m.lpOriginator)
        out << RecipientLine(*m.lpOriginator);
    for (ULONG i = 0; i < m.nRecipCount; ++i)
        out << RecipientLine(m.lpRecips[i]);
    Field(out, "Subject", m.lpszSubject);
    if (m.lpszMessageType)
        Field(out, "Message type", m.lpszMessageType);
    if (m.lpszDateReceived)
        Field(out, "Date received", m.lpszDateReceived);
    if (m.lpszConversationID)
        Field(out, "Conversation id", m.lpszConversationID);
    if (m.flFlags)
        out << "Message flags: "
            << FlagsText(m.flFlags, {{MAPI_UNREAD, "MAPI_UNREAD"},
                                     {MAPI_RECEIPT_REQUESTED, "MAPI_RECEIPT_REQUESTED"},
                                     {MAPI_SENT, "MAPI_SENT"}})
            << '\n';
    for (ULONG i = 0; i < m.nFileCount; ++i) {
        const MapiFileDesc& f = m.lpFiles[i];
        std::string path = Text(f.lpszPathName);
        out << "Attachment: " << path << '\n';
        if (f.lpszFileName)
            out << "  name: " << Text(f.lpszFileName) << '\n';
        else
            out << "  name: " << FileNameOf(path) << " (from the path)\n";
        if (f.nPosition == static_cast<ULONG>(-1))
            out << "  position: -1 (not in the text)\n";
        else
            out << "  position: " << f.nPosition << '\n';
        if (f.flFlags)
            out << "  flags: " << FlagsText(f.flFlags, {{MAPI_OLE, "MAPI_OLE"}, {MAPI_OLE_STATIC, "MAPI_OLE_STATIC"}})
                << '\n';
        if (f.lpFileType)
            out << "  file type: given\n";
    }
    out << "Text:\n" << Text(m.lpszNoteText);
    return out.str();
}

// Writes the message to the next free "mail_NNNN.txt"; answers the file, "" when it cannot.
std::string RecordMessage(const std::string& text)
{
    static std::mutex writeMutex;
    std::lock_guard g(writeMutex);
    std::string folder = win::MapiMailFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (int n = 1; n < 1000000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "mail_%04d.txt", n);
        std::string path = folder + name;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::string();
        }
        bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (!written) {
            ::unlink(path.c_str());
            return std::string();
        }
        return path;
    }
    return std::string();
}

ULONG CheckAttachment(const MapiFileDesc& f)
{
    if (!f.lpszPathName || !*f.lpszPathName)
        return MAPI_E_ATTACHMENT_NOT_FOUND;
    std::string path = Text(f.lpszPathName);
    DWORD attributes = GetFileAttributesW(win::Utf8ToUtf16(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return MAPI_E_ATTACHMENT_NOT_FOUND;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    std::ifstream in(win::NativePath(path), std::ios::binary);
    return in ? SUCCESS_SUCCESS : MAPI_E_ATTACHMENT_OPEN_FAILURE;
}

// What a mail program checks before it offers the message: the message itself, its recipients
// (without the dialog at least one, each with an address, as there is no address book to
// resolve a bare name in) and that every attachment can be read.
ULONG CheckMessage(const MapiMessage* m, FLAGS flags)
{
    if (!m)
        return MAPI_E_FAILURE;
    if (m->nRecipCount > 0 && !m->lpRecips)
        return MAPI_E_INVALID_RECIPS;
    if (m->nFileCount > 0 && !m->lpFiles)
        return MAPI_E_FAILURE;
    bool anyRecipient = false;
    for (ULONG i = 0; i < m->nRecipCount; ++i) {
        const MapiRecipDesc& r = m->lpRecips[i];
        if (r.ulRecipClass > MAPI_BCC)
            return MAPI_E_BAD_RECIPTYPE;
        if (r.ulRecipClass == MAPI_ORIG)
            continue;
        anyRecipient = true;
        if (!(flags & MAPI_DIALOG) && Text(r.lpszAddress).empty())
            return MAPI_E_UNKNOWN_RECIPIENT;
    }
    if (!anyRecipient && !(flags & MAPI_DIALOG))
        return MAPI_E_INVALID_RECIPS;
    for (ULONG i = 0; i < m->nFileCount; ++i)
        if (ULONG result = CheckAttachment(m->lpFiles[i]))
            return result;
    return SUCCESS_SUCCESS;
}

ULONG MapiLogon(ULONG_PTR uiParam, LPSTR profileName, LPSTR password, FLAGS flags, ULONG reserved,
                LPLHANDLE session)
{
    EnterCall(win::MapiFunction::Logon);
    win::MapiCallRecord record;
    record.function = win::MapiFunction::Logon;
    record.uiParam = uiParam;
    record.profileGiven = profileName != nullptr;
    record.profile = Text(profileName);
    record.passwordGiven = password != nullptr;
    record.password = Text(password);
    record.flags = flags;
    record.reserved = reserved;
    record.result = FailureOf(win::MapiFunction::Logon);
    if (record.result == SUCCESS_SUCCESS && !session)
        record.result = MAPI_E_FAILURE;
    if (record.result == SUCCESS_SUCCESS) {
        std::lock_guard g(stateMutex);
        record.session = State().nextSession++;
        State().sessions.insert(record.session);
        *session = record.session;
    }
    return Answer(std::move(record));
}

ULONG MapiSendMail(LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags, ULONG reserved)
{
    EnterCall(win::MapiFunction::SendMail);
    win::MapiCallRecord record;
    record.function = win::MapiFunction::SendMail;
    record.uiParam = uiParam;
    record.flags = flags;
    record.reserved = reserved;
    record.session = session;
    if (session == 0) {
        // Without a session the call logs on for itself; the stand-in's user has a default
        // profile, so that fails only when logging on fails.
        if (FailureOf(win::MapiFunction::Logon) != SUCCESS_SUCCESS)
            record.result = MAPI_E_LOGIN_FAILURE;
    } else {
        std::lock_guard g(stateMutex);
        if (!State().sessions.count(session))
            record.result = MAPI_E_INVALID_SESSION;
    }
    if (record.result == SUCCESS_SUCCESS)
        record.result = FailureOf(win::MapiFunction::SendMail);
    if (record.result == SUCCESS_SUCCESS)
        record.result = CheckMessage(message, flags);
    if (record.result == SUCCESS_SUCCESS) {
        record.recordFile = RecordMessage(MessageText(session, *message, flags));
        if (record.recordFile.empty())
            record.result = MAPI_E_DISK_FULL;
    }
    return Answer(std::move(record));
}

ULONG MapiLogoff(LHANDLE session, ULONG_PTR uiParam, FLAGS flags, ULONG reserved)
{
    EnterCall(win::MapiFunction::Logoff);
    win::MapiCallRecord record;
    record.function = win::MapiFunction::Logoff;
    record.uiParam = uiParam;
    record.flags = flags;
    record.reserved = reserved;
    record.session = session;
    record.result = FailureOf(win::MapiFunction::Logoff);
    if (record.result == SUCCESS_SUCCESS) {
        std::lock_guard g(stateMutex);
        if (!State().sessions.erase(session))
            record.result = MAPI_E_INVALID_SESSION;
    }
    return Answer(std::move(record));
}

template <class F>
void* Export(F* function)
{
    return reinterpret_cast<void*>(function);
}

struct MapiExports {
    MapiExports()
    {
        LPMAPILOGON logon = &MapiLogon;
        LPMAPISENDMAIL sendMail = &MapiSendMail;
        LPMAPILOGOFF logoff = &MapiLogoff;
        win::RegisterBuiltinModule("MAPI32.DLL", {{"MAPILogon", Export(logon)},
                                                  {"MAPISendMail", Export(sendMail)},
                                                  {"MAPILogoff", Export(logoff)}});
    }
} mapiExports;

}  // namespace

namespace win {

std::string MapiMailFolder() { return ExecutableFolder() + "Poczta/"; }

void SetMapiFailure(MapiFunction function, ULONG code)
{
    std::lock_guard g(stateMutex);
    if (code == SUCCESS_SUCCESS)
        State().failures.erase(function);
    else
        State().failures[function] = code;
}

void SetMapiCallHook(std::function<void(MapiFunction)> hook)
{
    std::lock_guard g(stateMutex);
    State().hook = std::move(hook);
}

std::vector<MapiCallRecord> MapiCalls()
{
    std::lock_guard g(stateMutex);
    return State().calls;
}

void ResetMapi()
{
    std::lock_guard g(stateMutex);
    State() = MapiState();
}

}  // namespace win
