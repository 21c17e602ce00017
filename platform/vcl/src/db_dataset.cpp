// TDataSet: opening and closing, the row store and its view, the buffer window, navigation,
// bookmarks, calculated fields, Locate, editing, and the notification of data sources.
#include <algorithm>

#include "vcl/collation.h"
#include "vcl/db.h"

namespace {

[[noreturn]] void ClosedError() { throw EDatabaseError("Cannot perform this operation on a closed dataset"); }
[[noreturn]] void EmptyError() { throw EDatabaseError("Cannot perform this operation on an empty dataset"); }

bool IsTextKind(const TField* f)
{
    return dynamic_cast<const TStringField*>(f) || dynamic_cast<const TBlobField*>(f);
}

// Restores a value when the scope ends, also on an exception.
template <class T>
class Restore {
public:
    Restore(T& target, T value) : target_(target), saved_(target) { target_ = value; }
    ~Restore() { target_ = saved_; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& target_;
    T saved_;
};

}  // namespace

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), fields_(std::make_unique<TFields>(this)), fieldDefs_(std::make_unique<TFieldDefs>(this))
{
}

TDataSet::~TDataSet()
{
    // Closing while destroyed fires no events: the handlers' objects may be gone already.
    SetComponentState(csDestroying);
    if (Active()) {
        try {
            InternalClose();
        } catch (...) {
        }
        state_ = dsInactive;
    }
    std::vector<TDataSource*> sources = std::move(dataSources_);
    dataSources_.clear();
    for (TDataSource* s : sources) {
        s->dataSet_ = nullptr;
        s->UpdateState();
    }
    std::vector<TField*> fields = std::move(fields_->list_);
    fields_->list_.clear();
    for (TField* f : fields) {
        f->dataSet_ = nullptr;
        if (defaultFields_)
            f->Free();
        else
            f->fieldNo_ = 0;
    }
}

// ---- opening and closing ----

void TDataSet::SetActive(bool on)
{
    if (on)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(this);
    openDeferred_ = false;
    state_ = dsOpening;
    try {
        InternalOpen();
        BindFields();
        ResetCursor();
        RebuildView();
    } catch (...) {
        try {
            InternalClose();
        } catch (...) {
        }
        UnbindFields();
        view_.clear();
        positions_.clear();
        ResetCursor();
        state_ = dsInactive;
        openDeferred_ = false;
        throw;
    }
    // The links hear of the open data set once its fields exist.
    DataEvent(deUpdateState, 0);
    if (!openDeferred_)
        CompleteOpen();
}

void TDataSet::CompleteOpen()
{
    if (state_ != dsOpening)
        return;
    openDeferred_ = false;
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
    if (AfterOpen)
        AfterOpen(this);
    if (!IsEmpty())
        DoAfterScroll();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose && !Destroying())
        BeforeClose(this);
    editRow_ = -1;
    editValues_.clear();
    InternalClose();
    SetState(dsInactive);
    view_.clear();
    positions_.clear();
    for (Row& r : store_) {
        r.calc.clear();
        r.calcValid = false;
    }
    ResetCursor();
    UnbindFields();
    openDeferred_ = false;
    if (AfterClose && !Destroying())
        AfterClose(this);
}

void TDataSet::BindFields()
{
    defaultFields_ = fields_->Count() == 0;
    if (defaultFields_) {
        for (int i = 0; i < fieldDefs_->Count(); ++i) {
            TField* f = CreateDefaultField(fieldDefs_->Items(i));
            f->dataSet_ = this;
            fields_->list_.push_back(f);
        }
    }
    calcCount_ = 0;
    for (TField* f : fields_->list_) {
        if (f->Calculated()) {
            f->fieldNo_ = 0;
            f->calcIndex_ = calcCount_++;
            continue;
        }
        int i = fieldDefs_->IndexOf(f->FieldName());
        if (i < 0)
            throw EDatabaseError("Field '" + f->FieldName() + "' not found");
        f->fieldNo_ = i + 1;
        f->calcIndex_ = -1;
    }
    std::size_t width = static_cast<std::size_t>(fieldDefs_->Count());
    for (Row& r : store_)
        if (r.values.size() < width)
            r.values.resize(width, Variant::Null());
}

