// TADOConnection over an SQLite database file.
//
// The connection string's "Data Source" names the file. Opening never creates it: a missing or
// unreadable file, or one that is not a database, is an unreachable server. The connection
// remembers the file's device and inode and checks before every command that "Data Source" still
// names that file; when it does not (moved or deleted), the command fails with a native-0
// provider error and the connection stays broken until it is closed and opened again, as a lost
// server does.
//
// A lock SQLite cannot get within the lock wait (a busy handler sleeping on the platform clock)
// is native error 1205, the deadlock victim; inside a transaction the transaction is then rolled
// back, as SQL Server does to a victim. The rollback journal is used, so a reader waits for a
// writer that holds the database exclusively.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "ado/errors.h"
#include "vcl/classes.h"
#include "vcl/variants.h"

struct sqlite3;
class TCustomADODataSet;

enum TIsolationLevel {
    ilUnspecified,
    ilChaos,
    ilReadUncommitted,
    ilBrowse,
    ilCursorStability,
    ilReadCommitted,
    ilRepeatableRead,
    ilSerializable,
    ilIsolated
};

// One row set as the engine returns it: column names, the column types it declares (or the
// schema's column-type table gives), and the rows.
struct TSqlResult {
    std::vector<String> columns;
    std::vector<String> declaredTypes;
    std::vector<std::vector<Variant>> rows;
    int changes = 0;
};

class TADOConnection : public TComponent {
    KYV_CLASS(TADOConnection, TComponent)
public:
    explicit TADOConnection(TComponent* owner);
    ~TADOConnection() override;

    const String& ConnectionString() const { return connectionString_; }
    void SetConnectionString(const String& text);
    // A key of the connection string ("Data Source", "Provider", ...), "" when absent.
    String ConnectionStringValue(const String& key) const;
    const String& Provider() const { return provider_; }
    void SetProvider(const String& provider);
    const String& DefaultDatabase() const { return defaultDatabase_; }
    void SetDefaultDatabase(const String& database) { defaultDatabase_ = database; }
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool on) { loginPrompt_ = on; }
    int ConnectionTimeout() const { return connectionTimeout_; }
    void SetConnectionTimeout(int seconds) { connectionTimeout_ = seconds; }
    int CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(int seconds) { commandTimeout_ = seconds; }
    TIsolationLevel IsolationLevel() const { return isolationLevel_; }
    void SetIsolationLevel(TIsolationLevel level) { isolationLevel_ = level; }

    bool Connected() const { return db_ != nullptr; }
    void SetConnected(bool on);
    // Raises EOleException with the provider's error when the server cannot be reached.
    void Open();
    // Closes the connection's data sets, then the connection. Refused (EOleException) while a
    // transaction is open.
    void Close();

    // Runs a text command; its result set is discarded. Answers the rows changed.
    int Execute(const String& commandText);

    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return inTransaction_; }
    // Whether the engine is inside any transaction (the caller's, a batch's or a savepoint's).
    bool InEngineTransaction() const;

    TADOErrors* Errors() { return &errors_; }

    // ---- for the data sets, commands and procedures of this layer ----

    // Runs one T-SQL batch with its parameter values bound in order to its "?" placeholders and
    // answers the last statement's rows. Raises EOleException (errors in Errors()) on failure.
    TSqlResult Run(const String& tsql, const std::vector<Variant>& params = {});
    // Runs SQLite SQL as it stands (no translation): for the stored procedures of the host's
    // database, which run on the caller's connection inside its transaction.
    TSqlResult RunNative(const String& sql, const std::vector<Variant>& params = {});
    // As RunNative, with ":name" parameters bound by name (the name without its ":"); a name the
    // list lacks binds Null.
    TSqlResult RunNamed(const String& sql, const std::vector<std::pair<String, Variant>>& named);
    // The row id of the last insert on this connection.
    std::int64_t LastInsertRowId() const;
    // The declared type of a view's computed column from the schema's column-type table, "" when
    // the schema does not say.
    String ColumnTypeOf(const String& object, const String& column);

    void RegisterDataSet(TCustomADODataSet* dataSet);
    void UnregisterDataSet(TCustomADODataSet* dataSet);
    int DataSetCount() const { return static_cast<int>(dataSets_.size()); }

    // Raises EOleException with these provider errors, which the Errors collection then holds.
    [[noreturn]] void FailWith(std::vector<TADOErrorInfo> errors, const String& message);
    // Opens the connection when it is closed (a data set's open connects implicitly).
    void EnsureOpen();

    // ---- test seams ----

    // The next command fails with these provider errors and this message.
    void InjectFailure(std::vector<TADOErrorInfo> errors, const String& message);
    // The next command fails as a command time-out (native 0, SQL state "HYT00").
    void InjectTimeout();
    // How long (milliseconds of the platform clock) a command waits for a lock before it is the
    // deadlock victim. 2000 by default.
    void SetLockWait(int milliseconds) { lockWaitMs_ = milliseconds; }
    int LockWait() const { return lockWaitMs_; }

private:
    friend int BusyHandler(void* self, int attempts);

    [[noreturn]] void FailFromEngine(int code, const String& message);
    // Checks that the connection is open, not broken, still on its file, and that no failure is
    // injected; raises otherwise.
    void CheckUsable();
    bool SameFile() const;
    TSqlResult RunStatements(const String& sql, const std::vector<Variant>& params,
                             const std::vector<std::pair<String, Variant>>* named);
    void Disconnect();

    String connectionString_;
    String provider_ = "SQLOLEDB.1";
    String defaultDatabase_;
    bool loginPrompt_ = true;
    int connectionTimeout_ = 15;
    int commandTimeout_ = 30;
    TIsolationLevel isolationLevel_ = ilCursorStability;

    sqlite3* db_ = nullptr;
    String path_;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
    bool broken_ = false;
    bool inTransaction_ = false;
    int lockWaitMs_ = 2000;
    std::uint64_t busySince_ = 0;

    TADOErrors errors_;
    std::optional<std::pair<std::vector<TADOErrorInfo>, String>> injected_;
    std::vector<TCustomADODataSet*> dataSets_;
    std::map<String, std::optional<std::vector<std::string>>> insertColumns_;
    std::map<String, String> columnTypes_;
    bool columnTypesLoaded_ = false;
};
