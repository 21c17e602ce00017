// The Windows shell's pieces the program uses: the folder browser with its item lists and the
// shell's allocator, opening a file with its program, and the program registered for a file.
//
// Nothing is started and nothing is shown. The folder browser asks the installed folder browser
// function (the class library installs its interaction driver there; without one every browse is
// cancelled). Opening and looking up programs go to the installed shell handler; the default one
// records every request, starts nothing, and knows only the associations a test gives it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/messages.h"
#include "win/sync.h"
#include "win/types.h"

// ---- item lists and the shell's allocator ----

// An item list names one item of the shell's namespace; made by the shell, freed with its allocator.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

// The shell's task allocator.
struct IMalloc {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual void* Alloc(SIZE_T bytes) = 0;
    virtual void* Realloc(void* block, SIZE_T bytes) = 0;
    virtual void Free(void* block) = 0;
    virtual SIZE_T GetSize(void* block) = 0;

protected:
    ~IMalloc() = default;
};
using LPMALLOC = IMalloc*;

// Answers S_OK with a reference the caller releases, or E_FAIL (0x80004005) when the allocator
// is not available.
HRESULT SHGetMalloc(IMalloc** malloc);
void* CoTaskMemAlloc(SIZE_T bytes);
void* CoTaskMemRealloc(void* block, SIZE_T bytes);
void CoTaskMemFree(void* block);

// ---- the folder browser ----

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;
constexpr UINT BIF_STATUSTEXT = 0x0004;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_VALIDATE = 0x0020;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BIF_USENEWUI = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
constexpr UINT BIF_NONEWFOLDERBUTTON = 0x0200;

// Notifications to the browser's callback.
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
// Messages the callback sends to the browser's window.
constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
// wParam TRUE: lParam is a path (UTF-16, terminated); FALSE: lParam is an item list.
constexpr UINT BFFM_SETSELECTIONW = WM_USER + 103;
constexpr UINT BFFM_SETSTATUSTEXTW = WM_USER + 104;

using BFFCALLBACK = int (*)(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFOW {
    HWND hwndOwner = nullptr;
    PCIDLIST_ABSOLUTE pidlRoot = nullptr;
    LPWSTR pszDisplayName = nullptr;  // receives the chosen item's name (MAX_PATH characters)
    LPCWSTR lpszTitle = nullptr;
    UINT ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    LPARAM lParam = 0;
    int iImage = 0;
};
using LPBROWSEINFOW = BROWSEINFOW*;

// Runs the browser: the callback hears BFFM_INITIALIZED with the browser's window first (where it
// may preselect a folder with BFFM_SETSELECTIONW), then the user chooses. Answers the chosen
// item's list (free it with the shell's allocator), or null when the user cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info);
// Copies the file-system path of an item (MAX_PATH characters); FALSE for an item without one.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);

// ---- opening files ----

constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_PNF = 3;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_NOASSOC = 31;

// Answers a value above 32 (as a handle) on success, else an error code.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        int showCommand);
// Copies the program registered to open `file` (MAX_PATH characters) into `result`; answers a
// value above 32 on success, else SE_ERR_FNF (no such file) or SE_ERR_NOASSOC.
HINSTANCE FindExecutableW(LPCWSTR file, LPCWSTR directory, LPWSTR result);

namespace win {

// What the folder browser asks the user.
struct FolderBrowseRequest {
    HWND owner = nullptr;
    std::string title;
    UINT flags = 0;
    // The folder the callback preselected ("" when it did not).
    std::string selection;
};
struct FolderBrowseAnswer {
    bool chosen = false;
    std::string path;
    // False for an item that has no file-system path (a virtual folder such as the network).
    bool fileSystem = true;
};
using FolderBrowser = std::function<FolderBrowseAnswer(const FolderBrowseRequest& request)>;
// Installs the function that asks the user (null: every browse is cancelled); answers the
// previous one.
FolderBrowser SetFolderBrowser(FolderBrowser browser);
// Makes SHGetMalloc fail (false) or succeed again, for tests.
void SetShellAllocatorAvailable(bool available);
// Blocks of the shell's allocator not yet freed (for tests).
int ShellAllocatedBlocks();

struct ShellExecuteRequest {
    HWND owner = nullptr;
    std::string operation;
    std::string file;
    std::string parameters;
    std::string directory;
    int showCommand = 0;
};

class ShellHandler {
public:
    virtual ~ShellHandler() = default;
    // A value above 32 on success, else an SE_ERR_ code.
    virtual INT_PTR Execute(const ShellExecuteRequest& request) = 0;
    // `file` is the full path of an existing file; fills `program` and answers a value above 32,
    // else SE_ERR_NOASSOC.
    virtual INT_PTR FindExecutable(const std::string& file, std::string& program) = 0;
};

// Records every request and starts nothing (answers 42); knows the programs registered by
// Associate, by file extension without regard to case.
class ShellRecorder : public ShellHandler {
public:
    INT_PTR Execute(const ShellExecuteRequest& request) override;
    INT_PTR FindExecutable(const std::string& file, std::string& program) override;
    // ".pdf" -> the program's path.
    void Associate(const std::string& extension, const std::string& program);
    std::vector<ShellExecuteRequest> Executed() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<ShellExecuteRequest> executed_;
    std::map<std::string, std::string> programs_;
};

// Installs a handler (null: a fresh recorder); answers the handler now installed.
std::shared_ptr<ShellHandler> SetShellHandler(std::shared_ptr<ShellHandler> handler);
std::shared_ptr<ShellHandler> GetShellHandler();
// Installs a fresh recorder and answers it (for tests).
std::shared_ptr<ShellRecorder> RecordShell();

}  // namespace win
