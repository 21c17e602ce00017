// The version block of a binary lives in its ELF section ".kyv_version", written by the build
// (tools/mksection). GetFileVersionInfoW copies the section's block as it is, and VerQueryValueW
// walks that copy, so every pointer it answers points into the caller's buffer.
//
// Layout (little-endian; offsets from the start of the block; the block and every table and entry
// are 4-byte aligned, so the fixed information and the UTF-16 texts are aligned in any buffer
// that is):
//   0   u32  magic "KYVV" (0x5656594B)
//   4   u16  format (1)
//   6   u16  T, number of translations (0 for a block without "\VarFileInfo\Translation")
//   8   u32  L, total length of the block in bytes
//   12  u16  S, number of string tables
//   14  u16  0
//   16  VS_FIXEDFILEINFO (52 bytes)
//   68  T x { u16 language, u16 code page }
//   then S string tables, each:
//       u32 table length in bytes (this header included)
//       u16 number of entries
//       u16 name length in UTF-16 units, without the terminator
//       name (e.g. "041504e2") in UTF-16 with terminator, padded to 4
//       entries, each: u16 key length, u16 value length (UTF-16 units, terminators included),
//                      key and value in UTF-16 with terminators, padded to 4
//
// A section whose block does not hold together (lengths past its end, a missing terminator, a
// wrong magic) counts as damaged: size 0 with ERROR_RESOURCE_DATA_NOT_FOUND.

#include "win/version.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "elf_sections.h"
#include "section_formats.h"
#include "win/errors.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

namespace fmt = win::sections;

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) { return Get16(p) | (static_cast<std::uint32_t>(Get16(p + 2)) << 16); }

std::uint32_t Align4(std::uint32_t v) { return (v + 3u) & ~3u; }

// One value of a string table, as offsets into the block.
struct Entry {
    std::uint32_t key = 0, keyUnits = 0;  // units include the terminator
    std::uint32_t value = 0, valueUnits = 0;
};

// Whether the UTF-16 text of `units` units at `at` ends with its terminator there.
bool Terminated(const std::uint8_t* b, std::uint32_t at, std::uint32_t units)
{
    return units > 0 && Get16(b + at + 2 * (units - 1)) == 0;
}

// Walks the block's string tables. `visit(name, nameUnits, entry)` sees every entry whose bytes
// lie inside the first `length` bytes, until it answers false; the walk answers whether the block
// held together. Strict: the tables must fill the block exactly. Otherwise the block may have
// been cut short by a small buffer, and the entries before the cut are still seen.
template <class Visit>
bool WalkStrings(const std::uint8_t* b, std::uint32_t length, bool strict, Visit&& visit)
{
    std::uint32_t tables = Get16(b + 12);
    std::uint64_t at = fmt::kTranslationsOffset + 4u * Get16(b + 6);
    for (std::uint32_t t = 0; t < tables; ++t) {
        if (at + 8 > length)
            return false;
        std::uint32_t start = static_cast<std::uint32_t>(at);
        std::uint32_t tableLength = Get32(b + start);
        std::uint32_t count = Get16(b + start + 4);
        std::uint32_t nameUnits = Get16(b + start + 6) + 1u;
        if (tableLength < 8 || tableLength % 4 || (strict && tableLength > length - start))
            return false;
        std::uint32_t end = tableLength > length - start ? length : start + tableLength;
        std::uint32_t name = start + 8;
        if (static_cast<std::uint64_t>(name) + 2u * nameUnits > end || !Terminated(b, name, nameUnits))
            return false;
        std::uint32_t e = Align4(name + 2 * nameUnits);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (static_cast<std::uint64_t>(e) + 4 > end)
                return false;
            Entry entry;
            entry.keyUnits = Get16(b + e);
            entry.valueUnits = Get16(b + e + 2);
            entry.key = e + 4;
            entry.value = entry.key + 2 * entry.keyUnits;
            std::uint32_t next = Align4(entry.value + 2 * entry.valueUnits);
            if (next > end || !Terminated(b, entry.key, entry.keyUnits) ||
                !Terminated(b, entry.value, entry.valueUnits))
                return false;
            if (!visit(name, nameUnits, entry))
                return true;
            e = next;
        }
        if (strict && e != end)
            return false;
        at = end;
    }
    return !strict || at == length;
}

