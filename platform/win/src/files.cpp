#include "win/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal.h"
#include "win/errors.h"
#include "win/paths.h"
#include "win/strings.h"

using namespace win::detail;

namespace {

// ---- paths and errors ----

std::string FolderOf(const std::string& native)
{
    std::string p = native;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    std::size_t slash = p.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : p.substr(0, slash);
}

std::string BaseOf(const std::string& native)
{
    std::string p = native;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    std::size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool IsFolder(const std::string& native)
{
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Windows tells a missing file in an existing folder from a missing folder.
DWORD PathError(int err, const std::string& native)
{
    switch (err) {
    case ENOENT: return IsFolder(FolderOf(native)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    default: return win::ErrorFromErrno(err);
    }
}

bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

// Characters Windows refuses in a name; wildcards only where a listing allows them.
bool ValidName(const std::string& text, bool wildcardsInLastPart)
{
    std::size_t start = 0;
    if (text.size() >= 4 && (text[0] == '\\' || text[0] == '/') && (text[1] == '\\' || text[1] == '/') &&
        (text[2] == '?' || text[2] == '.') && (text[3] == '\\' || text[3] == '/'))
        start = 4;
    std::size_t lastSep = text.find_last_of("\\/");
    std::size_t lastPart = lastSep == std::string::npos ? 0 : lastSep + 1;
    for (std::size_t i = start; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c == '<' || c == '>' || c == '|' || c == '"')
            return false;
        if ((c == '*' || c == '?') && !(wildcardsInLastPart && i >= lastPart))
            return false;
        if (c == ':' && i != start + 1)
            return false;
    }
    return true;
}

struct Target {
    std::string native;
    bool root = false;
    bool bareShare = false;
};

// Maps a caller's path; sets the last error and answers false when it names nothing reachable.
bool Resolve(LPCWSTR name, Target& target, bool wildcards = false)
{
    if (!name)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!*name)
        return Fail(ERROR_PATH_NOT_FOUND);
    std::string text = win::Utf16ToUtf8(name);
    if (!ValidName(text, wildcards))
        return Fail(ERROR_INVALID_NAME);
    win::ResolvedPath r = win::ResolvePath(text);
    if (r.error)
        return Fail(r.error);
    target.native = r.native;
    target.root = r.root;
    target.bareShare = r.bareShare;
    return true;
}

// ---- times ----

constexpr std::int64_t kEpochDifference100ns = 116444736000000000LL;  // 1601 -> 1970

FILETIME FromTimespec(const timespec& ts)
{
    return win::FileTimeFromUnixNs(static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
}

bool IsZero(const FILETIME* ft) { return !ft || (ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0); }

FILETIME CreationTime(int fd, const std::string& native, const struct stat& st)
{
    struct statx sx {};
    int rc = fd >= 0 ? ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx)
                     : ::statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME, &sx);
    if (rc == 0 && (sx.stx_mask & STATX_BTIME)) {
        timespec ts{static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
        return FromTimespec(ts);
    }
    return FromTimespec(st.st_mtim);
}

bool ReadOnly(const struct stat& st) { return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR); }

DWORD AttributesOf(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    DWORD a = FILE_ATTRIBUTE_ARCHIVE;
    if (ReadOnly(st))
        a |= FILE_ATTRIBUTE_READONLY;
    return a;
}

// ---- share modes between the handles of this process ----

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator<(const FileId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
    bool operator==(const FileId& o) const { return dev == o.dev && ino == o.ino; }
};

FileId IdOf(const struct stat& st) { return FileId{st.st_dev, st.st_ino}; }

// What an open does to a file, in the terms share modes speak of.
constexpr DWORD kUseRead = 1;
constexpr DWORD kUseWrite = 2;
constexpr DWORD kUseDelete = 4;

DWORD UsesOf(DWORD access)
{
    DWORD u = 0;
    if (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA))
        u |= kUseRead;
    if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA))
        u |= kUseWrite;
    if (access & (GENERIC_ALL | DELETE))
        u |= kUseDelete;
    return u;
}

