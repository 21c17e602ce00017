// The class library's database unit: data sets with their states, navigation, events, bookmarks
// and counted DisableControls; field definitions; fields and their kinds with display formats and
// OnGetText; calculated fields; data sources and data links; and an in-memory data set.
//
// Rows. A data set keeps its rows client-side: a row store holds the values of the data fields
// of every row (one Variant per field definition) and never reorders; a view is the sequence of
// store rows the data set shows, in the order it shows them. Navigation, RecNo, RecordCount,
// bookmarks and Locate work on the view. A derived data set fills the store (InternalOpen, or
// later while it fetches) and narrows or reorders the view by overriding BuildView; RebuildView
// applies a new view and keeps the current row where it can. A bookmark names a store row, so it
// survives sorting and filtering; BookmarkValid tells whether that row is in the view.
//
// Buffers. Data-aware controls look at a window of consecutive rows of the view (the data set's
// buffers), as many as the largest BufferCount of its data links. Moving the current row scrolls
// the window only as far as needed; GotoBookmark, Locate and setting RecNo centre it on the new
// row. A data link's ActiveRecord picks the row that field reads, RecNo and GetBookmark answer
// for, without moving the current row and without scroll events: that is how a grid paints.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/guid.h"
#include "vcl/variants.h"

class TDataSet;
class TDataSource;
class TDataLink;
class TField;
class TFieldDefs;

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

// What a data set tells its data sources and their links.
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deParentScroll,
    deConnectChange,
    deReconcileError,
    deDisabledStateChange
};

// A set of locate options (bits).
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

// A set of resync modes (bits): rmCenter puts the current row in the middle of the buffers.
enum TResyncModeFlag { rmExact = 1, rmCenter = 2 };
using TResyncMode = int;

// A remembered row of a data set. It stays valid while its row stays in the data set's row store
// (not across a re-read of the rows); the empty bookmark stands for none.
class TBookmark {
public:
    TBookmark() = default;
    bool IsEmpty() const { return row_ < 0; }
    bool operator==(const TBookmark&) const = default;
    // Any strict order, so that bookmarks can key a map.
    bool operator<(const TBookmark& o) const
    {
        return generation_ != o.generation_ ? generation_ < o.generation_ : row_ < o.row_;
    }

private:
    friend class TDataSet;
    TBookmark(std::uint64_t generation, std::int64_t row) : generation_(generation), row_(row) {}
    std::uint64_t generation_ = 0;
    std::int64_t row_ = -1;
};

using TDataSetNotifyEvent = std::function<void(TDataSet* dataSet)>;
using TFieldNotifyEvent = std::function<void(TField* sender)>;
// Gives a field's text; `displayText` is true for DisplayText, false for Text. The text starts empty.
using TFieldGetTextEvent = std::function<void(TField* sender, String& text, bool displayText)>;
using TDataChangeEvent = std::function<void(TObject* sender, TField* field)>;

// ---- field definitions ----

// A column of the data a data set reads: its name, type and size.
class TFieldDef : public TPersistent {
    KYV_CLASS(TFieldDef, TPersistent)
public:
    TFieldDef(TFieldDefs* collection, const String& name, TFieldType type, int size, bool required);

    const String& Name() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType type) { dataType_ = type; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    int Precision() const { return precision_; }
    void SetPrecision(int precision) { precision_ = precision; }
    bool Required() const { return required_; }
    void SetRequired(bool on) { required_ = on; }
    // 1-based position among the definitions.
    int FieldNo() const;
    TFieldDefs* Collection() const { return collection_; }

    // A field of the class that stands for this type, owned by `owner`, with the definition's
    // name and size; not yet part of a data set. Raises EDatabaseError for a type without one.
    TField* CreateField(TComponent* owner) const;

private:
    TFieldDefs* collection_;
    String name_;
    TFieldType dataType_;
    int size_;
    int precision_ = 0;
    bool required_;
};