void TDataSet::UnbindFields()
{
    if (defaultFields_) {
        std::vector<TField*> fields = std::move(fields_->list_);
        fields_->list_.clear();
        for (TField* f : fields) {
            f->dataSet_ = nullptr;
            f->Free();
        }
        defaultFields_ = false;
    }
    for (TField* f : fields_->list_) {
        f->fieldNo_ = 0;
        f->calcIndex_ = -1;
    }
    calcCount_ = 0;
}

TField* TDataSet::CreateDefaultField(const TFieldDef* def) { return def->CreateField(this); }

void TDataSet::CheckActive() const
{
    if (!Active())
        ClosedError();
}

void TDataSet::SetState(TDataSetState state)
{
    if (state == state_)
        return;
    state_ = state;
    DataEvent(deUpdateState, 0);
}

// ---- the row store and the view ----

int TDataSet::AddStoreRow(std::vector<Variant> values)
{
    values.resize(std::max(values.size(), static_cast<std::size_t>(fieldDefs_->Count())), Variant::Null());
    for (Variant& v : values)
        if (v.IsEmpty())
            v = Variant::Null();
    store_.push_back(Row{std::move(values), {}, false, false});
    positions_.push_back(-1);
    return static_cast<int>(store_.size()) - 1;
}

void TDataSet::ClearStore()
{
    store_.clear();
    view_.clear();
    positions_.clear();
    ++generation_;
    ResetCursor();
}

void TDataSet::SetStoreValue(int row, int index, const Variant& value)
{
    Row& r = store_.at(static_cast<std::size_t>(row));
    if (index >= static_cast<int>(r.values.size()))
        r.values.resize(static_cast<std::size_t>(index) + 1, Variant::Null());
    r.values[static_cast<std::size_t>(index)] = value.IsEmpty() ? Variant::Null() : value;
    r.calcValid = false;
}

void TDataSet::BuildView(std::vector<int>& rows)
{
    rows.clear();
    for (int i = 0; i < StoreCount(); ++i)
        if (!store_[static_cast<std::size_t>(i)].deleted)
            rows.push_back(i);
}

void TDataSet::RebuildPositions()
{
    positions_.assign(store_.size(), -1);
    for (std::size_t p = 0; p < view_.size(); ++p)
        positions_[static_cast<std::size_t>(view_[p])] = static_cast<int>(p);
}

void TDataSet::RebuildView()
{
    int row = CurrentRow();
    int index = cursor_ - first_;
    std::vector<int> rows;
    BuildView(rows);
    view_ = std::move(rows);
    RebuildPositions();
    int pos = ViewPositionOf(row);
    if (pos >= 0) {
        cursor_ = pos;
        bof_ = eof_ = false;
        PlaceBuffers(index);
    } else {
        ResetCursor();
        eof_ = view_.empty();
    }
    if (view_.empty())
        bof_ = eof_ = true;
    DataEvent(deDataSetChange, 0);
}

void TDataSet::AppendToView(int row)
{
    if (row < 0 || row >= StoreCount() || ViewPositionOf(row) >= 0)
        return;
    view_.push_back(row);
    positions_[static_cast<std::size_t>(row)] = static_cast<int>(view_.size()) - 1;
    if (view_.size() == 1)
        bof_ = eof_ = false;
}

int TDataSet::ViewPositionOf(int row) const
{
    if (row < 0 || row >= static_cast<int>(positions_.size()))
        return -1;
    return positions_[static_cast<std::size_t>(row)];
}

int TDataSet::CurrentRow() const
{
    if (cursor_ < 0 || cursor_ >= ViewCount())
        return -1;
    return view_[static_cast<std::size_t>(cursor_)];
}

