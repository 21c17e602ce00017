// Files and folders: attributes, open files as kernel handles, copying, moving, deleting,
// folder listings with Windows' wildcards, and the C run time's _wfopen.
//
// Every path goes through the path mapping of win/paths.h, so Windows names, drive letters and
// shares work, and names match without regard to case. Failures set the thread's last error as
// Windows does (ERROR_FILE_NOT_FOUND when the folder exists, ERROR_PATH_NOT_FOUND when it does
// not, the share and drive errors of win/paths.h, ...); a successful call leaves the last error
// as it was unless Windows documents otherwise.
//
// What the POSIX file system lacks is kept as Windows shows it:
// - FILE_ATTRIBUTE_READONLY is a file without write permission bits. It is honoured even for
//   root: opening it for writing, replacing or deleting it fails with ERROR_ACCESS_DENIED.
// - Regular files always carry FILE_ATTRIBUTE_ARCHIVE; there is no hidden or system attribute.
// - Share modes are enforced between the handles of this process (and _wfopen checks against
//   them): a conflicting open, delete or move fails with ERROR_SHARING_VIOLATION.
// - A file's creation time is its birth time where the file system records one, else its
//   last-write time; SetFileTime cannot change it.
#pragma once

#include <cstdio>
#include <string>

#include "win/types.h"

// Error numbers of these functions that win/errors.h does not list.
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_DIRECTORY = 267;

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_EXECUTE = 0x20000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD FILE_READ_DATA = 0x0001;
constexpr DWORD FILE_WRITE_DATA = 0x0002;
constexpr DWORD FILE_APPEND_DATA = 0x0004;
constexpr DWORD FILE_READ_ATTRIBUTES = 0x0080;
constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x0100;
constexpr DWORD DELETE = 0x00010000;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// Directories open only with this flag (to read or set their times).
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    std::int64_t QuadPart = 0;
};

// Only Offset and OffsetHigh are used: a read or write at that position.
struct OVERLAPPED {
    ULONG_PTR Internal = 0;
    ULONG_PTR InternalHigh = 0;
    DWORD Offset = 0;
    DWORD OffsetHigh = 0;
    HANDLE hEvent = nullptr;
};
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD dwReserved0 = 0;
    DWORD dwReserved1 = 0;
    WCHAR cFileName[MAX_PATH] = {};
    WCHAR cAlternateFileName[14] = {};  // no short names here: always empty
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0 };

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
};

DWORD GetFileAttributesW(LPCWSTR fileName);
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information);
// Only FILE_ATTRIBUTE_READONLY has an effect (on files): it removes or restores write permission.
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);

// Opens or creates a file. Access: GENERIC_READ, GENERIC_WRITE, GENERIC_ALL, FILE_READ_DATA,
// FILE_WRITE_DATA, FILE_APPEND_DATA (alone: every write goes to the end), 0 (attributes and
// times only). CREATE_ALWAYS and OPEN_ALWAYS set the last error to ERROR_ALREADY_EXISTS when the
// file was there and to 0 when it was created. FILE_ATTRIBUTE_READONLY among `flagsAndAttributes`
// creates a read-only file.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Synchronous reads and writes at the file pointer, or at the position an OVERLAPPED gives. A
// read at the end of the file succeeds with 0 bytes.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
// Without `distanceHigh` the distance is a signed 32-bit number. A position before the start
// fails with ERROR_NEGATIVE_SEEK; success sets the last error to 0, since INVALID_SET_FILE_POINTER
// can be the low half of a valid position.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod);
// Success sets the last error to 0 (INVALID_FILE_SIZE can be a valid low half).
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
// Times in UTC, 100 ns units since 1601-01-01. SetFileTime needs a handle with write access
// (GENERIC_WRITE or FILE_WRITE_ATTRIBUTES); a null or zero FILETIME leaves that time unchanged.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);

BOOL DeleteFileW(LPCWSTR fileName);
// Copies contents, the read-only attribute and the last-write time, as Windows does.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
// Renames or moves a file or folder; fails with ERROR_ALREADY_EXISTS when the target exists
// (a change of case only is a rename). Across file systems files are copied, folders fail with
// ERROR_NOT_SAME_DEVICE.
BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryW(LPCWSTR pathName);

// Lists a folder: the last part of `fileName` may hold the wildcards "*" and "?", matched without
// regard to case with Windows' rules ("*.*" matches every name, "*." names without an extension,
// "?" also matches nothing at the end of a name or before its dot). Entries come in name order;
// "." and ".." are listed except at the root of a drive or share. No match: ERROR_FILE_NOT_FOUND;
// FindNextFileW at the end: ERROR_NO_MORE_FILES.
HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData);
BOOL FindClose(HANDLE findFile);

// The full path in text only (see win::FullPathName). Answers the length without the terminator,
// or the size needed with it when the buffer is too small; `filePart` receives the start of the
// last part (null when the path ends with a separator).
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);

// The C run time's open of a stream: modes "r", "w", "a" with "+", "b" and "t" (no text
// translation here: "t" reads and writes bytes as they are). "a" creates the file when missing
// and appends every write. On failure answers null with errno set (ENOENT, EACCES, EINVAL) and
// the last error set as CreateFileW would. The stream is an ordinary FILE*, closed with fclose.
std::FILE* _wfopen(LPCWSTR fileName, LPCWSTR mode);

namespace win {

// Windows' wildcard match of one file name against a pattern, as FindFirstFileW applies it
// (both UTF-16, compared without regard to case).
bool MatchFilePattern(const std::u16string& pattern, const std::u16string& name);

// FILETIME and POSIX time: 100 ns units since 1601 against nanoseconds since 1970.
FILETIME FileTimeFromUnixNs(std::int64_t ns);
std::int64_t UnixNsFromFileTime(const FILETIME& ft);

}  // namespace win
