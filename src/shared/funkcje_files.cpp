// Folder availability and selection, and the test for an old Adobe Reader as the PDF program.
#include "shared/funkcje.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/shell.h"

bool IsDirectoryAvailable(const String& path)
{
    // Only what the probes below leave counts: an earlier, unrelated failure of this thread
    // must not make an existing folder unavailable.
    SetLastError(ERROR_SUCCESS);
    if (Length(path) >= 2 && path[1] == ':')
        DirectoryExists(path.substr(0, 1) + ":\\sama_literka\\");  // only its last error matters
    if (!DirectoryExists(path))
        return false;
    switch (GetLastError()) {
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_NOT_READY:
    case ERROR_INVALID_DRIVE: return false;
    default: return true;
    }
}

namespace {

// Preselects the folder passed in `data` (UTF-16, or 0 for none) once the browser is up.
int BrowseCallback(HWND hwnd, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED && data)
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

// The shell's allocator for the span of one browse.
class ShellAllocator {
public:
    ShellAllocator()
    {
        if (SHGetMalloc(&malloc_) != S_OK)
            malloc_ = nullptr;
    }
    ~ShellAllocator()
    {
        if (malloc_)
            malloc_->Release();
    }
    ShellAllocator(const ShellAllocator&) = delete;
    ShellAllocator& operator=(const ShellAllocator&) = delete;
    IMalloc* operator->() const { return malloc_; }
    explicit operator bool() const { return malloc_ != nullptr; }

private:
    IMalloc* malloc_ = nullptr;
};

}  // namespace

String BrowseForFolder(HWND owner, const String& title, const String& initialFolder)
{
    try {
        ShellAllocator allocator;
        if (!allocator)
            return String();
        std::u16string wideTitle = win::Utf8ToUtf16(title);
        std::u16string initial;
        if (!initialFolder.empty() && IsDirectoryAvailable(initialFolder))
            initial = win::Utf8ToUtf16(initialFolder);
        WCHAR displayName[MAX_PATH] = {};
        BROWSEINFOW info;
        info.hwndOwner = owner;
        info.pidlRoot = nullptr;
        info.pszDisplayName = displayName;
        info.lpszTitle = wideTitle.c_str();
        info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
        info.lpfn = BrowseCallback;
        info.lParam = initial.empty() ? 0 : reinterpret_cast<LPARAM>(initial.c_str());
        PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
        if (!list)
            return String();
        WCHAR path[MAX_PATH] = {};
        bool fileSystem = SHGetPathFromIDListW(list, path);
        allocator->Free(list);
        return fileSystem ? win::Utf16ToUtf8(path) : String();
    } catch (const std::exception&) {
        return String();
    }
}

bool IsLegacyAdobeReaderDefault()
{
    try {
        const String pdf = HostPath("test.pdf");
        const std::u16string widePdf = win::Utf8ToUtf16(pdf);
        if (!FileExists(pdf)) {
            HANDLE h = CreateFileW(widePdf.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
        }
        WCHAR program[MAX_PATH] = {};
        INT_PTR found = reinterpret_cast<INT_PTR>(FindExecutableW(widePdf.c_str(), nullptr, program));
        if (found <= 32)
            return false;
        TFileInfo info;
        if (ReadFileInfo(win::Utf16ToUtf8(program), info) == -1)
            return false;
        if (!SameText(info.ProductName, "Adobe Reader"))
            return false;
        int major = 0, minor = 0;
        WORD build = 0;
        ParseVersion(info.FileVersion, major, minor, build);
        return major <= 10;
    } catch (const std::exception&) {
        return false;
    }
}
