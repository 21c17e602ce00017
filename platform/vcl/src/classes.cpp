#include "vcl/classes.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "win/paths.h"

// ---- TObject ----

const TClassInfo* TObject::StaticClassInfo()
{
    static const TClassInfo info{"TObject", nullptr};
    return &info;
}

String TObject::ClassParentName() const
{
    const TClassInfo* parent = ClassInfo()->parent;
    return parent ? parent->name : "";
}

bool TObject::InheritsFrom(const String& className) const
{
    for (const TClassInfo* c = ClassInfo(); c; c = c->parent)
        if (SameText(c->name, className))
            return true;
    return false;
}

void TObject::Free()
{
    BeforeDestruction();
    delete this;
}

// ---- TPersistent ----

void TPersistent::Assign(TPersistent* source)
{
    if (source) {
        source->AssignTo(this);
        return;
    }
    AssignTo(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest)
{
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + (dest ? dest->ClassName() : String("nil")));
}

// ---- TComponent ----

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    state_ |= csDestroying;
    // Everyone who asked is told before the component goes.
    std::vector<TComponent*> notifies = std::move(freeNotifies_);
    freeNotifies_.clear();
    for (TComponent* c : notifies) {
        std::erase(c->freeNotifies_, this);
        c->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::BeforeDestruction()
{
    state_ |= csDestroying;
    TPersistent::BeforeDestruction();
}

namespace {
bool IsIdentifier(const String& name)
{
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
        if (!letter && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}
}  // namespace

void TComponent::SetName(const String& name)
{
    if (name == name_)
        return;
    if (!name.empty() && !IsIdentifier(name))
        throw EComponentError("'" + name + "' is not a valid component name");
    if (owner_ && !name.empty()) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            throw EComponentError("A component named " + name + " already exists");
    }
    name_ = name;
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return components_[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (!owner_)
        return -1;
    auto it = std::find(owner_->components_.begin(), owner_->components_.end(), this);
    return it == owner_->components_.end() ? -1 : static_cast<int>(it - owner_->components_.begin());
}

TComponent* TComponent::FindComponent(const String& name) const
{
    if (name.empty())
        return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name))
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->owner_ == this)
        return;
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    if (!component->name_.empty() && FindComponent(component->name_))
        throw EComponentError("A component named " + component->name_ + " already exists");
    components_.push_back(component);
    component->owner_ = this;
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->owner_ != this)
        return;
    Notification(component, opRemove);
    std::erase(components_, component);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* c = components_.back();
        RemoveComponent(c);
        c->Free();
    }
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
        component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    std::erase(freeNotifies_, component);
    std::erase(component->freeNotifies_, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

// ---- TEncoding ----

const TEncoding* TEncoding::Default()
{
    static const TEncoding e(Kind::Ansi);
    return &e;
}

const TEncoding* TEncoding::UTF8()
{
    static const TEncoding e(Kind::Utf8);
    return &e;
}

const TEncoding* TEncoding::Unicode()
{
    static const TEncoding e(Kind::Utf16LE);
    return &e;
}

const TEncoding* TEncoding::BigEndianUnicode()
{
    static const TEncoding e(Kind::Utf16BE);
    return &e;
}

std::string TEncoding::Preamble() const
{
    switch (kind_) {
    case Kind::Utf8: return "\xEF\xBB\xBF";
    case Kind::Utf16LE: return "\xFF\xFE";
    case Kind::Utf16BE: return "\xFE\xFF";
    default: return {};
    }
}

std::string TEncoding::Encode(const String& text) const
{
    switch (kind_) {
    case Kind::Ansi: return win::Utf8ToCodePage(text);
    case Kind::Utf8: return text;
    default: {
        std::u16string w = win::Utf8ToUtf16(text);
        std::string out;
        out.reserve(w.size() * 2);
        for (char16_t c : w) {
            char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
            if (kind_ == Kind::Utf16LE) {
                out += lo;
                out += hi;
            } else {
                out += hi;
                out += lo;
            }
        }
        return out;
    }
    }
}

String TEncoding::Decode(const std::string& bytes) const
{
    switch (kind_) {
    case Kind::Ansi: return win::CodePageToUtf8(bytes);
    case Kind::Utf8: return bytes;
    default: {
        std::u16string w;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            unsigned char a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
            w += kind_ == Kind::Utf16LE ? static_cast<char16_t>(a | (b << 8)) : static_cast<char16_t>((a << 8) | b);
        }
        return win::Utf16ToUtf8(w);
    }
    }
}

