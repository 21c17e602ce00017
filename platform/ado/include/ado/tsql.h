// T-SQL to SQLite. The module sends the T-SQL it was written for SQL Server; the connection turns
// each command text into a batch of SQLite statements here before it prepares anything. The
// translator reads tokens, never patterns: it knows the subset the module uses and raises
// TranslateError, naming the construct and where it stands, for anything else, so that an
// untranslated construct fails in a test instead of silently doing something else.
//
// The SQL it emits relies on the functions and the "PL" collation of RegisterSqliteExtensions
// (ado/sqlite_ext.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/sysutils.h"

namespace ado::tsql {

// What the translator asks the connection about its database.
class Schema {
public:
    virtual ~Schema() = default;
    // For a table with an identity column: its other columns in table order, which an INSERT
    // without a column list fills, as SQL Server does. nullopt for any other table (or an unknown
    // one): its VALUES then fill every column in order. Table names compare case-insensitively,
    // as the server's do; `table` is the name as written, without "[dbo]." and brackets.
    virtual std::optional<std::vector<std::string>> InsertColumns(std::string_view table) const = 0;
    // Whether "use <name>" (or a three-part name's database) names the database the connection
    // is on. By default "MarvexMDF", case-insensitively.
    virtual bool IsCurrentDatabase(std::string_view name) const;
};

// A database without identity columns.
class NoSchema : public Schema {
public:
    std::optional<std::vector<std::string>> InsertColumns(std::string_view) const override { return std::nullopt; }
};

// A construct the translator does not know, or text that is not T-SQL. The message names the
// construct and its line and column; Offset() is its byte offset in the text.
class TranslateError : public Exception {
public:
    TranslateError(String message, String construct, std::size_t offset, int line, int column);
    String ClassName() const override { return "TranslateError"; }
    const String& Construct() const { return construct_; }
    std::size_t Offset() const { return offset_; }
    int Line() const { return line_; }
    int Column() const { return column_; }

private:
    String construct_;
    std::size_t offset_;
    int line_;
    int column_;
};

enum class StatementKind { Select, Insert, Update, Delete };

// The test of "IF [NOT] EXISTS (query)" before a statement. `sql` answers one row with one
// integer, 1 when the query has rows and 0 when not; the statement runs only when that value is
// 1 (`runWhenExists`) or 0 (not).
struct Guard {
    std::string sql;
    bool runWhenExists = false;
    // See Statement::positional.
    std::vector<int> positional;
};

struct Statement {
    StatementKind kind = StatementKind::Select;
    std::string sql;
    // Set when the statement runs only after its guard allows it; absent when it always runs
    // (also when an IF was folded into the statement itself, where that is exact).
    std::optional<Guard> guard;
    // For each unnamed "?" of `sql`, in the order SQLite numbers them: which "?" of the whole
    // T-SQL text it is (0-based). The translation may split the text or move a "?" (TOP becomes
    // LIMIT at the end), so the connection binds its values through this list. ":name"
    // parameters keep their names.
    std::vector<int> positional;
    // Byte offset of the statement's first token in the T-SQL text.
    std::size_t sourceOffset = 0;
};

// The statements of one T-SQL text, in order. "use [MarvexMDF]" gives none.
using Batch = std::vector<Statement>;

// Raises TranslateError.
Batch Translate(std::string_view tsql, const Schema& schema);

// The procedure a stored procedure's command text names, for the procedure registry:
// "PUsunW;1", "[dbo].[PUsunW];1" and "PUsunW" all give "PUsunW". Raises TranslateError for
// anything else (another group number, another schema, more text).
std::string ProcedureName(std::string_view commandText);

}  // namespace ado::tsql
