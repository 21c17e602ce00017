// The class library's object model: TObject with its class names, construction through New<T>
// and destruction through Free, TComponent with its owner chain, and the string lists.
//
// Construction follows the class library, not plain C++: New<T>(...) runs the constructor and
// then AfterConstruction(), where a form's OnCreate and every call that must reach a derived
// class's override run. Free() runs BeforeDestruction() (OnDestroy) and then deletes. An owner
// frees what it owns, the last owned first, after its own destructor body has run.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/sysutils.h"
#include "vcl/system.h"
#include "vcl/variants.h"

class TObject;
class TComponent;

// A class's name and its parent's, as ClassName() and ClassParent() report them.
struct TClassInfo {
    const char* name;
    const TClassInfo* parent;
};

// Gives a class its class-library name. Every class the program asks by name uses it.
#define KYV_CLASS(Name, Parent)                                                     \
public:                                                                             \
    static const TClassInfo* StaticClassInfo()                                      \
    {                                                                               \
        static const TClassInfo info{#Name, Parent::StaticClassInfo()};             \
        return &info;                                                               \
    }                                                                               \
    const TClassInfo* ClassInfo() const override { return StaticClassInfo(); }

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static const TClassInfo* StaticClassInfo();
    virtual const TClassInfo* ClassInfo() const { return StaticClassInfo(); }
    String ClassName() const { return ClassInfo()->name; }
    // The parent class's name, "" for TObject.
    String ClassParentName() const;
    // True when this class or one of its ancestors has the name (compared without regard to case).
    bool InheritsFrom(const String& className) const;
    template <class T>
    bool Is() const
    {
        return dynamic_cast<const T*>(this) != nullptr;
    }

    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}
    // Runs BeforeDestruction, then deletes the object.
    void Free();
};

// Creates an object the class library's way: constructor, then AfterConstruction. When
// AfterConstruction raises, the object is destroyed and the exception passes on.
template <class T, class... Args>
T* New(Args&&... args)
{
    T* object = new T(std::forward<Args>(args)...);
    try {
        object->AfterConstruction();
    } catch (...) {
        object->BeforeDestruction();
        delete object;
        throw;
    }
    return object;
}

template <class T>
void FreeAndNil(T*& object)
{
    T* o = object;
    object = nullptr;
    if (o)
        o->Free();
}

// Owns an object made by New<T> and frees it with Free, for temporary objects.
struct TObjectFree {
    void operator()(TObject* o) const
    {
        if (o)
            o->Free();
    }
};
template <class T>
using TOwned = std::unique_ptr<T, TObjectFree>;

using TNotifyEvent = std::function<void(TObject* sender)>;

class TPersistent : public TObject {
    KYV_CLASS(TPersistent, TObject)
public:
    // Copies another object's state; raises EConvertError when the classes do not fit.
    virtual void Assign(TPersistent* source);

protected:
    virtual void AssignTo(TPersistent* dest);
};

enum TComponentStateFlag { csLoading = 1, csReading = 2, csWriting = 4, csDestroying = 8, csDesigning = 16 };
enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
    KYV_CLASS(TComponent, TPersistent)
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    void BeforeDestruction() override;

    const String& Name() const { return name_; }
    // Raises EComponentError for a name that is not an identifier or that another component of
    // the same owner already has (compared without regard to case).
    virtual void SetName(const String& name);
    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    // The owned component with that name (without regard to case), or null.
    TComponent* FindComponent(const String& name) const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, the last first.
    void DestroyComponents();
    int ComponentState() const { return state_; }
    bool Destroying() const { return state_ & csDestroying; }

    // Asks to be told (Notification with opRemove) when `component` is freed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // A pointer-sized value for the program's own use.
    NativeInt Tag = 0;

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    void SetComponentState(int flags) { state_ |= flags; }
    void ClearComponentState(int flags) { state_ &= ~flags; }

private:
    String name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    int state_ = 0;
};

// ---- collections ----

// A list of items that it owns, as the class library's collections hold theirs: each item is
// made with the collection as its argument (TItem(TSelf*)). Changed() hears of every addition and
// removal.
template <class TItem, class TSelf>
class TOwnedCollection : public TPersistent {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError "List index out of bounds (n)".
    TItem* Items(int index) const
    {
        if (index < 0 || index >= Count())
            throw EListError("List index out of bounds (" + std::to_string(index) + ")");
        return items_[static_cast<std::size_t>(index)].get();
    }
    TItem* operator[](int index) const { return Items(index); }
    TItem* Add() { return Insert(Count()); }
    // Inserts a new item at a position clamped into the list.
    TItem* Insert(int index)
    {
        index = std::max(0, std::min(index, Count()));
        TItem* item = New<TItem>(static_cast<TSelf*>(this));
        items_.insert(items_.begin() + index, TOwned<TItem>(item));
        Changed();
        return item;
    }
    void Delete(int index)
    {
        Items(index);
        items_.erase(items_.begin() + index);
        Changed();
    }
    void Clear()
    {
        items_.clear();
        Changed();
    }
    int IndexOf(const TItem* item) const
    {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }

protected:
    virtual void Changed() {}
    std::vector<TOwned<TItem>> items_;
};