class TFieldDefs : public TPersistent {
    KYV_CLASS(TFieldDefs, TPersistent)
public:
    explicit TFieldDefs(TDataSet* dataSet) : dataSet_(dataSet) {}

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError for an index out of range.
    TFieldDef* Items(int index) const;
    TFieldDef* operator[](int index) const { return Items(index); }
    TFieldDef* Add(const String& name, TFieldType type, int size = 0, bool required = false);
    // Without regard to case; -1 when absent.
    int IndexOf(const String& name) const;
    // Raises EDatabaseError "Field 'x' not found" when absent.
    TFieldDef* Find(const String& name) const;
    void Clear() { items_.clear(); }
    TDataSet* DataSet() const { return dataSet_; }

private:
    TDataSet* dataSet_;
    std::vector<TOwned<TFieldDef>> items_;
};

// ---- fields ----

// A value of the current row (or of the row a data link made active) of a data set, converted as
// the field's kind converts. A field that is not part of an open data set reads as Null.
class TField : public TComponent {
    KYV_CLASS(TField, TComponent)
public:
    explicit TField(TComponent* owner);
    ~TField() override;

    TDataSet* DataSet() const { return dataSet_; }
    // Joins the fields of a data set (at the end) or leaves them. Raises EDatabaseError while either
    // data set is open, and for a field name the data set already has.
    void SetDataSet(TDataSet* dataSet);
    const String& FieldName() const { return fieldName_; }
    void SetFieldName(const String& name);
    TFieldType DataType() const { return dataType_; }
    TFieldKind FieldKind() const { return fieldKind_; }
    void SetFieldKind(TFieldKind kind);
    // A calculated (or internally calculated) field: its values come from OnCalcFields.
    bool Calculated() const { return fieldKind_ == fkCalculated || fieldKind_ == fkInternalCalc; }
    // 1-based number of the field definition behind a data field of an open data set; 0 otherwise.
    int FieldNo() const { return fieldNo_; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    // Position among the data set's fields; setting it moves the field.
    int Index() const;
    void SetIndex(int index);
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    // The field name unless set.
    String DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(const String& label);
    String DisplayName() const { return DisplayLabel(); }
    // In characters; a default by kind unless set.
    int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : DefaultDisplayWidth(); }
    void SetDisplayWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    bool Required() const { return required_; }
    void SetRequired(bool on) { required_ = on; }

    bool IsNull() const { return RawValue().IsNull() || RawValue().IsEmpty(); }
    // Sets Null.
    void Clear() { SetAsVariant(Variant::Null()); }

    // Conversions. A kind that cannot give a type raises EDatabaseError "Cannot access field 'x'
    // as type T"; a text that does not convert raises the conversion error.
    virtual int AsInteger() const;
    virtual void SetAsInteger(int value);
    virtual std::int64_t AsLargeInt() const;
    virtual void SetAsLargeInt(std::int64_t value);
    virtual double AsFloat() const;
    virtual void SetAsFloat(double value);
    virtual String AsString() const;
    virtual void SetAsString(const String& value);
    virtual TDateTime AsDateTime() const;
    virtual void SetAsDateTime(TDateTime value);
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool value);
    // Null for a null value, otherwise a Variant of the field's own type.
    virtual Variant AsVariant() const;
    virtual void SetAsVariant(const Variant& value);
    Variant Value() const { return AsVariant(); }
    void SetValue(const Variant& value) { SetAsVariant(value); }

    // The text to show (DisplayFormat) and the text to edit; OnGetText replaces both.
    String DisplayText() const;
    String Text() const;
    void SetText(const String& text) { SetAsString(text); }

    TFieldGetTextEvent OnGetText;
    TFieldNotifyEvent OnChange;

protected:
    // Field kinds set their type in their constructors.
    void SetDataType(TFieldType type) { dataType_ = type; }
    virtual void GetText(String& text, bool displayText) const;
    virtual int DefaultDisplayWidth() const { return 10; }
    // The stored value as the data set holds it (Null without a row).
    Variant RawValue() const;
    // Stores a value already converted to the field's type; the data set must allow it.
    void SetRawValue(const Variant& value);
    [[noreturn]] void AccessError(const String& typeName) const;
    void Changed();