const TEncoding* TEncoding::FromPreamble(const std::string& bytes, std::size_t& length)
{
    for (const TEncoding* e : {UTF8(), Unicode(), BigEndianUnicode()}) {
        std::string p = e->Preamble();
        if (bytes.compare(0, p.size(), p) == 0) {
            length = p.size();
            return e;
        }
    }
    length = 0;
    return nullptr;
}

// ---- TStrings ----

int TStrings::Add(const String& s)
{
    int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const String& s, TObject* object)
{
    int index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const String& s, TObject* object)
{
    Insert(index, s);
    PutObject(index, object);
}

void TStrings::AddStrings(const TStrings* strings)
{
    if (!strings)
        return;
    BeginUpdate();
    for (int i = 0; i < strings->Count(); ++i)
        AddObject(strings->Get(i), strings->GetObject(i));
    EndUpdate();
}

void TStrings::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TStrings*>(source)) {
        BeginUpdate();
        Clear();
        Delimiter = s->Delimiter;
        QuoteChar = s->QuoteChar;
        StrictDelimiter = s->StrictDelimiter;
        NameValueSeparator = s->NameValueSeparator;
        AddStrings(s);
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

int TStrings::CompareStrings(const String& a, const String& b) const
{
    return CaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

int TStrings::IndexOf(const String& s) const
{
    for (int i = 0; i < Count(); ++i) {
        const String item = Get(i);
        if (CaseSensitive ? item == s : AnsiSameText(item, s))
            return i;
    }
    return -1;
}

int TStrings::IndexOfName(const String& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(Names(i), name))
            return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

void TStrings::Exchange(int a, int b)
{
    String sa = Get(a);
    TObject* oa = GetObject(a);
    Put(a, Get(b));
    PutObject(a, GetObject(b));
    Put(b, sa);
    PutObject(b, oa);
}

void TStrings::Move(int from, int to)
{
    if (from == to)
        return;
    String s = Get(from);
    TObject* o = GetObject(from);
    Delete(from);
    InsertObject(to, s, o);
}

String TStrings::Text() const
{
    String out;
    for (int i = 0; i < Count(); ++i)
        out += Get(i) + LineBreak;
    return out;
}

void TStrings::SetText(const String& text)
{
    BeginUpdate();
    Clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == String::npos) {
            Add(text.substr(start));
            break;
        }
        Add(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    EndUpdate();
}

String TStrings::DelimitedText() const
{
    std::u16string out;
    for (int i = 0; i < Count(); ++i) {
        std::u16string item = Wide(Get(i));
        bool quote = false;
        if (!StrictDelimiter) {
            for (char16_t c : item)
                if (c <= u' ' || c == QuoteChar || c == Delimiter)
                    quote = true;
        } else {
            for (char16_t c : item)
                if (c == QuoteChar || c == Delimiter)
                    quote = true;
        }
        if (i > 0)
            out += Delimiter;
        if (quote)
            out += Wide(AnsiQuotedStr(Narrow(item), QuoteChar));
        else
            out += item;
    }
    return Narrow(out);
}

void TStrings::SetDelimitedText(const String& text)
{
    BeginUpdate();
    Clear();
    std::u16string w = Wide(text);
    std::size_t i = 0;
    auto isSpace = [&](char16_t c) { return !StrictDelimiter && c <= u' '; };
    while (i < w.size() && isSpace(w[i]))
        ++i;
    while (i < w.size()) {
        std::u16string item;
        if (w[i] == QuoteChar) {
            ++i;
            while (i < w.size()) {
                if (w[i] == QuoteChar) {
                    if (i + 1 < w.size() && w[i + 1] == QuoteChar) {
                        item += QuoteChar;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += w[i++];
            }
        } else {
            while (i < w.size() && w[i] != Delimiter && !isSpace(w[i]))
                item += w[i++];
        }
        Add(Narrow(item));
        while (i < w.size() && isSpace(w[i]))
            ++i;
        if (i < w.size() && w[i] == Delimiter) {
            ++i;
            if (i >= w.size())
                Add("");
            while (i < w.size() && isSpace(w[i]))
                ++i;
        }
    }
    EndUpdate();
}

String TStrings::CommaText() const
{
    // CommaText always uses "," and '"', whatever the list's own delimiter.
    TStringList copy;
    copy.AddStrings(this);
    copy.Delimiter = u',';
    copy.QuoteChar = u'"';
    return copy.DelimitedText();
}

void TStrings::SetCommaText(const String& text)
{
    char16_t d = Delimiter, q = QuoteChar;
    bool strict = StrictDelimiter;
    Delimiter = u',';
    QuoteChar = u'"';
    StrictDelimiter = false;
    SetDelimitedText(text);
    Delimiter = d;
    QuoteChar = q;
    StrictDelimiter = strict;
}

String TStrings::Names(int index) const
{
    std::u16string s = Wide(Get(index));
    std::size_t p = s.find(NameValueSeparator);
    return p == std::u16string::npos ? String() : Narrow(s.substr(0, p));
}

String TStrings::ValueFromIndex(int index) const
{
    std::u16string s = Wide(Get(index));
    std::size_t p = s.find(NameValueSeparator);
    return p == std::u16string::npos ? String() : Narrow(s.substr(p + 1));
}

String TStrings::Values(const String& name) const
{
    int i = IndexOfName(name);
    return i < 0 ? String() : ValueFromIndex(i);
}

void TStrings::SetValue(const String& name, const String& value)
{
    int i = IndexOfName(name);
    String line = name + Narrow(std::u16string(1, NameValueSeparator)) + value;
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
    } else if (i >= 0) {
        Put(i, line);
    } else {
        Add(line);
    }
}

void TStrings::BeginUpdate() { ++updateCount_; }

void TStrings::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        Changed();
}

void TStrings::LoadFromFile(const String& fileName, const TEncoding* encoding)
{
    std::ifstream in(win::NativePath(fileName), std::ios::binary);
    if (!in)
        throw EFOpenError("Cannot open file \"" + fileName + "\". The system cannot find the file specified");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t bom = 0;
    const TEncoding* found = TEncoding::FromPreamble(bytes, bom);
    const TEncoding* use = found ? found : encoding ? encoding : TEncoding::Default();
    // Remembered for saving: the mark's encoding, else the one the caller read the file in.
    encoding_ = found ? found : encoding;
    SetText(use->Decode(bytes.substr(bom)));
}

void TStrings::SaveToFile(const String& fileName, const TEncoding* encoding) const
{
    const TEncoding* use = encoding ? encoding : encoding_ ? encoding_ : TEncoding::Default();
    std::ofstream out(win::NativePath(fileName), std::ios::binary | std::ios::trunc);
    if (!out)
        throw EFCreateError("Cannot create file \"" + fileName + "\". The system cannot find the path specified");
    std::string bytes = use->Preamble() + use->Encode(Text());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw EFCreateError("Cannot create file \"" + fileName + "\". The device is not ready");
}

// ---- TStringList ----

TStringList::~TStringList()
{
    if (OwnsObjects)
        for (Item& i : items_)
            if (i.object)
                i.object->Free();
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

String TStringList::Get(int index) const
{
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].text;
}

void TStringList::Put(int index, const String& s)
{
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index);
    items_[static_cast<std::size_t>(index)].text = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    items_[static_cast<std::size_t>(index)].object = object;
}

int TStringList::Add(const String& s)
{
    if (!sorted_) {
        int index = Count();
        Insert(index, s);
        return index;
    }
    int index;
    if (Find(s, index)) {
        if (Duplicates == dupIgnore)
            return index;
        if (Duplicates == dupError)
            throw EStringListError("String list does not allow duplicates");
    }
    items_.insert(items_.begin() + index, Item{s, nullptr});
    Changed();
    return index;
}

void TStringList::Insert(int index, const String& s)
{
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted list");
    if (index < 0 || index > Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    items_.insert(items_.begin() + index, Item{s, nullptr});
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    TObject* o = items_[static_cast<std::size_t>(index)].object;
    items_.erase(items_.begin() + index);
    if (OwnsObjects && o)
        o->Free();
    Changed();
}

void TStringList::Clear()
{
    if (items_.empty())
        return;
    if (OwnsObjects)
        for (Item& i : items_)
            if (i.object)
                i.object->Free();
    items_.clear();
    Changed();
}

int TStringList::IndexOf(const String& s) const
{
    if (!sorted_)
        return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(const String& s, int& index) const
{
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = CompareStrings(items_[static_cast<std::size_t>(mid)].text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (Duplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort()
{
    std::stable_sort(items_.begin(), items_.end(),
                     [&](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
    Changed();
}

void TStringList::CustomSort(const std::function<int(TStringList*, int, int)>& compare)
{
    // Sorts a permutation with the caller's index-based comparison, then applies it.
    std::vector<int> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order)
        sorted.push_back(items_[static_cast<std::size_t>(i)]);
    items_ = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == sorted_)
        return;
    if (sorted)
        Sort();
    sorted_ = sorted;
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}
