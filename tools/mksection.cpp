// mksection: writes a C++ source whose only definition is a byte array placed in an ELF section of
// the binary it is compiled into: the Windows version block (".kyv_version") or the raw resources
// (".kyv_rsrc"). platform/win reads these sections back from the file, so a copied or renamed
// binary keeps them. The byte layouts are described in platform/win/src/version.cpp and
// resources.cpp.
//
//   mksection version --file-version a.b.c.d [--product-version a.b.c.d] [--file-type N]
//             [--file-subtype N] [--file-os N] [--file-flags N] [--file-flags-mask N]
//             [--lang llllcccc] [--no-translation] [--string Key=Value]... --out FILE.cpp
//   mksection resources [--resource [TYPE:]NAME=path]... --out FILE.cpp
//
// Numbers are decimal or 0x-prefixed hexadecimal; --lang is eight hex digits (language, then
// code page). A resource TYPE is a name ("AVI") or "#<number>"; without one it is raw data (#10).
// The output file is rewritten only when its content changes, so an unchanged block costs no
// recompilation.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../platform/win/src/section_formats.h"

namespace {

namespace fmt = win::sections;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

void Set32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Pad(Bytes& b, std::size_t to)
{
    while (b.size() % to)
        b.push_back(0);
}

std::uint32_t ParseNumber(const std::string& option, const std::string& text)
{
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > (hex ? 8u : 10u))
        throw UsageError(option + ": not a number: \"" + text + "\"");
    std::uint64_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            throw UsageError(option + ": not a number: \"" + text + "\"");
        v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
    }
    if (v > 0xFFFFFFFFu)
        throw UsageError(option + ": out of range: \"" + text + "\"");
    return static_cast<std::uint32_t>(v);
}

// "a.b.c.d" (one to four parts, missing ones 0) as the two double words of the fixed info.
void ParseVersion(const std::string& option, const std::string& text, std::uint32_t& ms, std::uint32_t& ls)
{
    std::uint32_t parts[4] = {0, 0, 0, 0};
    std::size_t count = 0, start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (count == 4 || part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
            throw UsageError(option + ": not a version a.b.c.d: \"" + text + "\"");
        std::uint32_t v = ParseNumber(option, part);
        if (v > 0xFFFF)
            throw UsageError(option + ": version part above 65535: \"" + text + "\"");
        parts[count++] = v;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    ms = (parts[0] << 16) | parts[1];
    ls = (parts[2] << 16) | parts[3];
}

std::u16string Utf16(const std::string& option, const std::string& s)
{
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || s.size() - i <= static_cast<std::size_t>(extra))
            throw UsageError(option + ": text is not UTF-8");
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80)
                throw UsageError(option + ": text is not UTF-8");
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw UsageError(option + ": text is not UTF-8");
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

void PutText(Bytes& b, const std::u16string& s)
{
    for (char16_t c : s)
        Put16(b, c);
    Put16(b, 0);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

struct Args {
    std::string mode;
    std::string out;
    // version
    std::string fileVersion, productVersion;
    std::uint32_t fileType = 2, fileSubtype = 0, fileOs = 0x00040004, fileFlags = 0, flagsMask = 0x3F;
    std::string lang = "041504E2";
    bool translation = true;
    std::vector<std::string> strings;
    // resources
    std::vector<std::string> resources;
};

Args ParseArgs(int argc, char** argv)
{
    if (argc < 2)
        throw UsageError("usage: mksection version|resources ... --out FILE.cpp");
    Args a;
    a.mode = argv[1];
    if (a.mode != "version" && a.mode != "resources")
        throw UsageError("unknown mode \"" + a.mode + "\" (version or resources)");
    bool version = a.mode == "version";
    for (int i = 2; i < argc; ++i) {
        std::string opt = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw UsageError(opt + " needs a value");
            return argv[++i];
        };
        if (opt == "--out")
            a.out = value();
        else if (version && opt == "--file-version")
            a.fileVersion = value();
        else if (version && opt == "--product-version")
            a.productVersion = value();
        else if (version && opt == "--file-type")
            a.fileType = ParseNumber(opt, value());
        else if (version && opt == "--file-subtype")
            a.fileSubtype = ParseNumber(opt, value());
        else if (version && opt == "--file-os")
            a.fileOs = ParseNumber(opt, value());
        else if (version && opt == "--file-flags")
            a.fileFlags = ParseNumber(opt, value());
        else if (version && opt == "--file-flags-mask")
            a.flagsMask = ParseNumber(opt, value());
        else if (version && opt == "--lang")
            a.lang = value();
        else if (version && opt == "--no-translation")
            a.translation = false;
        else if (version && opt == "--string")
            a.strings.push_back(value());
        else if (!version && opt == "--resource")
            a.resources.push_back(value());
        else
            throw UsageError("unknown option \"" + opt + "\" for mode " + a.mode);
    }
    if (a.out.empty())
        throw UsageError("--out is required");
    if (version && a.fileVersion.empty())
        throw UsageError("--file-version is required");
    return a;
}

