// Field definitions, the field list and the field kinds with their conversions and texts.
#include <cmath>

#include "vcl/db.h"
#include "vcl/formatfloat.h"

namespace {

[[noreturn]] void FieldNotFound(const String& name) { throw EDatabaseError("Field '" + name + "' not found"); }

[[noreturn]] void OpenDataSetError() { throw EDatabaseError("Cannot perform this operation on an open dataset"); }

bool Blank(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

bool HasNonAscii(const String& s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return true;
    return false;
}

// Field names compare without regard to case, letters with diacritics included.
bool SameName(const String& a, const String& b)
{
    if (a == b || SameText(a, b))
        return true;
    return (HasNonAscii(a) || HasNonAscii(b)) && AnsiSameText(a, b);
}

// The class library rounds half to even when a real becomes an integer.
std::int64_t RoundHalfEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

int ToInt(std::int64_t v)
{
    if (v < INT32_MIN || v > INT32_MAX)
        throw EConvertError(IntToStr(v) + " is not a valid integer value");
    return static_cast<int>(v);
}

String TextOf(const Variant& raw) { return Blank(raw) ? String() : raw.AsString(); }

// Text kinds (strings, memos) share their conversions.
namespace text {
int AsInteger(const Variant& raw) { return Blank(raw) ? 0 : StrToInt(Trim(raw.AsString())); }
std::int64_t AsLargeInt(const Variant& raw) { return Blank(raw) ? 0 : StrToInt64(Trim(raw.AsString())); }
double AsFloat(const Variant& raw) { return Blank(raw) ? 0 : StrToFloat(Trim(raw.AsString())); }
TDateTime AsDateTime(const Variant& raw) { return Blank(raw) ? TDateTime(0) : StrToDateTime(Trim(raw.AsString())); }
bool AsBoolean(const Variant& raw)
{
    String s = TextOf(raw);
    return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
}
// Stored as the text itself; an 8-bit kind answers an ANSI Variant.
Variant Value(const String& s) { return Variant(s); }
Variant AnsiValue(const String& s) { return Variant::OfType(varString, Variant(s)); }
}  // namespace text

}  // namespace

// ---- TFieldDef, TFieldDefs ----

TFieldDef::TFieldDef(TFieldDefs* collection, const String& name, TFieldType type, int size, bool required)
    : collection_(collection), name_(name), dataType_(type), size_(size), required_(required)
{
}

int TFieldDef::FieldNo() const
{
    if (!collection_)
        return 0;
    for (int i = 0; i < collection_->Count(); ++i)
        if (collection_->Items(i) == this)
            return i + 1;
    return 0;
}

TField* TFieldDef::CreateField(TComponent* owner) const
{
    TField* f = nullptr;
    switch (dataType_) {
    case ftString:
    case ftFixedChar: f = New<TStringField>(owner); break;
    case ftWideString:
    case ftFixedWideChar: f = New<TWideStringField>(owner); break;
    case ftGuid: f = New<TGuidField>(owner); break;
    case ftSmallint:
    case ftShortint:
    case ftByte: f = New<TSmallintField>(owner); break;
    case ftInteger:
    case ftWord:
    case ftLongWord: f = New<TIntegerField>(owner); break;
    case ftAutoInc: f = New<TAutoIncField>(owner); break;
    case ftLargeint: f = New<TLargeintField>(owner); break;
    case ftFloat:
    case ftSingle:
    case ftExtended: f = New<TFloatField>(owner); break;
    case ftCurrency: f = New<TCurrencyField>(owner); break;
    case ftBCD:
    case ftFMTBcd: f = New<TBCDField>(owner); break;
    case ftBoolean: f = New<TBooleanField>(owner); break;
    case ftDate: f = New<TDateField>(owner); break;
    case ftTime: f = New<TTimeField>(owner); break;
    case ftDateTime:
    case ftTimeStamp: f = New<TDateTimeField>(owner); break;
    case ftMemo:
    case ftFmtMemo: f = New<TMemoField>(owner); break;
    case ftWideMemo: f = New<TWideMemoField>(owner); break;
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes: f = New<TBlobField>(owner); break;
    default: throw EDatabaseError("Field '" + name_ + "' is of an unknown type");
    }
    f->SetFieldName(name_);
    if (size_ > 0 || dynamic_cast<TStringField*>(f))
        f->SetSize(size_ > 0 ? size_ : f->Size());
    f->SetRequired(required_);
    return f;
}

TFieldDef* TFieldDefs::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return items_[static_cast<std::size_t>(index)].get();
}

