// Simple MAPI, the ANSI set: the records and constants a program hands to the mail program, and
// the types of the functions it looks up by name in "MAPI32.DLL".
//
// "MAPI32.DLL" is a module built into this layer. There is no mail program behind it: every
// message it sends is recorded as a text file (UTF-8) in the folder "Poczta" of the executable's
// folder, one file per message, so that a test and a person can see what was sent. A send with
// MAPI_DIALOG asks nothing (the user would have seen the mail program's window): the message is
// recorded as shown, the way the program filled it in. Tests can make a call fail with a MAPI
// error code, watch each call as it comes in, and withdraw the module or its exports.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/types.h"

using LHANDLE = ULONG_PTR;
using LPLHANDLE = LHANDLE*;
using FLAGS = ULONG;

constexpr ULONG SUCCESS_SUCCESS = 0;
constexpr ULONG MAPI_USER_ABORT = 1;
constexpr ULONG MAPI_E_USER_ABORT = 1;
constexpr ULONG MAPI_E_FAILURE = 2;
constexpr ULONG MAPI_E_LOGIN_FAILURE = 3;
constexpr ULONG MAPI_E_LOGON_FAILURE = 3;
constexpr ULONG MAPI_E_DISK_FULL = 4;
constexpr ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
constexpr ULONG MAPI_E_ACCESS_DENIED = 6;
constexpr ULONG MAPI_E_TOO_MANY_SESSIONS = 8;
constexpr ULONG MAPI_E_TOO_MANY_FILES = 9;
constexpr ULONG MAPI_E_TOO_MANY_RECIPIENTS = 10;
constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr ULONG MAPI_E_ATTACHMENT_OPEN_FAILURE = 12;
constexpr ULONG MAPI_E_ATTACHMENT_WRITE_FAILURE = 13;
constexpr ULONG MAPI_E_UNKNOWN_RECIPIENT = 14;
constexpr ULONG MAPI_E_BAD_RECIPTYPE = 15;
constexpr ULONG MAPI_E_NO_MESSAGES = 16;
constexpr ULONG MAPI_E_INVALID_MESSAGE = 17;
constexpr ULONG MAPI_E_TEXT_TOO_LARGE = 18;
constexpr ULONG MAPI_E_INVALID_SESSION = 19;
constexpr ULONG MAPI_E_TYPE_NOT_SUPPORTED = 20;
constexpr ULONG MAPI_E_AMBIGUOUS_RECIPIENT = 21;
constexpr ULONG MAPI_E_MESSAGE_IN_USE = 22;
constexpr ULONG MAPI_E_NETWORK_FAILURE = 23;
constexpr ULONG MAPI_E_INVALID_EDITFIELDS = 24;
constexpr ULONG MAPI_E_INVALID_RECIPS = 25;
constexpr ULONG MAPI_E_NOT_SUPPORTED = 26;

// Recipient classes.
constexpr ULONG MAPI_ORIG = 0;
constexpr ULONG MAPI_TO = 1;
constexpr ULONG MAPI_CC = 2;
constexpr ULONG MAPI_BCC = 3;

// Flags of the calls.
constexpr FLAGS MAPI_LOGON_UI = 0x00000001;
constexpr FLAGS MAPI_NEW_SESSION = 0x00000002;
constexpr FLAGS MAPI_DIALOG = 0x00000008;
constexpr FLAGS MAPI_FORCE_DOWNLOAD = 0x00001000;
constexpr FLAGS MAPI_PASSWORD_UI = 0x00020000;

// Flags of a message.
constexpr FLAGS MAPI_UNREAD = 0x00000001;
constexpr FLAGS MAPI_RECEIPT_REQUESTED = 0x00000002;
constexpr FLAGS MAPI_SENT = 0x00000004;

// Flags of an attached file.
constexpr FLAGS MAPI_OLE = 0x00000001;
constexpr FLAGS MAPI_OLE_STATIC = 0x00000002;

struct MapiRecipDesc {
    ULONG ulReserved = 0;
    ULONG ulRecipClass = 0;
    LPSTR lpszName = nullptr;
    LPSTR lpszAddress = nullptr;
    ULONG ulEIDSize = 0;
    LPVOID lpEntryID = nullptr;
};
using lpMapiRecipDesc = MapiRecipDesc*;

struct MapiFileDesc {
    ULONG ulReserved = 0;
    ULONG flFlags = 0;
    // Where the attachment sits in the note text; (ULONG)-1: not placed in the text.
    ULONG nPosition = 0;
    LPSTR lpszPathName = nullptr;
    // The name the recipient sees; null: the file name of the path.
    LPSTR lpszFileName = nullptr;
    LPVOID lpFileType = nullptr;
};
using lpMapiFileDesc = MapiFileDesc*;

struct MapiMessage {
    ULONG ulReserved = 0;
    LPSTR lpszSubject = nullptr;
    LPSTR lpszNoteText = nullptr;
    LPSTR lpszMessageType = nullptr;
    LPSTR lpszDateReceived = nullptr;
    LPSTR lpszConversationID = nullptr;
    FLAGS flFlags = 0;
    lpMapiRecipDesc lpOriginator = nullptr;
    ULONG nRecipCount = 0;
    lpMapiRecipDesc lpRecips = nullptr;
    ULONG nFileCount = 0;
    lpMapiFileDesc lpFiles = nullptr;
};
using lpMapiMessage = MapiMessage*;

// The exports "MAPILogon", "MAPISendMail" and "MAPILogoff". Texts are in the ANSI code page.
using LPMAPILOGON = ULONG (*)(ULONG_PTR ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword, FLAGS flFlags,
                              ULONG ulReserved, LPLHANDLE lplhSession);
using LPMAPISENDMAIL = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage, FLAGS flFlags,
                                 ULONG ulReserved);
using LPMAPILOGOFF = ULONG (*)(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags, ULONG ulReserved);

namespace win {

enum class MapiFunction { Logon, SendMail, Logoff };

// One call that reached the built-in "MAPI32.DLL", as it came in and as it was answered.
struct MapiCallRecord {
    MapiFunction function = MapiFunction::Logon;
    ULONG_PTR uiParam = 0;
    // MAPILogon: the profile name and password, as given (UTF-8); null pointers are not given.
    bool profileGiven = false;
    std::string profile;
    bool passwordGiven = false;
    std::string password;
    FLAGS flags = 0;
    ULONG reserved = 0;
    // The session the call named, or for a successful MAPILogon the session it opened.
    LHANDLE session = 0;
    ULONG result = SUCCESS_SUCCESS;
    // MAPISendMail: the file the message was recorded in (native path), "" when nothing was sent.
    std::string recordFile;
};

// The folder the sent messages are recorded in: the executable's folder + "Poczta\" (native form,
// with a trailing separator). It is made when the first message is recorded.
std::string MapiMailFolder();

// Makes every later call of `function` answer `code` without doing anything (SUCCESS_SUCCESS
// lets it work again). A failing logon also fails the logon a send makes for itself when it is
// given no session: that send answers MAPI_E_LOGIN_FAILURE.
void SetMapiFailure(MapiFunction function, ULONG code);
// Called on the calling thread when a call comes in, before it does anything (a test may block
// there, as the mail program's window would, or look at what the caller has done so far). Null:
// no hook.
void SetMapiCallHook(std::function<void(MapiFunction)> hook);
// Every call since the last reset, in the order they were answered.
std::vector<MapiCallRecord> MapiCalls();
// Forgets failures, the hook, the calls and the open sessions; recorded files stay on disk.
void ResetMapi();

}  // namespace win
