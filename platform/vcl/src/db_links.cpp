// Data sources, data links and the in-memory data set.
#include <algorithm>

#include "vcl/db.h"

// ---- TDataSource ----

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    OnStateChange = nullptr;
    OnDataChange = nullptr;
    SetDataSet(nullptr);
    while (!links_.empty()) {
        TDataLink* link = links_.back();
        links_.pop_back();
        link->dataSource_ = nullptr;
        link->UpdateActive();
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_) {
        std::erase(dataSet_->dataSources_, this);
        RemoveFreeNotification(dataSet_);
        dataSet_->UpdateBufferCount();
    }
    dataSet_ = dataSet;
    if (dataSet) {
        dataSet->dataSources_.push_back(this);
        FreeNotification(dataSet);
        dataSet->UpdateBufferCount();
    }
    UpdateState();
}

void TDataSource::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    UpdateState();
}

void TDataSource::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == dataSet_) {
        dataSet_ = nullptr;
        UpdateState();
    }
}

void TDataSource::UpdateState()
{
    TDataSetState state = enabled_ && dataSet_ ? dataSet_->State() : dsInactive;
    if (state == state_)
        return;
    TDataSetState prior = state_;
    state_ = state;
    std::vector<TDataLink*> links = links_;
    for (TDataLink* l : links)
        if (std::find(links_.begin(), links_.end(), l) != links_.end())
            l->DataEvent(deUpdateState, 0);
    if (Destroying())
        return;
    if (OnStateChange)
        OnStateChange(this);
    if (prior == dsInactive && OnDataChange)
        OnDataChange(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent event, NativeInt info)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (state_ == dsInactive)
        return;
    std::vector<TDataLink*> links = links_;
    for (TDataLink* l : links)
        if (std::find(links_.begin(), links_.end(), l) != links_.end())
            l->DataEvent(event, info);
    switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, event == deFieldChange ? reinterpret_cast<TField*>(info) : nullptr);
        break;
    default: break;
    }
}

// ---- TDataLink ----

TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == dataSource_)
        return;
    if (dataSource_) {
        std::erase(dataSource_->links_, this);
        if (TDataSet* ds = dataSource_->DataSet())
            ds->UpdateBufferCount();
    }
    dataSource_ = source;
    if (source) {
        source->links_.push_back(this);
        if (TDataSet* ds = source->DataSet())
            ds->UpdateBufferCount();
    }
    UpdateActive();
}

void TDataLink::UpdateActive()
{
    bool active = dataSource_ && dataSource_->State() != dsInactive;
    if (active == active_)
        return;
    active_ = active;
    top_ = 0;
    ActiveChanged();
}

void TDataLink::DataEvent(TDataEvent event, NativeInt info)
{
    if (event == deUpdateState) {
        UpdateActive();
        EditingChanged();
        return;
    }
    if (!active_)
        return;
    switch (event) {
    case deFieldChange:
    case deRecordChange: RecordChanged(reinterpret_cast<TField*>(info)); break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(static_cast<int>(info)); break;
    case deLayoutChange: LayoutChanged(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    default: break;
    }
}

int TDataLink::Top() const
{
    TDataSet* ds = DataSet();
    if (!ds || !active_)
        return 0;
    int lo = std::max(ds->first_, ds->cursor_ - bufferCount_ + 1);
    int hi = std::min(ds->first_ + ds->capacity_ - bufferCount_, ds->cursor_);
    top_ = std::clamp(top_, lo, std::max(lo, hi));
    return top_;
}

int TDataLink::ActiveRecord() const
{
    TDataSet* ds = DataSet();
    if (!ds || !active_)
        return 0;
    return ds->first_ + ds->active_ - Top();
}

int TDataLink::CurrentRecord() const
{
    TDataSet* ds = DataSet();
    if (!ds || !active_)
        return 0;
    return ds->cursor_ - Top();
}

void TDataLink::SetActiveRecord(int index)
{
    TDataSet* ds = DataSet();
    if (!ds || !active_)
        return;
    int buffer = Top() - ds->first_ + index;
    int filled = std::min(ds->capacity_, ds->ViewCount() - ds->first_);
    if (buffer >= 0 && buffer < filled)
        ds->active_ = buffer;
}

void TDataLink::SetBufferCount(int count)
{
    count = std::max(count, 1);
    if (count == bufferCount_)
        return;
    bufferCount_ = count;
    if (TDataSet* ds = DataSet())
        ds->UpdateBufferCount();
}

int TDataLink::RecordCount() const
{
    TDataSet* ds = DataSet();
    if (!ds || !active_)
        return 0;
    return std::clamp(ds->ViewCount() - Top(), 0, bufferCount_);
}

bool TDataLink::Eof() const
{
    TDataSet* ds = DataSet();
    return !active_ || !ds || ds->Eof();
}

bool TDataLink::Bof() const
{
    TDataSet* ds = DataSet();
    return !active_ || !ds || ds->Bof();
}

int TDataLink::MoveBy(int distance)
{
    TDataSet* ds = DataSet();
    return active_ && ds ? ds->MoveBy(distance) : 0;
}

// ---- TMemDataSet ----

void TMemDataSet::AppendRecord(const std::vector<Variant>& values)
{
    if (!Active()) {
        AddStoreRow(values);
        return;
    }
    CheckBrowseMode();
    DoBeforeScroll();
    int row = AddStoreRow(values);
    AppendToView(row);
    SetCurrentRow(row);
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

void TMemDataSet::EmptyDataSet()
{
    ClearStore();
    if (Active())
        DataEvent(deDataSetChange, 0);
}