private:
    friend class TDataSet;
    TDataSet* dataSet_ = nullptr;
    String fieldName_;
    TFieldType dataType_ = ftUnknown;
    TFieldKind fieldKind_ = fkData;
    int fieldNo_ = 0;
    int calcIndex_ = -1;
    int size_ = 0;
    bool visible_ = true;
    String displayLabel_;
    int displayWidth_ = 0;
    TAlignment alignment_ = taLeftJustify;
    bool readOnly_ = false;
    bool required_ = false;
};

class TStringField : public TField {
    KYV_CLASS(TStringField, TField)
public:
    explicit TStringField(TComponent* owner);
    int AsInteger() const override;
    void SetAsInteger(int value) override;
    std::int64_t AsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    String AsString() const override;
    void SetAsString(const String& value) override;
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime value) override;
    // True when the text starts with T, t, Y or y.
    bool AsBoolean() const override;
    void SetAsBoolean(bool value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

protected:
    int DefaultDisplayWidth() const override { return Size() > 0 ? Size() : 20; }
};

class TWideStringField : public TStringField {
    KYV_CLASS(TWideStringField, TStringField)
public:
    explicit TWideStringField(TComponent* owner);
    Variant AsVariant() const override;
};

// A GUID in its 38-character braced text.
class TGuidField : public TStringField {
    KYV_CLASS(TGuidField, TStringField)
public:
    explicit TGuidField(TComponent* owner);
    // The all-zero GUID for Null.
    TGUID AsGuid() const;
    void SetAsGuid(const TGUID& value);
};

// Numbers: right-aligned, DisplayFormat and EditFormat are FormatFloat formats.
class TNumericField : public TField {
    KYV_CLASS(TNumericField, TField)
public:
    explicit TNumericField(TComponent* owner);
    const String& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const String& format);
    const String& EditFormat() const { return editFormat_; }
    void SetEditFormat(const String& format) { editFormat_ = format; }

private:
    String displayFormat_;
    String editFormat_;
};

