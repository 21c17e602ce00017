// MessageBoxW, callable from any thread. Nothing is drawn: the box goes to the interaction
// driver installed for the process. The default driver records every box and answers its first
// button (or the answers a test queued); the class library installs the full driver, and the
// host puts a person behind it.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace win {

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT flags = 0;
    DWORD thread = 0;  // the thread that asked
};

// The buttons of a box in their order on the screen, as IDOK, IDYES, ...
std::vector<int> MessageBoxButtons(UINT flags);

class MessageBoxDriver {
public:
    virtual ~MessageBoxDriver() = default;
    // Answers one of the box's buttons. May be called on any thread.
    virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
};

// Records every box; answers the next queued answer, else the box's first button.
class MessageBoxRecorder : public MessageBoxDriver {
public:
    int ShowMessageBox(const MessageBoxRequest& request) override;
    void QueueAnswer(int answer);
    std::vector<MessageBoxRequest> Shown() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<MessageBoxRequest> shown_;
    std::deque<int> answers_;
};

// Installs a driver (null: a fresh recorder). Answers the driver now installed.
std::shared_ptr<MessageBoxDriver> SetMessageBoxDriver(std::shared_ptr<MessageBoxDriver> driver);
std::shared_ptr<MessageBoxDriver> GetMessageBoxDriver();
// Installs a fresh recorder and answers it (for tests).
std::shared_ptr<MessageBoxRecorder> RecordMessageBoxes();

}  // namespace win
