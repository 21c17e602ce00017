#include "ado/connection.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ado/datasets.h"
#include "ado/sqlite_ext.h"
#include "ado/tsql.h"
#include "win/clock.h"
#include "win/paths.h"

namespace {

// What the translator asks of the connection's database.
class ConnectionSchema : public ado::tsql::Schema {
public:
    explicit ConnectionSchema(std::function<std::optional<std::vector<std::string>>(std::string_view)> columns)
        : columns_(std::move(columns))
    {
    }
    std::optional<std::vector<std::string>> InsertColumns(std::string_view table) const override
    {
        return columns_(table);
    }

private:
    std::function<std::optional<std::vector<std::string>>(std::string_view)> columns_;
};

// SQL Server day numbers count from 1900-01-01, the class library's dates from 1899-12-30.
constexpr double kDayOffset = 2.0;

void Bind(sqlite3_stmt* stmt, int index, const Variant& v)
{
    switch (v.Type()) {
    case varEmpty:
    case varNull: sqlite3_bind_null(stmt, index); break;
    case varBoolean: sqlite3_bind_int(stmt, index, v.AsBoolean() ? 1 : 0); break;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64: sqlite3_bind_int64(stmt, index, v.AsInt64()); break;
    case varSingle:
    case varDouble:
    case varCurrency: sqlite3_bind_double(stmt, index, v.AsDouble()); break;
    case varDate: sqlite3_bind_double(stmt, index, v.AsDouble() - kDayOffset); break;
    default: {
        String s = v.AsString();
        sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    }
}

Variant Read(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(stmt, column);
        if (v >= INT32_MIN && v <= INT32_MAX)
            return Variant(static_cast<int>(v));
        return Variant(static_cast<long long>(v));
    }
    case SQLITE_FLOAT: return Variant(sqlite3_column_double(stmt, column));
    case SQLITE_NULL: return Variant::Null();
    default: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        int n = sqlite3_column_bytes(stmt, column);
        return Variant(String(text ? text : "", static_cast<std::size_t>(n)));
    }
    }
}

bool IsLockFailure(int code) { return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED; }

bool IsConnectionFailure(int code)
{
    switch (code & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_READONLY:
    case SQLITE_FULL: return true;
    default: return false;
    }
}

}  // namespace

int BusyHandler(void* self, int attempts)
{
    auto* c = static_cast<TADOConnection*>(self);
    std::uint64_t now = win::GetClock().TickMs();
    if (attempts == 0)
        c->busySince_ = now;
    if (now - c->busySince_ >= static_cast<std::uint64_t>(c->lockWaitMs_))
        return 0;
    Sleep(static_cast<DWORD>(std::min(5 * (attempts + 1), 100)));
    return 1;
}

TADOConnection::TADOConnection(TComponent* owner) : TComponent(owner) {}