class TIntegerField : public TNumericField {
    KYV_CLASS(TIntegerField, TNumericField)
public:
    explicit TIntegerField(TComponent* owner);
    int AsInteger() const override;
    void SetAsInteger(int value) override;
    std::int64_t AsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override;
    double AsFloat() const override;
    // Rounded half to even, as the class library rounds.
    void SetAsFloat(double value) override;
    String AsString() const override;
    // "" sets Null.
    void SetAsString(const String& value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

protected:
    void GetText(String& text, bool displayText) const override;
    int DefaultDisplayWidth() const override { return 10; }
};

class TSmallintField : public TIntegerField {
    KYV_CLASS(TSmallintField, TIntegerField)
public:
    explicit TSmallintField(TComponent* owner);
    Variant AsVariant() const override;

protected:
    int DefaultDisplayWidth() const override { return 6; }
};

class TAutoIncField : public TIntegerField {
    KYV_CLASS(TAutoIncField, TIntegerField)
public:
    explicit TAutoIncField(TComponent* owner);
};

class TLargeintField : public TNumericField {
    KYV_CLASS(TLargeintField, TNumericField)
public:
    explicit TLargeintField(TComponent* owner);
    int AsInteger() const override;
    void SetAsInteger(int value) override;
    std::int64_t AsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    String AsString() const override;
    void SetAsString(const String& value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

protected:
    void GetText(String& text, bool displayText) const override;
    int DefaultDisplayWidth() const override { return 15; }
};

class TFloatField : public TNumericField {
    KYV_CLASS(TFloatField, TNumericField)
public:
    explicit TFloatField(TComponent* owner);
    int Precision() const { return precision_; }
    void SetPrecision(int precision) { precision_ = precision; }
    // Rounded half to even.
    int AsInteger() const override;
    void SetAsInteger(int value) override;
    std::int64_t AsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    String AsString() const override;
    void SetAsString(const String& value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

protected:
    // Without a format: FloatToStr.
    void GetText(String& text, bool displayText) const override;

private:
    int precision_ = 15;
};

class TCurrencyField : public TFloatField {
    KYV_CLASS(TCurrencyField, TFloatField)
public:
    explicit TCurrencyField(TComponent* owner);
};

// Fixed-point numbers (SQL decimal and money), held as doubles.
class TBCDField : public TFloatField {
    KYV_CLASS(TBCDField, TFloatField)
public:
    explicit TBCDField(TComponent* owner);
};

class TBooleanField : public TField {
    KYV_CLASS(TBooleanField, TField)
public:
    explicit TBooleanField(TComponent* owner);
    // "True;False" unless set: the texts of true and false.
    const String& DisplayValues() const { return displayValues_; }
    void SetDisplayValues(const String& values);
    bool AsBoolean() const override;
    void SetAsBoolean(bool value) override;
    // 1 and 0.
    int AsInteger() const override;
    void SetAsInteger(int value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    String AsString() const override;
    // The true or false text of DisplayValues (without regard to case), or "True"/"False"; ""
    // sets Null; anything else raises EDatabaseError "'x' is not a valid boolean value for field 'f'".
    void SetAsString(const String& value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

protected:
    int DefaultDisplayWidth() const override { return 5; }

private:
    String TrueText() const;
    String FalseText() const;
    String displayValues_ = "True;False";
};

// Dates and times: DisplayFormat is a FormatDateTime pattern; without one a date-time shows as
// "c", a date as the short date format, a time as the long time format.
class TDateTimeField : public TField {
    KYV_CLASS(TDateTimeField, TField)
public:
    explicit TDateTimeField(TComponent* owner);
    const String& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const String& format);
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    String AsString() const override;
    // "" sets Null; otherwise read as a date-time (a date for a date field).
    void SetAsString(const String& value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

protected:
    void GetText(String& text, bool displayText) const override;
    virtual String DefaultFormat() const { return "c"; }
    int DefaultDisplayWidth() const override { return 18; }

private:
    String displayFormat_;
};

class TDateField : public TDateTimeField {
    KYV_CLASS(TDateField, TDateTimeField)
public:
    explicit TDateField(TComponent* owner);

protected:
    String DefaultFormat() const override;
    int DefaultDisplayWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
    KYV_CLASS(TTimeField, TDateTimeField)
public:
    explicit TTimeField(TComponent* owner);

protected:
    String DefaultFormat() const override;
    int DefaultDisplayWidth() const override { return 8; }
};

// Long data. Values read and convert as texts; DisplayText shows the kind, as the class library
// does ("(MEMO)" with data, "(Memo)" for Null); use AsString or OnGetText for the text itself.
class TBlobField : public TField {
    KYV_CLASS(TBlobField, TField)
public:
    explicit TBlobField(TComponent* owner);
    int AsInteger() const override;
    void SetAsInteger(int value) override;
    std::int64_t AsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    String AsString() const override;
    void SetAsString(const String& value) override;
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime value) override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

protected:
    void GetText(String& text, bool displayText) const override;
    virtual String KindName() const { return "Blob"; }
};

class TMemoField : public TBlobField {
    KYV_CLASS(TMemoField, TBlobField)
public:
    explicit TMemoField(TComponent* owner);

protected:
    String KindName() const override { return "Memo"; }
};

class TWideMemoField : public TMemoField {
    KYV_CLASS(TWideMemoField, TMemoField)
public:
    explicit TWideMemoField(TComponent* owner);
    Variant AsVariant() const override;

protected:
    String KindName() const override { return "WideMemo"; }
};

// The fields of a data set, in their order.
class TFields : public TObject {
    KYV_CLASS(TFields, TObject)
public:
    explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}

    int Count() const { return static_cast<int>(list_.size()); }
    // Raises EListError "List index out of bounds (n)".
    TField* Fields(int index) const;
    TField* operator[](int index) const { return Fields(index); }
    // Without regard to case; null when absent.
    TField* FindField(const String& name) const;
    // Raises EDatabaseError "Field 'x' not found".
    TField* FieldByName(const String& name) const;
    TField* FieldByNumber(int fieldNo) const;
    int IndexOf(const TField* field) const;
    void GetFieldNames(TStrings* list) const;
    TDataSet* DataSet() const { return dataSet_; }

private:
    friend class TDataSet;
    friend class TField;
    TDataSet* dataSet_;
    std::vector<TField*> list_;
};

// ---- data sets ----

class TDataSet : public TComponent {
    KYV_CLASS(TDataSet, TComponent)
public:
    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;

