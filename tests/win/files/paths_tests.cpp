// The path mapping every file function stands on.
#include <unistd.h>

#include "files_support.h"

namespace files_test {
namespace {

class PathMapping : public DriveFixture {};

TEST_F(PathMapping, MapsDrivesSeparatorsAndDotsInText)
{
    const std::string d = temp.Path().string();
    struct Case {
        std::string windows;
        std::string native;
    } cases[] = {
        {"C:\\Windows\\win.ini", "/Windows/win.ini"},
        {"c:/Windows", "/Windows"},
        {"C:", "/"},
        {"D:\\Logs\\ConnErr.log", d + "/Logs/ConnErr.log"},
        {"d:", d},
        {"D:\\", d},
        // Windows folds ".." in the text, also over folders that do not exist, and never above
        // the root of the drive.
        {"D:\\brak\\..\\Logs\\.\\a.txt", d + "/Logs/a.txt"},
        {"D:\\..\\..\\a.txt", d + "/a.txt"},
        {"\\\\?\\D:\\a.txt", d + "/a.txt"},
        {"\\tmp\\\\x", "/tmp/x"},
        {"Logs\\ConnErr.log", "Logs/ConnErr.log"},
        {"a\\..\\..\\b", "../b"},
        {"a\\..", "."},
        {"/tmp/a/", "/tmp/a/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::MapSeparators(c.windows), c.native) << c.windows;
}

TEST_F(PathMapping, MatchesExistingNamesWithoutRegardToCase)
{
    fs::create_directories(temp.Path() / "Logs" / "Zażółć");
    WriteNative(Native("Logs/ConnErr.log"), "x");
    const std::string d = temp.Path().string();

    EXPECT_EQ(win::NativePath("D:\\LOGS\\connerr.LOG"), d + "/Logs/ConnErr.log");
    EXPECT_EQ(win::NativePath("D:\\logs\\ZAŻÓŁĆ"), d + "/Logs/Zażółć");
    // What matches nothing is kept as spelled, from the first missing part on.
    EXPECT_EQ(win::NativePath("D:\\logs\\Nowy\\Plik.TXT"), d + "/Logs/Nowy/Plik.TXT");
    EXPECT_EQ(win::NativePath("D:\\brak\\logs"), d + "/brak/logs");
}

TEST_F(PathMapping, MatchesRelativePathsAgainstTheCurrentFolder)
{
    fs::create_directories(temp.Path() / "Vorne" / "Skrivos");
    char old[4096];
    ASSERT_TRUE(::getcwd(old, sizeof old));
    ASSERT_EQ(::chdir(temp.Path().c_str()), 0);
    std::string mapped = win::NativePath("vorne\\SKRIVOS\\SYS_Q.xml");
    ASSERT_EQ(::chdir(old), 0);
    EXPECT_EQ(mapped, "Vorne/Skrivos/SYS_Q.xml");
}

TEST_F(PathMapping, AnswersTheErrorOfAnUnreachableVolume)
{
    win::SetNetworkShare("serwer", "dane", temp.Path().string());
    win::SetDriveState('E', win::DriveState::NotReady);
    win::SetDriveState('Q', win::DriveState::Missing);
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {
        {"\\\\nieznany\\dane\\a.txt", ERROR_BAD_NETPATH},
        {"\\\\SERWER\\inne\\a.txt", ERROR_BAD_NET_NAME},
        {"\\\\serwer", ERROR_BAD_PATHNAME},
        {"\\\\serwer\\", ERROR_BAD_PATHNAME},
        {"\\\\", ERROR_BAD_PATHNAME},
        {"E:\\a.txt", ERROR_NOT_READY},
        {"e:", ERROR_NOT_READY},
        {"Q:\\sama_literka\\", ERROR_PATH_NOT_FOUND},
        {"\\\\.\\pipe\\x", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        win::ResolvedPath r = win::ResolvePath(c.path);
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_EQ(r.native, "") << c.path;
        EXPECT_EQ(win::NativePath(c.path), "") << c.path;
    }
}

TEST_F(PathMapping, ReachesAShareThatWasGivenAFolder)
{
    win::SetNetworkShare("Serwer", "Dane", temp.Path().string());
    const std::string d = temp.Path().string();
    EXPECT_EQ(win::ResolvePath("\\\\serwer\\dane\\Raporty\\a.pdf").native, d + "/Raporty/a.pdf");
    EXPECT_EQ(win::ResolvePath("\\\\?\\UNC\\serwer\\dane\\a.pdf").native, d + "/a.pdf");
    win::ResolvedPath bare = win::ResolvePath("\\\\serwer\\dane");
    EXPECT_TRUE(bare.bareShare);
    EXPECT_TRUE(bare.root);
    EXPECT_FALSE(win::ResolvePath("\\\\serwer\\dane\\").bareShare);
}

TEST_F(PathMapping, ResetForgetsDrivesAndShares)
{
    win::SetNetworkShare("serwer", "dane", "/tmp");
    win::SetDriveState('C', win::DriveState::NotReady);
    win::ResetPathMappings();
    EXPECT_EQ(win::MapSeparators("D:\\a"), "/a");
    EXPECT_EQ(win::ResolvePath("C:\\a").error, 0u);
    EXPECT_EQ(win::ResolvePath("\\\\serwer\\dane\\a").error, ERROR_BAD_NETPATH);
}

TEST_F(PathMapping, FullPathNameKeepsWindowsFormForDrivesAndShares)
{
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    std::string here = cwd;
    struct Case {
        std::string path;
        std::string full;
    } cases[] = {
        {"c:\\a\\..\\b\\.\\c.txt", "C:\\b\\c.txt"},
        {"C:", "C:\\"},
        {"C:\\a\\", "C:\\a\\"},
        {"\\\\srv\\share\\a\\..\\b", "\\\\srv\\share\\b"},
        {"/tmp/a/../b/", "/tmp/b/"},
        {"x\\y.txt", here + "/x/y.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::FullPathName(c.path), c.full) << c.path;
}

TEST(FoldName, FoldsPolishAndLatin1Capitals)
{
    EXPECT_EQ(win::FoldName(u"ĄĆĘŁŃÓŚŹŻ ABC Äß"), u"ąćęłńóśźż abc äß");
    EXPECT_EQ(win::FoldName(u"ąćęłńóśźż"), u"ąćęłńóśźż");
}

}  // namespace
}  // namespace files_test
