// Published properties by name: what the class library's run-time type information gives the
// program. Each class registers the properties it publishes; a lookup walks the class and its
// ancestors. Values are read and written as text with the class library's conversions.
//
// Two kinds of failure are told apart, because window translation ignores the first and stops on
// the second: EPropertyError when the object has no such property or it cannot be set, and a
// conversion error (EConvertError or EPropertyConvertError) when the text does not fit the
// property's type.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "vcl/classes.h"

enum class TTypeKind { tkInteger, tkEnumeration, tkFloat, tkString, tkClass };

struct TPropInfo {
    String Name;
    TTypeKind Kind = TTypeKind::tkInteger;
    // The value as text ("True"/"False" for booleans, the identifier for enumerations, "clRed" or
    // a number for colours, the object's name for class properties).
    std::function<String(TObject*)> GetText;
    // Converts and sets; null for a read-only property.
    std::function<void(TObject*, const String&)> SetText;
    // The ordinal value of an integer, boolean or enumerated property.
    std::function<std::int64_t(TObject*)> GetOrdinal;
    // The object a class property refers to.
    std::function<TObject*(TObject*)> GetObject;
};

// Registers published properties for a class (by its class-library name). A later registration
// for the same class adds to the list.
void RegisterPublishedProperties(const String& className, std::vector<TPropInfo> properties);

// The property of that name (without regard to case) of the object's class or an ancestor.
const TPropInfo* GetPropInfo(const TObject* object, const String& name);
bool IsPublishedProp(const TObject* object, const String& name);
// Raises EPropertyError when there is no such property or it is read-only.
void SetPropValue(TObject* object, const String& name, const String& value);
String GetPropValue(TObject* object, const String& name);
std::int64_t GetOrdProp(TObject* object, const String& name);
TObject* GetObjectProp(TObject* object, const String& name);

// Identifier to value tables for enumerated properties.
using TEnumIdents = std::vector<std::pair<String, int>>;

// Builds the TPropInfo records of one class from its getters and setters.
template <class C>
class TPublisher {
public:
    explicit TPublisher(String className) : className_(std::move(className)) {}
    ~TPublisher() { RegisterPublishedProperties(className_, std::move(props_)); }

    template <class G, class R, class S, class A>
    TPublisher& Int(const char* name, R (G::*get)() const, void (S::*set)(A))
    {
        TPropInfo p = Base(name, TTypeKind::tkInteger);
        p.GetText = [get](TObject* o) { return IntToStr(static_cast<std::int64_t>((Self(o)->*get)())); };
        p.GetOrdinal = [get](TObject* o) { return static_cast<std::int64_t>((Self(o)->*get)()); };
        if (set)
            p.SetText = [set](TObject* o, const String& v) { (Self(o)->*set)(StrToInt(v)); };
        props_.push_back(std::move(p));
        return *this;
    }
    template <class G, class R>
    TPublisher& Int(const char* name, R (G::*get)() const)
    {
        return Int(name, get, static_cast<void (C::*)(int)>(nullptr));
    }

    template <class G, class R, class S, class A>
    TPublisher& Bool(const char* name, R (G::*get)() const, void (S::*set)(A))
    {
        TPropInfo p = Base(name, TTypeKind::tkEnumeration);
        p.GetText = [get](TObject* o) { return String((Self(o)->*get)() ? "True" : "False"); };
        p.GetOrdinal = [get](TObject* o) { return static_cast<std::int64_t>((Self(o)->*get)() ? 1 : 0); };
        if (set)
            p.SetText = [set](TObject* o, const String& v) { (Self(o)->*set)(ParseBoolean(v)); };
        props_.push_back(std::move(p));
        return *this;
    }

    template <class G, class R, class S, class A>
    TPublisher& Text(const char* name, R (G::*get)() const, void (S::*set)(A))
    {
        TPropInfo p = Base(name, TTypeKind::tkString);
        p.GetText = [get](TObject* o) { return String((Self(o)->*get)()); };
        if (set)
            p.SetText = [set](TObject* o, const String& v) { (Self(o)->*set)(v); };
        props_.push_back(std::move(p));
        return *this;
    }

