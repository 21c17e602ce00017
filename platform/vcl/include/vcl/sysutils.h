// The run time's utilities: exception classes, text and number conversions, text helpers, file
// name and file helpers, Format, dates and their formatting, and the format settings taken from
// the user's locale.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <variant>
#include <vector>

#include "vcl/system.h"

// ---- exceptions ----

// Base of every exception the class library raises; the module's handlers catch this class and
// let anything else pass.
class Exception : public std::exception {
public:
    explicit Exception(String message) : message_(std::move(message)) {}
    ~Exception() override = default;
    const char* what() const noexcept override { return message_.c_str(); }
    const String& Message() const { return message_; }
    void SetMessage(String message) { message_ = std::move(message); }
    // The class name as the class library reports it ("EConvertError", ...).
    virtual String ClassName() const { return "Exception"; }

private:
    String message_;
};

#define KYV_EXCEPTION(Name, Base)                                   \
    class Name : public Base {                                      \
    public:                                                         \
        using Base::Base;                                           \
        String ClassName() const override { return #Name; }         \
    }

KYV_EXCEPTION(EAbort, Exception);
KYV_EXCEPTION(EConvertError, Exception);
KYV_EXCEPTION(EVariantError, Exception);
KYV_EXCEPTION(EVariantTypeCastError, EVariantError);
KYV_EXCEPTION(EListError, Exception);
KYV_EXCEPTION(EStringListError, Exception);
KYV_EXCEPTION(EComponentError, Exception);
KYV_EXCEPTION(EInvalidOperation, Exception);
KYV_EXCEPTION(EInvalidPointer, Exception);
KYV_EXCEPTION(EPropertyError, Exception);
KYV_EXCEPTION(EPropertyConvertError, Exception);
KYV_EXCEPTION(EStreamError, Exception);
KYV_EXCEPTION(EFileStreamError, EStreamError);
KYV_EXCEPTION(EFCreateError, EFileStreamError);
KYV_EXCEPTION(EFOpenError, EFileStreamError);
KYV_EXCEPTION(EReadError, EStreamError);
KYV_EXCEPTION(EWriteError, EStreamError);
KYV_EXCEPTION(EInOutError, Exception);
KYV_EXCEPTION(EOSError, Exception);
KYV_EXCEPTION(EExternal, Exception);
KYV_EXCEPTION(EAccessViolation, EExternal);
KYV_EXCEPTION(EMathError, EExternal);
KYV_EXCEPTION(EZeroDivide, EMathError);
KYV_EXCEPTION(EOutOfMemory, Exception);
KYV_EXCEPTION(EDatabaseError, Exception);

// Raises EAbort, the silent exception.
[[noreturn]] void Abort();

// ---- format settings ----

struct TFormatSettings {
    char16_t DecimalSeparator = u',';
    String ThousandSeparator = "\u00A0";
    char16_t DateSeparator = u'.';
    char16_t TimeSeparator = u':';
    String ShortDateFormat = "dd.MM.yyyy";
    String LongDateFormat = "d MMMM yyyy";
    String ShortTimeFormat = "hh:nn";
    String LongTimeFormat = "hh:nn:ss";
    String ShortMonthNames[12] = {"sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru"};
    String LongMonthNames[12] = {"styczeń", "luty", "marzec", "kwiecień", "maj", "czerwiec",
                                 "lipiec", "sierpień", "wrzesień", "październik", "listopad", "grudzień"};
    String ShortDayNames[7] = {"N", "Pn", "Wt", "Śr", "Cz", "Pt", "So"};
    String LongDayNames[7] = {"niedziela", "poniedziałek", "wtorek", "środa", "czwartek", "piątek", "sobota"};
};

// The process's format settings, read from the user's locale at start.
TFormatSettings& FormatSettings();
// Reads the format settings again from the locale (after a test switched it).
void LoadFormatSettingsFromLocale();

// ---- text helpers; positions and lengths count characters, positions are 1-based ----

int Length(const String& s);
// The characters of `s` from position `index` (1-based), at most `count` of them.
String Copy(const String& s, int index, int count);
// Position of the first `sub` in `s`, 0 when absent.
int Pos(const String& sub, const String& s);
int LastDelimiter(const String& delimiters, const String& s);
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);
// ASCII letters only, as the class library's UpperCase and LowerCase.
String UpperCase(const String& s);
String LowerCase(const String& s);
// Every letter, by the Unicode case rules.
String AnsiUpperCase(const String& s);
String AnsiLowerCase(const String& s);
bool SameText(const String& a, const String& b);
int CompareText(const String& a, const String& b);
int CompareStr(const String& a, const String& b);
int AnsiCompareText(const String& a, const String& b);
int AnsiCompareStr(const String& a, const String& b);
bool AnsiSameText(const String& a, const String& b);
bool StartsText(const String& prefix, const String& s);
bool StartsStr(const String& prefix, const String& s);
bool EndsStr(const String& suffix, const String& s);
bool ContainsText(const String& s, const String& sub);
String StringOfChar(char16_t c, int count);
String DupeString(const String& s, int count);
String QuotedStr(const String& s);
String AnsiQuotedStr(const String& s, char16_t quote);
// The string as UTF-16 code units and back; for character-level work.
std::u16string Wide(const String& s);
String Narrow(const std::u16string& s);

