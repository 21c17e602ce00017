#include "win/shell.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "win/errors.h"
#include "win/files.h"
#include "win/strings.h"

// An item list made by this shell: the item's path and whether it has one in the file system.
struct ITEMIDLIST {
    bool fileSystem = true;
    std::size_t length = 0;  // UTF-16 units of `path`, without the terminator
    char16_t path[1];
};

namespace {

// ---- the task allocator ----

std::mutex& AllocatorMutex()
{
    static std::mutex m;
    return m;
}

std::map<void*, SIZE_T>& AllocatedBlocks()
{
    static std::map<void*, SIZE_T> blocks;
    return blocks;
}

bool allocatorAvailable = true;

class TaskAllocator final : public IMalloc {
public:
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void* Alloc(SIZE_T bytes) override { return CoTaskMemAlloc(bytes); }
    void* Realloc(void* block, SIZE_T bytes) override { return CoTaskMemRealloc(block, bytes); }
    void Free(void* block) override { CoTaskMemFree(block); }
    SIZE_T GetSize(void* block) override
    {
        std::lock_guard g(AllocatorMutex());
        auto it = AllocatedBlocks().find(block);
        return it == AllocatedBlocks().end() ? static_cast<SIZE_T>(-1) : it->second;
    }
};

TaskAllocator taskAllocator;

PIDLIST_ABSOLUTE MakeItemList(const std::u16string& path, bool fileSystem)
{
    SIZE_T bytes = sizeof(ITEMIDLIST) + path.size() * sizeof(char16_t);
    auto* list = static_cast<ITEMIDLIST*>(CoTaskMemAlloc(bytes));
    if (!list)
        return nullptr;
    list->fileSystem = fileSystem;
    list->length = path.size();
    std::memcpy(list->path, path.c_str(), (path.size() + 1) * sizeof(char16_t));
    return list;
}

// ---- the folder browser ----

std::mutex& BrowserMutex()
{
    static std::mutex m;
    return m;
}

win::FolderBrowser& InstalledBrowser()
{
    static win::FolderBrowser browser;
    return browser;
}

void CopyOut(const std::u16string& text, LPWSTR buffer)
{
    std::size_t n = std::min<std::size_t>(text.size(), MAX_PATH - 1);
    std::memcpy(buffer, text.data(), n * sizeof(char16_t));
    buffer[n] = u'\0';
}

// ---- the shell handler ----

std::mutex& HandlerMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<win::ShellHandler>& InstalledHandler()
{
    static std::shared_ptr<win::ShellHandler> handler = std::make_shared<win::ShellRecorder>();
    return handler;
}

std::string Text(LPCWSTR text) { return text ? win::Utf16ToUtf8(text) : std::string(); }

std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string ExtensionOf(const std::string& file)
{
    std::size_t slash = file.find_last_of("\\/");
    std::size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return LowerAscii(file.substr(dot));
}

}  // namespace

HRESULT SHGetMalloc(IMalloc** malloc)
{
    if (!malloc)
        return static_cast<HRESULT>(0x80070057);  // E_INVALIDARG
    std::lock_guard g(AllocatorMutex());
    if (!allocatorAvailable) {
        *malloc = nullptr;
        return static_cast<HRESULT>(0x80004005);  // E_FAIL
    }
    *malloc = &taskAllocator;
    return S_OK;
}

void* CoTaskMemAlloc(SIZE_T bytes)
{
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block)
        return nullptr;
    std::lock_guard g(AllocatorMutex());
    AllocatedBlocks()[block] = bytes;
    return block;
}

void* CoTaskMemRealloc(void* block, SIZE_T bytes)
{
    if (!block)
        return CoTaskMemAlloc(bytes);
    std::lock_guard g(AllocatorMutex());
    auto it = AllocatedBlocks().find(block);
    if (it == AllocatedBlocks().end())
        return nullptr;
    void* moved = std::realloc(block, bytes ? bytes : 1);
    if (!moved)
        return nullptr;
    AllocatedBlocks().erase(it);
    AllocatedBlocks()[moved] = bytes;
    return moved;
}