// ---- encodings and string lists ----

// How a text file is read and written. Default is the ANSI code page.
class TEncoding {
public:
    enum class Kind { Ansi, Utf8, Utf16LE, Utf16BE };
    static const TEncoding* Default();
    static const TEncoding* ANSI() { return Default(); }
    static const TEncoding* UTF8();
    static const TEncoding* Unicode();
    static const TEncoding* BigEndianUnicode();

    Kind kind() const { return kind_; }
    std::string Preamble() const;
    std::string Encode(const String& text) const;
    String Decode(const std::string& bytes) const;
    // The encoding a byte-order mark at the start of `bytes` names, with the mark's length; null
    // when there is none.
    static const TEncoding* FromPreamble(const std::string& bytes, std::size_t& length);

    explicit TEncoding(Kind kind) : kind_(kind) {}

private:
    Kind kind_;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
    KYV_CLASS(TStrings, TPersistent)
public:
    virtual int Count() const = 0;
    virtual String Get(int index) const = 0;
    virtual void Put(int index, const String& s) = 0;
    virtual TObject* GetObject(int index) const = 0;
    virtual void PutObject(int index, TObject* object) = 0;
    virtual void Insert(int index, const String& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const String& s);
    int AddObject(const String& s, TObject* object);
    void InsertObject(int index, const String& s, TObject* object);
    void AddStrings(const TStrings* strings);
    void Assign(TPersistent* source) override;
    virtual int IndexOf(const String& s) const;
    int IndexOfName(const String& name) const;
    int IndexOfObject(const TObject* object) const;
    void Exchange(int a, int b);
    void Move(int from, int to);

    String operator[](int index) const { return Get(index); }
    String Strings(int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }

    // Lines joined with the line break (CR LF), each line followed by one.
    String Text() const;
    // Splits at CR LF, LF or CR.
    void SetText(const String& text);
    String CommaText() const;
    void SetCommaText(const String& text);
    String DelimitedText() const;
    void SetDelimitedText(const String& text);
    char16_t Delimiter = u',';
    char16_t QuoteChar = u'"';
    bool StrictDelimiter = false;
    char16_t NameValueSeparator = u'=';
    String LineBreak = "\r\n";

    String Names(int index) const;
    String Values(const String& name) const;
    void SetValue(const String& name, const String& value);
    String ValueFromIndex(int index) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Reads a text file: a byte-order mark chooses the encoding and is remembered for saving;
    // without one the file is read in `encoding` (the ANSI code page by default). Raises
    // EFOpenError when the file cannot be read.
    void LoadFromFile(const String& fileName, const TEncoding* encoding = nullptr);
    // Writes in `encoding`, else the encoding the list was read in (with its mark), else ANSI.
    // Raises EFCreateError when the file cannot be written.
    void SaveToFile(const String& fileName, const TEncoding* encoding = nullptr) const;
    const TEncoding* Encoding() const { return encoding_; }

    bool CaseSensitive = false;

protected:
    virtual void Changed() {}
    int CompareStrings(const String& a, const String& b) const;

private:
    int updateCount_ = 0;
    const TEncoding* encoding_ = nullptr;
};

class TStringList : public TStrings {
    KYV_CLASS(TStringList, TStrings)
public:
    TStringList() = default;
    explicit TStringList(bool ownsObjects) : OwnsObjects(ownsObjects) {}
    ~TStringList() override;

    int Count() const override { return static_cast<int>(items_.size()); }
    String Get(int index) const override;
    void Put(int index, const String& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    int Add(const String& s) override;
    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    void Clear() override;
    int IndexOf(const String& s) const override;
    // Binary search in a sorted list; answers whether found and where it is or would go.
    bool Find(const String& s, int& index) const;
    void Sort();
    void CustomSort(const std::function<int(TStringList* list, int a, int b)>& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates = dupIgnore;
    bool OwnsObjects = false;
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void Changed() override;

private:
    struct Item {
        String text;
        TObject* object = nullptr;
    };
    void CheckIndex(int index) const;
    std::vector<Item> items_;
    bool sorted_ = false;
};

#include "vcl/streams.h"