void TDataSet::SetCurrentRow(int row)
{
    int pos = ViewPositionOf(row);
    if (pos < 0)
        return;
    cursor_ = pos;
    bof_ = eof_ = false;
    CenterBuffers();
}

int TDataSet::BookmarkRow(const TBookmark& bookmark) const
{
    if (bookmark.IsEmpty() || bookmark.generation_ != generation_ || bookmark.row_ >= StoreCount())
        return -1;
    int row = static_cast<int>(bookmark.row_);
    return store_[static_cast<std::size_t>(row)].deleted ? -1 : row;
}

TDataSet::TRowScope::TRowScope(TDataSet* dataSet, int row) : dataSet_(dataSet), saved_(dataSet->scopeRow_)
{
    dataSet_->scopeRow_ = row;
}

TDataSet::TRowScope::~TRowScope() { dataSet_->scopeRow_ = saved_; }

// ---- the buffer window ----

void TDataSet::ResetCursor()
{
    cursor_ = 0;
    first_ = 0;
    active_ = 0;
    bof_ = true;
    eof_ = true;
}

void TDataSet::MoveCursor(int position)
{
    cursor_ = position;
    if (cursor_ < first_)
        first_ = cursor_;
    else if (cursor_ >= first_ + capacity_)
        first_ = cursor_ - capacity_ + 1;
    active_ = cursor_ - first_;
}

void TDataSet::PlaceBuffers(int index)
{
    int n = ViewCount();
    if (n == 0) {
        cursor_ = first_ = active_ = 0;
        return;
    }
    cursor_ = std::clamp(cursor_, 0, n - 1);
    index = std::clamp(index, 0, capacity_ - 1);
    first_ = std::clamp(cursor_ - index, 0, std::max(0, n - capacity_));
    active_ = cursor_ - first_;
}

void TDataSet::UpdateBufferCount()
{
    int capacity = 1;
    for (TDataSource* s : dataSources_)
        for (TDataLink* l : s->links_)
            capacity = std::max(capacity, l->bufferCount_);
    if (capacity == capacity_)
        return;
    int index = cursor_ - first_;
    capacity_ = capacity;
    PlaceBuffers(index);
}

int TDataSet::ReadRow() const
{
    if (calcRow_ >= 0)
        return calcRow_;
    if (scopeRow_ >= 0)
        return scopeRow_;
    int pos = first_ + active_;
    if (state_ == dsInactive || pos < 0 || pos >= ViewCount())
        return -1;
    return view_[static_cast<std::size_t>(pos)];
}

// ---- field values ----

Variant TDataSet::GetFieldValue(const TField* field) const
{
    if (state_ == dsInactive)
        return Variant::Null();
    int row = ReadRow();
    if (row < 0 || row >= StoreCount())
        return Variant::Null();
    if (field->Calculated()) {
        const_cast<TDataSet*>(this)->EnsureCalculated(row);
        const Row& r = store_[static_cast<std::size_t>(row)];
        std::size_t i = static_cast<std::size_t>(field->calcIndex_);
        return field->calcIndex_ >= 0 && i < r.calc.size() ? r.calc[i] : Variant::Null();
    }
    if (field->fieldNo_ <= 0)
        return Variant::Null();
    std::size_t i = static_cast<std::size_t>(field->fieldNo_ - 1);
    if (state_ == dsEdit && row == editRow_ && calcRow_ < 0 && scopeRow_ < 0)
        return i < editValues_.size() ? editValues_[i] : Variant::Null();
    const Row& r = store_[static_cast<std::size_t>(row)];
    return i < r.values.size() ? r.values[i] : Variant::Null();
}