TFieldDef* TFieldDefs::Add(const String& name, TFieldType type, int size, bool required)
{
    items_.emplace_back(New<TFieldDef>(this, name, type, size, required));
    return items_.back().get();
}

int TFieldDefs::IndexOf(const String& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameName(items_[static_cast<std::size_t>(i)]->Name(), name))
            return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const String& name) const
{
    int i = IndexOf(name);
    if (i < 0)
        FieldNotFound(name);
    return Items(i);
}

// ---- TFields ----

TField* TFields::Fields(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return list_[static_cast<std::size_t>(index)];
}

TField* TFields::FindField(const String& name) const
{
    for (TField* f : list_)
        if (SameName(f->FieldName(), name))
            return f;
    return nullptr;
}

TField* TFields::FieldByName(const String& name) const
{
    TField* f = FindField(name);
    if (!f)
        FieldNotFound(name);
    return f;
}

TField* TFields::FieldByNumber(int fieldNo) const
{
    for (TField* f : list_)
        if (f->FieldNo() == fieldNo)
            return f;
    return nullptr;
}

int TFields::IndexOf(const TField* field) const
{
    for (std::size_t i = 0; i < list_.size(); ++i)
        if (list_[i] == field)
            return static_cast<int>(i);
    return -1;
}

void TFields::GetFieldNames(TStrings* list) const
{
    list->BeginUpdate();
    list->Clear();
    for (TField* f : list_)
        list->Add(f->FieldName());
    list->EndUpdate();
}

// ---- TField ----

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::~TField()
{
    if (dataSet_)
        std::erase(dataSet_->fields_->list_, this);
}

void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if ((dataSet_ && dataSet_->Active()) || (dataSet && dataSet->Active()))
        OpenDataSetError();
    if (dataSet && !fieldName_.empty() && dataSet->FindField(fieldName_))
        throw EDatabaseError("Duplicate field name '" + fieldName_ + "'");
    if (dataSet_)
        std::erase(dataSet_->fields_->list_, this);
    dataSet_ = dataSet;
    if (dataSet)
        dataSet->fields_->list_.push_back(this);
}

void TField::SetFieldName(const String& name)
{
    if (name == fieldName_)
        return;
    if (dataSet_) {
        if (dataSet_->Active())
            OpenDataSetError();
        TField* other = dataSet_->FindField(name);
        if (other && other != this)
            throw EDatabaseError("Duplicate field name '" + name + "'");
    }
    fieldName_ = name;
}

void TField::SetFieldKind(TFieldKind kind)
{
    if (dataSet_ && dataSet_->Active())
        OpenDataSetError();
    fieldKind_ = kind;
}

int TField::Index() const { return dataSet_ ? dataSet_->fields_->IndexOf(this) : -1; }

void TField::SetIndex(int index)
{
    if (!dataSet_)
        return;
    auto& list = dataSet_->fields_->list_;
    int count = static_cast<int>(list.size());
    index = std::clamp(index, 0, count - 1);
    int current = Index();
    if (current == index)
        return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, this);
    Changed();
}

void TField::SetVisible(bool on)
{
    if (on == visible_)
        return;
    visible_ = on;
    Changed();
}

void TField::SetDisplayLabel(const String& label)
{
    displayLabel_ = label == fieldName_ ? String() : label;
    Changed();
}

void TField::SetDisplayWidth(int width)
{
    displayWidth_ = width;
    Changed();
}

void TField::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Changed();
}

