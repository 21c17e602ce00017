// The shell's folder browser asking the interaction driver (with the preselection its callback
// makes and the item list freed with the shell's allocator), opening files and the program
// registered for a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "vcl/dialogs.h"
#include "vcl/scripted_driver.h"
#include "win/shell.h"
#include "win/strings.h"

namespace fs = std::filesystem;

namespace {

// The browser's callback as the shared functions write it: preselect the folder passed in data.
int PreselectCallback(HWND hwnd, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED && data)
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

// Browses as the shared folder chooser does: flags 0x41, the callback, the path of the choice,
// the list freed with the shell's allocator.
struct Browse {
    std::string path;
    std::string displayName;
    bool chosen = false;
    bool hasPath = false;
};
Browse BrowseForFolder(HWND owner, const std::string& title, const std::string& initial)
{
    Browse result;
    IMalloc* malloc = nullptr;
    if (SHGetMalloc(&malloc) != S_OK)
        return result;
    std::u16string wideTitle = win::Utf8ToUtf16(title), wideInitial = win::Utf8ToUtf16(initial);
    char16_t name[MAX_PATH] = {};
    BROWSEINFOW info;
    info.hwndOwner = owner;
    info.lpszTitle = wideTitle.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.pszDisplayName = name;
    info.lpfn = PreselectCallback;
    info.lParam = initial.empty() ? 0 : reinterpret_cast<LPARAM>(wideInitial.c_str());
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    if (list) {
        result.chosen = true;
        char16_t path[MAX_PATH];
        result.hasPath = SHGetPathFromIDListW(list, path);
        result.path = win::Utf16ToUtf8(path);
        result.displayName = win::Utf16ToUtf8(name);
        malloc->Free(list);
    }
    malloc->Release();
    return result;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = UseScriptedDriver();
        blocks = win::ShellAllocatedBlocks();
    }
    void TearDown() override
    {
        EXPECT_EQ(win::ShellAllocatedBlocks(), blocks);
        win::SetShellAllocatorAvailable(true);
        win::SetShellHandler(nullptr);
        SetInteractionDriver(nullptr);
    }
    std::shared_ptr<TScriptedDriver> driver;
    int blocks = 0;
};

TEST_F(ShellTest, TheFolderBrowserAsksTheDriverWithThePreselectionAndGivesThePathChosen)
{
    String seenTitle, seenFolder;
    UINT seenFlags = 0;
    HWND seenOwner = nullptr;
    driver->AnswerDialog([&](TCommonDialog* d) {
        auto* browse = dynamic_cast<TBrowseForFolderDialog*>(d);
        if (!browse)
            return false;
        seenTitle = browse->Title();
        seenFolder = browse->Folder();
        seenFlags = browse->Flags;
        seenOwner = browse->OwnerWindow;
        browse->SetFolder("D:\\Eksport\\Trasy");
        return true;
    });
    HWND owner = Application->Handle();
    Browse b = BrowseForFolder(owner, "Wybierz ścieżkę", "D:\\Eksport");
    EXPECT_TRUE(b.chosen);
    EXPECT_TRUE(b.hasPath);
    EXPECT_EQ(b.path, "D:\\Eksport\\Trasy");
    EXPECT_EQ(b.displayName, "Trasy");
    EXPECT_EQ(seenTitle, "Wybierz ścieżkę");
    EXPECT_EQ(seenFolder, "D:\\Eksport");
    EXPECT_EQ(seenFlags, 0x41u);
    EXPECT_EQ(seenOwner, owner);
    auto shown = driver->Dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].className, "TBrowseForFolderDialog");
    EXPECT_EQ(shown[0].title, "Wybierz ścieżkę");
}