void TDataSet::SetFieldValue(TField* field, const Variant& value)
{
    if (field->ReadOnly())
        throw EDatabaseError("Field '" + field->DisplayName() + "' cannot be modified");
    if (field->Calculated()) {
        if (state_ != dsCalcFields || calcRow_ < 0 || field->calcIndex_ < 0)
            throw EDatabaseError("Field '" + field->DisplayName() + "' cannot be modified");
        Row& r = store_[static_cast<std::size_t>(calcRow_)];
        if (r.calc.size() <= static_cast<std::size_t>(field->calcIndex_))
            r.calc.resize(static_cast<std::size_t>(field->calcIndex_) + 1, Variant::Null());
        r.calc[static_cast<std::size_t>(field->calcIndex_)] = value;
        return;
    }
    if (state_ == dsCalcFields)
        throw EDatabaseError("Field '" + field->DisplayName() + "' cannot be modified");
    if (state_ != dsEdit)
        throw EDatabaseError("Dataset not in edit or insert mode");
    if (field->fieldNo_ <= 0)
        throw EDatabaseError("Field '" + field->DisplayName() + "' not found");
    std::size_t i = static_cast<std::size_t>(field->fieldNo_ - 1);
    if (editValues_.size() <= i)
        editValues_.resize(i + 1, Variant::Null());
    editValues_[i] = value;
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(field));
}

void TDataSet::EnsureCalculated(int row)
{
    Row& r = store_[static_cast<std::size_t>(row)];
    if (r.calcValid)
        return;
    r.calc.assign(static_cast<std::size_t>(calcCount_), Variant::Null());
    r.calcValid = true;
    if (!OnCalcFields || calcCount_ == 0)
        return;
    Restore<TDataSetState> state(state_, dsCalcFields);
    Restore<int> calcRow(calcRow_, row);
    OnCalcFields(this);
}

void TDataSet::InvalidateCalculated()
{
    for (Row& r : store_)
        r.calcValid = false;
}

// ---- navigation ----

void TDataSet::DoBeforeScroll()
{
    if (BeforeScroll)
        BeforeScroll(this);
}

void TDataSet::DoAfterScroll()
{
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    active_ = cursor_ - first_;
    DataEvent(deCheckBrowseMode, 0);
    if (state_ == dsEdit)
        Post();
}

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    ResetCursor();
    eof_ = view_.empty();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    int n = ViewCount();
    cursor_ = std::max(n - 1, 0);
    first_ = std::max(n - capacity_, 0);
    active_ = cursor_ - first_;
    eof_ = true;
    bof_ = n == 0;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    DoBeforeScroll();
    if (!((distance > 0 && !eof_) || (distance < 0 && !bof_)))
        return 0;
    int n = ViewCount();
    int target = cursor_ + distance;
    bof_ = eof_ = false;
    if (target >= n) {
        target = n - 1;
        eof_ = true;
    }
    if (target < 0) {
        target = 0;
        bof_ = true;
    }
    int moved = target - cursor_;
    int firstBefore = first_;
    MoveCursor(target);
    DataEvent(deDataSetScroll, first_ - firstBefore);
    DoAfterScroll();
    return moved;
}