void TField::Changed()
{
    if (dataSet_ && dataSet_->Active())
        dataSet_->DataEvent(deLayoutChange, 0);
}

Variant TField::RawValue() const { return dataSet_ ? dataSet_->GetFieldValue(this) : Variant::Null(); }

void TField::SetRawValue(const Variant& value)
{
    if (!dataSet_)
        throw EDatabaseError("Field '" + DisplayName() + "' has no dataset");
    dataSet_->SetFieldValue(this, value);
    if (OnChange)
        OnChange(this);
}

void TField::AccessError(const String& typeName) const
{
    throw EDatabaseError("Cannot access field '" + DisplayName() + "' as type " + typeName);
}

int TField::AsInteger() const { AccessError("Integer"); }
void TField::SetAsInteger(int) { AccessError("Integer"); }
std::int64_t TField::AsLargeInt() const { AccessError("Largeint"); }
void TField::SetAsLargeInt(std::int64_t) { AccessError("Largeint"); }
double TField::AsFloat() const { AccessError("Float"); }
void TField::SetAsFloat(double) { AccessError("Float"); }
String TField::AsString() const { AccessError("String"); }
void TField::SetAsString(const String&) { AccessError("String"); }
TDateTime TField::AsDateTime() const { AccessError("TDateTime"); }
void TField::SetAsDateTime(TDateTime) { AccessError("TDateTime"); }
bool TField::AsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBoolean(bool) { AccessError("Boolean"); }

Variant TField::AsVariant() const
{
    Variant v = RawValue();
    return v.IsEmpty() ? Variant::Null() : v;
}

void TField::SetAsVariant(const Variant& value) { SetRawValue(value.IsEmpty() ? Variant::Null() : value); }

void TField::GetText(String& text, bool) const { text = AsString(); }

String TField::DisplayText() const
{
    String text;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, true);
    else
        GetText(text, true);
    return text;
}

String TField::Text() const
{
    String text;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, false);
    else
        GetText(text, false);
    return text;
}

// ---- text kinds ----

TStringField::TStringField(TComponent* owner) : TField(owner)
{
    SetDataType(ftString);
    SetSize(20);
}

int TStringField::AsInteger() const { return text::AsInteger(RawValue()); }
void TStringField::SetAsInteger(int value) { SetAsString(IntToStr(value)); }
std::int64_t TStringField::AsLargeInt() const { return text::AsLargeInt(RawValue()); }
void TStringField::SetAsLargeInt(std::int64_t value) { SetAsString(IntToStr(value)); }
double TStringField::AsFloat() const { return text::AsFloat(RawValue()); }
void TStringField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }
String TStringField::AsString() const { return TextOf(RawValue()); }
void TStringField::SetAsString(const String& value) { SetRawValue(text::Value(value)); }
TDateTime TStringField::AsDateTime() const { return text::AsDateTime(RawValue()); }
void TStringField::SetAsDateTime(TDateTime value) { SetAsString(DateTimeToStr(value)); }
bool TStringField::AsBoolean() const { return text::AsBoolean(RawValue()); }
void TStringField::SetAsBoolean(bool value) { SetAsString(value ? "T" : "F"); }

Variant TStringField::AsVariant() const
{
    Variant raw = RawValue();
    return Blank(raw) ? Variant::Null() : text::AnsiValue(raw.AsString());
}

void TStringField::SetAsVariant(const Variant& value)
{
    if (Blank(value))
        SetRawValue(Variant::Null());
    else
        SetAsString(value.AsString());
}

TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner) { SetDataType(ftWideString); }

Variant TWideStringField::AsVariant() const
{
    Variant raw = RawValue();
    return Blank(raw) ? Variant::Null() : Variant(raw.AsString());
}

TGuidField::TGuidField(TComponent* owner) : TStringField(owner)
{
    SetDataType(ftGuid);
    SetSize(38);
}

TGUID TGuidField::AsGuid() const
{
    String s = AsString();
    return s.empty() ? TGUID() : StringToGUID(s);
}

void TGuidField::SetAsGuid(const TGUID& value) { SetAsString(GUIDToString(value)); }

