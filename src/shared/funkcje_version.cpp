#include <cstdio>
#include <vector>

#include "hostapi/siblings.h"

#include "resstrings.h"
#include "shared/funkcje.h"
#include "shared/funkcje_internal.h"

using namespace Resstrings;

namespace {

// The version block of a file, read into memory; empty when the file has none.
std::vector<unsigned char> LoadVersionBlock(const String& path)
{
    std::u16string wide = win::Utf8ToUtf16(path);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &handle);
    if (size == 0)
        return {};
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(wide.c_str(), handle, size, block.data()))
        throw Exception("GetFileVersionInfo failed");
    return block;
}

// "\StringFileInfo\<lang+codepage>\" for the block's first translation.
String StringTablePrefix(const std::vector<unsigned char>& block)
{
    void* data = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &data, &len) || !data || len < 4)
        throw Exception("no translation table");
    const WORD* pair = static_cast<const WORD*>(data);
    char language[16];
    std::snprintf(language, sizeof language, "%04x%04x", pair[0], pair[1]);
    return "\\StringFileInfo\\" + String(language) + "\\";
}

// A string value of the block; false when it has none.
bool QueryString(const std::vector<unsigned char>& block, const String& prefix, const char* key, String& value)
{
    void* data = nullptr;
    UINT len = 0;
    std::u16string sub = win::Utf8ToUtf16(prefix + key);
    if (!VerQueryValueW(block.data(), sub.c_str(), &data, &len) || !data)
        return false;
    value = win::Utf16ToUtf8(static_cast<const char16_t*>(data));
    return true;
}

String FileOSText(DWORD os)
{
    switch (os) {
    case 0x00000001: return "Win16 API";
    case 0x00000002: return "PM16 API";
    case 0x00000003: return "PM32 API";
    case 0x00000004: return "Win32 API";
    case 0x00010000: return "DOS";
    case 0x00010001: return LoadResString(IDS_Win16API);
    case 0x00010004: return LoadResString(IDS_Win32_MSDOS);
    case 0x00020000: return "OS2 16-bit";
    case 0x00020002: return "OS2-16 / PM16";
    case 0x00030000: return "OS2 32-bit";
    case 0x00030003: return "OS2-32 / PM32";
    case 0x00040000: return "WinNT";
    case 0x00040004: return LoadResString(IDS_Win32API);
    default: return LoadResString(IDS_Nieznany);
    }
}

String DriverSubtypeText(DWORD subtype)
{
    switch (subtype) {
    case 1: return LoadResString(IDS_Drukarka);
    case 2: return LoadResString(IDS_Klawiatura);
    case 3: return LoadResString(IDS_Jezyk);
    case 4: return LoadResString(IDS_Monitor);
    case 5: return LoadResString(IDS_Mysz);
    case 6: return LoadResString(IDS_Siec);
    case 7: return " - System";
    case 8: return LoadResString(IDS_Instalowany);
    case 9: return LoadResString(IDS_Dzwiek);
    default: return LoadResString(IDS_Nieznany1);
    }
}

String FontSubtypeText(DWORD subtype)
{
    switch (subtype) {
    case 1: return LoadResString(IDS_Czcionka_rastrowa);
    case 2: return LoadResString(IDS_Czcionka_wek);
    case 3: return LoadResString(IDS_Czcionka_true);
    default: return LoadResString(IDS_Nieznany2);
    }
}

String FileTypeText(DWORD type, DWORD subtype)
{
    switch (type) {
    case 1: return LoadResString(IDS_Aplikacja);
    case 2: return LoadResString(IDS_Bibl_lacz_dyn);
    case 3: return LoadResString(IDS_Ster) + DriverSubtypeText(subtype);
    case 4: return LoadResString(IDS_Czcionka) + FontSubtypeText(subtype);
    case 5: return LoadResString(IDS_Urz_wirt);
    case 7: return LoadResString(IDS_Bibl_stat);
    default: return LoadResString(IDS_Nieznany);
    }
}

String FileFlagsText(DWORD flags)
{
    switch (flags) {
    case 1: return LoadResString(IDS_Wer_test);
    case 2: return LoadResString(IDS_Wer_beta);
    case 4: return LoadResString(IDS_Plik_popr);
    case 8: return LoadResString(IDS_Wer_pr);
    case 16: return LoadResString(IDS_Zawiera_inf_wn);
    case 32: return LoadResString(IDS_Wer_sp);
    default: return LoadResString(IDS_Nieznany);
    }
}

void ReadFixedInfo(const std::vector<unsigned char>& block, TFileInfo& info)
{
    void* data = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(block.data(), u"\\", &data, &len) || !data || len < sizeof(VS_FIXEDFILEINFO))
        throw Exception("no fixed file information");
    const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(data);
    info.FixedFileVersion = IntToStr(HIWORD(fixed->dwFileVersionMS)) + "." + IntToStr(LOWORD(fixed->dwFileVersionMS)) +
                            "." + IntToStr(HIWORD(fixed->dwFileVersionLS)) + "." +
                            IntToStr(LOWORD(fixed->dwFileVersionLS));
    info.FileOS = FileOSText(fixed->dwFileOS);
    info.FileType = FileTypeText(fixed->dwFileType, fixed->dwFileSubtype);
    info.FileFlags = FileFlagsText(fixed->dwFileFlags);
}

struct StringField {
    const char* key;
    String TFileInfo::*field;
};

