#include "win/paths.h"

#include <cctype>
#include <map>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win/errors.h"
#include "win/strings.h"

namespace win {
namespace {

struct Mappings {
    std::map<char, std::string> driveRoots;
    std::map<char, DriveState> driveStates;
    // folded server -> folded share -> folder
    std::map<std::string, std::map<std::string, std::string>> shares;
};

std::mutex mappingMutex;
Mappings& State()
{
    static Mappings m;
    return m;
}

char DriveKey(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

std::string FoldKey(const std::string& text) { return Utf16ToUtf8(FoldName(Utf8ToUtf16(text))); }

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string FindInFolder(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::u16string want = FoldName(Utf8ToUtf16(name));
    std::string found;
    while (dirent* e = ::readdir(dir)) {
        if (FoldName(Utf8ToUtf16(e->d_name)) == want) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool IsDrivePrefix(const std::string& p)
{
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t slash = text.find('/', pos);
        std::string part = text.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (!part.empty())
            parts.push_back(part);
        if (slash == std::string::npos)
            break;
        pos = slash + 1;
    }
    return parts;
}

// "." and ".." folded as text. Above the root of an absolute path ".." stays at the root; a
// relative path keeps its leading "..".
std::vector<std::string> Fold(const std::vector<std::string>& parts, bool absolute)
{
    std::vector<std::string> out;
    for (const std::string& part : parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!out.empty() && out.back() != "..")
                out.pop_back();
            else if (!absolute)
                out.push_back(part);
            continue;
        }
        out.push_back(part);
    }
    return out;
}

// A Windows path taken apart: the native folder standing for its root ("" when relative) and
// the parts below it.
struct Parsed {
    std::string root;
    bool absolute = false;
    std::vector<std::string> parts;
    bool trailing = false;
    DWORD error = 0;
    bool bareShare = false;
};

Parsed Analyse(const std::string& windowsPath)
{
    Parsed s;
    std::string p = windowsPath;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    if (p.rfind("//?/", 0) == 0) {
        std::string rest = p.substr(4);
        if (rest.size() >= 4 && FoldKey(rest.substr(0, 4)) == "unc/")
            p = "//" + rest.substr(4);
        else
            p = rest;
    } else if (p.rfind("//./", 0) == 0) {
        s.error = ERROR_PATH_NOT_FOUND;  // device names: none here
        return s;
    }
    s.trailing = !p.empty() && p.back() == '/';
    std::string rest;
    if (p.size() >= 2 && p[0] == '/' && p[1] == '/') {
        std::size_t serverEnd = p.find('/', 2);
        std::string server = p.substr(2, serverEnd == std::string::npos ? std::string::npos : serverEnd - 2);
        std::string share;
        std::size_t shareEnd = std::string::npos;
        if (serverEnd != std::string::npos) {
            shareEnd = p.find('/', serverEnd + 1);
            share = p.substr(serverEnd + 1,
                             shareEnd == std::string::npos ? std::string::npos : shareEnd - serverEnd - 1);
        }
        if (server.empty()) {
            s.error = ERROR_BAD_PATHNAME;
            return s;
        }
        std::lock_guard g(mappingMutex);
        auto srv = State().shares.find(FoldKey(server));
        if (srv == State().shares.end()) {
            s.error = ERROR_BAD_NETPATH;
            return s;
        }
        if (share.empty()) {
            s.error = ERROR_BAD_PATHNAME;
            return s;
        }
        auto sh = srv->second.find(FoldKey(share));
        if (sh == srv->second.end()) {
            s.error = ERROR_BAD_NET_NAME;
            return s;
        }
        s.root = sh->second;
        s.bareShare = shareEnd == std::string::npos;
        rest = shareEnd == std::string::npos ? std::string() : p.substr(shareEnd + 1);
        s.absolute = true;
    } else if (IsDrivePrefix(p)) {
        char letter = DriveKey(p[0]);
        std::lock_guard g(mappingMutex);
        auto st = State().driveStates.find(letter);
        DriveState state = st == State().driveStates.end() ? DriveState::Ready : st->second;
        if (state == DriveState::NotReady) {
            s.error = ERROR_NOT_READY;
            return s;
        }
        if (state == DriveState::Missing) {
            s.error = ERROR_PATH_NOT_FOUND;
            return s;
        }
        auto rt = State().driveRoots.find(letter);
        s.root = rt == State().driveRoots.end() ? std::string("/") : rt->second;
        rest = p.substr(2);
        s.absolute = true;
    } else if (!p.empty() && p[0] == '/') {
        s.root = "/";
        rest = p.substr(1);
        s.absolute = true;
    } else {
        rest = p;
    }
    if (s.absolute && s.root.empty())
        s.root = "/";
    s.parts = Fold(Split(rest), s.absolute);
    return s;
}

std::string Compose(const Parsed& s)
{
    std::string out = s.root;
    if (s.absolute && out.back() != '/' && !s.parts.empty())
        out += '/';
    for (std::size_t i = 0; i < s.parts.size(); ++i) {
        if (i)
            out += '/';
        out += s.parts[i];
    }
    if (!s.absolute && s.parts.empty())
        return ".";
    if (s.trailing && !s.parts.empty())
        out += '/';
    return out;
}

// Matches each part that does not exist as spelled against its folder without regard to case;
// once a part matches nothing, the rest is kept as spelled.
void MatchCase(Parsed& s)
{
    std::string folder = s.root;  // native folder holding parts[i]
    if (s.absolute && folder.back() != '/')
        folder += '/';
    for (std::string& part : s.parts) {
        if (part == "..") {
            folder += part + "/";
            continue;
        }
        std::string candidate = folder + part;
        if (!Exists(candidate)) {
            std::string match = FindInFolder(folder.empty() ? "." : folder, part);
            if (match.empty())
                return;
            part = match;
        }
        folder += part + "/";
    }
}

}  // namespace

std::u16string FoldName(std::u16string_view name)
{
    std::u16string w(name);
    for (char16_t& c : w) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            c = static_cast<char16_t>(c + 32);
        else if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            c = static_cast<char16_t>(c | 1);  // capital even, small odd
        else if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && (c % 2) == 1)
            c = static_cast<char16_t>(c + 1);  // capital odd, small even
    }
    return w;
}

