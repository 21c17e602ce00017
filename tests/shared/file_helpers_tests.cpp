// Folder availability, the folder browser and the test for an old Adobe Reader as the PDF program.
#include <filesystem>

#include "services_fixture.h"
#include "win/errors.h"
#include "win/paths.h"
#include "win/shell.h"

namespace {

using sharedtest::ServicesTest;

class FolderTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        std::filesystem::create_directories(host->File("Dane/Archiwum"));
        host->Write("plik.txt", "x");
        win::SetDriveRoot('Q', host->Path());
        win::SetNetworkShare("serwer", "dane", host->File("Dane"));
    }
    void TearDown() override
    {
        win::ResetPathMappings();
        win::SetShellAllocatorAvailable(true);
        ServicesTest::TearDown();
    }
};

TEST_F(FolderTest, IsDirectoryAvailableAnswersForFoldersOnDrivesSharesAndNativePaths)
{
    win::SetDriveState('R', win::DriveState::NotReady);
    win::SetDriveState('S', win::DriveState::Missing);
    struct Case {
        String path;
        bool available;
    };
    const Case cases[] = {
        {host->File("Dane"), true},
        {host->File("Brak"), false},
        {host->File("plik.txt"), false},  // a file is no folder
        {"Q:\\Dane\\Archiwum", true},
        {"q:\\dane\\archiwum\\", true},
        {"Q:\\Brak", false},
        {"R:\\Dane", false},  // drive not ready
        {"S:\\Dane", false},  // no such drive
        {"\\\\serwer\\dane\\Archiwum", true},
        {"\\\\serwer\\inne\\Archiwum", false},  // unknown share
        {"\\\\nikt\\dane", false},              // unknown server
        {"", false},
        {"Q", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDirectoryAvailable(c.path), c.available) << c.path;
}

TEST_F(FolderTest, IsDirectoryAvailableProbesTheDriveOfADrivePathButNotAShare)
{
    ASSERT_TRUE(IsDirectoryAvailable("Q:\\Dane"));
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);  // left by the probe of "Q:\sama_literka\"
    ASSERT_TRUE(IsDirectoryAvailable("\\\\serwer\\dane\\Archiwum"));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

TEST_F(FolderTest, AnEarlierFailureOfTheThreadDoesNotMakeAFolderUnavailable)
{
    for (DWORD stale : {ERROR_BAD_NET_NAME, ERROR_BAD_NETPATH, ERROR_BAD_PATHNAME, ERROR_NOT_READY, ERROR_INVALID_DRIVE}) {
        SetLastError(stale);
        EXPECT_TRUE(IsDirectoryAvailable("\\\\serwer\\dane\\Archiwum")) << stale;
        SetLastError(stale);
        EXPECT_TRUE(IsDirectoryAvailable(host->File("Dane"))) << stale;
    }
}

// What the folder browser showed to the user.
struct BrowseSeen {
    String title;
    String preselected;
    UINT flags = 0;
    HWND owner = nullptr;
};

TScriptedDriver::DialogAnswer Choose(BrowseSeen& seen, const String& folder, bool chosen = true, bool fileSystem = true)
{
    return [&seen, folder, chosen, fileSystem](TCommonDialog* dialog) {
        auto* browser = dynamic_cast<TBrowseForFolderDialog*>(dialog);
        if (!browser)
            return false;
        seen.title = browser->Title();
        seen.preselected = browser->Folder();
        seen.flags = browser->Flags;
        seen.owner = browser->OwnerWindow;
        browser->SetFolder(folder);
        browser->FileSystemPath = fileSystem;
        return chosen;
    };
}

class BrowseForFolderTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        owner.reset(New<TForm>(nullptr));
    }
    void TearDown() override
    {
        owner.reset();
        FolderTest::TearDown();
    }
    TOwned<TForm> owner;
};

TEST_F(BrowseForFolderTest, ShowsTheBrowserWithItsOwnerTitleAndFlagsAndAnswersTheChoice)
{
    BrowseSeen seen;
    driver->AnswerDialog(Choose(seen, "Q:\\Dane\\Archiwum"));
    EXPECT_EQ(BrowseForFolder(owner->Handle(), "Wybierz ścieżkę", ""), "Q:\\Dane\\Archiwum");
    EXPECT_EQ(seen.title, "Wybierz ścieżkę");
    EXPECT_EQ(seen.flags, 0x41u);
    EXPECT_EQ(seen.owner, owner->Handle());
    EXPECT_EQ(seen.preselected, "");
    auto dialogs = driver->Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].className, "TBrowseForFolderDialog");
    EXPECT_EQ(win::ShellAllocatedBlocks(), 0);  // the item list went back to the shell's allocator
}