    // Opening: BeforeOpen, the rows are read (state dsOpening), fields are made from the
    // definitions when the program made none (default fields) and bound by name otherwise, then
    // dsBrowse, AfterOpen, and AfterScroll when there are rows. A persistent data field whose
    // name no definition has raises EDatabaseError "Field 'x' not found" and the data set stays
    // closed. Closing: BeforeClose, dsInactive, default fields freed, AfterClose.
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool on);
    void Open();
    void Close();
    TDataSetState State() const { return state_; }

    // Navigation raises EDatabaseError "Cannot perform this operation on a closed dataset" when
    // closed. Every move fires BeforeScroll first; AfterScroll follows a move that was tried
    // (MoveBy toward an end already reached tries nothing). First sets Bof, Last sets Eof; a move
    // past an end stops on the end row and sets Eof or Bof.
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Answers how many rows it moved (negative backwards).
    int MoveBy(int distance);
    // 1-based position in the view of the active row; -1 when closed or empty. Setting it clamps
    // into 1..RecordCount and centres the buffers.
    int RecNo() const;
    void SetRecNo(int recNo);
    // Rows in the view; raises when closed.
    int RecordCount() const;
    bool IsEmpty() const;
    bool IsSequenced() const { return true; }

    TFields* Fields() const { return fields_.get(); }
    int FieldCount() const { return fields_->Count(); }
    TFieldDefs* FieldDefs() const { return fieldDefs_.get(); }
    TField* FindField(const String& name) const { return fields_->FindField(name); }
    // Raises EDatabaseError "Field 'x' not found".
    TField* FieldByName(const String& name) const { return fields_->FieldByName(name); }
    void GetFieldNames(TStrings* list) const { fields_->GetFieldNames(list); }
    // The fields were made at opening from the definitions.
    bool DefaultFields() const { return defaultFields_; }

    // The active row's bookmark; empty when there is no row.
    TBookmark GetBookmark() const;
    // Nothing for an empty bookmark; EDatabaseError "Record not found" for a row not in the view.
    void GotoBookmark(const TBookmark& bookmark);
    void FreeBookmark(TBookmark& bookmark) const { bookmark = TBookmark(); }
    // The row exists and is in the view.
    bool BookmarkValid(const TBookmark& bookmark) const;
    // By position in the view: <0, 0, >0; an empty bookmark comes first, a row outside the view
    // after every row in it.
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }

    // Counted: data sources hear nothing until every DisableControls has its EnableControls,
    // then one data-set change. Scroll events still fire.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Finds the first row of the view whose field equals the value and makes it current
    // (centred); answers false and stays put when none does. Texts compare with the locale's
    // collation (vcl::CollateCompare), folding case with loCaseInsensitive; loPartialKey matches
    // a field text that starts with the value (for any field kind, on its AsString). Other kinds
    // compare as their type. A Null value finds a Null field. BeforeScroll fires in any case,
    // AfterScroll when a row was found.
    bool Locate(const String& keyFields, const Variant& keyValue, TLocateOptions options);

    // Re-reads the rows (InternalRefresh), rebuilds the view and keeps the current row; no scroll
    // events.
    void Refresh();
    // Refetches the buffers around the current row (centred with rmCenter) and recalculates.
    void Resync(TResyncMode mode);

    // Editing the current row: Edit (BeforeEdit, dsEdit, AfterEdit), then field values, then Post
    // (BeforePost, InternalPost, AfterPost) or Cancel. Navigation posts first.
    void Edit();
    void Post();
    void Cancel();
    // Removes the current row (BeforeDelete, BeforeScroll, InternalDelete, AfterDelete, AfterScroll).
    void Delete();
    void CheckBrowseMode();
    void CheckActive() const;

    TDataSetNotifyEvent BeforeOpen;
    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent BeforeClose;
    TDataSetNotifyEvent AfterClose;
    TDataSetNotifyEvent BeforeScroll;
    TDataSetNotifyEvent AfterScroll;
    TDataSetNotifyEvent BeforeRefresh;
    TDataSetNotifyEvent AfterRefresh;
    TDataSetNotifyEvent BeforeEdit;
    TDataSetNotifyEvent AfterEdit;
    TDataSetNotifyEvent BeforePost;
    TDataSetNotifyEvent AfterPost;
    TDataSetNotifyEvent BeforeCancel;
    TDataSetNotifyEvent AfterCancel;
    TDataSetNotifyEvent BeforeDelete;
    TDataSetNotifyEvent AfterDelete;
    // Runs once for each row whose calculated values are needed (state dsCalcFields, field reads
    // give that row; only calculated fields may be set), again after Refresh, Resync and Post.
    TDataSetNotifyEvent OnCalcFields;

protected:
    // ---- for derived data sets ----