int TDataSet::RecNo() const
{
    if (!Active())
        return -1;
    int pos = ViewPositionOf(ReadRow());
    return pos < 0 ? -1 : pos + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    int n = ViewCount();
    if (n == 0)
        return;
    recNo = std::clamp(recNo, 1, n);
    if (recNo == cursor_ + 1)
        return;
    DoBeforeScroll();
    cursor_ = recNo - 1;
    bof_ = eof_ = false;
    CenterBuffers();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

int TDataSet::RecordCount() const
{
    CheckActive();
    return ViewCount();
}

bool TDataSet::IsEmpty() const { return !Active() || view_.empty(); }

// ---- bookmarks ----

TBookmark TDataSet::GetBookmark() const
{
    int row = ReadRow();
    return row < 0 ? TBookmark() : RowBookmark(row);
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    if (bookmark.IsEmpty())
        return;
    CheckBrowseMode();
    int pos = ViewPositionOf(BookmarkRow(bookmark));
    if (pos < 0)
        throw EDatabaseError("Record not found");
    DoBeforeScroll();
    cursor_ = pos;
    bof_ = eof_ = false;
    CenterBuffers();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    return Active() && ViewPositionOf(BookmarkRow(bookmark)) >= 0;
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() == b.IsEmpty() ? 0 : a.IsEmpty() ? -1 : 1;
    int pa = ViewPositionOf(BookmarkRow(a));
    int pb = ViewPositionOf(BookmarkRow(b));
    // Rows outside the view sort after it, among themselves by their row.
    auto key = [](int pos, std::int64_t row) {
        return pos >= 0 ? std::pair<int, std::int64_t>(0, pos) : std::pair<int, std::int64_t>(1, row);
    };
    auto ka = key(pa, a.row_);
    auto kb = key(pb, b.row_);
    return ka < kb ? -1 : kb < ka ? 1 : 0;
}

// ---- controls ----

void TDataSet::DisableControls()
{
    if (disableCount_++ == 0) {
        disableState_ = state_;
        enableEvent_ = deDataSetChange;
    }
}

void TDataSet::EnableControls()
{
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    if (disableState_ != state_)
        NotifySources(deUpdateState, 0);
    if (disableState_ != dsInactive && state_ != dsInactive)
        NotifySources(enableEvent_, 0);
}

void TDataSet::DataEvent(TDataEvent event, NativeInt info)
{
    if (disableCount_ > 0) {
        if (event == deLayoutChange || (event == deUpdateState && state_ == dsInactive))
            enableEvent_ = deLayoutChange;
        return;
    }
    NotifySources(event, info);
}

void TDataSet::NotifySources(TDataEvent event, NativeInt info)
{
    // A handler may detach a source while it hears the event.
    std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* s : sources)
        if (std::find(dataSources_.begin(), dataSources_.end(), s) != dataSources_.end())
            s->DataEvent(event, info);
}

// ---- Locate ----

bool TDataSet::Matches(TField* field, const Variant& key, TLocateOptions options) const
{
    bool ci = options & loCaseInsensitive;
    if (key.IsNull() || key.IsEmpty())
        return field->IsNull();
    if (field->IsNull())
        return false;
    try {
        if (options & loPartialKey) {
            String value = field->AsString();
            String prefix = key.AsString();
            int n = Length(prefix);
            return Length(value) >= n && vcl::CollateCompare(Copy(value, 1, n), prefix, ci) == 0;
        }
        if (IsTextKind(field))
            return vcl::CollateCompare(field->AsString(), key.AsString(), ci) == 0;
        if (dynamic_cast<TBooleanField*>(field))
            return field->AsBoolean() == key.AsBoolean();
        if (dynamic_cast<TDateTimeField*>(field))
            return field->AsDateTime().Val() == key.AsDateTime().Val();
        if (dynamic_cast<TNumericField*>(field))
            return field->AsFloat() == key.AsDouble();
        return field->AsVariant() == key;
    } catch (const Exception&) {
        // A value that does not convert to the field's type matches no row.
        return false;
    }
}

