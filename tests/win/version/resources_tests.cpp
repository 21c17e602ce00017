// Raw resources: this test executable carries "THE_GIF", the AVI clip "ANIMATE_PROGRESS" and an
// empty numbered resource 101, as the host executable carries its animations; the fixture module
// VerDefault.dll carries another "THE_GIF".

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "elf_sections.h"
#include "test_files.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/strings.h"

using namespace vertest;

namespace {

std::u16string W(const std::string& s) { return win::Utf8ToUtf16(s); }

// The bytes of a resource, through the whole Windows sequence.
Bytes Resource(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC r = FindResourceW(module, name, type);
    if (!r)
        return {};
    HGLOBAL g = LoadResource(module, r);
    EXPECT_NE(g, nullptr);
    auto* p = static_cast<const std::uint8_t*>(LockResource(g));
    EXPECT_NE(p, nullptr);
    DWORD size = SizeofResource(module, r);
    EXPECT_FALSE(FreeResource(g));
    return p ? Bytes(p, p + size) : Bytes();
}

// Restores the executable path that a test points elsewhere.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = win::ExecutablePath(); }
    void TearDown() override { win::SetExecutablePath(saved_); }
    std::string saved_;
};

}  // namespace

TEST_F(ResourcesTest, ExecutableResourcesAreFoundByNameAndType)
{
    const Bytes gif = ReadAll(Data("busy.gif")), avi = ReadAll(Data("progress.avi"));
    struct Case {
        const char16_t* name;
        LPCWSTR type;
        const Bytes* data;
    } cases[] = {
        {u"THE_GIF", RT_RCDATA, &gif},
        {u"the_gif", RT_RCDATA, &gif},
        {u"The_Gif", u"#10", &gif},
        {u"ANIMATE_PROGRESS", u"AVI", &avi},
        {u"animate_progress", u"avi", &avi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win::Utf16ToUtf8(c.name));
        ASSERT_NE(FindResourceW(nullptr, c.name, c.type), nullptr) << GetLastError();
        EXPECT_EQ(Resource(nullptr, c.name, c.type), *c.data);
    }
    // The same resource is the same handle and the same bytes every time.
    EXPECT_EQ(FindResourceW(nullptr, u"THE_GIF", RT_RCDATA), FindResourceW(nullptr, u"the_gif", RT_RCDATA));
    HRSRC r = FindResourceW(nullptr, u"THE_GIF", RT_RCDATA);
    EXPECT_EQ(LoadResource(nullptr, r), LoadResource(nullptr, r));
}