TEST_F(ShellTest, ACancelledOrVirtualChoiceGivesNoPath)
{
    // Nothing scripted: the user cancels; no preselection without an initial folder.
    Browse cancelled = BrowseForFolder(nullptr, "Folder", "");
    EXPECT_FALSE(cancelled.chosen);
    ASSERT_EQ(driver->Dialogs().size(), 1u);
    EXPECT_FALSE(driver->Dialogs()[0].answered);

    String preselected = "unset";
    driver->AnswerDialog([&](TCommonDialog* d) {
        auto* browse = static_cast<TBrowseForFolderDialog*>(d);
        preselected = browse->Folder();
        browse->SetFolder("Sieć");
        browse->FileSystemPath = false;
        return true;
    });
    Browse network = BrowseForFolder(nullptr, "Folder", "");
    EXPECT_EQ(preselected, "");
    EXPECT_TRUE(network.chosen);
    EXPECT_FALSE(network.hasPath);
    EXPECT_EQ(network.path, "");

    // Without anyone to ask (no browser installed) every browse is cancelled.
    win::FolderBrowser installed = win::SetFolderBrowser(nullptr);
    driver->AnswerDialog([](TCommonDialog*) { return true; });
    EXPECT_FALSE(BrowseForFolder(nullptr, "Folder", "").chosen);
    win::SetFolderBrowser(installed);
    EXPECT_EQ(driver->PendingSteps(), 1);
}

TEST_F(ShellTest, WithoutTheShellsAllocatorNothingIsAsked)
{
    win::SetShellAllocatorAvailable(false);
    IMalloc* malloc = reinterpret_cast<IMalloc*>(1);
    EXPECT_EQ(SHGetMalloc(&malloc), static_cast<HRESULT>(0x80004005));
    EXPECT_EQ(malloc, nullptr);
    EXPECT_FALSE(BrowseForFolder(nullptr, "Folder", "C:\\").chosen);
    EXPECT_TRUE(driver->Dialogs().empty());
    // The task allocator itself still works, and frees only its own blocks.
    void* block = CoTaskMemAlloc(10);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(win::ShellAllocatedBlocks(), blocks + 1);
    CoTaskMemFree(block);
    int stranger = 0;
    CoTaskMemFree(&stranger);
    EXPECT_EQ(win::ShellAllocatedBlocks(), blocks);
}

TEST_F(ShellTest, ShellOpenIsRecordedAndProgramsAreFoundByTheFilesExtension)
{
    auto shell = win::RecordShell();
    HINSTANCE r = ShellExecuteW(nullptr, u"open", u"C:\\Dokumenty\\plan.pdf", nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<INT_PTR>(r), 32);
    ShellExecuteW(GetDesktopWindow(), u"open", u"rundll32.exe", u"shell32.dll,OpenAs_RunDLL C:\\a.txt", nullptr,
                  SW_SHOWNORMAL);
    auto calls = shell->Executed();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, "open");
    EXPECT_EQ(calls[0].file, "C:\\Dokumenty\\plan.pdf");
    EXPECT_EQ(calls[0].parameters, "");
    EXPECT_EQ(calls[0].showCommand, SW_SHOWNORMAL);
    EXPECT_EQ(calls[1].owner, GetDesktopWindow());
    EXPECT_EQ(calls[1].parameters, "shell32.dll,OpenAs_RunDLL C:\\a.txt");

    fs::path dir = fs::temp_directory_path() / ("kyv-shell-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "test.pdf").close();
    std::u16string wideDir = win::Utf8ToUtf16(dir.string());
    char16_t program[MAX_PATH] = u"stale";
    EXPECT_EQ(reinterpret_cast<INT_PTR>(FindExecutableW(u"brak.pdf", wideDir.c_str(), program)), SE_ERR_FNF);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(FindExecutableW(u"test.pdf", wideDir.c_str(), program)), SE_ERR_NOASSOC);
    EXPECT_EQ(std::u16string(program), u"");
    shell->Associate("PDF", "C:\\Program Files\\Adobe\\AcroRd32.exe");
    EXPECT_GT(reinterpret_cast<INT_PTR>(FindExecutableW(u"test.pdf", wideDir.c_str(), program)), 32);
    EXPECT_EQ(win::Utf16ToUtf8(program), "C:\\Program Files\\Adobe\\AcroRd32.exe");
    fs::remove_all(dir);
}

}  // namespace