void CoTaskMemFree(void* block)
{
    if (!block)
        return;
    std::lock_guard g(AllocatorMutex());
    auto it = AllocatedBlocks().find(block);
    // A block this allocator did not make is left alone, as a heap check would refuse it.
    if (it == AllocatedBlocks().end())
        return;
    AllocatedBlocks().erase(it);
    std::free(block);
}

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info)
{
    if (!info)
        return nullptr;
    win::FolderBrowseRequest request;
    request.owner = info->hwndOwner;
    request.title = Text(info->lpszTitle);
    request.flags = info->ulFlags;
    // The browser's own window, where the callback's messages arrive.
    HWND dialog = win::CreateWindowHandle(
        [&request](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == BFFM_SETSELECTIONW && lParam) {
                if (wParam)
                    request.selection = win::Utf16ToUtf8(reinterpret_cast<LPCWSTR>(lParam));
                else {
                    auto* list = reinterpret_cast<const ITEMIDLIST*>(lParam);
                    request.selection = win::Utf16ToUtf8(std::u16string_view(list->path, list->length));
                }
                return TRUE;
            }
            return 0;
        },
        info->hwndOwner, "#32770", request.title);
    if (info->lpfn)
        info->lpfn(dialog, BFFM_INITIALIZED, 0, info->lParam);
    win::FolderBrowser browser;
    {
        std::lock_guard g(BrowserMutex());
        browser = InstalledBrowser();
    }
    win::FolderBrowseAnswer answer;
    if (browser)
        answer = browser(request);
    win::SetWindowProcedure(dialog, nullptr);
    DestroyWindow(dialog);
    if (!answer.chosen)
        return nullptr;
    std::u16string path = win::Utf8ToUtf16(answer.path);
    if (info->pszDisplayName) {
        std::u16string name = path;
        while (name.size() > 1 && (name.back() == u'\\' || name.back() == u'/'))
            name.pop_back();
        std::size_t cut = name.find_last_of(u"\\/");
        if (cut != std::u16string::npos && cut + 1 < name.size())
            name = name.substr(cut + 1);
        CopyOut(name, info->pszDisplayName);
    }
    return MakeItemList(path, answer.fileSystem);
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path)
{
    if (!path)
        return FALSE;
    path[0] = u'\0';
    if (!list || !list->fileSystem)
        return FALSE;
    CopyOut(std::u16string(list->path, list->length), path);
    return TRUE;
}

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        int showCommand)
{
    win::ShellExecuteRequest request{owner, Text(operation), Text(file), Text(parameters), Text(directory),
                                     showCommand};
    INT_PTR result = win::GetShellHandler()->Execute(request);
    return reinterpret_cast<HINSTANCE>(result);
}

HINSTANCE FindExecutableW(LPCWSTR file, LPCWSTR directory, LPWSTR result)
{
    auto answer = [result](INT_PTR code, const std::string& program) {
        if (result)
            CopyOut(win::Utf8ToUtf16(program), result);
        return reinterpret_cast<HINSTANCE>(code);
    };
    std::string name = Text(file);
    if (name.empty())
        return answer(SE_ERR_FNF, "");
    std::string dir = Text(directory);
    bool absolute = name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == ':');
    if (!absolute && !dir.empty())
        name = dir + (dir.back() == '\\' || dir.back() == '/' ? "" : "\\") + name;
    std::u16string wide = win::Utf8ToUtf16(name);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return answer(SE_ERR_FNF, "");
    char16_t full[MAX_PATH];
    if (GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr))
        name = win::Utf16ToUtf8(full);
    std::string program;
    INT_PTR code = win::GetShellHandler()->FindExecutable(name, program);
    return answer(code, code > 32 ? program : std::string());
}

namespace win {

FolderBrowser SetFolderBrowser(FolderBrowser browser)
{
    std::lock_guard g(BrowserMutex());
    FolderBrowser previous = std::move(InstalledBrowser());
    InstalledBrowser() = std::move(browser);
    return previous;
}

void SetShellAllocatorAvailable(bool available)
{
    std::lock_guard g(AllocatorMutex());
    allocatorAvailable = available;
}

int ShellAllocatedBlocks()
{
    std::lock_guard g(AllocatorMutex());
    return static_cast<int>(AllocatedBlocks().size());
}

INT_PTR ShellRecorder::Execute(const ShellExecuteRequest& request)
{
    std::lock_guard g(mutex_);
    executed_.push_back(request);
    return 42;
}

INT_PTR ShellRecorder::FindExecutable(const std::string& file, std::string& program)
{
    std::lock_guard g(mutex_);
    auto it = programs_.find(ExtensionOf(file));
    if (it == programs_.end())
        return SE_ERR_NOASSOC;
    program = it->second;
    return 42;
}

void ShellRecorder::Associate(const std::string& extension, const std::string& program)
{
    std::lock_guard g(mutex_);
    std::string key = LowerAscii(extension);
    if (!key.empty() && key[0] != '.')
        key = "." + key;
    programs_[key] = program;
}

std::vector<ShellExecuteRequest> ShellRecorder::Executed() const
{
    std::lock_guard g(mutex_);
    return executed_;
}

void ShellRecorder::Clear()
{
    std::lock_guard g(mutex_);
    executed_.clear();
    programs_.clear();
}

std::shared_ptr<ShellHandler> SetShellHandler(std::shared_ptr<ShellHandler> handler)
{
    std::lock_guard g(HandlerMutex());
    InstalledHandler() = handler ? std::move(handler) : std::make_shared<ShellRecorder>();
    return InstalledHandler();
}

std::shared_ptr<ShellHandler> GetShellHandler()
{
    std::lock_guard g(HandlerMutex());
    return InstalledHandler();
}

std::shared_ptr<ShellRecorder> RecordShell()
{
    auto recorder = std::make_shared<ShellRecorder>();
    SetShellHandler(recorder);
    return recorder;
}

}  // namespace win
