// Attributes, open files, share modes, times, copying, moving, folders and _wfopen.
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "files_support.h"
#include "win/sync.h"

namespace files_test {
namespace {

class Files : public DriveFixture {
protected:
    HANDLE Open(const std::string& relative, DWORD access, DWORD share = FILE_SHARE_READ,
                DWORD disposition = OPEN_EXISTING, DWORD flags = 0)
    {
        return CreateFileW(D(relative).c_str(), access, share, nullptr, disposition, flags, nullptr);
    }

    std::string ReadAll(HANDLE h)
    {
        std::string out;
        char buf[7];  // small on purpose: several reads
        DWORD n = 0;
        while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
            out.append(buf, n);
        return out;
    }
};

// ---- attributes ----

TEST_F(Files, AttributesOfFilesFoldersAndReadOnlyFiles)
{
    WriteNative(Native("a.txt"), "abc");
    WriteNative(Native("ro.txt"), "abc");
    MakeReadOnly(Native("ro.txt"));
    fs::create_directory(temp.Path() / "Sub");

    EXPECT_EQ(GetFileAttributesW(D("A.TXT").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(D("ro.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributesW(D("sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(u"D:\\"), FILE_ATTRIBUTE_DIRECTORY);

    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(D("a.txt").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
}

TEST_F(Files, MissingFileAndMissingFolderAreToldApart)
{
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(D("brak.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(D("brak\\a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    WriteNative(Native("plik"), "");
    EXPECT_EQ(GetFileAttributesW(D("plik\\a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(u""), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// A folder test reads the last error an earlier probe left; a successful test must not reset it.
TEST_F(Files, SuccessLeavesTheLastErrorAsItWas)
{
    SetLastError(ERROR_NOT_READY);
    EXPECT_NE(GetFileAttributesW(u"D:\\"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
}

TEST_F(Files, UnreachableVolumesFailEveryFunctionWithTheirError)
{
    win::SetNetworkShare("serwer", "dane", temp.Path().string());
    win::SetDriveState('E', win::DriveState::NotReady);
    win::SetDriveState('Q', win::DriveState::Missing);
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {
        {"\\\\nieznany\\dane\\a.txt", ERROR_BAD_NETPATH},
        {"\\\\serwer\\inne\\a.txt", ERROR_BAD_NET_NAME},
        {"\\\\serwer", ERROR_BAD_PATHNAME},
        {"E:\\a.txt", ERROR_NOT_READY},
        {"Q:\\a.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        std::u16string p = W(c.path);
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(p.c_str()), INVALID_FILE_ATTRIBUTES) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        SetLastError(0);
        EXPECT_EQ(CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        SetLastError(0);
        EXPECT_FALSE(CreateDirectoryW(p.c_str(), nullptr));
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        SetLastError(0);
        errno = 0;
        EXPECT_EQ(_wfopen(p.c_str(), u"ab"), nullptr);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}

TEST_F(Files, AShareIsReachedThroughAFolderOnIt)
{
    win::SetNetworkShare("serwer", "dane", temp.Path().string());
    WriteNative(Native("a.txt"), "x");
    EXPECT_EQ(GetFileAttributesW(u"\\\\serwer\\dane\\A.txt"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(u"\\\\serwer\\dane\\"), FILE_ATTRIBUTE_DIRECTORY);
    // The bare share name is refused, as Windows documents.
    EXPECT_EQ(GetFileAttributesW(u"\\\\serwer\\dane"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH);
}

TEST_F(Files, NamesWithCharactersWindowsRefuses)
{
    for (const char* name : {"a?b.txt", "a*b.txt", "a<b", "a>b", "a|b", "a\"b", "a:b"}) {
        SetLastError(0);
        EXPECT_EQ(Open(name, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE) << name;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << name;
    }
    EXPECT_TRUE(fs::is_empty(temp.Path()));
}

TEST_F(Files, SetFileAttributesTurnsReadOnlyOnAndOff)
{
    WriteNative(Native("a.txt"), "abc");
    ASSERT_TRUE(SetFileAttributesW(D("a.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(D("a.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Open("a.txt", GENERIC_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(SetFileAttributesW(D("a.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    HANDLE h = Open("a.txt", GENERIC_WRITE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

// ---- opening ----

TEST_F(Files, CreationDispositions)
{
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD lastError;  // after the call
        std::string content;  // afterwards; "-" when no file
    } cases[] = {
        {CREATE_NEW, false, true, 0, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "abc"},
        {CREATE_ALWAYS, false, true, 0, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {OPEN_EXISTING, true, true, 0, "abc"},
        {OPEN_ALWAYS, false, true, 0, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "abc"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {TRUNCATE_EXISTING, true, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "disposition " << c.disposition << (c.exists ? " existing" : " missing"));
        for (auto& e : fs::directory_iterator(temp.Path()))
            fs::remove(e.path());
        if (c.exists)
            WriteNative(Native("f.txt"), "abc");
        SetLastError(0);
        HANDLE h = Open("F.TXT", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.lastError);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        int files = 0;
        for (auto& e : fs::directory_iterator(temp.Path())) {
            ++files;
            EXPECT_EQ(ReadNative(e.path().string()), c.content);
        }
        EXPECT_EQ(files, c.content == "-" ? 0 : 1);
    }
}

TEST_F(Files, CreateNewKeepsTheSpellingOfTheName)
{
    HANDLE h = Open("Nowy Plik.TXT", GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(fs::exists(Native("Nowy Plik.TXT")));
}

TEST_F(Files, FoldersOpenOnlyWithBackupSemantics)
{
    fs::create_directory(temp.Path() / "Sub");
    EXPECT_EQ(Open("Sub", GENERIC_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE h = Open("Sub", FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME when;
    when.dwLowDateTime = 0x696BA480;
    when.dwHighDateTime = 0x01DA6F06;
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
    char buf[4];
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    CloseHandle(h);
    struct stat st;
    ASSERT_EQ(::stat(Native("Sub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1709647629);
}

TEST_F(Files, TruncateExistingNeedsWriteAccess)
{
    WriteNative(Native("a.txt"), "abc");
    EXPECT_EQ(Open("a.txt", GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Open("a.txt", GENERIC_READ, 0, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ReadNative(Native("a.txt")), "abc");
}

// ---- reading, writing, the file pointer ----

TEST_F(Files, WritesReadsAndMovesThePointer)
{
    HANDLE h = Open("a.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "Hello, world", 12, &n, nullptr));
    EXPECT_EQ(n, 12u);

    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_EQ(ReadAll(h), "Hello, world");
    // At the end a read succeeds with nothing.
    char buf[4];
    n = 99;
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);

    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 7u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_CURRENT), 9u);
    EXPECT_EQ(ReadAll(h), "rld");

    // Before the start: refused, and the pointer stays where it was.
    SetFilePointer(h, 3, nullptr, FILE_BEGIN);
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 3u);

    // Past the end and writing there fills the gap with zeros.
    LONG high = 0;
    EXPECT_EQ(SetFilePointer(h, 20, &high, FILE_BEGIN), 20u);
    EXPECT_EQ(high, 0);
    ASSERT_TRUE(WriteFile(h, "!", 1, &n, nullptr));
    DWORD sizeHigh = 7;
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 21u);
    EXPECT_EQ(sizeHigh, 0u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(h);
    std::string content = ReadNative(Native("a.bin"));
    EXPECT_EQ(content, std::string("Hello, world") + std::string(8, '\0') + "!");
}

TEST_F(Files, SixtyFourBitPositions)
{
    HANDLE h = Open("big.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A 32-bit answer cannot tell 4 GiB + 16, so a call without the high half is refused.
    EXPECT_EQ(SetFilePointer(h, 0x7FFFFFFF, nullptr, FILE_BEGIN), 0x7FFFFFFFu);
    EXPECT_EQ(SetFilePointer(h, 0x7FFFFFFF, nullptr, FILE_CURRENT), 0xFFFFFFFEu);
    EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    LARGE_INTEGER zero, at;
    ASSERT_TRUE(SetFilePointerEx(h, zero, &at, FILE_CURRENT));
    EXPECT_EQ(at.QuadPart, 0x100000010LL);
    // Truncate back so the sparse file never takes room.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 0);
    CloseHandle(h);
}

TEST_F(Files, OverlappedOffsetsReadAndWriteInPlace)
{
    WriteNative(Native("a.txt"), "0123456789");
    HANDLE h = Open("a.txt", GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    OVERLAPPED at;
    at.Offset = 4;
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "xy", 2, &n, &at));
    at.Offset = 3;
    char buf[4] = {};
    ASSERT_TRUE(ReadFile(h, buf, 4, &n, &at));
    EXPECT_EQ(std::string(buf, n), "3xy6");
    OVERLAPPED end;
    end.Offset = end.OffsetHigh = 0xFFFFFFFF;
    ASSERT_TRUE(WriteFile(h, "!", 1, &n, &end));
    CloseHandle(h);
    EXPECT_EQ(ReadNative(Native("a.txt")), "0123xy6789!");
}

TEST_F(Files, AccessDecidesWhatAHandleMayDo)
{
    WriteNative(Native("a.txt"), "abc");
    HANDLE reader = Open("a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    HANDLE writer = Open("a.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    char buf[3];
    EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(ReadFile(writer, buf, 3, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetFileTime(reader, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(reader);
    CloseHandle(writer);
}

TEST_F(Files, AppendDataAloneWritesAtTheEnd)
{
    WriteNative(Native("log.txt"), "one\n");
    for (const char* line : {"two\n", "three\n"}) {
        HANDLE h = Open("log.txt", FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        SetFilePointer(h, 0, nullptr, FILE_BEGIN);
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(h, line, static_cast<DWORD>(std::strlen(line)), &n, nullptr));
        CloseHandle(h);
    }
    EXPECT_EQ(ReadNative(Native("log.txt")), "one\ntwo\nthree\n");
}

TEST_F(Files, HandlesAreKernelObjectsOfTheirOwnKind)
{
    WriteNative(Native("a.txt"), "abc");
    HANDLE h = Open("a.txt", GENERIC_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    char buf[1];
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, DeleteOnCloseRemovesTheFile)
{
    HANDLE h = Open("tmp.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(fs::exists(Native("tmp.txt")));
    CloseHandle(h);
    EXPECT_FALSE(fs::exists(Native("tmp.txt")));
}

// ---- share modes ----

TEST_F(Files, ShareModesBetweenHandles)
{
    WriteNative(Native("a.txt"), "abc");
    const DWORD R = GENERIC_READ, Wr = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
    const DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    } cases[] = {
        {R, 0, R, SRW, false},      // the first shares nothing
        {R, SR, R, SR, true},
        {R, SR, Wr, SRW, false},    // the first does not share writing
        {R, SRW, Wr, SW, false},    // the second must share the first's reading
        {R, SRW, Wr, SRW, true},
        {Wr, SR, R, SR, false},     // the second must share the first's writing
        {Wr, SR, R, SW | SR, true},
        {RW, SRW, RW, SRW, true},
        {0, 0, RW, 0, true},        // an open for attributes only conflicts with nothing
        {RW, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.firstAccess << "/" << c.firstShare << " then "
                                          << c.secondAccess << "/" << c.secondShare);
        HANDLE first = Open("a.txt", c.firstAccess, c.firstShare);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        SetLastError(0);
        HANDLE second = Open("A.TXT", c.secondAccess, c.secondShare);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
        if (second != INVALID_HANDLE_VALUE)
            CloseHandle(second);
        else
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        CloseHandle(first);
    }
    // Closing releases the file.
    HANDLE again = Open("a.txt", RW, 0);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

TEST_F(Files, AnOpenFileWithoutShareDeleteCannotBeDeletedOrMoved)
{
    WriteNative(Native("a.txt"), "abc");
    HANDLE h = Open("a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileW(D("a.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileW(D("a.txt").c_str(), D("b.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(h);

    h = Open("a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(MoveFileW(D("a.txt").c_str(), D("b.txt").c_str()));
    EXPECT_TRUE(DeleteFileW(D("b.txt").c_str()));
    CloseHandle(h);
    EXPECT_FALSE(fs::exists(Native("b.txt")));
}

TEST_F(Files, RuntimeStreamsRespectTheSharesOfOpenHandles)
{
    WriteNative(Native("debug.log"), "");
    HANDLE locked = Open("debug.log", GENERIC_WRITE, 0);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    errno = 0;
    EXPECT_EQ(_wfopen(D("debug.log").c_str(), u"ab"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(locked);

    HANDLE reader = Open("debug.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    std::FILE* f = _wfopen(D("debug.log").c_str(), u"ab");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    CloseHandle(reader);
}

// ---- read-only files ----

TEST_F(Files, ReadOnlyFilesRefuseChangesEvenToRoot)
{
    WriteNative(Native("ro.txt"), "abc");
    MakeReadOnly(Native("ro.txt"));
    WriteNative(Native("src.txt"), "new");
    for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        EXPECT_EQ(Open("ro.txt", GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_FALSE(DeleteFileW(D("ro.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(CopyFileW(D("src.txt").c_str(), D("ro.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileExW(D("src.txt").c_str(), D("ro.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    errno = 0;
    EXPECT_EQ(_wfopen(D("ro.txt").c_str(), u"ab"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(ReadNative(Native("ro.txt")), "abc");

    HANDLE reader = Open("ro.txt", GENERIC_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadAll(reader), "abc");
    CloseHandle(reader);
    // Renaming a read-only file is allowed, as on Windows.
    EXPECT_TRUE(MoveFileW(D("ro.txt").c_str(), D("ro2.txt").c_str()));
}

// ---- times ----

TEST_F(Files, FileTimesAreUtcHundredsOfNanosecondsSince1601)
{
    const std::int64_t expected = 133541212290000000LL;  // 2024-03-05 14:07:09 UTC
    FILETIME when;
    when.dwLowDateTime = static_cast<DWORD>(expected & 0xFFFFFFFF);
    when.dwHighDateTime = static_cast<DWORD>(expected >> 32);
    EXPECT_EQ(win::UnixNsFromFileTime(when), 1709647629LL * 1000000000LL);
    FILETIME back = win::FileTimeFromUnixNs(1709647629LL * 1000000000LL);
    EXPECT_EQ(back.dwLowDateTime, when.dwLowDateTime);
    EXPECT_EQ(back.dwHighDateTime, when.dwHighDateTime);

    WriteNative(Native("a.txt"), "abc");
    HANDLE h = Open("a.txt", FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
    FILETIME creation, access, write;
    ASSERT_TRUE(GetFileTime(h, &creation, &access, &write));
    CloseHandle(h);
    EXPECT_EQ(write.dwLowDateTime, when.dwLowDateTime);
    EXPECT_EQ(write.dwHighDateTime, when.dwHighDateTime);

    struct stat st;
    ASSERT_EQ(::stat(Native("a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1709647629);
    EXPECT_EQ(st.st_mtim.tv_nsec, 0);

    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(D("a.txt").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, when.dwLowDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, when.dwHighDateTime);
}

TEST_F(Files, SetFileTimeLeavesNullAndZeroTimesAlone)
{
    WriteNative(Native("a.txt"), "abc");
    HANDLE h = Open("a.txt", GENERIC_WRITE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME before;
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &before));
    FILETIME access = win::FileTimeFromUnixNs(1000000000LL * 1000000000LL);  // 2001-09-09
    FILETIME zero;
    ASSERT_TRUE(SetFileTime(h, nullptr, &access, &zero));
    FILETIME gotAccess, gotWrite;
    ASSERT_TRUE(GetFileTime(h, nullptr, &gotAccess, &gotWrite));
    CloseHandle(h);
    EXPECT_EQ(gotWrite.dwLowDateTime, before.dwLowDateTime);
    EXPECT_EQ(gotWrite.dwHighDateTime, before.dwHighDateTime);
    EXPECT_EQ(win::UnixNsFromFileTime(gotAccess), 1000000000LL * 1000000000LL);
}

// ---- by name: delete, copy, move, folders ----

TEST_F(Files, DeleteFile)
{
    WriteNative(Native("a.txt"), "abc");
    fs::create_directory(temp.Path() / "Sub");
    EXPECT_TRUE(DeleteFileW(D("A.txt").c_str()));
    EXPECT_FALSE(fs::exists(Native("a.txt")));
    EXPECT_FALSE(DeleteFileW(D("a.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileW(D("brak\\a.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(DeleteFileW(D("Sub").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, CopyFileKeepsContentsAndLastWriteTime)
{
    WriteNative(Native("src.txt"), "źródło");
    timespec times[2] = {{0, UTIME_OMIT}, {1709647629, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Native("src.txt").c_str(), times, 0), 0);

    ASSERT_TRUE(CopyFileW(D("SRC.txt").c_str(), D("Kopia.txt").c_str(), TRUE));
    EXPECT_EQ(ReadNative(Native("Kopia.txt")), "źródło");
    struct stat st;
    ASSERT_EQ(::stat(Native("Kopia.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1709647629);

    WriteNative(Native("other.txt"), "other");
    EXPECT_FALSE(CopyFileW(D("other.txt").c_str(), D("kopia.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadNative(Native("Kopia.txt")), "źródło");
    EXPECT_TRUE(CopyFileW(D("other.txt").c_str(), D("kopia.txt").c_str(), FALSE));
    EXPECT_EQ(ReadNative(Native("Kopia.txt")), "other");

    EXPECT_FALSE(CopyFileW(D("brak.txt").c_str(), D("x.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(fs::exists(Native("x.txt")));
}

TEST_F(Files, CopyFileOntoItselfLeavesItWhole)
{
    WriteNative(Native("a.txt"), "abc");
    EXPECT_FALSE(CopyFileW(D("a.txt").c_str(), D("A.TXT").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadNative(Native("a.txt")), "abc");
}

TEST_F(Files, CopyFileKeepsReadOnly)
{
    WriteNative(Native("ro.txt"), "abc");
    MakeReadOnly(Native("ro.txt"));
    ASSERT_TRUE(CopyFileW(D("ro.txt").c_str(), D("copy.txt").c_str(), TRUE));
    EXPECT_EQ(GetFileAttributesW(D("copy.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
}

TEST_F(Files, MoveFileRenamesMovesAndRefusesToReplace)
{
    WriteNative(Native("a.txt"), "a");
    WriteNative(Native("b.txt"), "b");
    fs::create_directories(temp.Path() / "Folder" / "Inner");
    WriteNative(Native("Folder/Inner/c.txt"), "c");

    EXPECT_FALSE(MoveFileW(D("a.txt").c_str(), D("B.TXT").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadNative(Native("a.txt")), "a");
    EXPECT_EQ(ReadNative(Native("b.txt")), "b");

    EXPECT_TRUE(MoveFileExW(D("a.txt").c_str(), D("b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadNative(Native("b.txt")), "a");
    EXPECT_FALSE(fs::exists(Native("a.txt")));

    EXPECT_TRUE(MoveFileW(D("folder").c_str(), D("Renamed").c_str()));
    EXPECT_EQ(ReadNative(Native("Renamed/Inner/c.txt")), "c");
    EXPECT_TRUE(MoveFileW(D("b.txt").c_str(), D("Renamed\\inner\\b.txt").c_str()));
    EXPECT_EQ(ReadNative(Native("Renamed/Inner/b.txt")), "a");

    EXPECT_FALSE(MoveFileW(D("brak.txt").c_str(), D("x.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileW(D("Renamed\\Inner\\c.txt").c_str(), D("brak\\c.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Files, MoveFileToAnotherCaseRenames)
{
    WriteNative(Native("raport.txt"), "r");
    ASSERT_TRUE(MoveFileW(D("raport.txt").c_str(), D("Raport.TXT").c_str()));
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(temp.Path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Raport.TXT"});
}

TEST_F(Files, CreateAndRemoveDirectories)
{
    EXPECT_TRUE(CreateDirectoryW(D("Logs").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(Native("Logs")));
    EXPECT_FALSE(CreateDirectoryW(D("LOGS").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(D("brak\\Logs").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    WriteNative(Native("Logs/a.txt"), "");
    EXPECT_FALSE(RemoveDirectoryW(D("logs").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectoryW(D("logs\\a.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    fs::remove(Native("Logs/a.txt"));
    EXPECT_TRUE(RemoveDirectoryW(D("logs\\").c_str()));
    EXPECT_FALSE(fs::exists(Native("Logs")));
    EXPECT_FALSE(RemoveDirectoryW(D("logs").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, GetFullPathNameWithItsBufferRules)
{
    WCHAR buffer[64];
    LPWSTR part = nullptr;
    DWORD n = GetFullPathNameW(u"c:\\Temp\\..\\Marvex\\lista.csv", 64, buffer, &part);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Marvex\\lista.csv");
    EXPECT_EQ(n, 19u);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::u16string(part), u"lista.csv");
    // Too small: the size needed, the terminator counted.
    EXPECT_EQ(GetFullPathNameW(u"c:\\Marvex\\lista.csv", 19, buffer, &part), 20u);
    EXPECT_EQ(GetFullPathNameW(u"C:\\Marvex\\", 64, buffer, &part), 10u);
    EXPECT_EQ(part, nullptr);
}

// ---- the run time's streams ----

TEST_F(Files, AppendModeCreatesAndAppends)
{
    fs::create_directory(temp.Path() / "Logs");
    for (const char* line : {"pierwsza\r\n", "druga\r\n"}) {
        std::FILE* f = _wfopen(D("LOGS\\debug.log").c_str(), u"ab");
        ASSERT_NE(f, nullptr);
        std::fseek(f, 0, SEEK_SET);  // appending ignores the position
        std::fputs(line, f);
        std::fclose(f);
    }
    EXPECT_EQ(ReadNative(Native("Logs/debug.log")), "pierwsza\r\ndruga\r\n");

    std::FILE* w = _wfopen(D("logs\\debug.log").c_str(), u"wb");
    ASSERT_NE(w, nullptr);
    std::fputs("x", w);
    std::fclose(w);
    EXPECT_EQ(ReadNative(Native("Logs/debug.log")), "x");

    std::FILE* r = _wfopen(D("logs\\debug.log").c_str(), u"rt");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::fgetc(r), 'x');
    std::fclose(r);
}

TEST_F(Files, RuntimeOpenFailures)
{
    errno = 0;
    EXPECT_EQ(_wfopen(D("brak.txt").c_str(), u"rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // "a" creates the file, not its folder.
    errno = 0;
    EXPECT_EQ(_wfopen(D("Logs\\debug.log").c_str(), u"ab"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    for (const char16_t* mode : {u"", u"q", u"rq", u"+r"}) {
        errno = 0;
        EXPECT_EQ(_wfopen(D("a.txt").c_str(), mode), nullptr);
        EXPECT_EQ(errno, EINVAL);
    }
    fs::create_directory(temp.Path() / "Sub");
    errno = 0;
    EXPECT_EQ(_wfopen(D("Sub").c_str(), u"rb"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_TRUE(fs::is_empty(temp.Path() / "Sub"));
}

}  // namespace
}  // namespace files_test
