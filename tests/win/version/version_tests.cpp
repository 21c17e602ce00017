// Version blocks read back from the fixture binaries that this folder's build writes them into.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "test_files.h"
#include "win/errors.h"
#include "win/strings.h"
#include "win/version.h"

using namespace vertest;

namespace {

std::u16string W(const std::string& s) { return win::Utf8ToUtf16(s); }

// Reads a file's block as callers do: the size, then a buffer of exactly that size.
Bytes ReadBlock(const std::string& path)
{
    DWORD handle = 0xDEAD;
    DWORD size = GetFileVersionInfoSizeW(W(path).c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    if (size == 0)
        return {};
    Bytes block(size);
    EXPECT_TRUE(GetFileVersionInfoW(W(path).c_str(), 0, size, block.data()));
    return block;
}

// A string value, checked to lie in the caller's buffer with its terminator counted in `len`.
std::optional<std::string> Value(const Bytes& block, const std::string& subBlock)
{
    LPVOID p = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(block.data(), W(subBlock).c_str(), &p, &len))
        return std::nullopt;
    auto* text = static_cast<const char16_t*>(p);
    const auto* begin = reinterpret_cast<const char16_t*>(block.data());
    const auto* end = reinterpret_cast<const char16_t*>(block.data() + block.size());
    EXPECT_GE(len, 1u);
    EXPECT_TRUE(text >= begin && text + len <= end) << subBlock << " answers a pointer outside the block";
    if (len < 1 || text < begin || text + len > end)
        return std::nullopt;
    EXPECT_EQ(text[len - 1], 0) << subBlock;
    return win::Utf16ToUtf8(std::u16string(text, len - 1));
}

const VS_FIXEDFILEINFO* Fixed(const Bytes& block)
{
    LPVOID p = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(block.data(), u"\\", &p, &len))
        return nullptr;
    EXPECT_EQ(len, sizeof(VS_FIXEDFILEINFO));
    EXPECT_TRUE(p >= block.data() && static_cast<const std::uint8_t*>(p) + len <= block.data() + block.size());
    return static_cast<const VS_FIXEDFILEINFO*>(p);
}

std::vector<std::pair<WORD, WORD>> Translations(const Bytes& block)
{
    LPVOID p = nullptr;
    UINT len = 0;
    std::vector<std::pair<WORD, WORD>> pairs;
    if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &p, &len))
        return pairs;
    EXPECT_EQ(len % 4, 0u);
    auto* words = static_cast<const WORD*>(p);
    for (UINT i = 0; i < len / 4; ++i)
        pairs.emplace_back(words[2 * i], words[2 * i + 1]);
    return pairs;
}