    template <class G, class R, class S, class A>
    TPublisher& Float(const char* name, R (G::*get)() const, void (S::*set)(A))
    {
        TPropInfo p = Base(name, TTypeKind::tkFloat);
        p.GetText = [get](TObject* o) { return FloatToStr(static_cast<double>((Self(o)->*get)())); };
        if (set)
            p.SetText = [set](TObject* o, const String& v) { (Self(o)->*set)(StrToFloat(v)); };
        props_.push_back(std::move(p));
        return *this;
    }

    // A colour: an identifier of the colour table ("clBtnFace") or a number ("$00FF8000", "16744448").
    template <class G, class R, class S, class A>
    TPublisher& Color(const char* name, R (G::*get)() const, void (S::*set)(A))
    {
        TPropInfo p = Base(name, TTypeKind::tkInteger);
        p.GetText = [get](TObject* o) { return ColorText(static_cast<std::int64_t>((Self(o)->*get)())); };
        p.GetOrdinal = [get](TObject* o) { return static_cast<std::int64_t>((Self(o)->*get)()); };
        if (set)
            p.SetText = [set](TObject* o, const String& v) { (Self(o)->*set)(static_cast<A>(ParseColor(v))); };
        props_.push_back(std::move(p));
        return *this;
    }

    template <class G, class R, class S, class A>
    TPublisher& Enum(const char* name, R (G::*get)() const, void (S::*set)(A), TEnumIdents idents)
    {
        TPropInfo p = Base(name, TTypeKind::tkEnumeration);
        p.GetText = [get, idents](TObject* o) { return EnumText(idents, static_cast<int>((Self(o)->*get)())); };
        p.GetOrdinal = [get](TObject* o) { return static_cast<std::int64_t>((Self(o)->*get)()); };
        if (set)
            p.SetText = [set, idents](TObject* o, const String& v) {
                (Self(o)->*set)(static_cast<std::decay_t<A>>(ParseEnum(idents, v)));
            };
        props_.push_back(std::move(p));
        return *this;
    }

    template <class G, class T>
    TPublisher& Object(const char* name, T* (G::*get)() const)
    {
        TPropInfo p = Base(name, TTypeKind::tkClass);
        p.GetObject = [get](TObject* o) -> TObject* { return (Self(o)->*get)(); };
        p.GetText = [get](TObject* o) {
            TObject* v = (Self(o)->*get)();
            auto* c = dynamic_cast<TComponent*>(v);
            return c ? c->Name() : String();
        };
        props_.push_back(std::move(p));
        return *this;
    }

    // Any other property, with its record built by the caller.
    TPublisher& Custom(TPropInfo info)
    {
        props_.push_back(std::move(info));
        return *this;
    }

    static bool ParseBoolean(const String& v);
    static std::int64_t ParseColor(const String& v);
    static String ColorText(std::int64_t v);
    static int ParseEnum(const TEnumIdents& idents, const String& v);
    static String EnumText(const TEnumIdents& idents, int value);

private:
    static C* Self(TObject* o) { return static_cast<C*>(o); }
    static TPropInfo Base(const char* name, TTypeKind kind)
    {
        TPropInfo p;
        p.Name = name;
        p.Kind = kind;
        return p;
    }

    String className_;
    std::vector<TPropInfo> props_;
};

namespace vcl::detail {
bool ParseBooleanProperty(const String& v);
std::int64_t ParseColorProperty(const String& v);
String ColorPropertyText(std::int64_t v);
int ParseEnumProperty(const TEnumIdents& idents, const String& v);
String EnumPropertyText(const TEnumIdents& idents, int value);
}  // namespace vcl::detail

template <class C>
bool TPublisher<C>::ParseBoolean(const String& v)
{
    return vcl::detail::ParseBooleanProperty(v);
}
template <class C>
std::int64_t TPublisher<C>::ParseColor(const String& v)
{
    return vcl::detail::ParseColorProperty(v);
}
template <class C>
String TPublisher<C>::ColorText(std::int64_t v)
{
    return vcl::detail::ColorPropertyText(v);
}
template <class C>
int TPublisher<C>::ParseEnum(const TEnumIdents& idents, const String& v)
{
    return vcl::detail::ParseEnumProperty(idents, v);
}
template <class C>
String TPublisher<C>::EnumText(const TEnumIdents& idents, int value)
{
    return vcl::detail::EnumPropertyText(idents, value);
}
