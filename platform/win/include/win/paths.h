// Windows paths on a POSIX file system. The program names files as Windows does
// ("Logs\ConnErr.log", "C:\Temp\lista.csv", "\\serwer\dane\raport.pdf"); every file, folder and
// module function of this layer maps such a name first:
// - "\" becomes "/", and "." and ".." are folded in the text, as Windows folds them before it
//   looks at the disk ("C:\a\brak\..\b" is "C:\a\b" even when "brak" does not exist);
// - a drive letter names the root of that drive: the file system root unless SetDriveRoot says
//   otherwise; a drive can be made "not ready" or missing for tests;
// - a leading single "\" or "/" is the file system root, anything else is relative to the
//   current directory;
// - "\\server\share\..." names a network share, which is unreachable unless SetNetworkShare
//   gave it a folder; "\\?\" prefixes are dropped;
// - a name that does not exist with the case it is spelled in is looked up without regard to
//   case in its folder, as Windows' file systems do.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

// The native path for a Windows path, with case-insensitive matching of existing names. A part
// that matches nothing is kept as spelled (a file about to be created). A path on an unreachable
// share or an unavailable drive maps to the empty path, which names nothing.
std::string NativePath(const std::string& windowsPath);
// Only the separator, drive and share mapping, without looking at the file system.
std::string MapSeparators(const std::string& windowsPath);

// A Windows path resolved, with what Windows would answer for the volume it lies on.
struct ResolvedPath {
    std::string native;  // "" when `error` is set
    // 0, or the error a file function answers before it reaches the file: ERROR_BAD_NETPATH
    // (share's server unknown), ERROR_BAD_NET_NAME (server known, share not), ERROR_BAD_PATHNAME
    // ("\\" or "\\server" without a share), ERROR_NOT_READY (drive not ready),
    // ERROR_PATH_NOT_FOUND (no such drive).
    DWORD error = 0;
    // The path names the root of a drive, a share or the file system, where listings have no
    // "." and ".." entries.
    bool root = false;
    // A share's root named without a trailing separator ("\\server\share").
    bool bareShare = false;
};
ResolvedPath ResolvePath(const std::string& windowsPath, bool matchCase = true);

// Sets the folder a drive letter stands for (letters are not case-sensitive).
void SetDriveRoot(char letter, const std::string& folder);

enum class DriveState {
    Ready,     // the default
    NotReady,  // a removable drive without its medium: ERROR_NOT_READY
    Missing,   // no such drive letter: ERROR_PATH_NOT_FOUND, as Windows' file functions answer
};
void SetDriveState(char letter, DriveState state);

// Makes "\\server\share" reachable, standing for `folder`. A server becomes known with its first
// share; other shares of a known server answer ERROR_BAD_NET_NAME.
void SetNetworkShare(const std::string& server, const std::string& share, const std::string& folder);

// Forgets every drive root, drive state and share (for tests).
void ResetPathMappings();

// Windows' full path name of a path, in text only: "." and ".." folded, a relative path joined to
// the current directory. Drive and share paths keep Windows form ("C:\a\b"); every other path
// comes back as a native absolute path ("/tmp/a/b").
std::string FullPathName(const std::string& path);

// Case folding used wherever names are compared as Windows compares them: ASCII and the Latin
// letters of Latin-1 and Latin Extended-A (Polish, Czech, German, ...).
std::u16string FoldName(std::u16string_view name);

}  // namespace win
