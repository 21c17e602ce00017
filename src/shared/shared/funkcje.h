// funkcje: the function library every window of the module stands on. One header; a source file
// per concern (funkcje_host.cpp: calls into the host's sibling modules, funkcje_msgbox.cpp: message
// boxes, funkcje_version.cpp: version information, ...).
//
// As a rule these functions catch every failure and answer their default; the few that let a
// failure pass say so.
#pragma once

#include "vcl/vcl.h"
#include "win/windows.h"

// ---- the host and its sibling modules ----

// The host executable's folder with a trailing separator: the base of every file and module path.
String HostFolder();
// HostFolder() + a file name relative to it ("vorne.dll", "Logs\\ConnErr.log", ...).
String HostPath(const String& relativeName);

// A sibling module loaded from the host executable's folder for the span of one call, the way the
// module reaches most of the host's exports: a missing file or export yields the caller's default.
class TSiblingModule {
public:
    explicit TSiblingModule(const String& fileName);
    ~TSiblingModule();
    TSiblingModule(const TSiblingModule&) = delete;
    TSiblingModule& operator=(const TSiblingModule&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    HMODULE Handle() const { return handle_; }
    // The export by name as a function of type F, null when the module or the export is missing.
    template <class F>
    F Find(const char* exportName) const
    {
        return handle_ ? win::GetProc<F>(handle_, exportName) : nullptr;
    }

private:
    HMODULE handle_ = nullptr;
};

// True when the running executable is the host's report runner: its version block's InternalName
// is "StartKYV_rpt.exe". The executable's version block is read once per process and without any
// message, so that a message box (which asks this) can never re-enter version reading.
bool IsReportRunnerHost();
// Forgets the kept answer (tests that switch the executable).
void ResetReportRunnerHostCache();

// ---- message boxes ----

// The module's one message box: the application's title as caption, the caller's owner or else the
// application window; inside the report runner with a main window the text goes to the host's
// main window as WM_COPYDATA instead and the answer is 1.
int AppMessageBox(const String& text, UINT flags, HWND owner = nullptr);
int AppMessageBoxHwnd(HWND owner, const String& text, UINT flags);

// ---- version information ----

struct TFileInfo {
    String CompanyName;
    String FileDescription;
    String FileVersion;
    String InternalName;
    String LegalCopyright;
    String LegalTrademarks;
    String OriginalFilename;
    String ProductName;
    String ProductVersion;
    String Comments;
    String FixedFileVersion;
    String FileOS;
    String FileType;
    String FileFlags;
};

void ClearFileInfo(TFileInfo& info);
// 0 done (also after a read error that was reported), -1 when the file does not exist or has no
// version block.
int ReadFileInfo(const String& path, TFileInfo& info);
// As ReadFileInfo, but fills only CompanyName, FileVersion and ProductName.
int ReadFileInfoShort(const String& path, TFileInfo& info);
// The file's InternalName, or "" when it has no version block.
String GetInternalName(const String& path);
// Splits "major.minor.build..." (or with ","); empty parts leave their output unchanged, a part
// that is not a number raises EConvertError.
void ParseVersion(const String& text, int& major, int& minor, WORD& build);
// The date (whole days) of the file's last write in UTC; 1980-01-01 when it cannot be read.
TDateTime GetFileDate(const String& path);
// A module's FileVersion; for a report template (".rpt") the version from "DllList.txt" or from
// the host's report module. "" when none can be had.
String GetModuleVersion(const String& path);