// Checks a section's block; answers its length, or 0 when the block is damaged.
std::uint32_t CheckBlock(const std::vector<std::uint8_t>& section)
{
    const std::uint8_t* b = section.data();
    if (section.size() < fmt::kTranslationsOffset || Get32(b) != fmt::kVersionMagic || Get16(b + 4) != fmt::kFormat)
        return 0;
    std::uint32_t length = Get32(b + 8);
    if (length > section.size() || length % 4 || length < fmt::kTranslationsOffset + 4u * Get16(b + 6) ||
        Get32(b + fmt::kFixedInfoOffset) != VS_FFI_SIGNATURE)
        return 0;
    return WalkStrings(b, length, true, [](std::uint32_t, std::uint32_t, const Entry&) { return true; }) ? length : 0;
}

// Reads the block of a file; false with the last error set when there is none.
bool ReadBlock(LPCWSTR fileName, std::vector<std::uint8_t>& block)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string path = win::NativePath(win::Utf16ToUtf8(fileName));
    win::detail::ElfSection s = win::detail::ReadElfSection(path, fmt::kVersionSection);
    switch (s.status) {
    case win::detail::ElfStatus::IoError:
        SetLastError(win::ErrorFromErrno(s.error));
        return false;
    case win::detail::ElfStatus::NotElf:
    case win::detail::ElfStatus::NoSection:
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return false;
    case win::detail::ElfStatus::Found:
        break;
    }
    std::uint32_t length = CheckBlock(s.bytes);
    if (length == 0) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    s.bytes.resize(length);
    block = std::move(s.bytes);
    return true;
}

char16_t Fold(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 32);
    return c;
}

bool SameText(const std::uint8_t* b, std::uint32_t at, std::uint32_t units, const std::u16string& want)
{
    if (units != want.size() + 1)
        return false;
    for (std::uint32_t i = 0; i < want.size(); ++i)
        if (Fold(static_cast<char16_t>(Get16(b + at + 2 * i))) != Fold(want[i]))
            return false;
    return true;
}

bool SameName(const std::u16string& part, const char16_t* name)
{
    std::u16string n(name);
    if (part.size() != n.size())
        return false;
    for (std::size_t i = 0; i < n.size(); ++i)
        if (Fold(part[i]) != Fold(n[i]))
            return false;
    return true;
}

std::vector<std::u16string> SplitPath(LPCWSTR subBlock)
{
    std::vector<std::u16string> parts;
    std::u16string part;
    for (const char16_t* p = subBlock;; ++p) {
        if (*p == u'\\' || *p == 0) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            if (*p == 0)
                break;
        } else {
            part.push_back(*p);
        }
    }
    return parts;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    std::vector<std::uint8_t> block;
    if (!ReadBlock(fileName, block))
        return 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD len, LPVOID data)
{
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::uint8_t> block;
    if (!ReadBlock(fileName, block))
        return FALSE;
    std::uint32_t header = fmt::kTranslationsOffset + 4u * Get16(block.data() + 6);
    if (len < header) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // A short buffer keeps the block's beginning, its length cut to what the buffer holds, so
    // that VerQueryValueW never looks past it.
    std::uint32_t copied = static_cast<std::uint32_t>(std::min<std::size_t>(len, block.size()));
    std::memcpy(data, block.data(), copied);
    std::uint32_t length = copied & ~3u;
    auto* out = static_cast<std::uint8_t*>(data);
    for (int i = 0; i < 4; ++i)
        out[8 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT len)
{
    if (!block || !subBlock || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *buffer = nullptr;
    if (len)
        *len = 0;
    const auto* b = static_cast<const std::uint8_t*>(block);
    std::uint32_t length = Get32(b + 8);
    if (Get32(b) != fmt::kVersionMagic || length < fmt::kTranslationsOffset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto answer = [&](std::uint32_t offset, UINT size) {
        *buffer = const_cast<std::uint8_t*>(b + offset);
        if (len)
            *len = size;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    };

    std::vector<std::u16string> parts = SplitPath(subBlock);
    if (parts.empty())
        return answer(fmt::kFixedInfoOffset, sizeof(VS_FIXEDFILEINFO));
    if (parts.size() == 2 && SameName(parts[0], u"VarFileInfo") && SameName(parts[1], u"Translation")) {
        std::uint32_t pairs = Get16(b + 6);
        if (pairs > 0 && fmt::kTranslationsOffset + 4u * pairs <= length)
            return answer(fmt::kTranslationsOffset, 4u * pairs);
    } else if (parts.size() == 3 && SameName(parts[0], u"StringFileInfo")) {
        bool found = false;
        Entry hit;
        WalkStrings(b, length, false, [&](std::uint32_t name, std::uint32_t nameUnits, const Entry& e) {
            if (SameText(b, name, nameUnits, parts[1]) && SameText(b, e.key, e.keyUnits, parts[2])) {
                hit = e;
                found = true;
                return false;
            }
            return true;
        });
        if (found)
            return answer(hit.value, hit.valueUnits);
    }
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}
