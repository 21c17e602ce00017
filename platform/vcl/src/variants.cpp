#include "vcl/variants.h"

#include <cmath>

namespace {
bool IsIntegerType(TVarType t)
{
    switch (t) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
    case varBoolean: return true;
    default: return false;
    }
}

bool IsFloatType(TVarType t) { return t == varSingle || t == varDouble || t == varCurrency || t == varDate; }

// The class library rounds half to even when a real becomes an integer.
std::int64_t RoundHalfEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }
}  // namespace

Variant Variant::Null()
{
    Variant v;
    v.type_ = varNull;
    return v;
}

bool Variant::IsNumeric() const { return IsIntegerType(type_) || IsFloatType(type_); }

void Variant::CastError(TVarType target) const
{
    throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(type_) + ") into type (" +
                                VarTypeAsText(target) + ")");
}

std::int64_t Variant::AsInt64() const
{
    if (type_ == varEmpty)
        return 0;
    if (type_ == varBoolean)
        return i_ ? -1 : 0;
    if (IsIntegerType(type_))
        return i_;
    if (IsFloatType(type_)) {
        if (std::isnan(d_) || std::fabs(d_) > 9.2e18)
            CastError(varInt64);
        return RoundHalfEven(d_);
    }
    if (IsText()) {
        std::int64_t v;
        if (TryStrToInt64(s_, v))
            return v;
        double d;
        if (TryStrToFloat(s_, d) && std::fabs(d) < 9.2e18)
            return RoundHalfEven(d);
        bool b;
        if (TryStrToBool(s_, b))
            return b ? -1 : 0;
    }
    CastError(varInt64);
}

int Variant::AsInteger() const
{
    std::int64_t v;
    try {
        v = AsInt64();
    } catch (const EVariantTypeCastError&) {
        CastError(varInteger);
    }
    if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX))
        CastError(varInteger);
    return static_cast<int>(v);
}

double Variant::AsDouble() const
{
    if (type_ == varEmpty)
        return 0;
    if (type_ == varBoolean)
        return i_ ? -1 : 0;
    if (IsIntegerType(type_))
        return static_cast<double>(i_);
    if (IsFloatType(type_))
        return d_;
    if (IsText()) {
        double d;
        if (TryStrToFloat(s_, d))
            return d;
        bool b;
        if (TryStrToBool(s_, b))
            return b ? -1 : 0;
    }
    CastError(varDouble);
}

bool Variant::AsBoolean() const
{
    if (type_ == varEmpty)
        return false;
    if (IsIntegerType(type_))
        return i_ != 0;
    if (IsFloatType(type_))
        return d_ != 0;
    if (IsText()) {
        bool b;
        if (TryStrToBool(s_, b))
            return b;
    }
    CastError(varBoolean);
}

String Variant::AsString() const
{
    switch (type_) {
    case varEmpty: return {};
    case varNull: CastError(varUString);
    case varBoolean: return i_ ? "True" : "False";
    case varDate: return DateTimeToStr(TDateTime(d_));
    case varSingle:
    case varDouble:
    case varCurrency: return FloatToStr(d_);
    case varString:
    case varUString:
    case varOleStr: return s_;
    default: return std::to_string(i_);
    }
}

TDateTime Variant::AsDateTime() const
{
    if (type_ == varEmpty)
        return 0.0;
    if (IsIntegerType(type_) && type_ != varBoolean)
        return static_cast<double>(i_);
    if (IsFloatType(type_))
        return d_;
    if (IsText()) {
        TDateTime t;
        if (TryStrToDateTime(s_, t))
            return t;
        double d;
        if (TryStrToFloat(s_, d))
            return d;
    }
    CastError(varDate);
}

bool Variant::operator==(const Variant& other) const
{
    if (type_ == varNull || other.type_ == varNull)
        return type_ == other.type_;
    if (type_ == varEmpty || other.type_ == varEmpty)
        return type_ == other.type_;
    if (IsText() && other.IsText())
        return s_ == other.s_;
    if (IsNumeric() && other.IsNumeric())
        return AsDouble() == other.AsDouble();
    try {
        return AsString() == other.AsString();
    } catch (const Exception&) {
        return false;
    }
}

String VarTypeAsText(TVarType type)
{
    switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varBoolean: return "Boolean";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varUInt64: return "UInt64";
    case varString: return "String";
    case varUString: return "UnicodeString";
    default: return "Unknown";
    }
}

TVarType VarType(const Variant& v) { return v.Type(); }
bool VarIsNull(const Variant& v) { return v.IsNull(); }
bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
bool VarIsClear(const Variant& v) { return v.IsEmpty(); }
bool VarIsStr(const Variant& v) { return v.IsText(); }
bool VarIsNumeric(const Variant& v) { return v.IsNumeric(); }

String VarToStr(const Variant& v) { return VarToStrDef(v, ""); }

String VarToStrDef(const Variant& v, const String& defaultValue)
{
    return v.IsNull() || v.IsEmpty() ? defaultValue : v.AsString();
}

Variant VarAsType(const Variant& v, TVarType type) { return Variant::OfType(type, v); }

// The result has exactly the type asked for (a cast to Byte answers a Byte, to OleStr an
// OleStr), as the class library's casts do; whole numbers out of the type's range do not convert.
Variant Variant::OfType(TVarType type, const Variant& v)
{
    if (v.Type() == type)
        return v;
    if (v.IsNull()) {
        if (type == varNull)
            return v;
        v.CastError(type);
    }
    auto ranged = [&](std::int64_t low, std::int64_t high) {
        std::int64_t i;
        try {
            i = v.AsInt64();
        } catch (const EVariantTypeCastError&) {
            v.CastError(type);
        }
        if (i < low || i > high)
            v.CastError(type);
        Variant r;
        r.type_ = type;
        r.i_ = i;
        return r;
    };
    switch (type) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    case varShortInt: return ranged(-128, 127);
    case varByte: return ranged(0, 255);
    case varSmallint: return ranged(-32768, 32767);
    case varWord: return ranged(0, 65535);
    case varInteger: return Variant(v.AsInteger());
    case varLongWord: return Variant(static_cast<unsigned>(v.AsInt64()));
    case varInt64: return Variant(static_cast<long long>(v.AsInt64()));
    case varUInt64: {
        Variant r(static_cast<long long>(v.AsInt64()));
        r.type_ = varUInt64;
        return r;
    }
    case varSingle: return Variant(static_cast<float>(v.AsDouble()));
    case varDouble: return Variant(v.AsDouble());
    case varCurrency: {
        // Fixed point with four decimals.
        Variant r(std::nearbyint(v.AsDouble() * 10000.0) / 10000.0);
        r.type_ = varCurrency;
        return r;
    }
    case varDate: return Variant(v.AsDateTime());
    case varBoolean: return Variant(v.AsBoolean());
    case varString: return Variant(AnsiString(v.AsString()));
    case varOleStr: {
        Variant r(v.AsString());
        r.type_ = varOleStr;
        return r;
    }
    case varUString: return Variant(v.AsString());
    default: v.CastError(type);
    }
}