struct OpenRecord {
    DWORD uses;
    DWORD share;
};

std::mutex shareMutex;
std::multimap<FileId, const OpenRecord*>& Opens()
{
    static std::multimap<FileId, const OpenRecord*> opens;
    return opens;
}

// Called with shareMutex held. FILE_SHARE_READ/WRITE/DELETE line up with kUseRead/Write/Delete.
// An open for attributes only (no reading, writing or deleting) neither restricts nor is
// restricted, as on Windows.
bool SharingConflict(const FileId& id, DWORD uses, DWORD share)
{
    if (uses == 0)
        return false;
    auto [from, to] = Opens().equal_range(id);
    for (auto it = from; it != to; ++it) {
        const OpenRecord& other = *it->second;
        if (other.uses == 0)
            continue;
        if ((uses & ~other.share & 7) || (other.uses & ~share & 7))
            return true;
    }
    return false;
}

class FileObject : public KernelObject {
public:
    ~FileObject() override
    {
        if (registered) {
            std::lock_guard g(shareMutex);
            auto [from, to] = Opens().equal_range(id);
            for (auto it = from; it != to; ++it)
                if (it->second == &record) {
                    Opens().erase(it);
                    break;
                }
        }
        if (deleteOnClose)
            ::unlink(native.c_str());
        if (fd >= 0)
            ::close(fd);
    }

    int fd = -1;
    DWORD access = 0;
    OpenRecord record{0, 0};
    FileId id;
    bool registered = false;
    bool deleteOnClose = false;
    bool directory = false;
    std::string native;

    bool CanRead() const { return record.uses & kUseRead; }
    bool CanWrite() const { return record.uses & kUseWrite; }
    bool CanSetAttributes() const { return CanWrite() || (access & FILE_WRITE_ATTRIBUTES); }
};

