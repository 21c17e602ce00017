// The ELF section reader under the version block and the resources, on a small image built here
// and on the fixture binaries, whole and damaged.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "elf_sections.h"
#include "test_files.h"

using namespace vertest;
using win::detail::ElfSection;
using win::detail::ElfStatus;
using win::detail::FindElfSection;
using win::detail::ReadElfSection;

namespace {

void Put(Bytes& b, std::size_t at, std::uint64_t v, int size)
{
    for (int i = 0; i < size; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// A minimal ELF64 image: the file header, a name table, two sections and the section header
// table at the end, as linkers place it.
struct Image {
    Bytes bytes;
    std::size_t shoff = 0;
    std::size_t Header(int i) const { return shoff + 64 * static_cast<std::size_t>(i); }
    // Offsets of section header fields.
    std::size_t Name(int i) const { return Header(i); }
    std::size_t Type(int i) const { return Header(i) + 0x04; }
    std::size_t Offset(int i) const { return Header(i) + 0x18; }
    std::size_t Size(int i) const { return Header(i) + 0x20; }
    std::size_t Link(int i) const { return Header(i) + 0x28; }
};

const std::string kBlock = "version block bytes";
const std::string kOther = "xyz";

Image Build()
{
    Image img;
    Bytes& b = img.bytes;
    b.assign(64, 0);
    std::memcpy(b.data(), "\x7f" "ELF\x02\x01\x01", 7);
    Put(b, 0x10, 3, 2);     // shared object
    Put(b, 0x12, 0x3E, 2);  // x86-64
    Put(b, 0x14, 1, 4);
    Put(b, 0x34, 64, 2);
    Put(b, 0x3A, 64, 2);
    Put(b, 0x3C, 4, 2);
    Put(b, 0x3E, 1, 2);
    const std::string names = std::string("\0.shstrtab\0.kyv_version\0.other\0", 32);
    std::size_t namesAt = b.size();
    Append(b, names);
    std::size_t blockAt = b.size();
    Append(b, kBlock);
    std::size_t otherAt = b.size();
    Append(b, kOther);
    while (b.size() % 8)
        b.push_back(0);
    img.shoff = b.size();
    Put(b, 0x28, img.shoff, 8);
    b.resize(b.size() + 4 * 64, 0);
    struct {
        std::uint32_t name, type;
        std::size_t offset, size;
    } sections[] = {{0, 0, 0, 0}, {1, 3, namesAt, names.size()}, {11, 1, blockAt, kBlock.size()}, {24, 1, otherAt, kOther.size()}};
    for (int i = 0; i < 4; ++i) {
        Put(b, img.Name(i), sections[i].name, 4);
        Put(b, img.Type(i), sections[i].type, 4);
        Put(b, img.Offset(i), sections[i].offset, 8);
        Put(b, img.Size(i), sections[i].size, 8);
    }
    return img;
}

std::string Text(const ElfSection& s) { return std::string(s.bytes.begin(), s.bytes.end()); }

ElfSection Find(const Bytes& b, const char* name = ".kyv_version")
{
    return FindElfSection(b.data(), b.size(), name);
}

}  // namespace

TEST(ElfSections, FindsSectionsByTheirExactName)
{
    Image img = Build();
    ElfSection s = Find(img.bytes);
    ASSERT_EQ(s.status, ElfStatus::Found);
    EXPECT_EQ(Text(s), kBlock);
    EXPECT_EQ(Text(Find(img.bytes, ".other")), kOther);
    EXPECT_EQ(Find(img.bytes, ".kyv").status, ElfStatus::NoSection);
    EXPECT_EQ(Find(img.bytes, ".kyv_version2").status, ElfStatus::NoSection);
    EXPECT_EQ(Find(img.bytes, ".KYV_VERSION").status, ElfStatus::NoSection);
}

TEST(ElfSections, DamagedHeadersAreAnsweredWithoutReadingPastTheImage)
{
    const std::uint64_t huge = ~std::uint64_t{0};
    struct Case {
        const char* what;
        std::function<void(Image&)> damage;
        ElfStatus status;
    } cases[] = {
        {"not ELF", [](Image& i) { i.bytes[1] = 'X'; }, ElfStatus::NotElf},
        {"32-bit class", [](Image& i) { i.bytes[4] = 1; }, ElfStatus::NotElf},
        {"big-endian", [](Image& i) { i.bytes[5] = 2; }, ElfStatus::NotElf},
        {"unknown ELF version", [](Image& i) { i.bytes[6] = 0; }, ElfStatus::NotElf},
        {"no section headers", [](Image& i) { Put(i.bytes, 0x28, 0, 8); }, ElfStatus::NoSection},
        {"section headers past the end", [](Image& i) { Put(i.bytes, 0x28, i.bytes.size(), 8); }, ElfStatus::NotElf},
        {"section header offset wrapping", [&](Image& i) { Put(i.bytes, 0x28, huge - 10, 8); }, ElfStatus::NotElf},
        {"section header entries too small", [](Image& i) { Put(i.bytes, 0x3A, 32, 2); }, ElfStatus::NotElf},
        {"more headers than the file holds", [](Image& i) { Put(i.bytes, 0x3C, 5, 2); }, ElfStatus::NotElf},
        {"entry size past the end", [](Image& i) { Put(i.bytes, 0x3A, 0xFFFF, 2); }, ElfStatus::NotElf},
        {"name table index out of range", [](Image& i) { Put(i.bytes, 0x3E, 4, 2); }, ElfStatus::NotElf},
        {"extended count too large", [](Image& i) { Put(i.bytes, 0x3C, 0, 2); Put(i.bytes, i.Size(0), huge, 8); }, ElfStatus::NotElf},
        {"extended count whose table size wraps", [](Image& i) { Put(i.bytes, 0x3C, 0, 2); Put(i.bytes, i.Size(0), (1ull << 58) + 4, 8); }, ElfStatus::NotElf},
        {"extended count zero", [](Image& i) { Put(i.bytes, 0x3C, 0, 2); }, ElfStatus::NotElf},
        {"extended name index out of range", [](Image& i) { Put(i.bytes, 0x3E, 0xFFFF, 2); Put(i.bytes, i.Link(0), 9, 4); }, ElfStatus::NotElf},
        {"name table past the end", [](Image& i) { Put(i.bytes, i.Offset(1), i.bytes.size() - 4, 8); }, ElfStatus::NotElf},
        {"name table size wrapping", [&](Image& i) { Put(i.bytes, i.Size(1), huge, 8); }, ElfStatus::NotElf},
        {"name table without bytes", [](Image& i) { Put(i.bytes, i.Type(1), 8, 4); }, ElfStatus::NotElf},
        {"empty name table", [](Image& i) { Put(i.bytes, i.Size(1), 0, 8); }, ElfStatus::NotElf},
        {"section name past the name table", [](Image& i) { Put(i.bytes, i.Name(2), 4000, 4); }, ElfStatus::NoSection},
        {"section name without terminator", [](Image& i) { Put(i.bytes, i.Size(1), 23, 8); }, ElfStatus::NoSection},
        {"section past the end", [](Image& i) { Put(i.bytes, i.Size(2), i.bytes.size(), 8); }, ElfStatus::NotElf},
        {"section offset wrapping", [&](Image& i) { Put(i.bytes, i.Offset(2), huge - 1, 8); }, ElfStatus::NotElf},
        {"section without file bytes", [](Image& i) { Put(i.bytes, i.Type(2), 8, 4); }, ElfStatus::NotElf},
        {"section above the size limit", [](Image& i) { Put(i.bytes, i.Size(2), win::detail::kMaxElfSectionSize + 1, 8); }, ElfStatus::NotElf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img = Build();
        c.damage(img);
        ElfSection s = Find(img.bytes);
        EXPECT_EQ(s.status, c.status);
        EXPECT_TRUE(s.bytes.empty());
    }
}

TEST(ElfSections, ExtendedNumberingIsFollowed)
{
    Image img = Build();
    Put(img.bytes, 0x3C, 0, 2);
    Put(img.bytes, img.Size(0), 4, 8);
    Put(img.bytes, 0x3E, 0xFFFF, 2);
    Put(img.bytes, img.Link(0), 1, 4);
    ElfSection s = Find(img.bytes);
    ASSERT_EQ(s.status, ElfStatus::Found);
    EXPECT_EQ(Text(s), kBlock);
}

TEST(ElfSections, TruncatedImagesNeverAnswerWrongBytes)
{
    Bytes real = ReadAll(Fixture("VerApp.exe"));
    ElfSection whole = Find(real);
    ASSERT_EQ(whole.status, ElfStatus::Found);
    for (const Bytes& image : {Build().bytes, real}) {
        ElfSection complete = Find(image);
        for (std::size_t n = 0; n < image.size(); n += image.size() > 4096 ? 7 : 1) {
            Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
            ElfSection s = Find(cut);
            ASSERT_NE(s.status, ElfStatus::IoError);
            if (s.status == ElfStatus::Found)
                EXPECT_EQ(s.bytes, complete.bytes) << "cut at " << n;
            else
                EXPECT_TRUE(s.bytes.empty());
        }
    }
    EXPECT_EQ(FindElfSection(nullptr, 100, ".kyv_version").status, ElfStatus::NotElf);
}

TEST(ElfSections, RandomDamageStaysInsideTheImage)
{
    // Fields whose damage matters: the file header and the section header table.
    std::mt19937 random(20240607);
    const std::uint64_t extremes[] = {0, 1, 63, 64, 0x7FFFFFFF, 0xFFFFFFFF, 1ull << 63, ~0ull};
    Bytes real = ReadAll(Fixture("VerDriver.drv"));
    std::uint64_t realShoff = 0;
    for (int i = 0; i < 8; ++i)
        realShoff |= static_cast<std::uint64_t>(real[0x28 + static_cast<std::size_t>(i)]) << (8 * i);
    ASSERT_LT(realShoff, real.size());
    Image small = Build();
    struct Target {
        const Bytes* image;
        std::size_t tableStart;
        int rounds;
    } targets[] = {{&small.bytes, small.shoff, 20000}, {&real, static_cast<std::size_t>(realShoff), 3000}};
    for (const Target& t : targets) {
        for (int round = 0; round < t.rounds; ++round) {
            Bytes b = *t.image;
            int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                std::size_t span = 64 + (b.size() - t.tableStart);
                std::size_t pick = random() % span;
                std::size_t at = pick < 64 ? pick : t.tableStart + (pick - 64);
                if (random() % 2 && at + 8 <= b.size())
                    Put(b, at & ~std::size_t{7}, extremes[random() % std::size(extremes)], 8);
                else
                    b[at] = static_cast<std::uint8_t>(random());
            }
            ElfSection s = Find(b);
            ASSERT_NE(s.status, ElfStatus::IoError);
            ASSERT_LE(s.bytes.size(), b.size());
        }
    }
}

TEST(ElfSections, ReadsFilesAndReportsWhyNot)
{
    TempDir dir;
    WriteText(dir / "plain.txt", "no ELF here");
    ElfSection s = ReadElfSection(Fixture("VerApp.exe"), ".kyv_version");
    ASSERT_EQ(s.status, ElfStatus::Found);
    EXPECT_EQ(s.bytes, Find(ReadAll(Fixture("VerApp.exe"))).bytes);
    EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.begin() + 4), "KYVV");
    EXPECT_EQ(ReadElfSection(Fixture("NoBlock.so"), ".kyv_version").status, ElfStatus::NoSection);
    EXPECT_EQ(ReadElfSection(dir / "plain.txt", ".kyv_version").status, ElfStatus::NotElf);
    ElfSection missing = ReadElfSection(dir / "missing", ".kyv_version");
    EXPECT_EQ(missing.status, ElfStatus::IoError);
    EXPECT_EQ(missing.error, ENOENT);
    ElfSection folder = ReadElfSection(dir.Path(), ".kyv_version");
    EXPECT_EQ(folder.status, ElfStatus::IoError);
    EXPECT_EQ(folder.error, EISDIR);
}