    // Reads the definitions (FieldDefs) and fills the row store. Runs in state dsOpening.
    virtual void InternalOpen() {}
    // Runs while closing, after BeforeClose. A data set that reads its rows at opening clears
    // the store here (ClearStore).
    virtual void InternalClose() {}
    virtual void InternalRefresh() {}
    // The view: store rows in the order shown. The default shows every row in store order.
    virtual void BuildView(std::vector<int>& rows);
    // Writes an edited row; the default stores the values.
    virtual void InternalPost(int row, const std::vector<Variant>& values);
    // Removes a row; the data set then drops it from the view.
    virtual void InternalDelete(int row) { (void)row; }
    // The field a definition gets when the program made no fields.
    virtual TField* CreateDefaultField(const TFieldDef* def);

    // An opening that completes later (rows fetched in the background): called from
    // InternalOpen, it keeps the state at dsOpening after Open returns; CompleteOpen then goes
    // to dsBrowse and fires AfterOpen and AfterScroll.
    void DeferOpenCompletion() { openDeferred_ = true; }
    void CompleteOpen();

    // The row store; rows are never reordered, a row's index stays its identity.
    int StoreCount() const { return static_cast<int>(store_.size()); }
    // Appends a row (values by definition, missing ones Null) and answers its index. It joins
    // the view only through RebuildView or AppendToView.
    int AddStoreRow(std::vector<Variant> values);
    // Removes every row; every bookmark taken before becomes invalid.
    void ClearStore();
    const std::vector<Variant>& StoreRow(int row) const { return store_.at(static_cast<std::size_t>(row)).values; }
    void SetStoreValue(int row, int index, const Variant& value);
    bool StoreRowDeleted(int row) const { return store_.at(static_cast<std::size_t>(row)).deleted; }

    // Applies BuildView, keeps the current row when it is still shown (else goes to the first),
    // keeps its place in the buffers, and tells the data links. No scroll events.
    void RebuildView();
    // Puts a store row at the end of the view.
    void AppendToView(int row);
    int ViewCount() const { return static_cast<int>(view_.size()); }
    int ViewRow(int position) const { return view_.at(static_cast<std::size_t>(position)); }
    // Position of a store row in the view, -1 when not shown.
    int ViewPositionOf(int row) const;
    // Store row of the current record; -1 when there is none.
    int CurrentRow() const;
    // Makes a row current without events (a derived layer's own positioning), centring the
    // buffers; the caller fires what the class library fires for its operation.
    void SetCurrentRow(int row);
    // Store row of a bookmark, -1 when it names none (empty, re-read, deleted).
    int BookmarkRow(const TBookmark& bookmark) const;
    TBookmark RowBookmark(int row) const { return TBookmark(generation_, row); }

    // While one lives, field reads (and RecNo, GetBookmark) answer for the given store row: for
    // sorting, filtering and searching through the fields' own conversions.
    class TRowScope {
    public:
        TRowScope(TDataSet* dataSet, int row);
        ~TRowScope();
        TRowScope(const TRowScope&) = delete;
        TRowScope& operator=(const TRowScope&) = delete;

    private:
        TDataSet* dataSet_;
        int saved_;
    };

    // Tells the data sources (unless controls are disabled).
    void DataEvent(TDataEvent event, NativeInt info);
    void SetState(TDataSetState state);
    void DoBeforeScroll();
    void DoAfterScroll();

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;

    struct Row {
        std::vector<Variant> values;
        std::vector<Variant> calc;
        bool calcValid = false;
        bool deleted = false;
    };