TEST_F(ResourcesTest, NumberedResourcesMatchTheirTextForm)
{
    const LPCWSTR names[] = {MAKEINTRESOURCEW(101), u"#101", u"#0101"};
    for (LPCWSTR name : names) {
        HRSRC r = FindResourceW(nullptr, name, RT_RCDATA);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(SizeofResource(nullptr, r), 0u);
        // An empty resource still has data to lock.
        EXPECT_NE(LockResource(LoadResource(nullptr, r)), nullptr);
    }
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(102), RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(ResourcesTest, MissingResourcesSayWhatIsMissing)
{
    TempDir dir;
    WriteText(dir / "StartKYV.exe", "#!/bin/sh\n");
    struct Case {
        const char* what;
        std::string executable;  // empty: this test executable
        const char16_t* name;
        LPCWSTR type;
        DWORD error;
    } cases[] = {
        {"unknown name", "", u"NO_SUCH_GIF", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"name of another type", "", u"ANIMATE_PROGRESS", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"unknown type", "", u"THE_GIF", u"GIF", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"numbered type nobody has", "", u"THE_GIF", MAKEINTRESOURCEW(2), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"executable without resources", Fixture("NoBlock.so"), u"THE_GIF", RT_RCDATA, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"executable that is a script", dir / "StartKYV.exe", u"THE_GIF", RT_RCDATA, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"executable that is missing", dir / "Gone.exe", u"THE_GIF", RT_RCDATA, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win::SetExecutablePath(c.executable.empty() ? saved_ : c.executable);
        SetLastError(0);
        EXPECT_EQ(FindResourceW(nullptr, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    win::SetExecutablePath(saved_);
    EXPECT_EQ(FindResourceW(nullptr, nullptr, RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(std::uintptr_t{0x1234}), u"THE_GIF", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(&dir)), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ResourcesTest, ExecutablePathSettingChoosesTheFileRead)
{
    TempDir dir;
    const std::string copy = dir / "StartKYV.exe";
    std::filesystem::copy_file(saved_, copy);
    win::SetExecutablePath(copy);
    HRSRC mine = FindResourceW(nullptr, u"THE_GIF", RT_RCDATA);
    ASSERT_NE(mine, nullptr);
    const auto* busy = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, mine)));
    const Bytes gif = ReadAll(Data("busy.gif"));
    ASSERT_EQ(SizeofResource(nullptr, mine), gif.size());
    EXPECT_EQ(Bytes(busy, busy + gif.size()), gif);

    // The file changes in place, same size and inode: its modification time tells.
    Bytes edited = ReadAll(copy);
    std::size_t at = Find(edited, std::string(gif.begin(), gif.end()));
    ASSERT_NE(at, std::string::npos);
    edited[at + 4] = '7';  // GIF87a
    WriteAll(copy, edited);
    ShiftModificationTime(copy, 5);
    Bytes gif87 = gif;
    gif87[4] = '7';
    EXPECT_EQ(Resource(nullptr, u"THE_GIF", RT_RCDATA), gif87);

    // Another file behind the path: the new contents are read, and what was handed out before
    // stays valid and unchanged.
    std::filesystem::copy_file(Fixture("VerDefault.dll"), copy, std::filesystem::copy_options::overwrite_existing);
    ShiftModificationTime(copy, 10);
    EXPECT_EQ(Resource(nullptr, u"THE_GIF", RT_RCDATA), ReadAll(Data("other.gif")));
    EXPECT_EQ(FindResourceW(nullptr, u"ANIMATE_PROGRESS", u"AVI"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(Bytes(busy, busy + gif.size()), gif);
    EXPECT_EQ(SizeofResource(nullptr, mine), gif.size());

    // The setting may be spelled the Windows way.
    win::SetExecutablePath(WindowsSpelling(copy));
    EXPECT_EQ(Resource(nullptr, u"THE_GIF", RT_RCDATA), ReadAll(Data("other.gif")));
}

TEST_F(ResourcesTest, LoadedModulesAnswerFromTheirOwnFile)
{
    HMODULE module = LoadLibraryW(W(Fixture("VerDefault.dll")).c_str());
    ASSERT_NE(module, nullptr) << win::LastLoadError();
    EXPECT_EQ(Resource(module, u"THE_GIF", RT_RCDATA), ReadAll(Data("other.gif")));
    EXPECT_EQ(Resource(nullptr, u"THE_GIF", RT_RCDATA), ReadAll(Data("busy.gif")));
    EXPECT_EQ(FindResourceW(module, u"ANIMATE_PROGRESS", u"AVI"), nullptr);
    FreeLibrary(module);

    win::RegisterBuiltinModule("KYVRESTEST.DLL", {});
    HMODULE builtin = LoadLibraryW(u"KYVRESTEST.DLL");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(FindResourceW(builtin, u"THE_GIF", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    FreeLibrary(builtin);
}

TEST_F(ResourcesTest, DamagedResourceTablesCountAsNone)
{
    TempDir dir;
    Bytes exe = ReadAll(saved_);
    // The section's place in the file: its opening bytes (names and data included) occur only there.
    win::detail::ElfSection section = win::detail::ReadElfSection(saved_, ".kyv_rsrc");
    ASSERT_EQ(section.status, win::detail::ElfStatus::Found);
    ASSERT_GE(section.bytes.size(), 64u);
    std::size_t at = Find(exe, std::string(section.bytes.begin(), section.bytes.begin() + 64));
    ASSERT_NE(at, std::string::npos);
    struct Case {
        const char* what;
        std::size_t field;  // from the table's start
        std::uint32_t value;
        int width;
    } cases[] = {
        {"table length past the section", 8, 0x7FFFFFF0, 4},
        {"more entries than the table holds", 6, 0x0FFF, 2},
        {"unknown format", 4, 2, 2},
        {"entry length past the table", 16, 0x7FFFFFF8, 4},
        {"entry length not aligned", 16, 12, 4},
        {"data size past its entry", 20, 0x7FFFFFFF, 4},
        {"data before the names", 28, 8, 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = exe;
        for (int k = 0; k < c.width; ++k)
            damaged[at + c.field + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(c.value >> (8 * k));
        std::string path = dir / ("StartKYV" + std::to_string(++n) + ".exe");
        WriteAll(path, damaged);
        win::SetExecutablePath(path);
        EXPECT_EQ(FindResourceW(nullptr, u"THE_GIF", RT_RCDATA), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    }
    // The undamaged copy next to them reads fine.
    WriteAll(dir / "StartKYV.exe", exe);
    win::SetExecutablePath(dir / "StartKYV.exe");
    EXPECT_EQ(Resource(nullptr, u"THE_GIF", RT_RCDATA), ReadAll(Data("busy.gif")));
}