Bytes VersionBlock(const Args& a)
{
    std::uint32_t fileMs, fileLs, productMs, productLs;
    ParseVersion("--file-version", a.fileVersion, fileMs, fileLs);
    ParseVersion("--product-version", a.productVersion.empty() ? a.fileVersion : a.productVersion, productMs,
                 productLs);
    if (a.lang.size() != 8 || a.lang.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw UsageError("--lang: eight hex digits (language, code page) expected: \"" + a.lang + "\"");
    std::uint32_t lang = ParseNumber("--lang", "0x" + a.lang);

    struct Entry {
        std::u16string key, value;
    };
    std::vector<Entry> entries;
    std::set<std::string> keys;
    for (const std::string& s : a.strings) {
        std::size_t eq = s.find('=');
        if (eq == std::string::npos || eq == 0)
            throw UsageError("--string: Key=Value expected: \"" + s + "\"");
        std::string key = s.substr(0, eq);
        if (!keys.insert(Lower(key)).second)
            throw UsageError("--string: key given twice: \"" + key + "\"");
        std::u16string wkey = Utf16("--string", key), wvalue = Utf16("--string", s.substr(eq + 1));
        if (wkey.find(u'\\') != std::u16string::npos || wkey.find(u'\0') != std::u16string::npos)
            throw UsageError("--string: a key holds no backslash: \"" + key + "\"");
        if (wkey.size() + 1 > 0xFFFF || wvalue.size() + 1 > 0xFFFF)
            throw UsageError("--string: text too long: \"" + key + "\"");
        entries.push_back({std::move(wkey), std::move(wvalue)});
    }
    if (entries.size() > 0xFFFF)
        throw UsageError("--string: too many values");

    Bytes b;
    Put32(b, fmt::kVersionMagic);
    Put16(b, fmt::kFormat);
    Put16(b, a.translation ? 1 : 0);
    Put32(b, 0);  // total length, set below
    Put16(b, 1);  // string tables
    Put16(b, 0);
    // VS_FIXEDFILEINFO
    Put32(b, 0xFEEF04BD);
    Put32(b, 0x00010000);
    Put32(b, fileMs);
    Put32(b, fileLs);
    Put32(b, productMs);
    Put32(b, productLs);
    Put32(b, a.flagsMask);
    Put32(b, a.fileFlags);
    Put32(b, a.fileOs);
    Put32(b, a.fileType);
    Put32(b, a.fileSubtype);
    Put32(b, 0);
    Put32(b, 0);
    if (a.translation) {
        Put16(b, lang >> 16);
        Put16(b, lang & 0xFFFF);
    }
    std::size_t table = b.size();
    std::u16string name = Utf16("--lang", Lower(a.lang));
    Put32(b, 0);  // table length, set below
    Put16(b, static_cast<std::uint32_t>(entries.size()));
    Put16(b, static_cast<std::uint32_t>(name.size()));
    PutText(b, name);
    Pad(b, 4);
    for (const Entry& e : entries) {
        Put16(b, static_cast<std::uint32_t>(e.key.size() + 1));
        Put16(b, static_cast<std::uint32_t>(e.value.size() + 1));
        PutText(b, e.key);
        PutText(b, e.value);
        Pad(b, 4);
    }
    Set32(b, table, static_cast<std::uint32_t>(b.size() - table));
    Set32(b, 8, static_cast<std::uint32_t>(b.size()));
    return b;
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError("cannot read \"" + path + "\": " + std::strerror(errno));
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw UsageError("cannot read \"" + path + "\"");
    return data;
}

Bytes ResourceTable(const Args& a)
{
    Bytes b;
    Put32(b, fmt::kResourceMagic);
    Put16(b, fmt::kFormat);
    Put16(b, static_cast<std::uint32_t>(a.resources.size()));
    Put32(b, 0);  // total length, set below
    Put32(b, 0);
    if (a.resources.size() > 0xFFFF)
        throw UsageError("--resource: too many resources");
    std::set<std::string> seen;
    for (const std::string& r : a.resources) {
        std::size_t eq = r.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == r.size())
            throw UsageError("--resource: [TYPE:]NAME=file expected: \"" + r + "\"");
        std::string id = r.substr(0, eq), path = r.substr(eq + 1);
        std::size_t colon = id.find(':');
        std::string type = colon == std::string::npos ? fmt::kDefaultResourceType : id.substr(0, colon);
        std::string name = colon == std::string::npos ? id : id.substr(colon + 1);
        if (type.empty() || name.empty() || type.size() > 0xFFFF || name.size() > 0xFFFF)
            throw UsageError("--resource: [TYPE:]NAME=file expected: \"" + r + "\"");
        Utf16("--resource", id);  // names must be UTF-8
        if (!seen.insert(Lower(type) + ":" + Lower(name)).second)
            throw UsageError("--resource: resource given twice: \"" + id + "\"");
        Bytes data = ReadFile(path);
        if (data.size() > 0x7FFFFFFFu - b.size())
            throw UsageError("--resource: resources too large");
        std::size_t entry = b.size();
        std::size_t dataOffset = fmt::kResourceEntryHeaderSize + type.size() + name.size();
        dataOffset = (dataOffset + 7) / 8 * 8;
        Put32(b, 0);  // entry length, set below
        Put32(b, static_cast<std::uint32_t>(data.size()));
        Put16(b, static_cast<std::uint32_t>(type.size()));
        Put16(b, static_cast<std::uint32_t>(name.size()));
        Put32(b, static_cast<std::uint32_t>(dataOffset));
        b.insert(b.end(), type.begin(), type.end());
        b.insert(b.end(), name.begin(), name.end());
        Pad(b, 8);
        b.insert(b.end(), data.begin(), data.end());
        Pad(b, 8);
        Set32(b, entry, static_cast<std::uint32_t>(b.size() - entry));
    }
    Set32(b, 8, static_cast<std::uint32_t>(b.size()));
    return b;
}

