#include "ado/datasets.h"

#include <algorithm>

#include "ado/procedures.h"
#include "filter_sort.h"

namespace {

// SQL Server day numbers count from 1900-01-01, the class library's dates from 1899-12-30.
constexpr double kDayOffset = 2.0;

// The field type of a declared column type ("nvarchar(100)", "int", "datetime", ...).
bool TypeOfDeclared(const String& declared, TFieldType& type, int& size)
{
    String d = LowerCase(Trim(declared));
    if (d.empty())
        return false;
    size = 0;
    std::size_t open = d.find('(');
    String base = Trim(open == String::npos ? d : d.substr(0, open));
    if (open != String::npos) {
        int n;
        std::size_t close = d.find(')', open);
        if (TryStrToInt(Trim(d.substr(open + 1, close == String::npos ? String::npos : close - open - 1)), n))
            size = n;
    }
    if (base == "int" || base == "integer")
        type = ftInteger;
    else if (base == "smallint" || base == "tinyint")
        type = ftSmallint;
    else if (base == "bigint")
        type = ftLargeint;
    else if (base == "bit")
        type = ftBoolean;
    else if (base == "float" || base == "real" || base == "double")
        type = ftFloat;
    else if (base == "money" || base == "smallmoney")
        type = ftCurrency;
    else if (base == "decimal" || base == "numeric")
        type = ftBCD;
    else if (base == "datetime" || base == "smalldatetime" || base == "datetime2")
        type = ftDateTime;
    else if (base == "date")
        type = ftDate;
    else if (base == "nvarchar" || base == "nchar" || base == "ntext" || base == "text" || base == "sysname") {
        type = ftWideString;
        if (size <= 0)
            size = 4000;
    } else if (base == "varchar" || base == "char") {
        type = ftString;
        if (size <= 0)
            size = 8000;
    } else if (base == "uniqueidentifier")
        type = ftGuid;
    else
        return false;
    return true;
}

// The field type of a column known by its values only.
void TypeOfValues(const TSqlResult& result, std::size_t column, TFieldType& type, int& size)
{
    type = ftWideString;
    size = 255;
    for (const auto& row : result.rows) {
        const Variant& v = row[column];
        if (v.IsNull())
            continue;
        switch (v.Type()) {
        case varInteger: type = ftInteger; break;
        case varInt64: type = ftLargeint; break;
        case varDouble: type = ftFloat; break;
        default: {
            type = ftWideString;
            size = std::max(255, Length(v.AsString()));
        }
        }
        return;
    }
}

bool IsDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }

}  // namespace

// ---- TCustomADODataSet ----

TCustomADODataSet::TCustomADODataSet(TComponent* owner)
    : TDataSet(owner), parameters_(std::make_unique<TParameters>())
{
}

TCustomADODataSet::~TCustomADODataSet()
{
    // The base class cannot reach InternalClose any more once this destructor has run.
    try {
        Close();
    } catch (...) {
    }
    if (connection_)
        connection_->UnregisterDataSet(this);
}

void TCustomADODataSet::SetConnection(TADOConnection* connection)
{
    if (connection == connection_)
        return;
    if (Active())
        Close();
    if (connection_)
        connection_->UnregisterDataSet(this);
    connection_ = connection;
    if (connection_)
        connection_->RegisterDataSet(this);
}

void TCustomADODataSet::Notification(TComponent* component, TOperation operation)
{
    TDataSet::Notification(component, operation);
    if (operation == opRemove && component == connection_)
        connection_ = nullptr;
}

void TCustomADODataSet::SetCommandText(const String& text)
{
    commandText_ = text;
    if (paramCheck_ && commandType_ != cmdStoredProc)
        parameters_->ParseSQL(text, true);
}

void TCustomADODataSet::SetParamCheck(bool on)
{
    paramCheck_ = on;
    if (on && commandType_ != cmdStoredProc)
        parameters_->ParseSQL(commandText_, true);
}

void TCustomADODataSet::CheckConnection() const
{
    if (!connection_)
        throw EADOError(Name() + ": Missing Connection or ConnectionString");
}

String TCustomADODataSet::PreparedText(std::vector<Variant>& values) const
{
    if (!paramCheck_)
        return commandText_;
    std::vector<String> names;
    TParameters scratch;
    String text = scratch.ParseSQL(commandText_, false, &names);
    for (const String& name : names) {
        TParameter* p = parameters_->FindParam(name);
        values.push_back(p ? p->Value() : Variant::Null());
    }
    return text;
}