TBlobField::TBlobField(TComponent* owner) : TField(owner) { SetDataType(ftBlob); }

int TBlobField::AsInteger() const { return text::AsInteger(RawValue()); }
void TBlobField::SetAsInteger(int value) { SetAsString(IntToStr(value)); }
std::int64_t TBlobField::AsLargeInt() const { return text::AsLargeInt(RawValue()); }
void TBlobField::SetAsLargeInt(std::int64_t value) { SetAsString(IntToStr(value)); }
double TBlobField::AsFloat() const { return text::AsFloat(RawValue()); }
void TBlobField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }
String TBlobField::AsString() const { return TextOf(RawValue()); }
void TBlobField::SetAsString(const String& value) { SetRawValue(text::Value(value)); }
TDateTime TBlobField::AsDateTime() const { return text::AsDateTime(RawValue()); }
void TBlobField::SetAsDateTime(TDateTime value) { SetAsString(DateTimeToStr(value)); }
bool TBlobField::AsBoolean() const { return text::AsBoolean(RawValue()); }
void TBlobField::SetAsBoolean(bool value) { SetAsString(value ? "T" : "F"); }

Variant TBlobField::AsVariant() const
{
    Variant raw = RawValue();
    return Blank(raw) ? Variant::Null() : text::AnsiValue(raw.AsString());
}

void TBlobField::SetAsVariant(const Variant& value)
{
    if (Blank(value))
        SetRawValue(Variant::Null());
    else
        SetAsString(value.AsString());
}

void TBlobField::GetText(String& text, bool displayText) const
{
    if (!displayText) {
        text = AsString();
        return;
    }
    String kind = KindName();
    text = "(" + (IsNull() ? kind : UpperCase(kind)) + ")";
}

TMemoField::TMemoField(TComponent* owner) : TBlobField(owner) { SetDataType(ftMemo); }

TWideMemoField::TWideMemoField(TComponent* owner) : TMemoField(owner) { SetDataType(ftWideMemo); }

Variant TWideMemoField::AsVariant() const
{
    Variant raw = RawValue();
    return Blank(raw) ? Variant::Null() : Variant(raw.AsString());
}

// ---- numbers ----

TNumericField::TNumericField(TComponent* owner) : TField(owner) { SetAlignment(taRightJustify); }

void TNumericField::SetDisplayFormat(const String& format)
{
    displayFormat_ = format;
    Changed();
}

TIntegerField::TIntegerField(TComponent* owner) : TNumericField(owner) { SetDataType(ftInteger); }

int TIntegerField::AsInteger() const
{
    Variant raw = RawValue();
    return Blank(raw) ? 0 : raw.AsInteger();
}

void TIntegerField::SetAsInteger(int value) { SetRawValue(Variant(value)); }
std::int64_t TIntegerField::AsLargeInt() const { return AsInteger(); }
void TIntegerField::SetAsLargeInt(std::int64_t value) { SetAsInteger(ToInt(value)); }
double TIntegerField::AsFloat() const { return AsInteger(); }
void TIntegerField::SetAsFloat(double value) { SetAsInteger(ToInt(RoundHalfEven(value))); }
String TIntegerField::AsString() const { return IsNull() ? String() : IntToStr(AsInteger()); }

void TIntegerField::SetAsString(const String& value)
{
    if (value.empty())
        SetRawValue(Variant::Null());
    else
        SetAsInteger(StrToInt(Trim(value)));
}

Variant TIntegerField::AsVariant() const { return IsNull() ? Variant::Null() : Variant(AsInteger()); }

void TIntegerField::SetAsVariant(const Variant& value)
{
    if (Blank(value))
        SetRawValue(Variant::Null());
    else
        SetAsInteger(value.AsInteger());
}

void TIntegerField::GetText(String& text, bool displayText) const
{
    if (IsNull()) {
        text.clear();
        return;
    }
    const String& format = displayText ? DisplayFormat() : EditFormat();
    text = format.empty() ? IntToStr(AsInteger()) : FormatFloat(format, AsInteger());
}

TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftSmallint); }

Variant TSmallintField::AsVariant() const
{
    return IsNull() ? Variant::Null() : Variant(static_cast<short>(AsInteger()));
}

TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftAutoInc); }

TLargeintField::TLargeintField(TComponent* owner) : TNumericField(owner) { SetDataType(ftLargeint); }

int TLargeintField::AsInteger() const { return ToInt(AsLargeInt()); }
void TLargeintField::SetAsInteger(int value) { SetAsLargeInt(value); }

std::int64_t TLargeintField::AsLargeInt() const
{
    Variant raw = RawValue();
    return Blank(raw) ? 0 : raw.AsInt64();
}

void TLargeintField::SetAsLargeInt(std::int64_t value) { SetRawValue(Variant(static_cast<long long>(value))); }
double TLargeintField::AsFloat() const { return static_cast<double>(AsLargeInt()); }
void TLargeintField::SetAsFloat(double value) { SetAsLargeInt(RoundHalfEven(value)); }
String TLargeintField::AsString() const { return IsNull() ? String() : IntToStr(AsLargeInt()); }

void TLargeintField::SetAsString(const String& value)
{
    if (value.empty())
        SetRawValue(Variant::Null());
    else
        SetAsLargeInt(StrToInt64(Trim(value)));
}

Variant TLargeintField::AsVariant() const
{
    return IsNull() ? Variant::Null() : Variant(static_cast<long long>(AsLargeInt()));
}

void TLargeintField::SetAsVariant(const Variant& value)
{
    if (Blank(value))
        SetRawValue(Variant::Null());
    else
        SetAsLargeInt(value.AsInt64());
}

void TLargeintField::GetText(String& text, bool displayText) const
{
    if (IsNull()) {
        text.clear();
        return;
    }
    const String& format = displayText ? DisplayFormat() : EditFormat();
    text = format.empty() ? IntToStr(AsLargeInt()) : FormatFloat(format, static_cast<double>(AsLargeInt()));
}

TFloatField::TFloatField(TComponent* owner) : TNumericField(owner) { SetDataType(ftFloat); }

int TFloatField::AsInteger() const { return ToInt(RoundHalfEven(AsFloat())); }
void TFloatField::SetAsInteger(int value) { SetAsFloat(value); }
std::int64_t TFloatField::AsLargeInt() const { return RoundHalfEven(AsFloat()); }
void TFloatField::SetAsLargeInt(std::int64_t value) { SetAsFloat(static_cast<double>(value)); }

double TFloatField::AsFloat() const
{
    Variant raw = RawValue();
    return Blank(raw) ? 0 : raw.AsDouble();
}

void TFloatField::SetAsFloat(double value) { SetRawValue(Variant(value)); }
String TFloatField::AsString() const { return IsNull() ? String() : FloatToStr(AsFloat()); }

void TFloatField::SetAsString(const String& value)
{
    if (value.empty())
        SetRawValue(Variant::Null());
    else
        SetAsFloat(StrToFloat(Trim(value)));
}

Variant TFloatField::AsVariant() const { return IsNull() ? Variant::Null() : Variant(AsFloat()); }

void TFloatField::SetAsVariant(const Variant& value)
{
    if (Blank(value))
        SetRawValue(Variant::Null());
    else
        SetAsFloat(value.AsDouble());
}

void TFloatField::GetText(String& text, bool displayText) const
{
    if (IsNull()) {
        text.clear();
        return;
    }
    const String& format = displayText ? DisplayFormat() : EditFormat();
    text = format.empty() ? FloatToStr(AsFloat()) : FormatFloat(format, AsFloat());
}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner) { SetDataType(ftCurrency); }

TBCDField::TBCDField(TComponent* owner) : TFloatField(owner)
{
    SetDataType(ftBCD);
    SetSize(4);
}

// ---- booleans ----

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) { SetDataType(ftBoolean); }

void TBooleanField::SetDisplayValues(const String& values)
{
    displayValues_ = values;
    Changed();
}