std::string Source(const Bytes& bytes, const char* section, const char* symbol)
{
    std::ostringstream s;
    s << "// Written by mksection; rebuilt from the build's command line.\n"
      << "__attribute__((section(\"" << section << "\"), used, aligned(8)))\n"
      << "static const unsigned char " << symbol << "[" << bytes.size() << "] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        s << (i % 20 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[i]) << ',';
    }
    s << "\n};\n";
    return s.str();
}

// Replaces `path` only when the content differs, through a temporary file and a rename, so that
// an interrupted run never leaves half a source behind.
void WriteIfChanged(const std::string& path, const std::string& content)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == content)
                return;
        }
    }
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << content;
        out.close();
        if (!out)
            throw UsageError("cannot write \"" + tmp + "\": " + std::strerror(errno));
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string why = std::strerror(errno);
        std::remove(tmp.c_str());
        throw UsageError("cannot write \"" + path + "\": " + why);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        Args a = ParseArgs(argc, argv);
        std::string source = a.mode == "version"
                                 ? Source(VersionBlock(a), fmt::kVersionSection, "kyv_version_block")
                                 : Source(ResourceTable(a), fmt::kResourceSection, "kyv_resource_table");
        WriteIfChanged(a.out, source);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mksection: %s\n", e.what());
        return 2;
    }
}