TEST_F(BrowseForFolderTest, PreselectsTheInitialFolderOnlyWhenItIsAvailable)
{
    struct Case {
        String initial;
        String preselected;
    };
    const Case cases[] = {
        {"Q:\\Dane", "Q:\\Dane"},
        {"\\\\serwer\\dane\\Archiwum", "\\\\serwer\\dane\\Archiwum"},
        {"Q:\\Brak", ""},
        {"\\\\serwer\\inne", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        BrowseSeen seen;
        driver->AnswerDialog(Choose(seen, "Q:\\Dane"));
        EXPECT_EQ(BrowseForFolder(owner->Handle(), "Folder", c.initial), "Q:\\Dane") << c.initial;
        EXPECT_EQ(seen.preselected, c.preselected) << c.initial;
    }
    EXPECT_EQ(win::ShellAllocatedBlocks(), 0);
}

TEST_F(BrowseForFolderTest, AnswersEmptyWhenCancelledOrTheChoiceIsNoFileSystemFolder)
{
    BrowseSeen seen;
    driver->AnswerDialog(Choose(seen, "Q:\\Dane", false));
    EXPECT_EQ(BrowseForFolder(owner->Handle(), "Folder", "Q:\\Dane"), "");
    driver->AnswerDialog(Choose(seen, "Sieć", true, false));
    EXPECT_EQ(BrowseForFolder(owner->Handle(), "Folder", ""), "");
    EXPECT_EQ(BrowseForFolder(nullptr, "Folder", ""), "");  // nothing scripted: the user cancels
    EXPECT_EQ(driver->Dialogs().size(), 3u);
    EXPECT_EQ(win::ShellAllocatedBlocks(), 0);
}

TEST_F(BrowseForFolderTest, WithoutTheShellsAllocatorNoBrowserOpens)
{
    win::SetShellAllocatorAvailable(false);
    BrowseSeen seen;
    driver->AnswerDialog(Choose(seen, "Q:\\Dane"));
    EXPECT_EQ(BrowseForFolder(owner->Handle(), "Folder", ""), "");
    EXPECT_TRUE(driver->Dialogs().empty());
}

class LegacyReaderTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        shell = win::RecordShell();
    }
    void TearDown() override
    {
        win::SetShellHandler(nullptr);
        ServicesTest::TearDown();
    }
    std::shared_ptr<win::ShellRecorder> shell;
};

TEST_F(LegacyReaderTest, TrueOnlyForAdobeReaderOfVersionTenOrOlder)
{
    struct Case {
        const char* program;  // "" for no program registered
        bool legacy;
    };
    const Case cases[] = {
        {"fx_reader9.dll", true},   // the product name compares without regard to case
        {"fx_reader10.dll", true},
        {"fx_reader11.dll", false},
        {"fx_acrobat.dll", false},
        {"fx_reader_badversion.dll", false},
        {"fx_noblock.dll", false},  // no version block
        {"brak.exe", false},        // registered, but not there
        {"", false},
    };
    for (const Case& c : cases) {
        shell = win::RecordShell();
        if (*c.program)
            shell->Associate(".pdf", String(VERSION_FIXTURES) + c.program);
        EXPECT_EQ(IsLegacyAdobeReaderDefault(), c.legacy) << c.program;
    }
    EXPECT_TRUE(driver->Boxes().empty());
}

TEST_F(LegacyReaderTest, MakesAnEmptyTestFileOnlyWhenThereIsNone)
{
    ASSERT_FALSE(host->Exists("test.pdf"));
    shell->Associate(".pdf", String(VERSION_FIXTURES) + "fx_reader10.dll");
    EXPECT_TRUE(IsLegacyAdobeReaderDefault());
    ASSERT_TRUE(host->Exists("test.pdf"));
    EXPECT_EQ(host->Read("test.pdf"), "");
    host->Write("test.pdf", "%PDF-1.4");
    EXPECT_TRUE(IsLegacyAdobeReaderDefault());
    EXPECT_EQ(host->Read("test.pdf"), "%PDF-1.4");
}

TEST_F(LegacyReaderTest, FalseWhenTheTestFileCannotBeMade)
{
    shell->Associate(".pdf", String(VERSION_FIXTURES) + "fx_reader10.dll");
    std::filesystem::create_directories(host->File("test.pdf"));  // a folder where the file would be
    EXPECT_FALSE(IsLegacyAdobeReaderDefault());
}

}  // namespace
