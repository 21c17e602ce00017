// Variant: a value of one of the run time's basic types, Empty (unassigned) or Null, with the
// class library's conversions between them. Settings, field values and parameters travel as
// Variants, also across module boundaries.
#pragma once

#include <cstdint>

#include "vcl/sysutils.h"
#include "vcl/system.h"

using TVarType = std::uint16_t;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varUInt64 = 0x0015;
constexpr TVarType varString = 0x0100;
constexpr TVarType varUString = 0x0102;

class Variant {
public:
    Variant() = default;
    Variant(int v) : type_(varInteger), i_(v) {}
    Variant(long v) : type_(varInt64), i_(v) {}
    Variant(long long v) : type_(varInt64), i_(v) {}
    Variant(unsigned v) : type_(varLongWord), i_(v) {}
    Variant(short v) : type_(varSmallint), i_(v) {}
    Variant(double v) : type_(varDouble), d_(v) {}
    Variant(float v) : type_(varSingle), d_(v) {}
    Variant(bool v) : type_(varBoolean), i_(v ? 1 : 0) {}
    Variant(TDateTime v) : type_(varDate), d_(v.Val()) {}
    Variant(const String& v) : type_(varUString), s_(v) {}
    Variant(const char* v) : type_(varUString), s_(v ? v : "") {}
    Variant(const UnicodeString& v) : type_(varUString), s_(v.ToString()) {}
    Variant(const AnsiString& v) : type_(varString), s_(v.ToString()) {}

    static Variant Null();
    static Variant Empty() { return Variant(); }
    // A value of the given type with the given text, converted as VarAsType converts.
    static Variant OfType(TVarType type, const Variant& value);

    TVarType Type() const { return type_; }
    bool IsNull() const { return type_ == varNull; }
    bool IsEmpty() const { return type_ == varEmpty; }
    bool IsNumeric() const;
    bool IsText() const { return type_ == varUString || type_ == varString || type_ == varOleStr; }

    // Conversions as the class library makes them; each raises EVariantTypeCastError when the
    // value cannot be converted (Null into anything but text and Variant, a text that is not a
    // number, ...). Empty converts to 0, "" and false.
    int AsInteger() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    bool AsBoolean() const;
    String AsString() const;
    TDateTime AsDateTime() const;

    explicit operator int() const { return AsInteger(); }
    explicit operator std::int64_t() const { return AsInt64(); }
    explicit operator double() const { return AsDouble(); }
    explicit operator bool() const { return AsBoolean(); }
    explicit operator String() const { return AsString(); }
    explicit operator TDateTime() const { return AsDateTime(); }
    explicit operator UnicodeString() const { return UnicodeString(AsString()); }

    // Conversion operators are explicit: a Variant compared with or assigned to a number would
    // otherwise be ambiguous. Read values with the As... functions.

    // Same type family and value (numbers compare as numbers, texts as texts).
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

private:
    [[noreturn]] void CastError(TVarType target) const;

    TVarType type_ = varEmpty;
    std::int64_t i_ = 0;
    double d_ = 0;
    String s_;
};

// The name of a variant type as the class library writes it in conversion errors ("Null",
// "Integer", "UnicodeString", ...).
String VarTypeAsText(TVarType type);
TVarType VarType(const Variant& v);
bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
bool VarIsClear(const Variant& v);
bool VarIsStr(const Variant& v);
bool VarIsNumeric(const Variant& v);
// Null and Empty give "".
String VarToStr(const Variant& v);
String VarToStrDef(const Variant& v, const String& defaultValue);
// Converts to the given type; raises EVariantTypeCastError when it cannot.
Variant VarAsType(const Variant& v, TVarType type);
