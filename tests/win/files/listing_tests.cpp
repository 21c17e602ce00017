// Folder listings and Windows' wildcard rules.
#include <vector>

#include "files_support.h"

namespace files_test {
namespace {

TEST(MatchFilePattern, FollowsWindowsWildcardRules)
{
    struct Case {
        std::u16string pattern;
        std::u16string name;
        bool matches;
    } cases[] = {
        {u"*", u"anything.at.all", true},
        {u"*", u".", true},
        {u"*.*", u"noext", true},  // "*.*" is every name, with a dot or not
        {u"*.*", u"a.b.c", true},
        {u"*.txt", u"Raport.TXT", true},
        {u"*.txt", u"a.b.txt", true},
        {u"*.txt", u"x.txtx", false},
        {u"*.txt", u"txt", false},
        {u"*.", u"noext", true},  // "*." is every name without an extension
        {u"*.", u"a.b", false},
        {u"?", u"a", true},
        {u"?", u"ab", false},
        {u"a?", u"a", true},  // "?" also matches nothing at the end of a name...
        {u"a??", u"ab", true},
        {u"raport?.txt", u"raport.txt", true},  // ... or before its dot
        {u"raport?.txt", u"raport2.txt", true},
        {u"raport?.txt", u"raport22.txt", false},
        {u"a?c", u"a.c", false},  // but never matches the dot itself
        {u"a*c", u"a.b.c", true},
        {u"*a*", u"bab", true},
        {u"*a*", u"bbb", false},
        {u"ZAŻÓŁĆ*", u"zażółć gęślą", true},
        {u"Dokument.PDF", u"dokument.pdf", true},
        {u"dokument.pdf", u"dokument.pdfx", false},
        {u"*1.*", u"rap1.txt", true},
        {u"*.t?t", u"a.txt", true},
        {u"*.t?t", u"a.tt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::MatchFilePattern(c.pattern, c.name), c.matches)
            << win::Utf16ToUtf8(c.pattern) << " ~ " << win::Utf16ToUtf8(c.name);
}

TEST(MatchFilePattern, ManyStarsStayCheap)
{
    std::u16string name(200, u'a');
    EXPECT_FALSE(win::MatchFilePattern(u"*a*a*a*a*a*a*a*a*a*a*a*a*b", name));
}

class Listing : public DriveFixture {
protected:
    void SetUp() override
    {
        DriveFixture::SetUp();
        fs::create_directories(temp.Path() / "Folder" / "Sub");
        for (const char* name : {"Raport.TXT", "raport2.txt", "a.b.txt", "noext", "x.txtx", "Zażółć.pdf"})
            WriteNative(Native(std::string("Folder/") + name), name);
    }

    // Every name a pattern lists, in the order listed.
    std::vector<std::string> List(const std::u16string& pattern, DWORD* error = nullptr)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW(pattern.c_str(), &data);
        if (h == INVALID_HANDLE_VALUE) {
            if (error)
                *error = GetLastError();
            return names;
        }
        do
            names.push_back(win::Utf16ToUtf8(data.cFileName));
        while (FindNextFileW(h, &data));
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        return names;
    }

    using Names = std::vector<std::string>;
};

TEST_F(Listing, ListsMatchingNamesInNameOrder)
{
    EXPECT_EQ(List(D("Folder\\*")),
              (Names{".", "..", "a.b.txt", "noext", "Raport.TXT", "raport2.txt", "Sub", "x.txtx", "Zażółć.pdf"}));
    EXPECT_EQ(List(D("folder\\*.TXT")), (Names{"a.b.txt", "Raport.TXT", "raport2.txt"}));
    EXPECT_EQ(List(D("FOLDER\\raport?.txt")), (Names{"Raport.TXT", "raport2.txt"}));
    EXPECT_EQ(List(D("Folder\\*.")), (Names{".", "..", "noext", "Sub"}));
    EXPECT_EQ(List(D("Folder\\zażółć.PDF")), (Names{"Zażółć.pdf"}));
    EXPECT_EQ(List(D("Folder\\sub")), (Names{"Sub"}));
}

TEST_F(Listing, TheRootOfADriveHasNoDotEntries)
{
    EXPECT_EQ(List(u"D:\\*"), (Names{"Folder"}));
    EXPECT_EQ(List(u"D:*"), (Names{"Folder"}));
    win::SetNetworkShare("serwer", "dane", temp.Path().string());
    EXPECT_EQ(List(u"\\\\serwer\\dane\\*"), (Names{"Folder"}));
    EXPECT_EQ(List(u"\\\\serwer\\dane\\Folder\\*.pdf"), (Names{"Zażółć.pdf"}));
}

TEST_F(Listing, FindDataDescribesEachEntry)
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(D("Folder\\raport2.txt").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(data.nFileSizeLow, 11u);
    EXPECT_EQ(data.cAlternateFileName[0], 0);
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    ASSERT_TRUE(GetFileAttributesExW(D("Folder\\raport2.txt").c_str(), GetFileExInfoStandard, &attributes));
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, attributes.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, attributes.ftLastWriteTime.dwHighDateTime);
    FindClose(h);

    h = FindFirstFileW(D("Folder\\Sub").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(data.nFileSizeLow, 0u);
    FindClose(h);
}

TEST_F(Listing, FailuresTellNoMatchFromNoFolder)
{
    DWORD error = 0;
    EXPECT_TRUE(List(D("Folder\\*.doc"), &error).empty());
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(List(D("Brak\\*"), &error).empty());
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(List(D("Folder\\"), &error).empty());
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(List(D("Fol*\\*"), &error).empty());
    EXPECT_EQ(error, ERROR_INVALID_NAME);
    EXPECT_TRUE(List(u"\\\\serwer\\dane\\*", &error).empty());
    EXPECT_EQ(error, ERROR_BAD_NETPATH);
}

TEST_F(Listing, ASearchHandleIsOnlyForSearching)
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(D("Folder\\*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buf[1];
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Listing, TheListingIsTakenWhenTheSearchStarts)
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(D("Folder\\*.txt").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    fs::remove(Native("Folder/raport2.txt"));
    WriteNative(Native("Folder/new.txt"), "");
    Names names{win::Utf16ToUtf8(data.cFileName)};
    while (FindNextFileW(h, &data))
        names.push_back(win::Utf16ToUtf8(data.cFileName));
    FindClose(h);
    EXPECT_EQ(names, (Names{"a.b.txt", "Raport.TXT", "raport2.txt"}));
}

}  // namespace
}  // namespace files_test
