// ADO data sets, queries, stored procedures and commands, over TADOConnection.
//
// Data sets read every row when they open and keep them client-side (a static cursor), so
// navigation, bookmarks, record counts, Locate, the client-side Filter and Sort all work on the
// rows in memory. A field's type comes from the data set's persistent field of that name, else
// the column's declared type, else the schema's column-type table, else the first value.
// Date-time columns arrive as the server's day numbers and become the class library's dates.
#pragma once

#include <memory>

#include "ado/connection.h"
#include "ado/parameters.h"
#include "vcl/db.h"

enum TCommandType { cmdUnknown, cmdText, cmdTable, cmdStoredProc, cmdFile, cmdTableDirect };
enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum TADOLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
enum TExecuteOption { eoAsyncExecute = 1, eoAsyncFetch = 2, eoAsyncFetchNonBlocking = 4, eoExecuteNoRecords = 8 };
using TExecuteOptions = int;

namespace ado::detail {
class FilterExpression;
struct SortKey;
}  // namespace ado::detail

class TCustomADODataSet : public TDataSet {
    KYV_CLASS(TCustomADODataSet, TDataSet)
public:
    explicit TCustomADODataSet(TComponent* owner);
    ~TCustomADODataSet() override;

    TADOConnection* Connection() const { return connection_; }
    void SetConnection(TADOConnection* connection);

    const String& CommandText() const { return commandText_; }
    // Re-parses the ":name" parameters when ParamCheck is on.
    virtual void SetCommandText(const String& text);
    TCommandType CommandType() const { return commandType_; }
    void SetCommandType(TCommandType type) { commandType_ = type; }
    TCursorType CursorType() const { return cursorType_; }
    void SetCursorType(TCursorType type) { cursorType_ = type; }
    TADOLockType LockType() const { return lockType_; }
    void SetLockType(TADOLockType type) { lockType_ = type; }
    TExecuteOptions ExecuteOptions() const { return executeOptions_; }
    void SetExecuteOptions(TExecuteOptions options) { executeOptions_ = options; }
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool on);
    TParameters* Parameters() const { return parameters_.get(); }
    int RecordsAffected() const { return recordsAffected_; }

    // The client-side filter in ADO's syntax: field comparisons (=, <>, <, >, <=, >=, like with
    // "%" or "*" at the pattern's ends), "and", "or", parentheses, quoted texts with doubled
    // quotes, numbers. Texts compare by the locale's collation without regard to case. A filter
    // that does not parse, or names a field the data set has not, raises EADOError.
    const String& Filter() const { return filter_; }
    void SetFilter(const String& filter);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool on);
    // "field [ASC|DESC], ..." with any blanks; raises EADOError for a field the data set has not
    // or words it does not know. Texts order by the locale's collation, Null first.
    const String& Sort() const { return sort_; }
    void SetSort(const String& sort);

    // Events of an asynchronous fetch (eoAsyncFetch, eoAsyncFetchNonBlocking): rows arriving,
    // and the last of them arrived. A synchronous open raises neither.
    TDataSetNotifyEvent OnFetchProgress;
    TDataSetNotifyEvent OnFetchComplete;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    void BuildView(std::vector<int>& rows) override;
    void Notification(TComponent* component, TOperation operation) override;

    // Runs the command text (or the stored procedure) with the parameters and answers its rows.
    TSqlResult ExecuteCommand();
    // The text the command runs, ":name" replaced by "?", and the values in order.
    String PreparedText(std::vector<Variant>& values) const;
    void CheckConnection() const;

private:
    void LoadRows(TSqlResult& result);
    void ApplyView();

    TADOConnection* connection_ = nullptr;
    String commandText_;
    TCommandType commandType_ = cmdText;
    TCursorType cursorType_ = ctKeyset;
    TADOLockType lockType_ = ltOptimistic;
    TExecuteOptions executeOptions_ = 0;
    bool paramCheck_ = true;
    std::unique_ptr<TParameters> parameters_;
    int recordsAffected_ = -1;
    String filter_;
    bool filtered_ = false;
    String sort_;
    std::shared_ptr<ado::detail::FilterExpression> filterExpression_;
    std::shared_ptr<std::vector<ado::detail::SortKey>> sortKeys_;
};