std::shared_ptr<FileObject> OpenNative(const std::string& native, DWORD access, DWORD share, DWORD disposition,
                                       DWORD flags, DWORD& error, bool& existed)
{
    error = ERROR_SUCCESS;
    existed = false;
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    DWORD uses = UsesOf(access);
    bool dataWrite = access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA);
    bool appendOnly = (access & FILE_APPEND_DATA) && !dataWrite;
    if (disposition == TRUNCATE_EXISTING && !dataWrite) {
        error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    if (flags & FILE_FLAG_DELETE_ON_CLOSE)
        uses |= kUseDelete;

    std::lock_guard g(shareMutex);
    struct stat st;
    existed = ::stat(native.c_str(), &st) == 0;
    if (!existed && errno != ENOENT) {
        error = PathError(errno, native);
        return nullptr;
    }
    if (existed) {
        if (disposition == CREATE_NEW) {
            error = ERROR_FILE_EXISTS;
            return nullptr;
        }
        if (S_ISDIR(st.st_mode) && (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || (uses & kUseWrite) ||
                                    disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
            error = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        bool changes = (uses & (kUseWrite | kUseDelete)) || disposition == CREATE_ALWAYS ||
                       disposition == TRUNCATE_EXISTING;
        if (ReadOnly(st) && changes) {
            error = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        if (SharingConflict(IdOf(st), uses, share)) {
            error = ERROR_SHARING_VIOLATION;
            return nullptr;
        }
    } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        error = PathError(ENOENT, native);
        return nullptr;
    }

    int oflags = O_CLOEXEC;
    bool wantRead = uses & kUseRead;
    bool wantWrite = dataWrite || appendOnly;
    oflags |= wantRead && wantWrite ? O_RDWR : wantWrite ? O_WRONLY : O_RDONLY;
    if (appendOnly)
        oflags |= O_APPEND;
    switch (disposition) {
    case CREATE_NEW: oflags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: oflags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: oflags |= O_CREAT; break;
    case TRUNCATE_EXISTING: oflags |= O_TRUNC; break;
    default: break;
    }
    if (existed && S_ISDIR(st.st_mode))
        oflags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = ::open(native.c_str(), oflags, mode);
    if (fd < 0 && errno == EACCES && !wantRead && !wantWrite)
        fd = ::open(native.c_str(), O_PATH | O_CLOEXEC);  // attributes only
    if (fd < 0) {
        error = errno == EEXIST ? ERROR_FILE_EXISTS : errno == EISDIR ? ERROR_ACCESS_DENIED : PathError(errno, native);
        return nullptr;
    }
    struct stat now;
    ::fstat(fd, &now);
    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->access = access;
    file->record = OpenRecord{uses, share & 7};
    file->id = IdOf(now);
    file->directory = S_ISDIR(now.st_mode);
    file->deleteOnClose = flags & FILE_FLAG_DELETE_ON_CLOSE;
    file->native = native;
    Opens().emplace(file->id, &file->record);
    file->registered = true;
    return file;
}

std::shared_ptr<FileObject> FileOf(HANDLE handle)
{
    auto file = LookupAs<FileObject>(handle);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// The uses an existing file's opens must share for a delete or rename of it.
bool DeleteBlocked(const struct stat& st)
{
    std::lock_guard g(shareMutex);
    return SharingConflict(IdOf(st), kUseDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

bool WriteAll(int fd, const char* data, std::size_t size, DWORD& error)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : win::ErrorFromErrno(errno);
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies a file's contents, read-only state and last-write time.
bool CopyNative(const std::string& from, const std::string& to, bool failIfExists)
{
    DWORD error = 0;
    bool existed = false;
    auto source = OpenNative(from, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, error, existed);
    if (!source)
        return Fail(error);
    if (source->directory)
        return Fail(ERROR_ACCESS_DENIED);
    struct stat st;
    if (::fstat(source->fd, &st) != 0)
        return Fail(win::ErrorFromErrno(errno));
    auto target = OpenNative(to, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS, 0, error, existed);
    if (!target)
        return Fail(error);
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(source->fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(win::ErrorFromErrno(errno));
        if (n == 0)
            break;
        if (!WriteAll(target->fd, buf, static_cast<std::size_t>(n), error))
            return Fail(error);
    }
    ::fchmod(target->fd, st.st_mode & 07777);
    timespec times[2];
    times[0].tv_nsec = UTIME_NOW;
    times[1] = st.st_mtim;
    ::futimens(target->fd, times);
    return true;
}

// ---- listings ----

enum class Token { Literal, Star, DosStar, DosQm, DosDot };

struct PatternItem {
    Token kind;
    char16_t ch;
};

std::vector<PatternItem> Compile(const std::u16string& pattern)
{
    std::vector<PatternItem> items;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
        if (c == u'?')
            items.push_back({Token::DosQm, 0});
        else if (c == u'*')
            items.push_back({next == u'.' ? Token::DosStar : Token::Star, 0});
        else if (c == u'.' && (next == 0 || next == u'?' || next == u'*'))
            items.push_back({Token::DosDot, 0});
        else
            items.push_back({Token::Literal, c});
    }
    return items;
}

class Matcher {
public:
    Matcher(std::vector<PatternItem> items, std::u16string name)
        : items_(std::move(items)), name_(std::move(name)), memo_((items_.size() + 1) * (name_.size() + 1), 0)
    {
        lastDot_ = name_.find_last_of(u'.');
    }

    bool Match(std::size_t pi, std::size_t si)
    {
        char& m = memo_[pi * (name_.size() + 1) + si];
        if (m)
            return m == 1;
        bool r = Compute(pi, si);
        m = r ? 1 : 2;
        return r;
    }

private:
    bool Compute(std::size_t pi, std::size_t si)
    {
        std::size_t n = name_.size();
        if (pi == items_.size())
            return si == n;
        const PatternItem& it = items_[pi];
        switch (it.kind) {
        case Token::Literal: return si < n && name_[si] == it.ch && Match(pi + 1, si + 1);
        case Token::Star: return Match(pi + 1, si) || (si < n && Match(pi, si + 1));
        case Token::DosStar:
            // Any characters up to, not including, the name's last dot.
            return Match(pi + 1, si) || (si < n && si != lastDot_ && Match(pi, si + 1));
        case Token::DosQm:
            if (si == n || name_[si] == u'.') {
                std::size_t pj = pi;
                while (pj < items_.size() && items_[pj].kind == Token::DosQm)
                    ++pj;
                return Match(pj, si);
            }
            return Match(pi + 1, si + 1);
        case Token::DosDot:
            if (si == n)
                return Match(pi + 1, si);
            return name_[si] == u'.' && Match(pi + 1, si + 1);
        }
        return false;
    }

    std::vector<PatternItem> items_;
    std::u16string name_;
    std::vector<char> memo_;
    std::size_t lastDot_;
};

struct Found {
    std::u16string name;
    std::u16string folded;
    DWORD attributes = 0;
    FILETIME creation, access, write;
    std::uint64_t size = 0;
};

class FindObject : public KernelObject {
public:
    std::vector<Found> entries;
    std::size_t next = 0;
};

void Fill(const Found& f, WIN32_FIND_DATAW* data)
{
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = f.attributes;
    data->ftCreationTime = f.creation;
    data->ftLastAccessTime = f.access;
    data->ftLastWriteTime = f.write;
    data->nFileSizeHigh = static_cast<DWORD>(f.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(f.size & 0xFFFFFFFF);
    std::copy(f.name.begin(), f.name.end(), data->cFileName);
    data->cFileName[f.name.size()] = 0;
}

void FillAttributeData(const struct stat& st, const std::string& native, WIN32_FILE_ATTRIBUTE_DATA* data)
{
    data->dwFileAttributes = AttributesOf(st);
    data->ftCreationTime = CreationTime(-1, native, st);
    data->ftLastAccessTime = FromTimespec(st.st_atim);
    data->ftLastWriteTime = FromTimespec(st.st_mtim);
    std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
}

}  // namespace

namespace win {

FILETIME FileTimeFromUnixNs(std::int64_t ns)
{
    std::int64_t units = ns / 100 + kEpochDifference100ns;
    if (units < 0)
        units = 0;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(units) & 0xFFFFFFFF);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(units) >> 32);
    return ft;
}

std::int64_t UnixNsFromFileTime(const FILETIME& ft)
{
    std::int64_t units = static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) |
                                                   ft.dwLowDateTime);
    return (units - kEpochDifference100ns) * 100;
}

bool MatchFilePattern(const std::u16string& pattern, const std::u16string& name)
{
    Matcher m(Compile(FoldName(pattern)), FoldName(name));
    return m.Match(0, 0);
}

}  // namespace win

