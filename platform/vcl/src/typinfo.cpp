#include "vcl/typinfo.h"

#include <deque>
#include <mutex>

#include "vcl/graphics.h"

namespace {

std::mutex registryMutex;
std::map<String, std::deque<TPropInfo>>& Registry()
{
    static std::map<String, std::deque<TPropInfo>> registry;
    return registry;
}

const TPropInfo& Required(const TObject* object, const String& name)
{
    const TPropInfo* p = GetPropInfo(object, name);
    if (!p)
        throw EPropertyError("Property " + name + " does not exist");
    return *p;
}

}  // namespace

void RegisterPublishedProperties(const String& className, std::vector<TPropInfo> properties)
{
    std::lock_guard g(registryMutex);
    auto& list = Registry()[UpperCase(className)];
    for (TPropInfo& p : properties)
        list.push_back(std::move(p));
}

const TPropInfo* GetPropInfo(const TObject* object, const String& name)
{
    if (!object)
        return nullptr;
    std::lock_guard g(registryMutex);
    String wanted = UpperCase(name);
    for (const TClassInfo* c = object->ClassInfo(); c; c = c->parent) {
        auto it = Registry().find(UpperCase(c->name));
        if (it == Registry().end())
            continue;
        // The last registration of a name wins, so a class can republish an inherited property.
        for (auto p = it->second.rbegin(); p != it->second.rend(); ++p)
            if (UpperCase(p->Name) == wanted)
                return &*p;
    }
    return nullptr;
}

bool IsPublishedProp(const TObject* object, const String& name) { return GetPropInfo(object, name) != nullptr; }

void SetPropValue(TObject* object, const String& name, const String& value)
{
    const TPropInfo& p = Required(object, name);
    if (!p.SetText)
        throw EPropertyError("Property " + name + " is read-only");
    p.SetText(object, value);
}

String GetPropValue(TObject* object, const String& name)
{
    const TPropInfo& p = Required(object, name);
    return p.GetText ? p.GetText(object) : String();
}

std::int64_t GetOrdProp(TObject* object, const String& name)
{
    const TPropInfo& p = Required(object, name);
    if (!p.GetOrdinal)
        throw EPropertyError("Property " + name + " is not an ordinal property");
    return p.GetOrdinal(object);
}

TObject* GetObjectProp(TObject* object, const String& name)
{
    const TPropInfo& p = Required(object, name);
    if (!p.GetObject)
        throw EPropertyError("Property " + name + " is not an object property");
    return p.GetObject(object);
}

namespace vcl::detail {

bool ParseBooleanProperty(const String& v)
{
    String t = Trim(v);
    if (SameText(t, "True"))
        return true;
    if (SameText(t, "False"))
        return false;
    int n;
    if (TryStrToInt(t, n) && (n == 0 || n == 1))
        return n == 1;
    throw EPropertyConvertError("Invalid property value: " + v);
}

std::int64_t ParseColorProperty(const String& v)
{
    String t = Trim(v);
    TColor c;
    if (IdentToColor(t, c))
        return c;
    std::int64_t n;
    if (TryStrToInt64(t, n))
        return n;
    throw EConvertError("'" + v + "' is not a valid integer value");
}

String ColorPropertyText(std::int64_t v) { return ColorToString(static_cast<TColor>(v)); }

int ParseEnumProperty(const TEnumIdents& idents, const String& v)
{
    String t = Trim(v);
    for (auto& [name, value] : idents)
        if (SameText(name, t))
            return value;
    int n;
    if (TryStrToInt(t, n))
        for (auto& [name, value] : idents)
            if (value == n)
                return n;
    throw EPropertyConvertError("Invalid property element: " + v);
}

String EnumPropertyText(const TEnumIdents& idents, int value)
{
    for (auto& [name, v] : idents)
        if (v == value)
            return name;
    return IntToStr(value);
}

}  // namespace vcl::detail