String TBooleanField::TrueText() const
{
    std::size_t sep = displayValues_.find(';');
    return sep == String::npos ? displayValues_ : displayValues_.substr(0, sep);
}

String TBooleanField::FalseText() const
{
    std::size_t sep = displayValues_.find(';');
    return sep == String::npos ? String() : displayValues_.substr(sep + 1);
}

bool TBooleanField::AsBoolean() const
{
    Variant raw = RawValue();
    return !Blank(raw) && raw.AsBoolean();
}

void TBooleanField::SetAsBoolean(bool value) { SetRawValue(Variant(value)); }
int TBooleanField::AsInteger() const { return AsBoolean() ? 1 : 0; }
void TBooleanField::SetAsInteger(int value) { SetAsBoolean(value != 0); }
double TBooleanField::AsFloat() const { return AsInteger(); }
void TBooleanField::SetAsFloat(double value) { SetAsBoolean(value != 0); }
String TBooleanField::AsString() const { return IsNull() ? String() : AsBoolean() ? TrueText() : FalseText(); }

void TBooleanField::SetAsString(const String& value)
{
    if (value.empty()) {
        SetRawValue(Variant::Null());
        return;
    }
    if (AnsiSameText(value, TrueText()) || SameText(value, "True"))
        SetAsBoolean(true);
    else if ((!FalseText().empty() && AnsiSameText(value, FalseText())) || SameText(value, "False"))
        SetAsBoolean(false);
    else
        throw EDatabaseError("'" + value + "' is not a valid boolean value for field '" + DisplayName() + "'");
}

Variant TBooleanField::AsVariant() const { return IsNull() ? Variant::Null() : Variant(AsBoolean()); }

void TBooleanField::SetAsVariant(const Variant& value)
{
    if (Blank(value))
        SetRawValue(Variant::Null());
    else if (value.IsText())
        SetAsString(value.AsString());
    else
        SetAsBoolean(value.AsBoolean());
}

// ---- dates and times ----

TDateTimeField::TDateTimeField(TComponent* owner) : TField(owner) { SetDataType(ftDateTime); }

void TDateTimeField::SetDisplayFormat(const String& format)
{
    displayFormat_ = format;
    Changed();
}

TDateTime TDateTimeField::AsDateTime() const
{
    Variant raw = RawValue();
    return Blank(raw) ? TDateTime(0) : raw.AsDateTime();
}

void TDateTimeField::SetAsDateTime(TDateTime value) { SetRawValue(Variant(value)); }
double TDateTimeField::AsFloat() const { return AsDateTime().Val(); }
void TDateTimeField::SetAsFloat(double value) { SetAsDateTime(TDateTime(value)); }

String TDateTimeField::AsString() const
{
    String text;
    GetText(text, false);
    return text;
}

void TDateTimeField::SetAsString(const String& value)
{
    if (value.empty())
        SetRawValue(Variant::Null());
    else
        SetAsDateTime(DataType() == ftDate ? StrToDate(Trim(value)) : StrToDateTime(Trim(value)));
}

Variant TDateTimeField::AsVariant() const { return IsNull() ? Variant::Null() : Variant(AsDateTime()); }

void TDateTimeField::SetAsVariant(const Variant& value)
{
    if (Blank(value))
        SetRawValue(Variant::Null());
    else if (value.IsText())
        SetAsString(value.AsString());
    else
        SetAsDateTime(value.AsDateTime());
}

void TDateTimeField::GetText(String& text, bool displayText) const
{
    if (IsNull()) {
        text.clear();
        return;
    }
    String format = displayText && !displayFormat_.empty() ? displayFormat_ : DefaultFormat();
    text = FormatDateTime(format, AsDateTime());
}

TDateField::TDateField(TComponent* owner) : TDateTimeField(owner) { SetDataType(ftDate); }

String TDateField::DefaultFormat() const { return FormatSettings().ShortDateFormat; }

TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner) { SetDataType(ftTime); }

String TTimeField::DefaultFormat() const { return FormatSettings().LongTimeFormat; }
