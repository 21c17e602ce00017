// Reads one named section of an ELF64 little-endian file: how the version block and the resources
// that the build put into a binary are found again in any copy of it. Every offset and size taken
// from the file is checked against the file's size before it is used, so a truncated or garbage
// file answers "not found", never a crash or a read past the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win::detail {

enum class ElfStatus {
    Found,
    NoSection,  // a well-formed ELF file without that section
    NotElf,     // not an ELF64 little-endian file, or its section headers are damaged
    IoError,    // the file could not be opened or read (error holds errno)
};

struct ElfSection {
    ElfStatus status = ElfStatus::NoSection;
    int error = 0;
    std::vector<std::uint8_t> bytes;
};

// Sections larger than this are taken as damage rather than read into memory.
inline constexpr std::uint64_t kMaxElfSectionSize = 256u << 20;

// Copies `size` bytes at `offset` of the image into `out`; false when the image cannot supply them.
using ElfRead = std::function<bool(std::uint64_t offset, std::size_t size, void* out)>;

// The section `name` of an image of `imageSize` bytes read through `read`.
ElfSection FindElfSection(std::uint64_t imageSize, const ElfRead& read, std::string_view name);
// The same for an image in memory.
ElfSection FindElfSection(const std::uint8_t* image, std::size_t imageSize, std::string_view name);
// The same for a file (a native path); reads only the headers and the section itself.
ElfSection ReadElfSection(const std::string& nativePath, std::string_view name);

}  // namespace win::detail
