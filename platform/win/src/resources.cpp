// Raw resources live in the binary's ELF section ".kyv_rsrc", written by the build
// (tools/mksection).
//
// Layout (little-endian; offsets from the start of the section; entries 8-byte aligned):
//   0   u32  magic "KYVR" (0x5256594B)
//   4   u16  format (1)
//   6   u16  N, number of resources
//   8   u32  total length in bytes
//   12  u32  0
//   then N entries, each:
//       u32 entry length in bytes (header, names, data and padding; a multiple of 8)
//       u32 data size in bytes
//       u16 type length, u16 name length (UTF-8 bytes, no terminators)
//       u32 offset of the data from the start of the entry (a multiple of 8)
//       type, name, padding, data, padding
// Types and names are texts, or "#<decimal>" for numbered ones (raw data is type "#10").
//
// A module file is read once per identity (device, inode, size, modification time); what was read
// is never freed, so handles and data pointers handed out stay valid after the file changes.

#include "win/resources.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "elf_sections.h"
#include "section_formats.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

namespace fmt = win::sections;

struct Resource {
    std::string type, name;  // normalised (see Key)
    std::unique_ptr<std::uint8_t[]> data;
    DWORD size = 0;
};

struct ModuleFile {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool hasTable = false;
    std::vector<const Resource*> resources;
};

std::mutex mtx;
std::map<std::string, ModuleFile> files;         // by native path
std::deque<std::unique_ptr<Resource>> everRead;  // never freed
std::set<const Resource*> handedOut;

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) { return Get16(p) | (static_cast<std::uint32_t>(Get16(p + 2)) << 16); }

// "#123" for numbers (however they were spelled), upper case for texts.
std::string Key(const std::string& text)
{
    if (text.size() >= 2 && text.size() <= 6 && text[0] == '#' &&
        text.find_first_not_of("0123456789", 1) == std::string::npos) {
        unsigned long v = std::stoul(text.substr(1));
        if (v <= 0xFFFF)
            return "#" + std::to_string(v);
    }
    std::string k = text;
    for (char& c : k)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return k;
}

std::string Key(LPCWSTR id)
{
    if (IS_INTRESOURCE(id))
        return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(id));
    return Key(win::Utf16ToUtf8(id));
}

// Parses the section into `out`; false (and nothing added) when it does not hold together.
bool ParseTable(const std::vector<std::uint8_t>& s, std::vector<const Resource*>& out)
{
    const std::uint8_t* b = s.data();
    if (s.size() < fmt::kResourceHeaderSize || Get32(b) != fmt::kResourceMagic || Get16(b + 4) != fmt::kFormat)
        return false;
    std::uint32_t count = Get16(b + 6);
    std::uint32_t length = Get32(b + 8);
    if (length > s.size() || length < fmt::kResourceHeaderSize)
        return false;
    std::vector<std::unique_ptr<Resource>> parsed;
    std::uint32_t at = fmt::kResourceHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (length - at < fmt::kResourceEntryHeaderSize)
            return false;
        const std::uint8_t* e = b + at;
        std::uint32_t entryLength = Get32(e), size = Get32(e + 4), offset = Get32(e + 12);
        std::uint32_t typeLength = Get16(e + 8), nameLength = Get16(e + 10);
        if (entryLength % 8 || entryLength > length - at ||
            offset < fmt::kResourceEntryHeaderSize + typeLength + nameLength || offset > entryLength ||
            size > entryLength - offset)
            return false;
        auto r = std::make_unique<Resource>();
        const char* text = reinterpret_cast<const char*>(e + fmt::kResourceEntryHeaderSize);
        r->type = Key(std::string(text, typeLength));
        r->name = Key(std::string(text + typeLength, nameLength));
        r->size = size;
        r->data = std::make_unique<std::uint8_t[]>(size ? size : 1);  // never a null pointer
        std::memcpy(r->data.get(), e + offset, size);
        parsed.push_back(std::move(r));
        at += entryLength;
    }
    for (auto& r : parsed) {
        out.push_back(r.get());
        handedOut.insert(r.get());
        everRead.push_back(std::move(r));
    }
    return true;
}

// The resources of a module file, read again when the file is no longer the one read before.
const ModuleFile* Load(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        SetLastError(win::ErrorFromErrno(errno));
        return nullptr;
    }
    auto it = files.find(path);
    if (it != files.end()) {
        const ModuleFile& f = it->second;
        if (f.device == st.st_dev && f.inode == st.st_ino && f.size == st.st_size &&
            f.modified.tv_sec == st.st_mtim.tv_sec && f.modified.tv_nsec == st.st_mtim.tv_nsec)
            return &f;
    }
    ModuleFile f;
    win::detail::ElfSection s = win::detail::ReadElfSection(path, fmt::kResourceSection);
    if (s.status == win::detail::ElfStatus::IoError) {
        SetLastError(win::ErrorFromErrno(s.error));
        return nullptr;
    }
    // The identity of what was read: a file replaced while we read is read again next time.
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.size = st.st_size;
    f.modified = st.st_mtim;
    f.hasTable = s.status == win::detail::ElfStatus::Found && ParseTable(s.bytes, f.resources);
    ModuleFile& stored = files[path];
    stored = std::move(f);
    return &stored;
}

const Resource* Valid(HRSRC handle)
{
    auto* r = reinterpret_cast<const Resource*>(handle);
    std::lock_guard g(mtx);
    return r && handedOut.count(r) ? r : nullptr;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string modulePath = win::ModulePath(module);
    if (modulePath.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Modules built into this layer have a bare name and no file.
    if (module && modulePath.find('/') == std::string::npos) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::string wantName = Key(name), wantType = Key(type);
    std::lock_guard g(mtx);
    const ModuleFile* f = Load(win::NativePath(modulePath));
    if (!f)
        return nullptr;
    if (!f->hasTable) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    bool typeSeen = false;
    for (const Resource* r : f->resources) {
        if (r->type != wantType)
            continue;
        typeSeen = true;
        if (r->name == wantName)
            return reinterpret_cast<HRSRC>(const_cast<Resource*>(r));
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    const Resource* r = Valid(resource);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return r->data.get();
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    const Resource* r = Valid(resource);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return r->size;
}

LPVOID LockResource(HGLOBAL data) { return data; }

BOOL FreeResource(HGLOBAL) { return FALSE; }