const StringField kAllFields[] = {
    {"CompanyName", &TFileInfo::CompanyName},         {"FileDescription", &TFileInfo::FileDescription},
    {"FileVersion", &TFileInfo::FileVersion},         {"InternalName", &TFileInfo::InternalName},
    {"LegalCopyright", &TFileInfo::LegalCopyright},   {"LegalTrademarks", &TFileInfo::LegalTrademarks},
    {"OriginalFilename", &TFileInfo::OriginalFilename}, {"ProductName", &TFileInfo::ProductName},
    {"ProductVersion", &TFileInfo::ProductVersion},   {"Comments", &TFileInfo::Comments},
};

const StringField kShortFields[] = {
    {"CompanyName", &TFileInfo::CompanyName},
    {"FileVersion", &TFileInfo::FileVersion},
    {"ProductName", &TFileInfo::ProductName},
};

// The common reader: -1 without a file or block; 0 after reading; raises on a broken block, with
// the fields read so far kept.
template <std::size_t N>
int ReadVersion(const String& path, TFileInfo& info, const StringField (&fields)[N], bool withFixed)
{
    if (!FileExists(path))
        return -1;
    std::vector<unsigned char> block = LoadVersionBlock(path);
    if (block.empty())
        return -1;
    String prefix = StringTablePrefix(block);
    for (const StringField& f : fields) {
        String value;
        if (QueryString(block, prefix, f.key, value))
            info.*(f.field) = value;
    }
    if (withFixed)
        ReadFixedInfo(block, info);
    return 0;
}

template <std::size_t N>
int ReadVersionReporting(const String& path, TFileInfo& info, const StringField (&fields)[N], bool withFixed)
{
    try {
        return ReadVersion(path, info, fields, withFixed);
    } catch (const std::exception&) {
        AppMessageBox("Nie można pobrać informacji o wersji biblioteki " + path, 0);
        return 0;
    }
}

}  // namespace

namespace funkcje_detail {

String ReadInternalNameSilently(const String& path)
{
    static const StringField internalName[] = {{"InternalName", &TFileInfo::InternalName}};
    TFileInfo info;
    try {
        ReadVersion(path, info, internalName, false);
    } catch (const std::exception&) {
    }
    return info.InternalName;
}

}  // namespace funkcje_detail

void ClearFileInfo(TFileInfo& info) { info = TFileInfo{}; }

int ReadFileInfo(const String& path, TFileInfo& info) { return ReadVersionReporting(path, info, kAllFields, true); }

int ReadFileInfoShort(const String& path, TFileInfo& info)
{
    return ReadVersionReporting(path, info, kShortFields, false);
}

String GetInternalName(const String& path)
{
    TFileInfo info;
    return ReadFileInfo(path, info) == -1 ? String() : info.InternalName;
}

void ParseVersion(const String& text, int& major, int& minor, WORD& build)
{
    String s = StringReplace(text, ".", ",", rfReplaceAll);
    int comma = Pos(",", s);
    String majorText = comma ? Copy(s, 1, comma - 1) : String();
    String rest = comma ? Copy(s, comma + 1, Length(s)) : s;
    String minorText = rest, buildText;
    if (int c = Pos(",", rest)) {
        minorText = Copy(rest, 1, c - 1);
        buildText = Copy(rest, c + 1, Length(rest));
        if (int c2 = Pos(",", buildText))
            buildText = Copy(buildText, 1, c2 - 1);
    }
    if (!majorText.empty())
        major = StrToInt(majorText);
    if (!minorText.empty())
        minor = StrToInt(minorText);
    if (!buildText.empty())
        build = static_cast<WORD>(StrToInt(buildText));
}

TDateTime GetFileDate(const String& path)
{
    const TDateTime fallback = EncodeDate(1980, 1, 1);
    try {
        HANDLE h = CreateFileW(win::Utf8ToUtf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return fallback;
        FILETIME written;
        BOOL ok = GetFileTime(h, nullptr, nullptr, &written);
        CloseHandle(h);
        SYSTEMTIME st;
        if (!ok || !FileTimeToSystemTime(&written, &st))
            return fallback;
        return EncodeDate(st.wYear, st.wMonth, st.wDay);
    } catch (const std::exception&) {
        return fallback;
    }
}

namespace {

// The version "DllList.txt" lists for a report template; false when it lists none that holds.
bool ListedReportVersion(const String& path, String& version)
{
    String listPath = HostPath("DllList.txt");
    if (!FileExists(listPath))
        return false;
    try {
        TStringList lines;
        lines.LoadFromFile(listPath);
        const String wanted = ExtractFileName(path);
        for (int i = 0; i < lines.Count(); i += 7) {
            if (ExtractFileName(lines[i]) != wanted)
                continue;
            String dateLine = lines[i + 1];
            TDateTime released = EncodeDate(StrToInt(Copy(dateLine, 7, 4)), StrToInt(Copy(dateLine, 4, 2)),
                                            StrToInt(Copy(dateLine, 1, 2)));
            if (GetFileDate(path).Val() > released.Val())
                return false;
            version = lines[i + 6];
            return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

String ReportModuleVersion(const String& path)
{
    try {
        TSiblingModule skrivo("skrivo.dll");
        auto getInfo = skrivo.Find<decltype(&_GetRaportInfo)>("_GetRaportInfo");
        if (!getInfo)
            return {};
        UnicodeString info, version;
        getInfo(UnicodeString(path), info, version);
        return version.ToString();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

String GetModuleVersion(const String& path)
{
    if (path.find(".rpt") == String::npos) {
        TFileInfo info;
        return ReadFileInfoShort(path, info) == -1 ? String() : info.FileVersion;
    }
    String version;
    if (ListedReportVersion(path, version))
        return version;
    return ReportModuleVersion(path);
}