class TADODataSet : public TCustomADODataSet {
    KYV_CLASS(TADODataSet, TCustomADODataSet)
public:
    using TCustomADODataSet::TCustomADODataSet;
};

class TADOQuery : public TCustomADODataSet {
    KYV_CLASS(TADOQuery, TCustomADODataSet)
public:
    explicit TADOQuery(TComponent* owner);
    ~TADOQuery() override;

    // The SQL as lines, joined with CR LF into the command text.
    TStrings* SQL() const { return sql_.get(); }
    void SetCommandText(const String& text) override;
    // Runs the SQL without a result set; answers the rows changed.
    int ExecSQL();
    int RowsAffected() const { return RecordsAffected(); }

private:
    std::unique_ptr<TStringList> sql_;
    bool syncing_ = false;
};

class TADOStoredProc : public TCustomADODataSet {
    KYV_CLASS(TADOStoredProc, TCustomADODataSet)
public:
    explicit TADOStoredProc(TComponent* owner);
    // "Name;1".
    const String& ProcedureName() const { return CommandText(); }
    void SetProcedureName(const String& name) { SetCommandText(name); }
    // Runs the procedure: its return value goes to "@RETURN_VALUE", output values to their
    // parameters.
    void ExecProc();
};

// The ADO table component exists, but the module never wires it to a connection.
class TADOTable : public TCustomADODataSet {
    KYV_CLASS(TADOTable, TCustomADODataSet)
public:
    explicit TADOTable(TComponent* owner);
    const String& TableName() const { return CommandText(); }
    void SetTableName(const String& name) { SetCommandText(name); }
};

// The maker's ADO data set, with filtering by bookmarks besides the client-side filter.
//
// The bookmark filter is a list of rows, each added as the current row with a running number;
// while it is on, the view keeps only the listed rows (in the order the filter text and the sort
// leave them). The list does not survive a re-read of the rows: closing and refreshing empty it
// and switch the bookmark filter off.
class TQVRADODataSet : public TCustomADODataSet {
    KYV_CLASS(TQVRADODataSet, TCustomADODataSet)
public:
    using TCustomADODataSet::TCustomADODataSet;

    // Empties the bookmark list (the view changes only when the bookmark filter is on).
    void ClearFilterBookmarks();
    // Adds the current row with its running number; nothing without a current row.
    void AddFilterBookmark(int number);
    int FilterBookmarkCount() const { return bookmarkCount_; }
    bool FilteredByBookmarks() const { return filteredByBookmarks_; }
    void SetFilteredByBookmarks(bool on);

protected:
    void InternalClose() override;
    void InternalRefresh() override;
    void BuildView(std::vector<int>& rows) override;

private:
    // Running number by store row; 0 = not listed.
    std::vector<int> bookmarkNumbers_;
    int bookmarkCount_ = 0;
    bool filteredByBookmarks_ = false;
};

class TADOCommand : public TComponent {
    KYV_CLASS(TADOCommand, TComponent)
public:
    explicit TADOCommand(TComponent* owner);
    ~TADOCommand() override;

    TADOConnection* Connection() const { return connection_; }
    void SetConnection(TADOConnection* connection);
    const String& CommandText() const { return commandText_; }
    void SetCommandText(const String& text);
    TCommandType CommandType() const { return commandType_; }
    void SetCommandType(TCommandType type) { commandType_ = type; }
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool on) { paramCheck_ = on; }
    TParameters* Parameters() const { return parameters_.get(); }
    TExecuteOptions ExecuteOptions() const { return executeOptions_; }
    void SetExecuteOptions(TExecuteOptions options) { executeOptions_ = options; }
    // Runs the command; answers the rows changed.
    int Execute();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TADOConnection* connection_ = nullptr;
    String commandText_;
    TCommandType commandType_ = cmdText;
    bool paramCheck_ = true;
    TExecuteOptions executeOptions_ = 0;
    std::unique_ptr<TParameters> parameters_;
};