// ---- attributes ----

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    Target t;
    if (!Resolve(fileName, t))
        return INVALID_FILE_ATTRIBUTES;
    if (t.bareShare) {  // a share is reached through a folder on it, never by its bare name
        SetLastError(ERROR_BAD_NETPATH);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st;
    if (::stat(t.native.c_str(), &st) != 0) {
        SetLastError(PathError(errno, t.native));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information)
{
    if (level != GetFileExInfoStandard || !information)
        return Fail(ERROR_INVALID_PARAMETER);
    Target t;
    if (!Resolve(fileName, t))
        return FALSE;
    if (t.bareShare)
        return Fail(ERROR_BAD_NETPATH);
    struct stat st;
    if (::stat(t.native.c_str(), &st) != 0)
        return Fail(PathError(errno, t.native));
    FillAttributeData(st, t.native, static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information));
    return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes)
{
    Target t;
    if (!Resolve(fileName, t))
        return FALSE;
    struct stat st;
    if (::stat(t.native.c_str(), &st) != 0)
        return Fail(PathError(errno, t.native));
    if (!S_ISREG(st.st_mode))
        return TRUE;
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (::chmod(t.native.c_str(), mode) != 0)
        return Fail(PathError(errno, t.native));
    return TRUE;
}

// ---- open files ----

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE)
{
    Target t;
    if (!Resolve(fileName, t))
        return INVALID_HANDLE_VALUE;
    DWORD error = 0;
    bool existed = false;
    auto file = OpenNative(t.native, desiredAccess, shareMode, creationDisposition, flagsAndAttributes, error, existed);
    if (!file) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    if (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS)
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return RegisterHandle(file);
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    if (bytesRead)
        *bytesRead = 0;
    auto file = FileOf(handle);
    if (!file)
        return FALSE;
    if (file->directory)
        return Fail(ERROR_INVALID_FUNCTION);
    if (!file->CanRead())
        return Fail(ERROR_ACCESS_DENIED);
    if (!buffer && bytesToRead)
        return Fail(ERROR_INVALID_PARAMETER);
    if (overlapped) {
        off_t at = static_cast<off_t>((static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
        if (::lseek(file->fd, at, SEEK_SET) < 0)
            return Fail(win::ErrorFromErrno(errno));
    }
    char* out = static_cast<char*>(buffer);
    DWORD done = 0;
    while (done < bytesToRead) {
        ssize_t n = ::read(file->fd, out + done, bytesToRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(win::ErrorFromErrno(errno));
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (bytesRead)
        *bytesRead = done;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    if (bytesWritten)
        *bytesWritten = 0;
    auto file = FileOf(handle);
    if (!file)
        return FALSE;
    if (file->directory)
        return Fail(ERROR_INVALID_FUNCTION);
    if (!file->CanWrite())
        return Fail(ERROR_ACCESS_DENIED);
    if (!buffer && bytesToWrite)
        return Fail(ERROR_INVALID_PARAMETER);
    if (overlapped) {
        // 0xFFFFFFFF:0xFFFFFFFF writes at the end, as Windows documents.
        bool toEnd = overlapped->Offset == 0xFFFFFFFF && overlapped->OffsetHigh == 0xFFFFFFFF;
        off_t at = static_cast<off_t>((static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
        if ((toEnd ? ::lseek(file->fd, 0, SEEK_END) : ::lseek(file->fd, at, SEEK_SET)) < 0)
            return Fail(win::ErrorFromErrno(errno));
    }
    DWORD error = 0;
    if (!WriteAll(file->fd, static_cast<const char*>(buffer), bytesToWrite, error))
        return Fail(error);
    if (bytesWritten)
        *bytesWritten = bytesToWrite;
    return TRUE;
}

namespace {
// Moves the file pointer; the position is checked before anything moves.
bool Seek(HANDLE handle, std::int64_t distance, DWORD method, std::int64_t& position, bool limit32)
{
    auto file = FileOf(handle);
    if (!file)
        return false;
    if (method > FILE_END)
        return Fail(ERROR_INVALID_PARAMETER);
    std::int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = ::lseek(file->fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st;
        base = ::fstat(file->fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
    }
    if (base < 0)
        return Fail(win::ErrorFromErrno(errno));
    position = base + distance;
    if (position < 0)
        return Fail(ERROR_NEGATIVE_SEEK);
    if (limit32 && position > 0xFFFFFFFELL)
        return Fail(ERROR_INVALID_PARAMETER);
    if (::lseek(file->fd, static_cast<off_t>(position), SEEK_SET) < 0)
        return Fail(win::ErrorFromErrno(errno));
    return true;
}
}  // namespace

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD moveMethod)
{
    std::int64_t move = static_cast<std::int64_t>(distance);
    if (distanceHigh)
        move = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
                                         static_cast<std::uint32_t>(distance));
    std::int64_t position = 0;
    if (!Seek(handle, move, moveMethod, position, !distanceHigh))
        return INVALID_SET_FILE_POINTER;
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(position) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(static_cast<std::uint64_t>(position) & 0xFFFFFFFF);
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod)
{
    std::int64_t position = 0;
    if (!Seek(handle, distance.QuadPart, moveMethod, position, false))
        return FALSE;
    if (newPosition)
        newPosition->QuadPart = position;
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh)
{
    auto file = FileOf(handle);
    struct stat st;
    if (!file)
        return INVALID_FILE_SIZE;
    if (::fstat(file->fd, &st) != 0) {
        SetLastError(win::ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    std::uint64_t size = file->directory ? 0 : static_cast<std::uint64_t>(st.st_size);
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFF);
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size)
{
    auto file = FileOf(handle);
    struct stat st;
    if (!file)
        return FALSE;
    if (!size)
        return Fail(ERROR_INVALID_PARAMETER);
    if (::fstat(file->fd, &st) != 0)
        return Fail(win::ErrorFromErrno(errno));
    size->QuadPart = file->directory ? 0 : static_cast<std::int64_t>(st.st_size);
    return TRUE;
}

BOOL SetEndOfFile(HANDLE handle)
{
    auto file = FileOf(handle);
    if (!file)
        return FALSE;
    if (!file->CanWrite() || file->directory)
        return Fail(ERROR_ACCESS_DENIED);
    off_t at = ::lseek(file->fd, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(file->fd, at) != 0)
        return Fail(win::ErrorFromErrno(errno));
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle)
{
    auto file = FileOf(handle);
    if (!file)
        return FALSE;
    if (!file->CanWrite())
        return Fail(ERROR_ACCESS_DENIED);
    ::fsync(file->fd);
    return TRUE;
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite)
{
    auto file = FileOf(handle);
    if (!file)
        return FALSE;
    struct stat st;
    if (::fstat(file->fd, &st) != 0)
        return Fail(win::ErrorFromErrno(errno));
    if (creation)
        *creation = CreationTime(file->fd, file->native, st);
    if (lastAccess)
        *lastAccess = FromTimespec(st.st_atim);
    if (lastWrite)
        *lastWrite = FromTimespec(st.st_mtim);
    return TRUE;
}

BOOL SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite)
{
    auto file = FileOf(handle);
    if (!file)
        return FALSE;
    if (!file->CanSetAttributes())
        return Fail(ERROR_ACCESS_DENIED);
    timespec times[2];
    for (int i = 0; i < 2; ++i) {
        const FILETIME* ft = i == 0 ? lastAccess : lastWrite;
        if (IsZero(ft)) {
            times[i].tv_sec = 0;
            times[i].tv_nsec = UTIME_OMIT;
        } else {
            std::int64_t ns = win::UnixNsFromFileTime(*ft);
            std::int64_t sec = ns >= 0 ? ns / 1000000000LL : -((-ns + 999999999LL) / 1000000000LL);
            times[i].tv_sec = static_cast<time_t>(sec);
            times[i].tv_nsec = static_cast<long>(ns - sec * 1000000000LL);
        }
    }
    if (::futimens(file->fd, times) != 0)
        return Fail(win::ErrorFromErrno(errno));
    return TRUE;
}

// ---- files and folders by name ----

BOOL DeleteFileW(LPCWSTR fileName)
{
    Target t;
    if (!Resolve(fileName, t))
        return FALSE;
    struct stat st;
    if (::lstat(t.native.c_str(), &st) != 0)
        return Fail(PathError(errno, t.native));
    if (S_ISDIR(st.st_mode) || ReadOnly(st))
        return Fail(ERROR_ACCESS_DENIED);
    if (DeleteBlocked(st))
        return Fail(ERROR_SHARING_VIOLATION);
    if (::unlink(t.native.c_str()) != 0)
        return Fail(PathError(errno, t.native));
    return TRUE;
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    Target from, to;
    if (!Resolve(existingFileName, from) || !Resolve(newFileName, to))
        return FALSE;
    return CopyNative(from.native, to.native, failIfExists != FALSE);
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    Target from, to;
    if (!Resolve(existingFileName, from) || !newFileName || !Resolve(newFileName, to))
        return FALSE;
    struct stat src;
    if (::lstat(from.native.c_str(), &src) != 0)
        return Fail(PathError(errno, from.native));
    std::string target = to.native;
    struct stat dst;
    if (::lstat(target.c_str(), &dst) == 0) {
        if (IdOf(dst) == IdOf(src)) {
            // The same file under another spelling: a change of case is a rename to the spelling
            // asked for.
            std::string spelled = BaseOf(win::MapSeparators(win::Utf16ToUtf8(newFileName)));
            target = FolderOf(target) + "/" + spelled;
            if (target == from.native)
                return TRUE;
        } else {
            if (!(flags & MOVEFILE_REPLACE_EXISTING))
                return Fail(ERROR_ALREADY_EXISTS);
            if (S_ISDIR(dst.st_mode) || S_ISDIR(src.st_mode) || ReadOnly(dst))
                return Fail(ERROR_ACCESS_DENIED);
            if (DeleteBlocked(dst))
                return Fail(ERROR_SHARING_VIOLATION);
        }
    }
    if (DeleteBlocked(src))
        return Fail(ERROR_SHARING_VIOLATION);
    if (::rename(from.native.c_str(), target.c_str()) == 0)
        return TRUE;
    int err = errno;
    if (err != EXDEV) {
        // The source was there, so a missing part lies on the target's side.
        return Fail(PathError(err, err == ENOENT ? target : from.native));
    }
    if (S_ISDIR(src.st_mode) || !(flags & MOVEFILE_COPY_ALLOWED))
        return Fail(ERROR_NOT_SAME_DEVICE);
    if (!CopyNative(from.native, target, !(flags & MOVEFILE_REPLACE_EXISTING)))
        return FALSE;
    if (::unlink(from.native.c_str()) != 0)
        return Fail(PathError(errno, from.native));
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName)
{
    return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES)
{
    Target t;
    if (!Resolve(pathName, t))
        return FALSE;
    if (::mkdir(t.native.c_str(), 0777) != 0) {
        if (errno == EEXIST)
            return Fail(ERROR_ALREADY_EXISTS);
        if (errno == ENOENT)
            return Fail(ERROR_PATH_NOT_FOUND);
        return Fail(PathError(errno, t.native));
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    Target t;
    if (!Resolve(pathName, t))
        return FALSE;
    struct stat st;
    if (::lstat(t.native.c_str(), &st) != 0)
        return Fail(PathError(errno, t.native));
    if (!S_ISDIR(st.st_mode))
        return Fail(ERROR_DIRECTORY);
    if (t.root)
        return Fail(ERROR_ACCESS_DENIED);
    if (::rmdir(t.native.c_str()) != 0) {
        if (errno == ENOTEMPTY || errno == EEXIST)
            return Fail(ERROR_DIR_NOT_EMPTY);
        return Fail(PathError(errno, t.native));
    }
    return TRUE;
}

// ---- listings ----

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData)
{
    if (!fileName || !findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string text = win::Utf16ToUtf8(fileName);
    std::size_t sep = text.find_last_of("\\/");
    if (sep == std::string::npos && text.size() >= 2 && text[1] == ':')
        sep = 1;  // "C:*.txt"
    std::string folder = sep == std::string::npos ? std::string() : text.substr(0, sep + 1);
    std::string pattern = sep == std::string::npos ? text : text.substr(sep + 1);
    if (!ValidName(text, true)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    Target t;
    if (folder.empty()) {
        t.native.assign(1, '.');  // (a plain assignment trips a false -Wrestrict of g++ 12)
    } else {
        std::u16string wideFolder = win::Utf8ToUtf16(folder);
        if (!Resolve(wideFolder.c_str(), t))
            return INVALID_HANDLE_VALUE;
    }
    DIR* dir = ::opendir(t.native.c_str());
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : win::ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    std::string prefix = t.native.empty() || t.native.back() == '/' ? t.native : t.native + "/";
    std::u16string wantPattern = win::Utf8ToUtf16(pattern);
    auto object = std::make_shared<FindObject>();
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (t.root && (name == "." || name == ".."))
            continue;
        std::u16string wide = win::Utf8ToUtf16(name);
        if (wide.size() >= MAX_PATH || !win::MatchFilePattern(wantPattern, wide))
            continue;
        std::string full = prefix + name;
        struct stat st;
        if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0)
            continue;  // gone meanwhile
        Found f;
        f.name = wide;
        f.folded = win::FoldName(wide);
        WIN32_FILE_ATTRIBUTE_DATA data;
        FillAttributeData(st, full, &data);
        f.attributes = data.dwFileAttributes;
        f.creation = data.ftCreationTime;
        f.access = data.ftLastAccessTime;
        f.write = data.ftLastWriteTime;
        f.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        object->entries.push_back(std::move(f));
    }
    ::closedir(dir);
    if (object->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(object->entries.begin(), object->entries.end(), [](const Found& a, const Found& b) {
        return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
    });
    Fill(object->entries[0], findData);
    object->next = 1;
    return RegisterHandle(object);
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData)
{
    auto object = LookupAs<FindObject>(findFile);
    if (!object)
        return Fail(ERROR_INVALID_HANDLE);
    if (!findData)
        return Fail(ERROR_INVALID_PARAMETER);
    if (object->next >= object->entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    Fill(object->entries[object->next++], findData);
    return TRUE;
}

BOOL FindClose(HANDLE findFile)
{
    if (!LookupAs<FindObject>(findFile) || !ReleaseHandle(findFile))
        return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart)
{
    if (filePart)
        *filePart = nullptr;
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::u16string full = win::Utf8ToUtf16(win::FullPathName(win::Utf16ToUtf8(fileName)));
    if (!buffer || bufferLength <= full.size())
        return static_cast<DWORD>(full.size() + 1);
    std::copy(full.begin(), full.end(), buffer);
    buffer[full.size()] = 0;
    if (filePart) {
        std::size_t sep = full.find_last_of(u"\\/");
        if (sep != std::u16string::npos && sep + 1 < full.size())
            *filePart = buffer + sep + 1;
    }
    return static_cast<DWORD>(full.size());
}

// ---- the C run time ----

std::FILE* _wfopen(LPCWSTR fileName, LPCWSTR mode)
{
    if (!fileName || !mode || !*mode) {
        errno = EINVAL;
        return nullptr;
    }
    std::string m = win::Utf16ToUtf8(mode);
    std::size_t comma = m.find(',');  // ",ccs=..." names an encoding: bytes are written as given
    if (comma != std::string::npos)
        m.erase(comma);
    while (!m.empty() && m.back() == ' ')
        m.pop_back();
    char kind = m.empty() ? 0 : m[0];
    if (kind != 'r' && kind != 'w' && kind != 'a') {
        errno = EINVAL;
        return nullptr;
    }
    bool plus = false;
    for (std::size_t i = 1; i < m.size(); ++i) {
        char c = m[i];
        if (c == '+')
            plus = true;
        else if (std::string("btcnNSRTD").find(c) == std::string::npos) {
            errno = EINVAL;
            return nullptr;
        }
    }
    Target t;
    if (!Resolve(fileName, t)) {
        DWORD e = GetLastError();
        errno = e == ERROR_INVALID_NAME || e == ERROR_INVALID_PARAMETER ? EINVAL : ENOENT;
        return nullptr;
    }
    bool writes = kind != 'r' || plus;
    bool reads = kind == 'r' || plus;
    std::lock_guard g(shareMutex);
    struct stat st;
    if (::stat(t.native.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || (writes && ReadOnly(st))) {
            SetLastError(ERROR_ACCESS_DENIED);
            errno = EACCES;
            return nullptr;
        }
        // The run time opens with every share allowed; the handles already open may still refuse.
        DWORD uses = (reads ? kUseRead : 0) | (writes ? kUseWrite : 0);
        if (SharingConflict(IdOf(st), uses, FILE_SHARE_READ | FILE_SHARE_WRITE)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            errno = EACCES;
            return nullptr;
        }
    } else if (kind == 'r') {
        SetLastError(PathError(errno, t.native));
        errno = ENOENT;
        return nullptr;
    }
    std::string posix(1, kind);
    if (plus)
        posix += '+';
    posix += 'e';  // close on exec, as Windows handles are not inherited by default
    std::FILE* f = std::fopen(t.native.c_str(), posix.c_str());
    if (!f) {
        int err = errno;
        SetLastError(PathError(err, t.native));
        errno = err == ENOTDIR ? ENOENT : err;
    }
    return f;
}