ResolvedPath ResolvePath(const std::string& windowsPath, bool matchCase)
{
    ResolvedPath r;
    if (windowsPath.empty())
        return r;
    Parsed s = Analyse(windowsPath);
    if (s.error) {
        r.error = s.error;
        return r;
    }
    r.root = s.absolute && s.parts.empty();
    r.bareShare = s.bareShare;
    if (matchCase) {
        std::string direct = Compose(s);
        if (!Exists(direct))
            MatchCase(s);
    }
    r.native = Compose(s);
    return r;
}

void SetDriveRoot(char letter, const std::string& folder)
{
    std::lock_guard g(mappingMutex);
    State().driveRoots[DriveKey(letter)] = folder;
}

void SetDriveState(char letter, DriveState state)
{
    std::lock_guard g(mappingMutex);
    State().driveStates[DriveKey(letter)] = state;
}

void SetNetworkShare(const std::string& server, const std::string& share, const std::string& folder)
{
    std::lock_guard g(mappingMutex);
    State().shares[FoldKey(server)][FoldKey(share)] = folder;
}

void ResetPathMappings()
{
    std::lock_guard g(mappingMutex);
    State() = Mappings();
}

std::string MapSeparators(const std::string& windowsPath) { return ResolvePath(windowsPath, false).native; }

std::string NativePath(const std::string& windowsPath) { return ResolvePath(windowsPath, true).native; }

std::string FullPathName(const std::string& path)
{
    if (path.empty())
        return {};
    std::string p = path;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    if (p.rfind("//?/", 0) == 0) {
        std::string rest = p.substr(4);
        p = rest.size() >= 4 && FoldKey(rest.substr(0, 4)) == "unc/" ? "//" + rest.substr(4) : rest;
    }
    bool trailing = p.back() == '/';
    std::string windowsRoot;
    std::string rest;
    if (p.size() >= 2 && p[0] == '/' && p[1] == '/') {
        std::vector<std::string> parts = Split(p.substr(2));
        windowsRoot = "\\\\";
        std::size_t skip = 0;
        for (; skip < parts.size() && skip < 2; ++skip)
            windowsRoot += (skip ? "\\" : "") + parts[skip];
        std::vector<std::string> below(parts.begin() + static_cast<std::ptrdiff_t>(skip), parts.end());
        below = Fold(below, true);
        std::string out = windowsRoot;
        for (const std::string& part : below)
            out += "\\" + part;
        if (trailing || below.empty())
            out += "\\";
        return out;
    }
    if (IsDrivePrefix(p)) {
        std::vector<std::string> below = Fold(Split(p.substr(2)), true);
        std::string out = std::string(1, DriveKey(p[0])) + ":";
        for (const std::string& part : below)
            out += "\\" + part;
        if (trailing || below.empty())
            out += "\\";
        return out;
    }
    if (p[0] != '/') {
        char buf[4096];
        std::string cwd = ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
        p = cwd + "/" + p;
    }
    std::vector<std::string> parts = Fold(Split(p), true);
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    if (out.empty() || (trailing && !parts.empty()))
        out += "/";
    return out;
}

}  // namespace win