bool TDataSet::Locate(const String& keyFields, const Variant& keyValue, TLocateOptions options)
{
    CheckBrowseMode();
    TField* field = FieldByName(Trim(keyFields));
    DoBeforeScroll();
    int found = -1;
    // A stored value of a data field compares as it stands, with the key converted once; the
    // field's own conversions serve every other case.
    enum class Fast { None, Number, Text } fast = Fast::None;
    double keyNumber = 0;
    String keyText;
    bool ci = options & loCaseInsensitive;
    if (!field->Calculated() && field->fieldNo_ > 0 && state_ != dsEdit && !keyValue.IsNull() && !keyValue.IsEmpty()) {
        try {
            if (IsTextKind(field)) {
                fast = Fast::Text;
                keyText = keyValue.AsString();
            } else if (!(options & loPartialKey) && dynamic_cast<TNumericField*>(field) && !dynamic_cast<TBooleanField*>(field)) {
                fast = Fast::Number;
                keyNumber = keyValue.AsDouble();
            }
        } catch (const Exception&) {
            fast = Fast::None;
        }
    }
    std::size_t index = static_cast<std::size_t>(field->fieldNo_ - 1);
    int prefixLength = fast == Fast::Text && (options & loPartialKey) ? Length(keyText) : -1;
    for (int pos = 0; pos < ViewCount() && found < 0; ++pos) {
        int row = view_[static_cast<std::size_t>(pos)];
        if (fast != Fast::None) {
            const std::vector<Variant>& values = store_[static_cast<std::size_t>(row)].values;
            if (index >= values.size() || values[index].IsNull() || values[index].IsEmpty())
                continue;
            const Variant& v = values[index];
            try {
                bool match;
                if (fast == Fast::Number)
                    match = v.AsDouble() == keyNumber;
                else if (prefixLength >= 0) {
                    String text = v.AsString();
                    match = Length(text) >= prefixLength &&
                            vcl::CollateCompare(Copy(text, 1, prefixLength), keyText, ci) == 0;
                } else
                    match = vcl::CollateCompare(v.AsString(), keyText, ci) == 0;
                if (match)
                    found = pos;
            } catch (const Exception&) {
            }
            continue;
        }
        TRowScope scope(this, row);
        if (Matches(field, keyValue, options))
            found = pos;
    }
    if (found < 0)
        return false;
    cursor_ = found;
    bof_ = eof_ = false;
    CenterBuffers();
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
    return true;
}

// ---- refresh and resync ----

void TDataSet::Refresh()
{
    CheckBrowseMode();
    if (BeforeRefresh)
        BeforeRefresh(this);
    InternalRefresh();
    InvalidateCalculated();
    RebuildView();
    if (AfterRefresh)
        AfterRefresh(this);
}

void TDataSet::Resync(TResyncMode mode)
{
    CheckActive();
    InvalidateCalculated();
    if (mode & rmCenter)
        CenterBuffers();
    else
        PlaceBuffers(cursor_ - first_);
    DataEvent(deDataSetChange, 0);
}

// ---- editing ----

void TDataSet::Edit()
{
    CheckActive();
    if (state_ == dsEdit)
        return;
    if (view_.empty())
        EmptyError();
    CheckBrowseMode();
    if (BeforeEdit)
        BeforeEdit(this);
    editRow_ = CurrentRow();
    editValues_ = store_[static_cast<std::size_t>(editRow_)].values;
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    if (AfterEdit)
        AfterEdit(this);
}

void TDataSet::InternalPost(int row, const std::vector<Variant>& values)
{
    Row& r = store_.at(static_cast<std::size_t>(row));
    r.values = values;
    r.calcValid = false;
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ != dsEdit)
        throw EDatabaseError("Dataset not in edit or insert mode");
    if (BeforePost)
        BeforePost(this);
    InternalPost(editRow_, editValues_);
    store_[static_cast<std::size_t>(editRow_)].calcValid = false;
    editRow_ = -1;
    editValues_.clear();
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
    if (AfterPost)
        AfterPost(this);
}

void TDataSet::Cancel()
{
    if (state_ != dsEdit)
        return;
    if (BeforeCancel)
        BeforeCancel(this);
    editRow_ = -1;
    editValues_.clear();
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
    if (AfterCancel)
        AfterCancel(this);
}

void TDataSet::Delete()
{
    CheckActive();
    if (state_ == dsEdit) {
        editRow_ = -1;
        editValues_.clear();
        SetState(dsBrowse);
    }
    if (view_.empty())
        EmptyError();
    DataEvent(deCheckBrowseMode, 0);
    if (BeforeDelete)
        BeforeDelete(this);
    DoBeforeScroll();
    int row = CurrentRow();
    int index = cursor_ - first_;
    InternalDelete(row);
    store_[static_cast<std::size_t>(row)].deleted = true;
    view_.erase(view_.begin() + cursor_);
    RebuildPositions();
    bof_ = eof_ = view_.empty();
    PlaceBuffers(index);
    DataEvent(deDataSetChange, 0);
    if (AfterDelete)
        AfterDelete(this);
    DoAfterScroll();
}
