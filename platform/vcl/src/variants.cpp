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

Variant Variant::OfType(TVarType type, const Variant& value) { return VarAsType(value, type); }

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

Variant VarAsType(const Variant& v, TVarType type)
{
    if (v.Type() == type)
        return v;
    if (v.IsNull()) {
        if (type == varNull)
            return v;
        throw EVariantTypeCastError("Could not convert variant of type (Null) into type (" + VarTypeAsText(type) + ")");
    }
    switch (type) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    case varSmallint: {
        int i = v.AsInteger();
        if (i < -32768 || i > 32767)
            throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(v.Type()) +
                                        ") into type (Smallint)");
        return Variant(static_cast<short>(i));
    }
    case varShortInt:
    case varByte:
    case varWord:
    case varInteger: return Variant(v.AsInteger());
    case varLongWord: return Variant(static_cast<unsigned>(v.AsInt64()));
    case varInt64:
    case varUInt64: return Variant(static_cast<long long>(v.AsInt64()));
    case varSingle: return Variant(static_cast<float>(v.AsDouble()));
    case varDouble:
    case varCurrency: return Variant(v.AsDouble());
    case varDate: return Variant(v.AsDateTime());
    case varBoolean: return Variant(v.AsBoolean());
    case varString: return Variant(AnsiString(v.AsString()));
    case varOleStr:
    case varUString: return Variant(v.AsString());
    default:
        throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeAsText(v.Type()) + ") into type (" +
                                    VarTypeAsText(type) + ")");
    }
}