// "a.b.c.d" as the fixed info's two double words.
std::pair<DWORD, DWORD> Dotted(const std::string& v)
{
    DWORD p[4] = {0, 0, 0, 0};
    std::size_t start = 0;
    for (int i = 0; i < 4 && start <= v.size(); ++i) {
        std::size_t dot = v.find('.', start);
        p[i] = static_cast<DWORD>(std::stoul(v.substr(start, dot - start)));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return {MAKELONG(static_cast<WORD>(p[1]), static_cast<WORD>(p[0])),
            MAKELONG(static_cast<WORD>(p[3]), static_cast<WORD>(p[2]))};
}

// A copy of a fixture with bytes of its version section changed; `edit` gets the offset of the
// block's start in the file.
std::string Damaged(const TempDir& dir, const std::string& fixture,
                    const std::function<void(Bytes&, std::size_t)>& edit)
{
    Bytes bytes = ReadAll(Fixture(fixture));
    std::size_t at = Find(bytes, std::string("KYVV\x01\x00", 6));
    EXPECT_NE(at, std::string::npos);
    edit(bytes, at);
    std::string path = dir / ("damaged-" + fixture);
    WriteAll(path, bytes);
    return path;
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(FileVersionInfoSize, AnswersZeroWithTheReasonForFilesWithoutABlock)
{
    TempDir dir;
    WriteText(dir / "notes.txt", "Zwykły plik tekstowy\r\n");
    WriteText(dir / "Lista.rpt", "report template\n");
    WriteText(dir / "empty.dll", "");
    WriteText(dir / "elfish.dll", "\x7f" "ELF");
    Bytes elf = ReadAll(Fixture("VerApp.exe"));
    Bytes half(elf.begin(), elf.begin() + static_cast<std::ptrdiff_t>(elf.size() / 2));
    WriteAll(dir / "half.dll", half);
    Bytes allButOne(elf.begin(), elf.end() - 1);
    WriteAll(dir / "short.dll", allButOne);
    std::filesystem::create_directory(dir / "folder.dll");
    std::string badLength = Damaged(dir, "VerApp.exe", [](Bytes& b, std::size_t at) { Put32(b, at + 8, 0xFFFFFFF0); });
    std::string badFormat = Damaged(dir, "VerDriver.drv", [](Bytes& b, std::size_t at) { b[at + 4] = 2; });
    std::string badTable = Damaged(dir, "VerDefault.dll", [](Bytes& b, std::size_t at) { Put32(b, at + 72, 0x7FFFFFF0); });
    std::string badKey = Damaged(dir, "VerDefault.dll", [](Bytes& b, std::size_t at) {
        // First entry of the table named "041504e2" (8 + 18 bytes of table header and name).
        b[at + 72 + 28] = 0xFF;
        b[at + 72 + 29] = 0x7F;
    });
    std::string badFixed = Damaged(dir, "VerNoTrans.dll", [](Bytes& b, std::size_t at) { b[at + 16] ^= 1; });

    struct Case {
        const char* what;
        std::string path;
        DWORD error;
    } cases[] = {
        {"missing file", dir / "missing.dll", ERROR_FILE_NOT_FOUND},
        {"text file", dir / "notes.txt", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"report template", dir / "Lista.rpt", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"empty file", dir / "empty.dll", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"ELF magic only", dir / "elfish.dll", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"ELF binary without a block", Fixture("NoBlock.so"), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"first half of an ELF binary", dir / "half.dll", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"ELF binary short of its last byte", dir / "short.dll", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"folder", dir / "folder.dll", ERROR_ACCESS_DENIED},
        {"block length past the section", badLength, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"unknown block format", badFormat, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"string table past the block", badTable, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"key length past its table", badKey, ERROR_RESOURCE_DATA_NOT_FOUND},
        {"fixed info without its signature", badFixed, ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        DWORD handle = 0xDEAD;
        EXPECT_EQ(GetFileVersionInfoSizeW(W(c.path).c_str(), &handle), 0u);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(handle, 0u);
        Bytes buffer(4096, 0xCC);
        SetLastError(0);
        EXPECT_FALSE(GetFileVersionInfoW(W(c.path).c_str(), 0, static_cast<DWORD>(buffer.size()), buffer.data()));
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The same damaged bytes in their undamaged places read fine: the edits hit the block.
    EXPECT_GT(GetFileVersionInfoSizeW(W(Fixture("VerDefault.dll")).c_str(), nullptr), 0u);
    EXPECT_EQ(GetFileVersionInfoSizeW(nullptr, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FileVersionInfo, FixedInfoHoldsTheBuiltValues)
{
    auto [defaultMs, defaultLs] = Dotted(KYV_FILE_VERSION_TEXT);
    struct Case {
        const char* file;
        DWORD ms, ls, flags, os, type, subtype;
    } cases[] = {
        {"VerDefault.dll", defaultMs, defaultLs, 0, VOS_NT_WINDOWS32, VFT_DLL, VFT2_UNKNOWN},
        {"VerApp.exe", 0x0002002B, 0x00020000, VS_FF_DEBUG | VS_FF_SPECIALBUILD, VOS_NT_WINDOWS32, VFT_APP, 0},
        {"VerDriver.drv", 0x00019C40, 0x0003FFFF, VS_FF_PRERELEASE, VOS__WINDOWS32, VFT_DRV, VFT2_DRV_PRINTER},
        // Zeros given explicitly stay zeros, not the defaults.
        {"VerNoTrans.dll", 0x00030001, 0, 0, VOS_UNKNOWN, VFT_UNKNOWN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bytes block = ReadBlock(Fixture(c.file));
        ASSERT_FALSE(block.empty());
        const VS_FIXEDFILEINFO* f = Fixed(block);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->dwSignature, VS_FFI_SIGNATURE);
        EXPECT_EQ(f->dwStrucVersion, VS_FFI_STRUCVERSION);
        EXPECT_EQ(f->dwFileVersionMS, c.ms);
        EXPECT_EQ(f->dwFileVersionLS, c.ls);
        EXPECT_EQ(f->dwProductVersionMS, c.ms);
        EXPECT_EQ(f->dwProductVersionLS, c.ls);
        EXPECT_EQ(f->dwFileFlagsMask, VS_FFI_FILEFLAGSMASK);
        EXPECT_EQ(f->dwFileFlags, c.flags);
        EXPECT_EQ(f->dwFileOS, c.os);
        EXPECT_EQ(f->dwFileType, c.type);
        EXPECT_EQ(f->dwFileSubtype, c.subtype);
        EXPECT_EQ(f->dwFileDateMS, 0u);
        EXPECT_EQ(f->dwFileDateLS, 0u);
    }
    // The parts as readers take them apart, a part of 40000 among them.
    Bytes driverBlock = ReadBlock(Fixture("VerDriver.drv"));
    const VS_FIXEDFILEINFO* driver = Fixed(driverBlock);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(HIWORD(driver->dwFileVersionMS), 1);
    EXPECT_EQ(LOWORD(driver->dwFileVersionMS), 40000);
    EXPECT_EQ(HIWORD(driver->dwFileVersionLS), 3);
    EXPECT_EQ(LOWORD(driver->dwFileVersionLS), 65535);
}

TEST(FileVersionInfo, ModuleBlockHoldsTheProductTexts)
{
    Bytes block = ReadBlock(Fixture("VerDefault.dll"));
    ASSERT_FALSE(block.empty());
    const std::string table = "\\StringFileInfo\\041504e2\\";
    struct Case {
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"CompanyName", "KYV Systemy Transportowe"},
        {"FileDescription", "Moduł testowy wersji"},
        {"FileVersion", KYV_FILE_VERSION_TEXT},
        {"InternalName", "VerDefault.dll"},
        {"OriginalFilename", "VerDefault.dll"},
        {"ProductName", "Marvex"},
        {"ProductVersion", KYV_FILE_VERSION_TEXT},
        {"LegalCopyright", "KYV Systemy Transportowe"},
        {"LegalTrademarks", std::nullopt},
        {"Comments", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(block, table + c.key), c.value) << c.key;
    EXPECT_EQ(Translations(block), (std::vector<std::pair<WORD, WORD>>{{0x0415, 0x04E2}}));
}

TEST(FileVersionInfo, SubBlocksMatchWithoutRegardToCase)
{
    Bytes block = ReadBlock(Fixture("VerApp.exe"));
    ASSERT_FALSE(block.empty());
    struct Case {
        const char* subBlock;
        std::optional<std::string> value;
    } cases[] = {
        {"\\StringFileInfo\\041504e2\\InternalName", "StartKYV"},
        {"\\StringFileInfo\\041504E2\\InternalName", "StartKYV"},
        {"\\STRINGFILEINFO\\041504e2\\internalname", "StartKYV"},
        {"StringFileInfo\\041504e2\\InternalName", "StartKYV"},
        {"\\StringFileInfo\\041504e2\\Comments", "Zażółć gęślą jaźń 😀"},
        {"\\StringFileInfo\\041504e2\\LegalTrademarks", ""},
        {"\\StringFileInfo\\040904b0\\InternalName", std::nullopt},
        {"\\StringFileInfo\\041504e2\\Internal", std::nullopt},
        {"\\StringFileInfo\\041504e2\\InternalNameX", std::nullopt},
        {"\\StringFileInfo\\041504e2", std::nullopt},
        {"\\StringFileInfo\\041504e2\\InternalName\\More", std::nullopt},
        {"\\StringFileInfo", std::nullopt},
        {"\\VarFileInfo", std::nullopt},
        {"\\FileInfo\\041504e2\\InternalName", std::nullopt},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(Value(block, c.subBlock), c.value) << c.subBlock;
        if (!c.value) {
            EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND) << c.subBlock;
        }
    }
    // A missing value leaves nothing behind in the caller's out parameters.
    LPVOID p = &block;
    UINT len = 77;
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\041504e2\\Nothing", &p, &len));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(len, 0u);
    // The empty value still counts its terminator.
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\041504e2\\LegalTrademarks", &p, &len));
    EXPECT_EQ(len, 1u);
    // Lengths count UTF-16 units: the emoji takes two.
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\041504e2\\Comments", &p, &len));
    EXPECT_EQ(len, std::u16string(u"Zażółć gęślą jaźń 😀").size() + 1);
}

TEST(FileVersionInfo, TranslationNamesTheStringTable)
{
    Bytes driver = ReadBlock(Fixture("VerDriver.drv"));
    ASSERT_FALSE(driver.empty());
    EXPECT_EQ(Translations(driver), (std::vector<std::pair<WORD, WORD>>{{0x0409, 0x04B0}}));
    EXPECT_EQ(Value(driver, "\\StringFileInfo\\040904b0\\FileDescription"), "Printer driver");
    EXPECT_EQ(Value(driver, "\\StringFileInfo\\041504e2\\FileDescription"), std::nullopt);

    // Without a translation table the strings are there, but a reader cannot learn where.
    Bytes bare = ReadBlock(Fixture("VerNoTrans.dll"));
    ASSERT_FALSE(bare.empty());
    LPVOID p = nullptr;
    UINT len = 5;
    SetLastError(0);
    EXPECT_FALSE(VerQueryValueW(bare.data(), u"\\VarFileInfo\\Translation", &p, &len));
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Value(bare, "\\StringFileInfo\\041504e2\\CompanyName"), "Bez tłumaczenia");
    EXPECT_NE(Fixed(bare), nullptr);
}

TEST(FileVersionInfo, CopiedAndRenamedFileKeepsItsVersion)
{
    TempDir dir;
    Bytes original = ReadBlock(Fixture("VerApp.exe"));
    ASSERT_FALSE(original.empty());
    std::filesystem::copy_file(Fixture("VerApp.exe"), dir / "Kopia programu.exe");
    EXPECT_EQ(ReadBlock(dir / "Kopia programu.exe"), original);
    std::filesystem::rename(dir / "Kopia programu.exe", dir / "inny.dat");
    EXPECT_EQ(ReadBlock(dir / "inny.dat"), original);
    // Named the Windows way: backslashes, the name in another case.
    std::string windows = WindowsSpelling(dir / "inny.dat");
    ASSERT_NE(windows, dir / "inny.dat");
    Bytes block = ReadBlock(windows);
    EXPECT_EQ(block, original);
    EXPECT_EQ(Value(block, "\\StringFileInfo\\041504e2\\InternalName"), "StartKYV");
}

TEST(FileVersionInfo, ShortBufferKeepsTheValuesThatFit)
{
    std::string path = Fixture("VerDefault.dll");
    Bytes full = ReadBlock(path);
    ASSERT_FALSE(full.empty());
    const char* subBlocks[] = {"\\StringFileInfo\\041504e2\\CompanyName", "\\StringFileInfo\\041504e2\\LegalCopyright"};
    const DWORD minimum = 16 + sizeof(VS_FIXEDFILEINFO) + 4;

    Bytes tiny(minimum - 1);
    SetLastError(0);
    EXPECT_FALSE(GetFileVersionInfoW(W(path).c_str(), 0, static_cast<DWORD>(tiny.size()), tiny.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // Every size from the smallest up: what is found is what the full block holds, and a buffer of
    // exactly that size is never read past (the sanitizer build checks).
    bool firstSeenCut = false, lastSeenCut = false;
    for (DWORD size = minimum; size <= full.size(); ++size) {
        Bytes block(size);
        ASSERT_TRUE(GetFileVersionInfoW(W(path).c_str(), 0, size, block.data()));
        ASSERT_NE(Fixed(block), nullptr);
        EXPECT_EQ(std::memcmp(Fixed(block), Fixed(full), sizeof(VS_FIXEDFILEINFO)), 0);
        EXPECT_EQ(Translations(block), Translations(full));
        std::optional<std::string> first = Value(block, subBlocks[0]), last = Value(block, subBlocks[1]);
        if (first)
            EXPECT_EQ(first, Value(full, subBlocks[0]));
        else
            firstSeenCut = true;
        if (last)
            EXPECT_EQ(last, Value(full, subBlocks[1]));
        else
            lastSeenCut = true;
        if (size == full.size()) {
            EXPECT_TRUE(first && last);
        } else if (!first) {
            EXPECT_FALSE(last) << "a value behind a cut one was found, at size " << size;
        }
    }
    EXPECT_TRUE(firstSeenCut && lastSeenCut);
    // A large buffer takes the block and leaves the rest alone.
    Bytes big(full.size() + 64, 0xCC);
    ASSERT_TRUE(GetFileVersionInfoW(W(path).c_str(), 0, static_cast<DWORD>(big.size()), big.data()));
    EXPECT_TRUE(std::equal(full.begin(), full.end(), big.begin()));
    EXPECT_EQ(big.back(), 0xCC);
}

TEST(VerQueryValue, RejectsWhatIsNotABlock)
{
    Bytes block = ReadBlock(Fixture("VerDefault.dll"));
    ASSERT_FALSE(block.empty());
    LPVOID p = nullptr;
    UINT len = 0;
    EXPECT_FALSE(VerQueryValueW(nullptr, u"\\", &p, &len));
    EXPECT_FALSE(VerQueryValueW(block.data(), nullptr, &p, &len));
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\", nullptr, &len));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    Bytes zeros(block.size(), 0);
    EXPECT_FALSE(VerQueryValueW(zeros.data(), u"\\", &p, &len));
    EXPECT_FALSE(VerQueryValueW(zeros.data(), u"\\StringFileInfo\\041504e2\\CompanyName", &p, &len));
    // Root answers without a length pointer too.
    EXPECT_TRUE(VerQueryValueW(block.data(), u"\\", &p, nullptr));
    EXPECT_EQ(static_cast<const VS_FIXEDFILEINFO*>(p)->dwSignature, VS_FFI_SIGNATURE);
}
