#include "elf_sections.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win::detail {
namespace {

constexpr std::size_t kEhdrSize = 64;
constexpr std::size_t kShdrSize = 64;
constexpr std::uint32_t kShtNobits = 8;
constexpr std::uint16_t kShnXindex = 0xFFFF;
// A binary of this project has a few dozen sections; far more is damage.
constexpr std::uint64_t kMaxSections = 1u << 16;
constexpr std::uint64_t kMaxNameTable = 16u << 20;

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) { return Get16(p) | (static_cast<std::uint32_t>(Get16(p + 2)) << 16); }
std::uint64_t Get64(const std::uint8_t* p) { return Get32(p) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32); }

struct SectionHeader {
    std::uint32_t name = 0;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
};

SectionHeader Decode(const std::uint8_t* p)
{
    SectionHeader h;
    h.name = Get32(p + 0x00);
    h.type = Get32(p + 0x04);
    h.offset = Get64(p + 0x18);
    h.size = Get64(p + 0x20);
    h.link = Get32(p + 0x28);
    return h;
}

// Whether [offset, offset + size) lies inside an image of `total` bytes, without overflow.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t total)
{
    return offset <= total && size <= total - offset;
}

ElfSection Status(ElfStatus s)
{
    ElfSection r;
    r.status = s;
    return r;
}

}  // namespace

ElfSection FindElfSection(std::uint64_t imageSize, const ElfRead& read, std::string_view name)
{
    std::uint8_t ehdr[kEhdrSize];
    if (imageSize < kEhdrSize || !read(0, kEhdrSize, ehdr))
        return Status(ElfStatus::NotElf);
    if (std::memcmp(ehdr, "\x7f" "ELF", 4) != 0 || ehdr[4] != 2 /* 64-bit */ || ehdr[5] != 1 /* LE */ ||
        ehdr[6] != 1 /* version */)
        return Status(ElfStatus::NotElf);
    std::uint64_t shoff = Get64(ehdr + 0x28);
    std::uint16_t shentsize = Get16(ehdr + 0x3A);
    std::uint64_t shnum = Get16(ehdr + 0x3C);
    std::uint32_t shstrndx = Get16(ehdr + 0x3E);
    if (shoff == 0)
        return Status(ElfStatus::NoSection);
    if (shentsize < kShdrSize || !Inside(shoff, shentsize, imageSize))
        return Status(ElfStatus::NotElf);

    // Counts too large for the file header live in the first section header.
    if (shnum == 0 || shstrndx == kShnXindex) {
        std::uint8_t first[kShdrSize];
        if (!read(shoff, kShdrSize, first))
            return Status(ElfStatus::NotElf);
        SectionHeader h0 = Decode(first);
        if (shnum == 0)
            shnum = h0.size;
        if (shstrndx == kShnXindex)
            shstrndx = h0.link;
    }
    if (shnum == 0 || shnum > kMaxSections || shstrndx >= shnum || !Inside(shoff, shnum * shentsize, imageSize))
        return Status(ElfStatus::NotElf);

    std::vector<std::uint8_t> table(static_cast<std::size_t>(shnum * shentsize));
    if (!read(shoff, table.size(), table.data()))
        return Status(ElfStatus::NotElf);
    auto header = [&](std::uint64_t i) { return Decode(table.data() + i * shentsize); };

    SectionHeader names = header(shstrndx);
    if (names.type == kShtNobits || names.size == 0 || names.size > kMaxNameTable ||
        !Inside(names.offset, names.size, imageSize))
        return Status(ElfStatus::NotElf);
    std::vector<char> strtab(static_cast<std::size_t>(names.size));
    if (!read(names.offset, strtab.size(), strtab.data()))
        return Status(ElfStatus::NotElf);

    for (std::uint64_t i = 0; i < shnum; ++i) {
        SectionHeader h = header(i);
        if (h.name >= strtab.size())
            continue;
        std::size_t room = strtab.size() - h.name;
        const char* start = strtab.data() + h.name;
        const void* end = std::memchr(start, 0, room);
        if (!end)
            continue;
        if (std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(end) - start)) != name)
            continue;
        if (h.type == kShtNobits || h.size > kMaxElfSectionSize || !Inside(h.offset, h.size, imageSize))
            return Status(ElfStatus::NotElf);
        ElfSection r;
        r.bytes.resize(static_cast<std::size_t>(h.size));
        if (!read(h.offset, r.bytes.size(), r.bytes.data()))
            return Status(ElfStatus::NotElf);
        r.status = ElfStatus::Found;
        return r;
    }
    return Status(ElfStatus::NoSection);
}

ElfSection FindElfSection(const std::uint8_t* image, std::size_t imageSize, std::string_view name)
{
    auto read = [&](std::uint64_t offset, std::size_t size, void* out) {
        if (!image || !Inside(offset, size, imageSize))
            return false;
        if (size)
            std::memcpy(out, image + offset, size);
        return true;
    };
    return FindElfSection(image ? imageSize : 0, read, name);
}

ElfSection ReadElfSection(const std::string& nativePath, std::string_view name)
{
    ElfSection io;
    io.status = ElfStatus::IoError;
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        io.error = errno;
        return io;
    }
    struct stat st {};
    int statError = ::fstat(fd, &st) != 0 ? errno : 0;
    if (statError || !S_ISREG(st.st_mode)) {
        io.error = statError ? statError : S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        ::close(fd);
        return io;
    }
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    int failure = 0;
    auto read = [&](std::uint64_t offset, std::size_t want, void* out) {
        if (!Inside(offset, want, size))
            return false;
        auto* p = static_cast<std::uint8_t*>(out);
        while (want > 0) {
            ssize_t n = ::pread(fd, p, want, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A file that shrank under us reads short; that is damage, not an I/O error.
                if (n < 0)
                    failure = errno;
                return false;
            }
            p += n;
            offset += static_cast<std::uint64_t>(n);
            want -= static_cast<std::size_t>(n);
        }
        return true;
    };
    ElfSection r = FindElfSection(size, read, name);
    ::close(fd);
    if (failure) {
        io.error = failure;
        return io;
    }
    return r;
}

}  // namespace win::detail