TADOConnection::~TADOConnection()
{
    std::vector<TCustomADODataSet*> sets = dataSets_;
    for (TCustomADODataSet* ds : sets) {
        try {
            ds->Close();
        } catch (...) {
        }
        ds->SetConnection(nullptr);
    }
    if (db_) {
        if (inTransaction_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void TADOConnection::SetConnectionString(const String& text)
{
    if (db_)
        throw EOleException("Operation is not allowed when the object is open.", static_cast<long>(0x800A0E79));
    connectionString_ = text;
    String p = ConnectionStringValue("Provider");
    if (!p.empty())
        provider_ = p;
}

String TADOConnection::ConnectionStringValue(const String& key) const
{
    TStringList parts;
    parts.Delimiter = u';';
    parts.StrictDelimiter = true;
    parts.SetDelimitedText(connectionString_);
    for (int i = 0; i < parts.Count(); ++i) {
        String part = parts[i];
        std::size_t eq = part.find('=');
        if (eq == String::npos)
            continue;
        if (SameText(Trim(part.substr(0, eq)), key)) {
            String value = Trim(part.substr(eq + 1));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

void TADOConnection::SetProvider(const String& provider)
{
    provider_ = provider;
    if (ConnectionStringValue("Provider").empty())
        return;
    // The connection string names the provider too; keep the two in step.
    TStringList parts;
    parts.Delimiter = u';';
    parts.StrictDelimiter = true;
    parts.SetDelimitedText(connectionString_);
    for (int i = 0; i < parts.Count(); ++i) {
        std::size_t eq = parts[i].find('=');
        if (eq != String::npos && SameText(Trim(parts[i].substr(0, eq)), "Provider"))
            parts.Put(i, "Provider=" + provider);
    }
    connectionString_ = parts.DelimitedText();
}

void TADOConnection::SetConnected(bool on)
{
    if (on)
        Open();
    else
        Close();
}

void TADOConnection::FailWith(std::vector<TADOErrorInfo> errors, const String& message)
{
    long number = errors.empty() ? static_cast<long>(0x80004005) : errors.front().Number;
    errors_.Set(std::move(errors));
    throw EOleException(message, number);
}

void TADOConnection::Open()
{
    if (db_)
        return;
    errors_.Clear();
    String source = ConnectionStringValue("Data Source");
    String native = source.empty() ? String() : win::NativePath(source);
    struct stat st {};
    auto unreachable = [&]() {
        TADOErrorInfo e = ado::ServerUnreachableError();
        FailWith({e}, e.Description);
    };
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(native.c_str(), R_OK | W_OK) != 0)
        unreachable();
    // A file that is not a database is no server either. Its header tells, without the lock a
    // query would need: a server answers a connection while its tables are locked.
    {
        std::ifstream file(native, std::ios::binary);
        char header[16] = {};
        file.read(header, sizeof header);
        if (!file || std::memcmp(header, "SQLite format 3", 16) != 0)
            unreachable();
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(native.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        unreachable();
    }
    sqlite3_extended_result_codes(db, 1);
    ado::RegisterSqliteExtensions(db);
    sqlite3_busy_handler(db, BusyHandler, this);
    db_ = db;
    path_ = native;
    device_ = static_cast<unsigned long long>(st.st_dev);
    inode_ = static_cast<unsigned long long>(st.st_ino);
    broken_ = false;
    inTransaction_ = false;
    insertColumns_.clear();
    columnTypes_.clear();
    columnTypesLoaded_ = false;
}

void TADOConnection::EnsureOpen()
{
    if (!db_)
        Open();
}

void TADOConnection::Close()
{
    if (!db_)
        return;
    if (inTransaction_)
        throw EOleException("Connection object cannot be explicitly closed while in a transaction.",
                            static_cast<long>(0x800A0CAE));
    std::vector<TCustomADODataSet*> sets = dataSets_;
    for (TCustomADODataSet* ds : sets)
        ds->Close();
    Disconnect();
}

void TADOConnection::Disconnect()
{
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    broken_ = false;
    inTransaction_ = false;
}

bool TADOConnection::SameFile() const
{
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && static_cast<unsigned long long>(st.st_dev) == device_ &&
           static_cast<unsigned long long>(st.st_ino) == inode_;
}

void TADOConnection::CheckUsable()
{
    if (!db_)
        throw EOleException("Operation is not allowed when the object is closed.", static_cast<long>(0x800A0E78));
    if (injected_) {
        auto injected = std::move(*injected_);
        injected_.reset();
        FailWith(std::move(injected.first), injected.second);
    }
    if (!broken_ && !SameFile())
        broken_ = true;
    if (broken_) {
        TADOErrorInfo e = ado::ConnectionBrokenError();
        FailWith({e}, e.Description);
    }
}

void TADOConnection::FailFromEngine(int code, const String& message)
{
    if (IsLockFailure(code)) {
        // The deadlock victim's transaction is rolled back, as the server does.
        if (inTransaction_) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            inTransaction_ = false;
        }
        TADOErrorInfo e = ado::DeadlockError();
        FailWith({e}, e.Description);
    }
    if (IsConnectionFailure(code)) {
        broken_ = true;
        TADOErrorInfo e = ado::ConnectionBrokenError();
        FailWith({e}, e.Description);
    }
    FailWith({ado::EngineError(code & 0xFF, message)}, message);
}

namespace {

struct Prepared {
    sqlite3_stmt* stmt = nullptr;
    ~Prepared() { sqlite3_finalize(stmt); }
};

}  // namespace

TSqlResult TADOConnection::RunNative(const String& sql, const std::vector<Variant>& params)
{
    return RunStatements(sql, params, nullptr);
}

TSqlResult TADOConnection::RunNamed(const String& sql, const std::vector<std::pair<String, Variant>>& named)
{
    return RunStatements(sql, {}, &named);
}

TSqlResult TADOConnection::RunStatements(const String& sql, const std::vector<Variant>& params,
                                         const std::vector<std::pair<String, Variant>>* named)
{
    CheckUsable();
    TSqlResult result;
    const char* tail = sql.c_str();
    const char* end = sql.c_str() + sql.size();
    std::size_t next = 0;
    while (tail < end) {
        Prepared p;
        const char* rest = nullptr;
        int rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &p.stmt, &rest);
        if (rc != SQLITE_OK)
            FailFromEngine(rc, sqlite3_errmsg(db_));
        tail = rest;
        if (!p.stmt)
            continue;
        int count = sqlite3_bind_parameter_count(p.stmt);
        for (int i = 1; i <= count; ++i) {
            const char* pname = sqlite3_bind_parameter_name(p.stmt, i);
            if (named && pname && (pname[0] == ':' || pname[0] == '@' || pname[0] == '$')) {
                for (const auto& [n, v] : *named)
                    if (SameText(n, pname + 1)) {
                        Bind(p.stmt, i, v);
                        break;
                    }
            } else if (next < params.size()) {
                Bind(p.stmt, i, params[next++]);
            }
        }
        int columns = sqlite3_column_count(p.stmt);
        TSqlResult current;
        for (int c = 0; c < columns; ++c) {
            current.columns.push_back(sqlite3_column_name(p.stmt, c));
            const char* decl = sqlite3_column_decltype(p.stmt, c);
            current.declaredTypes.push_back(decl ? decl : "");
        }
        for (;;) {
            rc = sqlite3_step(p.stmt);
            if (rc == SQLITE_ROW) {
                std::vector<Variant> row;
                row.reserve(static_cast<std::size_t>(columns));
                for (int c = 0; c < columns; ++c)
                    row.push_back(Read(p.stmt, c));
                current.rows.push_back(std::move(row));
                continue;
            }
            if (rc == SQLITE_DONE)
                break;
            FailFromEngine(rc, sqlite3_errmsg(db_));
        }
        current.changes = columns == 0 ? sqlite3_changes(db_) : 0;
        if (columns > 0 || result.columns.empty())
            result = std::move(current);
    }
    inTransaction_ = inTransaction_ && !sqlite3_get_autocommit(db_);
    return result;
}

TSqlResult TADOConnection::Run(const String& tsql, const std::vector<Variant>& params)
{
    CheckUsable();
    ConnectionSchema schema([this](std::string_view table) -> std::optional<std::vector<std::string>> {
        String key = AnsiUpperCase(String(table));
        auto it = insertColumns_.find(key);
        if (it != insertColumns_.end())
            return it->second;
        std::optional<std::vector<std::string>> columns;
        try {
            TSqlResult identity = RunNative(
                "SELECT kolumna FROM kyv_identity WHERE tabela = ? COLLATE NOCASE", {Variant(String(table))});
            if (!identity.rows.empty()) {
                String idColumn = identity.rows[0][0].AsString();
                TSqlResult info = RunNative("SELECT name FROM pragma_table_info(?)", {Variant(String(table))});
                std::vector<std::string> others;
                for (const auto& row : info.rows)
                    if (!SameText(row[0].AsString(), idColumn))
                        others.push_back(row[0].AsString());
                columns = others;
            }
        } catch (const EOleException&) {
            // A database without the identity table has no identity columns.
            errors_.Clear();
        }
        insertColumns_[key] = columns;
        return columns;
    });
    ado::tsql::Batch batch;
    try {
        batch = ado::tsql::Translate(tsql, schema);
    } catch (const ado::tsql::TranslateError& e) {
        FailWith({ado::EngineError(102, e.Message())}, e.Message());
    }
    bool ownTransaction = batch.size() > 1 && !inTransaction_;
    if (ownTransaction)
        RunNative("BEGIN");
    TSqlResult result;
    try {
        for (const ado::tsql::Statement& statement : batch) {
            auto bound = [&](const std::vector<int>& positional) {
                std::vector<Variant> values;
                for (int index : positional)
                    values.push_back(index >= 0 && static_cast<std::size_t>(index) < params.size()
                                         ? params[static_cast<std::size_t>(index)]
                                         : Variant::Null());
                return values;
            };
            if (statement.guard) {
                TSqlResult g = RunNative(statement.guard->sql, bound(statement.guard->positional));
                bool exists = !g.rows.empty() && !g.rows[0].empty() && g.rows[0][0].AsInteger() != 0;
                if (exists != statement.guard->runWhenExists)
                    continue;
            }
            TSqlResult r = RunNative(statement.sql, bound(statement.positional));
            if (!r.columns.empty() || result.columns.empty())
                result = std::move(r);
        }
    } catch (...) {
        if (ownTransaction && db_ && !sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (ownTransaction)
        RunNative("COMMIT");
    return result;
}

bool TADOConnection::InEngineTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

std::int64_t TADOConnection::LastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

String TADOConnection::ColumnTypeOf(const String&, const String& column)
{
    if (!columnTypesLoaded_ && db_) {
        columnTypesLoaded_ = true;
        try {
            TSqlResult types = RunNative("SELECT kolumna, typ FROM kyv_column_types");
            for (const auto& row : types.rows)
                columnTypes_[AnsiUpperCase(row[0].AsString())] = row[1].AsString();
        } catch (const EOleException&) {
            errors_.Clear();
        }
    }
    auto it = columnTypes_.find(AnsiUpperCase(column));
    return it == columnTypes_.end() ? String() : it->second;
}

int TADOConnection::Execute(const String& commandText)
{
    EnsureOpen();
    return Run(commandText).changes;
}

int TADOConnection::BeginTrans()
{
    EnsureOpen();
    if (inTransaction_)
        throw EOleException("Only one transaction can be active on this session.", static_cast<long>(0x8004D013));
    RunNative("BEGIN");
    inTransaction_ = true;
    return 1;
}

void TADOConnection::CommitTrans()
{
    if (!inTransaction_)
        throw EOleException("No transaction is active.", static_cast<long>(0x8004D00E));
    RunNative("COMMIT");
    inTransaction_ = false;
}

void TADOConnection::RollbackTrans()
{
    if (!inTransaction_)
        throw EOleException("No transaction is active.", static_cast<long>(0x8004D00E));
    inTransaction_ = false;
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void TADOConnection::RegisterDataSet(TCustomADODataSet* dataSet)
{
    if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end())
        dataSets_.push_back(dataSet);
}

void TADOConnection::UnregisterDataSet(TCustomADODataSet* dataSet) { std::erase(dataSets_, dataSet); }

void TADOConnection::InjectFailure(std::vector<TADOErrorInfo> errors, const String& message)
{
    injected_ = std::make_pair(std::move(errors), message);
}

void TADOConnection::InjectTimeout()
{
    TADOErrorInfo e = ado::TimeoutError();
    injected_ = std::make_pair(std::vector<TADOErrorInfo>{e}, e.Description);
}
