// The run time's basic types: the program's text type `String` (UTF-8), the UTF-16 and 8-bit
// string objects that cross module boundaries, and `TDateTime`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win/strings.h"
#include "win/types.h"

// Text inside the program.
using String = std::string;
using NativeInt = std::intptr_t;

// A UTF-16 text, as the module's exports hand texts to the host and take them from it.
class UnicodeString {
public:
    UnicodeString() = default;
    UnicodeString(const char* utf8) : text_(utf8 ? win::Utf8ToUtf16(utf8) : std::u16string()) {}
    UnicodeString(const String& utf8) : text_(win::Utf8ToUtf16(utf8)) {}
    UnicodeString(const char16_t* wide) : text_(wide ? wide : u"") {}
    UnicodeString(std::u16string wide) : text_(std::move(wide)) {}

    // The text as the program's UTF-8.
    String ToString() const { return win::Utf16ToUtf8(text_); }
    operator String() const { return ToString(); }
    const char16_t* c_str() const { return text_.c_str(); }
    const std::u16string& wide() const { return text_; }
    int Length() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }

    bool operator==(const UnicodeString& other) const { return text_ == other.text_; }
    bool operator!=(const UnicodeString& other) const { return text_ != other.text_; }
    UnicodeString operator+(const UnicodeString& other) const { return UnicodeString(text_ + other.text_); }

private:
    std::u16string text_;
};

// An 8-bit text in the ANSI code page (Windows-1250).
class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char* utf8) : bytes_(win::Utf8ToCodePage(utf8 ? utf8 : "")) {}
    AnsiString(const String& utf8) : bytes_(win::Utf8ToCodePage(utf8)) {}
    static AnsiString FromBytes(std::string bytes)
    {
        AnsiString a;
        a.bytes_ = std::move(bytes);
        return a;
    }

    String ToString() const { return win::CodePageToUtf8(bytes_); }
    operator String() const { return ToString(); }
    const char* c_str() const { return bytes_.c_str(); }
    const std::string& bytes() const { return bytes_; }
    int Length() const { return static_cast<int>(bytes_.size()); }
    bool IsEmpty() const { return bytes_.empty(); }

    bool operator==(const AnsiString& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const AnsiString& other) const { return bytes_ != other.bytes_; }

private:
    std::string bytes_;
};

// Days since 1899-12-30 with the time of day as the fraction, as the class library counts them.
// 0 stands for "no date" where the program says so.
class TDateTime {
public:
    TDateTime() = default;
    TDateTime(double value) : value_(value) {}
    operator double() const { return value_; }
    double Val() const { return value_; }

    TDateTime& operator+=(double days)
    {
        value_ += days;
        return *this;
    }
    TDateTime& operator-=(double days)
    {
        value_ -= days;
        return *this;
    }

private:
    double value_ = 0;
};