enum class TReplaceFlag { ReplaceAll = 1, IgnoreCase = 2 };
constexpr int rfReplaceAll = 1;
constexpr int rfIgnoreCase = 2;
String StringReplace(const String& s, const String& oldPattern, const String& newPattern, int flags);

// ---- numbers ----

String IntToStr(std::int64_t value);
String IntToHex(std::int64_t value, int digits);
// Decimal or "$"/"0x" hexadecimal with optional sign; raises EConvertError
// "'<text>' is not a valid integer value" otherwise.
int StrToInt(const String& s);
std::int64_t StrToInt64(const String& s);
int StrToIntDef(const String& s, int defaultValue);
bool TryStrToInt(const String& s, int& value);
bool TryStrToInt64(const String& s, std::int64_t& value);
// The decimal separator of the format settings; raises EConvertError
// "'<text>' is not a valid floating point value".
double StrToFloat(const String& s);
double StrToFloatDef(const String& s, double defaultValue);
bool TryStrToFloat(const String& s, double& value);
bool TryStrToFloat(const String& s, double& value, const TFormatSettings& settings);
// The shortest text that reads back as the same value (15 significant digits), with the decimal
// separator of the format settings.
String FloatToStr(double value);
String FloatToStr(double value, const TFormatSettings& settings);
bool StrToBool(const String& s);
bool TryStrToBool(const String& s, bool& value);
String BoolToStr(bool value, bool useBoolStrs = false);

// ---- Format: %d %u %x %s %f %e %g %n %m %p with index, width, precision and "-" ----

using FormatArg = std::variant<std::int64_t, double, String, const void*>;
String FormatList(const String& format, const std::vector<FormatArg>& args);

namespace vcl::detail {
inline FormatArg ToFormatArg(const String& s) { return s; }
inline FormatArg ToFormatArg(const char* s) { return String(s ? s : ""); }
inline FormatArg ToFormatArg(const UnicodeString& s) { return s.ToString(); }
inline FormatArg ToFormatArg(double v) { return v; }
inline FormatArg ToFormatArg(float v) { return static_cast<double>(v); }
inline FormatArg ToFormatArg(const void* p) { return p; }
template <class T>
    requires std::is_integral_v<T>
FormatArg ToFormatArg(T v)
{
    return static_cast<std::int64_t>(v);
}
}  // namespace vcl::detail

template <class... Args>
String Format(const String& format, const Args&... args)
{
    return FormatList(format, {vcl::detail::ToFormatArg(args)...});
}

// ---- files and file names; Windows and POSIX separators are both separators ----

bool IsPathDelimiter(const String& s, int index);
String ExtractFilePath(const String& fileName);
String ExtractFileDir(const String& fileName);
String ExtractFileName(const String& fileName);
String ExtractFileExt(const String& fileName);
String ExtractFileDrive(const String& fileName);
String ChangeFileExt(const String& fileName, const String& extension);
String IncludeTrailingPathDelimiter(const String& s);
String ExcludeTrailingPathDelimiter(const String& s);
bool FileExists(const String& fileName);
bool DirectoryExists(const String& directory);
bool ForceDirectories(const String& directory);
bool CreateDir(const String& directory);
bool DeleteFile(const String& fileName);
bool RenameFile(const String& oldName, const String& newName);
// Last write time of the file in local time, 0 when it does not exist.
TDateTime FileDateOf(const String& fileName);

// ---- dates and times ----

constexpr double MSecsPerDay = 86400000.0;
constexpr double SecsPerDay = 86400.0;

TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& time);
void DecodeDate(TDateTime date, WORD& year, WORD& month, WORD& day);
void DecodeTime(TDateTime time, WORD& hour, WORD& minute, WORD& second, WORD& msec);
void DecodeDateTime(TDateTime value, WORD& year, WORD& month, WORD& day, WORD& hour, WORD& minute,
                    WORD& second, WORD& msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime date);
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
TDateTime IncDay(TDateTime value, int days = 1);
TDateTime IncMonth(TDateTime value, int months = 1);
TDateTime SystemTimeToDateTime(const SYSTEMTIME& st);
SYSTEMTIME DateTimeToSystemTime(TDateTime value);

// The class library's date patterns: d dd ddd dddd ddddd dddddd m mm mmm mmmm (month, or minute
// right after an hour), M MM MMM MMMM, yy yyyy (and yyy as four digits), h hh H HH, n nn, s ss,
// z zzz, t tt c, am/pm a/p ampm, "/" and ":" as the date and time separators, quoted literals.
String FormatDateTime(const String& format, TDateTime value);
String FormatDateTime(const String& format, TDateTime value, const TFormatSettings& settings);
String DateToStr(TDateTime value);
String TimeToStr(TDateTime value);
String DateTimeToStr(TDateTime value);
// Reads a date in the short date format's order (day, month, year for "dd.MM.yyyy"); raises
// EConvertError "'<text>' is not a valid date".
TDateTime StrToDate(const String& s);
bool TryStrToDate(const String& s, TDateTime& value);
TDateTime StrToDateTime(const String& s);
bool TryStrToDateTime(const String& s, TDateTime& value);