TSqlResult TCustomADODataSet::ExecuteCommand()
{
    CheckConnection();
    connection_->EnsureOpen();
    if (commandType_ == cmdStoredProc)
        return ado::CallStoredProcedure(connection_, commandText_, parameters_.get());
    std::vector<Variant> values;
    String text = PreparedText(values);
    if (commandType_ == cmdTable || commandType_ == cmdTableDirect)
        text = "select * from " + commandText_;
    return connection_->Run(text, values);
}

void TCustomADODataSet::LoadRows(TSqlResult& result)
{
    FieldDefs()->Clear();
    std::vector<bool> dateColumn;
    for (std::size_t c = 0; c < result.columns.size(); ++c) {
        String name = result.columns[c];
        // Duplicate column names get a number, so the first keeps the name FieldByName finds.
        String unique = name;
        for (int n = 1; FieldDefs()->IndexOf(unique) >= 0; ++n)
            unique = name + "_" + IntToStr(n);
        TFieldType type = ftUnknown;
        int size = 0;
        if (TField* persistent = FindField(unique); persistent && persistent->FieldKind() == fkData) {
            type = persistent->DataType();
            size = persistent->Size();
        } else if (!TypeOfDeclared(result.declaredTypes[c], type, size) &&
                   !TypeOfDeclared(connection_->ColumnTypeOf("", name), type, size)) {
            TypeOfValues(result, c, type, size);
        }
        FieldDefs()->Add(unique, type, size, false);
        dateColumn.push_back(IsDateType(type));
    }
    for (auto& row : result.rows) {
        for (std::size_t c = 0; c < row.size() && c < dateColumn.size(); ++c)
            if (dateColumn[c] && row[c].IsNumeric())
                row[c] = Variant(TDateTime(row[c].AsDouble() + kDayOffset));
        AddStoreRow(std::move(row));
    }
}

void TCustomADODataSet::InternalOpen()
{
    CheckConnection();
    TSqlResult result = ExecuteCommand();
    recordsAffected_ = result.changes;
    LoadRows(result);
    if (!sort_.empty())
        sortKeys_ = std::make_shared<std::vector<ado::detail::SortKey>>(ado::detail::ParseSort(sort_));
    if (!filter_.empty())
        filterExpression_ = ado::detail::ParseFilter(filter_);
}

void TCustomADODataSet::InternalClose() { ClearStore(); }

void TCustomADODataSet::InternalRefresh()
{
    TSqlResult result = ExecuteCommand();
    ClearStore();
    LoadRows(result);
}

void TCustomADODataSet::BuildView(std::vector<int>& rows)
{
    TDataSet::BuildView(rows);
    if (filtered_ && filterExpression_) {
        filterExpression_->CheckFields(*this);
        std::vector<int> kept;
        for (int row : rows) {
            TRowScope scope(this, row);
            if (filterExpression_->Matches(*this))
                kept.push_back(row);
        }
        rows = std::move(kept);
    }
    if (sortKeys_ && !sortKeys_->empty()) {
        std::vector<TField*> fields;
        for (const auto& key : *sortKeys_) {
            TField* f = FindField(key.field);
            if (!f)
                throw EADOError("Sort order names the field '" + key.field + "', which the data set has not");
            fields.push_back(f);
        }
        // The values are read once; the comparisons then run on the copies.
        std::vector<std::pair<int, std::vector<Variant>>> keyed;
        keyed.reserve(rows.size());
        for (int row : rows) {
            TRowScope scope(this, row);
            std::vector<Variant> values;
            for (TField* f : fields)
                values.push_back(f->AsVariant());
            keyed.emplace_back(row, std::move(values));
        }
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            for (std::size_t k = 0; k < fields.size(); ++k) {
                int c = ado::detail::CompareValues(*fields[k], a.second[k], b.second[k]);
                if (c != 0)
                    return (*sortKeys_)[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            rows[i] = keyed[i].first;
    }
}

void TCustomADODataSet::ApplyView()
{
    if (Active())
        RebuildView();
}

void TCustomADODataSet::SetFilter(const String& filter)
{
    std::shared_ptr<ado::detail::FilterExpression> parsed;
    if (!Trim(filter).empty()) {
        parsed = ado::detail::ParseFilter(filter);
        if (Active())
            parsed->CheckFields(*this);
    }
    filter_ = filter;
    filterExpression_ = parsed;
    if (filtered_)
        ApplyView();
}

void TCustomADODataSet::SetFiltered(bool on)
{
    if (on == filtered_)
        return;
    filtered_ = on;
    ApplyView();
}

void TCustomADODataSet::SetSort(const String& sort)
{
    auto keys = std::make_shared<std::vector<ado::detail::SortKey>>(ado::detail::ParseSort(sort));
    if (Active())
        for (const auto& key : *keys)
            if (!FindField(key.field))
                throw EADOError("Sort order names the field '" + key.field + "', which the data set has not");
    sort_ = sort;
    sortKeys_ = keys;
    ApplyView();
}

// ---- TADOQuery ----

TADOQuery::TADOQuery(TComponent* owner) : TCustomADODataSet(owner), sql_(std::make_unique<TStringList>())
{
    sql_->OnChange = [this](TObject*) {
        if (syncing_)
            return;
        if (Active())
            Close();
        syncing_ = true;
        TCustomADODataSet::SetCommandText(sql_->Text());
        syncing_ = false;
    };
}

TADOQuery::~TADOQuery()
{
    sql_->OnChange = nullptr;
}

void TADOQuery::SetCommandText(const String& text)
{
    TCustomADODataSet::SetCommandText(text);
    if (!syncing_) {
        syncing_ = true;
        sql_->SetText(text);
        syncing_ = false;
    }
}

int TADOQuery::ExecSQL()
{
    TSqlResult r = ExecuteCommand();
    return r.changes;
}

// ---- TADOStoredProc, TADOTable ----

TADOStoredProc::TADOStoredProc(TComponent* owner) : TCustomADODataSet(owner) { SetCommandType(cmdStoredProc); }

void TADOStoredProc::ExecProc() { ExecuteCommand(); }

TADOTable::TADOTable(TComponent* owner) : TCustomADODataSet(owner) { SetCommandType(cmdTable); }

// ---- TADOCommand ----

TADOCommand::TADOCommand(TComponent* owner) : TComponent(owner), parameters_(std::make_unique<TParameters>()) {}

TADOCommand::~TADOCommand() = default;

void TADOCommand::SetConnection(TADOConnection* connection)
{
    if (connection_)
        connection_->RemoveFreeNotification(this);
    connection_ = connection;
    if (connection_)
        connection_->FreeNotification(this);
}

void TADOCommand::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == connection_)
        connection_ = nullptr;
}

