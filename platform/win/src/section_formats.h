// The two ELF sections that give a binary its Windows version block and raw resources. The build
// tool (tools/mksection) writes them and this layer reads them back, so both include this header;
// the byte layouts themselves are described in version.cpp and resources.cpp.
#pragma once

#include <cstdint>

namespace win::sections {

inline constexpr const char* kVersionSection = ".kyv_version";
inline constexpr const char* kResourceSection = ".kyv_rsrc";

// First four bytes of each section: "KYVV" and "KYVR", read as little-endian double words.
inline constexpr std::uint32_t kVersionMagic = 0x5656594B;
inline constexpr std::uint32_t kResourceMagic = 0x5256594B;
inline constexpr std::uint16_t kFormat = 1;

// Version block: 16-byte header, then the 52-byte fixed file information.
inline constexpr std::uint32_t kVersionHeaderSize = 16;
inline constexpr std::uint32_t kFixedInfoSize = 52;
inline constexpr std::uint32_t kFixedInfoOffset = kVersionHeaderSize;
inline constexpr std::uint32_t kTranslationsOffset = kFixedInfoOffset + kFixedInfoSize;

// Resource table: 16-byte header, then 8-aligned entries with a 16-byte entry header each.
inline constexpr std::uint32_t kResourceHeaderSize = 16;
inline constexpr std::uint32_t kResourceEntryHeaderSize = 16;

// Resource types given as numbers are stored as "#<decimal>"; raw data is type 10.
inline constexpr const char* kDefaultResourceType = "#10";

}  // namespace win::sections