    void BindFields();
    void UnbindFields();
    void ResetCursor();
    // The current row moved to `position`; scrolls the buffers only as far as needed.
    void MoveCursor(int position);
    // Places the buffers so that the current row is at `index` within them where the rows allow.
    void PlaceBuffers(int index);
    void CenterBuffers() { PlaceBuffers((capacity_ - 1) / 2); }
    void UpdateBufferCount();
    // Store row that field reads answer for; -1 for none.
    int ReadRow() const;
    void EnsureCalculated(int row);
    void InvalidateCalculated();
    Variant GetFieldValue(const TField* field) const;
    void SetFieldValue(TField* field, const Variant& value);
    void RebuildPositions();
    bool Matches(TField* field, const Variant& key, TLocateOptions options) const;
    void NotifySources(TDataEvent event, NativeInt info);

    TDataSetState state_ = dsInactive;
    std::unique_ptr<TFields> fields_;
    std::unique_ptr<TFieldDefs> fieldDefs_;
    bool defaultFields_ = false;
    int calcCount_ = 0;
    std::vector<TDataSource*> dataSources_;

    std::vector<Row> store_;
    std::uint64_t generation_ = 1;
    std::vector<int> view_;
    std::vector<int> positions_;  // store row -> view position, -1 when not shown
    int cursor_ = 0;              // view position of the current row
    int first_ = 0;               // view position of the first buffer
    int capacity_ = 1;            // number of buffers
    int active_ = 0;              // buffer of the active row
    bool bof_ = true;
    bool eof_ = true;
    int calcRow_ = -1;
    int scopeRow_ = -1;
    bool openDeferred_ = false;

    int disableCount_ = 0;
    TDataSetState disableState_ = dsInactive;
    TDataEvent enableEvent_ = deDataSetChange;

    int editRow_ = -1;
    std::vector<Variant> editValues_;
};

// ---- data sources and data links ----

class TDataSource : public TComponent {
    KYV_CLASS(TDataSource, TComponent)
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    // A disabled source shows its links an inactive data set.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // The data set's state, dsInactive without one or when disabled.
    TDataSetState State() const { return state_; }
    bool AutoEdit = true;

    // A field changed, the row changed, the data set scrolled or changed (field null then).
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, NativeInt info);
    void UpdateState();
    std::vector<TDataLink*> links_;
    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    TDataSetState state_ = dsInactive;
};

// A control's view of a data set through a data source: a window of BufferCount consecutive rows
// that contains the current row. Derived links hear of changes through the virtual operations.
class TDataLink : public TPersistent {
    KYV_CLASS(TDataLink, TPersistent)
public:
    TDataLink() = default;
    ~TDataLink() override;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
    // The source's data set is open (or opening) and the source enabled.
    bool Active() const { return active_; }
    // Row of the window that field reads answer for; the current row's unless set. Setting it
    // fires nothing.
    int ActiveRecord() const;
    void SetActiveRecord(int index);
    // Row of the window that holds the data set's current row.
    int CurrentRecord() const;
    int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int count);
    // Rows in the window (fewer than BufferCount at the end of the data).
    int RecordCount() const;
    bool Eof() const;
    bool Bof() const;
    int MoveBy(int distance);
    bool ReadOnly = false;

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { (void)distance; DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) { (void)field; }
    virtual void EditingChanged() {}
    virtual void CheckBrowseMode() {}

private:
    friend class TDataSource;
    friend class TDataSet;
    void DataEvent(TDataEvent event, NativeInt info);
    void UpdateActive();
    // View position of the window's first row, kept within the data set's buffers.
    int Top() const;
    TDataSource* dataSource_ = nullptr;
    int bufferCount_ = 1;
    mutable int top_ = 0;
    bool active_ = false;
};

// ---- an in-memory data set ----

// A table in memory: the program defines FieldDefs (or persistent fields) and appends rows. Rows
// stay across Close and Open.
class TMemDataSet : public TDataSet {
    KYV_CLASS(TMemDataSet, TDataSet)
public:
    explicit TMemDataSet(TComponent* owner) : TDataSet(owner) {}

    // A row with values in FieldDefs order (missing ones Null). When open the row joins the view
    // at its end and becomes current (BeforeScroll, AfterScroll).
    void AppendRecord(const std::vector<Variant>& values);
    // Removes every row.
    void EmptyDataSet();
};