void TADOCommand::SetCommandText(const String& text)
{
    commandText_ = text;
    if (paramCheck_ && commandType_ != cmdStoredProc)
        parameters_->ParseSQL(text, true);
}

int TADOCommand::Execute()
{
    if (!connection_)
        throw EADOError(Name() + ": Missing Connection or ConnectionString");
    connection_->EnsureOpen();
    if (commandType_ == cmdStoredProc)
        return ado::CallStoredProcedure(connection_, commandText_, parameters_.get()).changes;
    std::vector<Variant> values;
    String text = commandText_;
    if (paramCheck_) {
        std::vector<String> names;
        TParameters scratch;
        text = scratch.ParseSQL(commandText_, false, &names);
        for (const String& name : names) {
            TParameter* p = parameters_->FindParam(name);
            values.push_back(p ? p->Value() : Variant::Null());
        }
    }
    return connection_->Run(text, values).changes;
}

// ---- TQVRADODataSet ----

void TQVRADODataSet::ClearFilterBookmarks()
{
    bookmarkNumbers_.clear();
    bookmarkCount_ = 0;
    if (filteredByBookmarks_ && Active())
        RebuildView();
}

void TQVRADODataSet::AddFilterBookmark(int number)
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    if (bookmarkNumbers_.size() <= static_cast<std::size_t>(row))
        bookmarkNumbers_.resize(static_cast<std::size_t>(row) + 1, 0);
    int& slot = bookmarkNumbers_[static_cast<std::size_t>(row)];
    if (slot == 0)
        ++bookmarkCount_;
    slot = number > 0 ? number : 1;
}

void TQVRADODataSet::SetFilteredByBookmarks(bool on)
{
    if (on == filteredByBookmarks_)
        return;
    filteredByBookmarks_ = on;
    if (Active())
        RebuildView();
}

void TQVRADODataSet::InternalClose()
{
    bookmarkNumbers_.clear();
    bookmarkCount_ = 0;
    filteredByBookmarks_ = false;
    TCustomADODataSet::InternalClose();
}

void TQVRADODataSet::InternalRefresh()
{
    bookmarkNumbers_.clear();
    bookmarkCount_ = 0;
    filteredByBookmarks_ = false;
    TCustomADODataSet::InternalRefresh();
}

void TQVRADODataSet::BuildView(std::vector<int>& rows)
{
    TCustomADODataSet::BuildView(rows);
    if (!filteredByBookmarks_)
        return;
    std::vector<int> kept;
    kept.reserve(static_cast<std::size_t>(bookmarkCount_));
    for (int row : rows)
        if (static_cast<std::size_t>(row) < bookmarkNumbers_.size() && bookmarkNumbers_[static_cast<std::size_t>(row)] > 0)
            kept.push_back(row);
    rows = std::move(kept);
}
