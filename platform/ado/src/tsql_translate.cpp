// The translator: a recursive-descent reading of the T-SQL subset, writing SQLite SQL as it goes.
//
// What each construct becomes:
//   [name], "name"                 -> name, quoted only where SQLite needs it
//   [dbo].t, MarvexMDF.dbo.t       -> t
//   SELECT [DISTINCT] TOP n ...    -> SELECT [DISTINCT] ... LIMIT n (after ORDER BY)
//   a + b (binary)                 -> kyv_plus(a, b): adds numbers, joins texts, by the values' types
//   IsNull(a, b)                   -> ifnull(a, b)
//   getdate()                      -> kyv_getdate()
//   convert(datetime, x, 120)      -> kyv_convert_datetime(x, 120) (styles 20, 21, 120, 121, 126)
//   cast(x as float / datetime)    -> kyv_to_float(x) / kyv_to_datetime(x)
//   Replace(a, b, c)               -> kyv_replace(a, b, c) (matches ignoring case, as the server's
//                                     case-insensitive collation does)
//   ORDER BY x                     -> ORDER BY x COLLATE PL: the host database orders every text
//                                     in its collation, computed ones too
//   !< / !>                        -> >= / <=
//   IF [NOT] EXISTS (q) INSERT ... VALUES (one row)
//                                  -> INSERT ... SELECT ... WHERE [NOT] EXISTS (q)
//   IF [NOT] EXISTS (q) other      -> the statement with a guard query
//   INSERT INTO t VALUES ...       -> INSERT INTO t (the schema's columns) VALUES ... for a table
//                                     with an identity column
//   use [MarvexMDF]                -> no statement
//   LIKE, IN, BETWEEN, EXISTS, CASE, joins, UNION [ALL], GROUP BY, HAVING, ":name" and "?"
//                                  -> themselves (LIKE calls the registered like())
// Anything else raises TranslateError: the SQL Server meaning is not guessed at.
#include <algorithm>
#include <cctype>
#include <set>

#include <sqlite3.h>

#include "tsql_translator.h"

namespace ado::tsql {

bool Schema::IsCurrentDatabase(std::string_view name) const
{
    return detail::IEquals(name, "MarvexMDF");
}

namespace detail {

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IEquals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

namespace {

const std::set<std::string>& Reserved()
{
    static const std::set<std::string> words = {
        "add", "all", "alter", "and", "any", "as", "asc", "authorization", "backup", "begin", "between", "break",
        "browse", "bulk", "by", "cascade", "case", "check", "checkpoint", "close", "clustered", "coalesce",
        "collate", "column", "commit", "compute", "constraint", "contains", "containstable", "continue",
        "convert", "create", "cross", "current", "current_date", "current_time", "current_timestamp",
        "current_user", "cursor", "database", "dbcc", "deallocate", "declare", "default", "delete", "deny",
        "desc", "disk", "distinct", "distributed", "double", "drop", "dump", "else", "end", "errlvl", "escape",
        "except", "exec", "execute", "exists", "exit", "external", "fetch", "file", "fillfactor", "for",
        "foreign", "freetext", "freetexttable", "from", "full", "function", "goto", "grant", "group", "having",
        "holdlock", "identity", "identity_insert", "identitycol", "if", "in", "index", "inner", "insert",
        "intersect", "into", "is", "join", "key", "kill", "left", "like", "lineno", "load", "merge", "national",
        "nocheck", "nonclustered", "not", "null", "nullif", "of", "off", "offsets", "on", "open",
        "opendatasource", "openquery", "openrowset", "openxml", "option", "or", "order", "outer", "over",
        "percent", "pivot", "plan", "precision", "primary", "print", "proc", "procedure", "public", "raiserror",
        "read", "readtext", "reconfigure", "references", "replication", "restore", "restrict", "return",
        "revert", "revoke", "right", "rollback", "rowcount", "rowguidcol", "rule", "save", "schema",
        "securityaudit", "select", "session_user", "set", "setuser", "shutdown", "some", "statistics",
        "system_user", "table", "tablesample", "textsize", "then", "to", "top", "tran", "transaction", "trigger",
        "truncate", "try_convert", "tsequal", "union", "unique", "unpivot", "update", "updatetext", "use", "user",
        "values", "varying", "view", "waitfor", "when", "where", "while", "with", "writetext"};
    return words;
}

}  // namespace

bool IsReserved(std::string_view word) { return Reserved().count(Lower(word)) != 0; }

// A name as SQLite reads it. Plain names stay bare for readable SQL; anything SQLite could take
// for a keyword or a literal is quoted.
std::string Ident(std::string_view name)
{
    bool plain = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
    for (char c : name)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (plain && sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) == 0 &&
        !IEquals(name, "true") && !IEquals(name, "false"))
        return std::string(name);
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::string Quote(std::string_view value)
{
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

bool IsInteger(const Token& t)
{
    return t.kind == TokenKind::Number &&
           std::all_of(t.text.begin(), t.text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += sep;
        out += parts[i];
    }
    return out;
}

namespace {

// Turns the parameter marks of `text` back into "?" and lists their numbers.
std::string Finish(const std::string& text, std::vector<int>& positional)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != kParamOpen) {
            out += text[i];
            continue;
        }
        std::size_t close = text.find(kParamClose, i);
        positional.push_back(std::stoi(text.substr(i + 1, close - i - 1)));
        out += '?';
        i = close;
    }
    return out;
}

}  // namespace

void Translator::ParseStatement(Batch& batch)
{
    const Token& first = Peek();
    if (first.kind != TokenKind::Word)
        Syntax(first, "a statement");
    if (IsKw(first, "use")) {
        Use();
        return;
    }
    if (IsKw(first, "if")) {
        batch.push_back(If());
        return;
    }
    ParsedStatement p = Dml();
    EndOfStatement();
    ado::tsql::Statement s;
    s.kind = p.kind;
    s.sql = Finish(p.sql, s.positional);
    s.sourceOffset = first.offset;
    batch.push_back(std::move(s));
}

// One statement follows another directly, as T-SQL allows; only a keyword may start it.
void Translator::EndOfStatement()
{
    const Token& t = Peek();
    if (t.kind == TokenKind::End || t.kind == TokenKind::Word || AtPunct(";"))
        return;
    Syntax(t, "the end of the statement");
}

void Translator::Use()
{
    const Token& use = Next();
    const Token& name = Next();
    if (name.kind != TokenKind::Word && name.kind != TokenKind::QuotedName)
        Syntax(name, "a database name");
    if (!schema_.IsCurrentDatabase(name.text))
        Unsupported(use, "USE " + name.text + " (another database)");
    EndOfStatement();
}

ado::tsql::Statement Translator::If()
{
    const Token& ifToken = Next();
    bool negated = AcceptKw("not");
    if (!AtKw("exists"))
        Unsupported(ifToken, "IF with a condition other than [NOT] EXISTS (...)");
    Next();
    ExpectPunct("(");
    if (!AtKw("select"))
        Syntax(Peek(), "SELECT");
    std::string query = Query();
    ExpectPunct(")");

    const Token& first = Peek();
    if (IsKw(first, "begin"))
        Unsupported(first, "IF ... BEGIN ... END block");
    if (IsKw(first, "if"))
        Unsupported(first, "nested IF");
    if (!(IsKw(first, "select") || IsKw(first, "insert") || IsKw(first, "update") || IsKw(first, "delete")))
        Syntax(first, "SELECT, INSERT, UPDATE or DELETE after IF");
    ParsedStatement p = Dml();
    EndOfStatement();
    if (AtKw("else"))
        Unsupported(Peek(), "IF ... ELSE");

    std::string exists = (negated ? "NOT EXISTS (" : "EXISTS (") + query + ")";
    ado::tsql::Statement s;
    s.kind = p.kind;
    s.sourceOffset = ifToken.offset;
    // One inserted row and a query standing on its own: the test can join the statement with
    // the same meaning (its SELECT has no FROM whose names the query could capture).
    if (p.insert && p.insert->rows.size() == 1) {
        s.sql = Finish(p.insert->head + " SELECT " + p.insert->rows[0] + " WHERE " + exists, s.positional);
        return s;
    }
    s.sql = Finish(p.sql, s.positional);
    Guard g;
    g.runWhenExists = !negated;
    g.sql = Finish("SELECT EXISTS (" + query + ")", g.positional);
    s.guard = std::move(g);
    return s;
}

ParsedStatement Translator::Dml()
{
    const Token& first = Peek();
    std::string word = Lower(first.text);
    if (word == "select")
        return {StatementKind::Select, Query(), std::nullopt};
    if (word == "insert")
        return Insert();
    if (word == "update")
        return {StatementKind::Update, Update(), std::nullopt};
    if (word == "delete")
        return {StatementKind::Delete, Delete(), std::nullopt};
    static const std::set<std::string> known = {
        "exec",     "execute", "declare", "set",       "begin",  "commit",  "rollback", "save",
        "goto",     "while",   "return",  "print",     "raiserror", "create", "alter", "drop",
        "truncate", "merge",   "with",    "waitfor",   "break",  "continue", "open",   "close",
        "fetch",    "deallocate", "grant", "revoke",   "deny",   "dbcc",    "backup",  "restore",
        "bulk",     "kill",    "else",    "go",        "end",    "checkpoint", "reconfigure", "shutdown"};
    if (known.count(word))
        Unsupported(first, Upper(first.text));
    Unsupported(first, first.text + " (not a statement)");
}

std::string Translator::Query()
{
    Depth depth(*this, Peek());
    SelectCore first = Select();
    std::string sql = first.sql;
    bool compound = false;
    while (AtKw("union") || AtKw("except") || AtKw("intersect")) {
        std::string op = Upper(Next().text);
        if (op == "UNION" && AcceptKw("all"))
            op += " ALL";
        if (AtPunct("("))
            Unsupported(Peek(), "parenthesised query in " + op);
        if (!AtKw("select"))
            Syntax(Peek(), "SELECT");
        SelectCore next = Select();
        if (next.limit)
            detail::Fail(sql_, next.topOffset, "TOP", "TOP in a member of " + op + " is not supported");
        compound = true;
        sql += " " + op + " " + next.sql;
    }
    if (first.limit && compound)
        detail::Fail(sql_, first.topOffset, "TOP", "TOP in a member of a UNION is not supported");
    if (AtKw("order")) {
        Next();
        ExpectKw("by");
        sql += " ORDER BY " + OrderList();
    }
    if (AtKw("for"))
        Unsupported(Peek(), "FOR " + Upper(Peek(1).text));
    if (AtKw("option"))
        Unsupported(Peek(), "OPTION (query hints)");
    if (first.limit)
        sql += " LIMIT " + *first.limit;
    return sql;
}

SelectCore Translator::Select()
{
    SelectCore core;
    Next();  // SELECT
    core.sql = "SELECT";
    if (AcceptKw("distinct"))
        core.sql += " DISTINCT";
    else if (AcceptKw("all"))
        core.sql += " ALL";
    if (AtKw("top")) {
        core.topOffset = Peek().offset;
        Next();
        core.limit = Top();
    }
    core.sql += " " + SelectList();
    if (AtKw("into"))
        Unsupported(Peek(), "SELECT ... INTO");
    if (AcceptKw("from"))
        core.sql += " FROM " + FromList();
    if (AcceptKw("where"))
        core.sql += " WHERE " + Condition();
    if (AtKw("group")) {
        Next();
        ExpectKw("by");
        if (AtKw("all"))
            Unsupported(Peek(), "GROUP BY ALL");
        core.sql += " GROUP BY " + ValueList();
        if (AtKw("with"))
            Unsupported(Peek(), "GROUP BY ... WITH " + Peek(1).text);
    }
    if (AcceptKw("having"))
        core.sql += " HAVING " + Condition();
    return core;
}

std::string Translator::Top()
{
    std::string n;
    if (AcceptPunct("(")) {
        const Token& t = Next();
        if (IsInteger(t))
            n = t.text;
        else if (t.kind == TokenKind::Parameter)
            n = Parameter(t);
        else
            Unsupported(t, "TOP (" + Describe(t) + ")");
        ExpectPunct(")");
    } else {
        const Token& t = Next();
        if (!IsInteger(t))
            Unsupported(t, "TOP " + Describe(t));
        n = t.text;
    }
    if (AtKw("percent"))
        Unsupported(Peek(), "TOP ... PERCENT");
    if (AtKw("with") && AtKw("ties", 1))
        Unsupported(Peek(), "TOP ... WITH TIES");
    return n;
}

std::string Translator::SelectList()
{
    std::vector<std::string> items;
    do {
        items.push_back(SelectItem());
    } while (AcceptPunct(","));
    return Join(items, ", ");
}

std::string Translator::SelectItem()
{
    if (AcceptPunct("*"))
        return "*";
    // alias = expression
    const Token& t = Peek();
    if ((AtName() || t.kind == TokenKind::String) && AtPunct("=", 1)) {
        std::string alias = t.text;
        Next();
        Next();
        return Value().sql + " AS " + Ident(alias);
    }
    // t.*
    if (AtName() && AtPunct(".", 1) && AtPunct("*", 2)) {
        std::string table = Ident(Next().text);
        Next();
        Next();
        return table + ".*";
    }
    std::string sql = Value().sql;
    if (auto alias = Alias(true))
        sql += " AS " + Ident(*alias);
    return sql;
}

std::optional<std::string> Translator::Alias(bool allowString)
{
    if (AcceptKw("as")) {
        const Token& t = Next();
        if (t.kind == TokenKind::QuotedName || (t.kind == TokenKind::Word && !IsReserved(t.text)) ||
            (allowString && t.kind == TokenKind::String))
            return t.text;
        Syntax(t, "an alias");
    }
    if (AtName() || (allowString && Peek().kind == TokenKind::String))
        return Next().text;
    return std::nullopt;
}

std::string Translator::FromList()
{
    std::vector<std::string> sources;
    do {
        sources.push_back(TableSource());
    } while (AcceptPunct(","));
    return Join(sources, ", ");
}

std::string Translator::TableSource()
{
    Depth depth(*this, Peek());
    std::string sql = TablePrimary();
    while (true) {
        std::string join;
        bool needsOn = true;
        if (AtKw("join")) {
            Next();
            join = "JOIN";
        } else if (AtKw("inner") && AtKw("join", 1)) {
            pos_ += 2;
            join = "INNER JOIN";
        } else if (AtKw("left") || AtKw("right") || AtKw("full")) {
            join = Upper(Next().text);
            if (AcceptKw("outer"))
                join += " OUTER";
            if (!AtKw("join"))
                Unsupported(Peek(), join + " " + Describe(Peek()));
            Next();
            join += " JOIN";
        } else if (AtKw("cross") && AtKw("join", 1)) {
            pos_ += 2;
            join = "CROSS JOIN";
            needsOn = false;
        } else if ((AtKw("cross") || AtKw("outer")) && AtKw("apply", 1)) {
            Unsupported(Peek(), Upper(Peek().text) + " APPLY");
        } else {
            return sql;
        }
        sql += " " + join + " " + TablePrimary();
        if (needsOn) {
            ExpectKw("on");
            sql += " ON " + Condition();
        }
    }
}

std::string Translator::TablePrimary()
{
    if (AtPunct("(")) {
        const Token& open = Next();
        if (AtKw("select")) {
            std::string query = Query();
            ExpectPunct(")");
            auto alias = Alias(false);
            if (!alias)
                Syntax(Peek(), "an alias for the derived table");
            return "(" + query + ") AS " + Ident(*alias);
        }
        Depth depth(*this, open);
        std::string inner = TableSource();
        ExpectPunct(")");
        return "(" + inner + ")";
    }
    ObjectName name = Object();
    TableHints();
    std::string sql = name.sql;
    if (auto alias = Alias(false))
        sql += " AS " + Ident(*alias);
    TableHints();
    return sql;
}

void Translator::TableHints()
{
    if (AtKw("with") && AtPunct("(", 1))
        Unsupported(Peek(), "table hint WITH (...)");
    if (AtPunct("("))
        Unsupported(Peek(), "table hint or table-valued function");
}

// [database.][schema.]name, with "dbo" the only schema and the connection's database the only
// database.
ObjectName Translator::Object()
{
    const Token& first = Peek();
    std::vector<std::string> parts;
    while (true) {
        if (!AtName())
            Syntax(Peek(), "a table name");
        parts.push_back(Next().text);
        if (!AcceptPunct("."))
            break;
        while (AcceptPunct("."))
            parts.push_back("");  // db..table
    }
    if (parts.size() > 3)
        Unsupported(first, "four-part name (linked server)");
    if (parts.size() == 3 && !schema_.IsCurrentDatabase(parts[0]))
        Unsupported(first, "database " + parts[0]);
    if (parts.size() >= 2) {
        const std::string& schemaName = parts[parts.size() - 2];
        if (!schemaName.empty() && !IEquals(schemaName, "dbo"))
            Unsupported(first, "schema " + schemaName);
    }
    if (parts.back().empty())
        Syntax(first, "a table name");
    return {Ident(parts.back()), parts.back()};
}

std::string Translator::OrderList()
{
    std::vector<std::string> items;
    do {
        std::size_t start = pos_;
        std::string sql = Value().sql;
        // A position ("order by 1") stays one; anything else orders in the database's collation.
        if (!(pos_ == start + 1 && IsInteger(tokens_[start])))
            sql += " COLLATE PL";
        if (AcceptKw("asc"))
            sql += " ASC";
        else if (AcceptKw("desc"))
            sql += " DESC";
        items.push_back(std::move(sql));
    } while (AcceptPunct(","));
    return Join(items, ", ");
}

ParsedStatement Translator::Insert()
{
    Next();  // INSERT
    if (AtKw("top"))
        Unsupported(Peek(), "INSERT TOP");
    AcceptKw("into");
    ObjectName table = Object();
    if (AtKw("with"))
        Unsupported(Peek(), "table hint WITH (...)");
    InsertParts parts;
    parts.head = "INSERT INTO " + table.sql;
    bool listed = false;
    if (AcceptPunct("(")) {
        std::vector<std::string> columns;
        do {
            if (!AtName())
                Syntax(Peek(), "a column name");
            columns.push_back(Ident(Next().text));
        } while (AcceptPunct(","));
        ExpectPunct(")");
        parts.head += " (" + Join(columns, ", ") + ")";
        listed = true;
    }
    if (AtKw("output"))
        Unsupported(Peek(), "OUTPUT");
    if (AtKw("default") && AtKw("values", 1)) {
        pos_ += 2;
        parts.defaultValues = true;
    } else {
        if (!listed) {
            if (auto columns = schema_.InsertColumns(table.name)) {
                std::vector<std::string> names;
                for (const std::string& c : *columns)
                    names.push_back(Ident(c));
                parts.head += " (" + Join(names, ", ") + ")";
            }
        }
        if (AcceptKw("values")) {
            do {
                ExpectPunct("(");
                parts.rows.push_back(ValueList());
                ExpectPunct(")");
            } while (AcceptPunct(","));
        } else if (AtKw("select")) {
            parts.query = Query();
        } else if (AtKw("exec") || AtKw("execute")) {
            Unsupported(Peek(), "INSERT ... EXEC");
        } else {
            Syntax(Peek(), "VALUES or SELECT");
        }
    }
    return {StatementKind::Insert, parts.Sql(), parts};
}

std::string Translator::Update()
{
    Next();  // UPDATE
    if (AtKw("top"))
        Unsupported(Peek(), "UPDATE TOP");
    ObjectName table = Object();
    if (AtKw("with"))
        Unsupported(Peek(), "table hint WITH (...)");
    ExpectKw("set");
    std::vector<std::string> assignments;
    do {
        const Token& at = Peek();
        if (!AtName())
            Syntax(at, "a column name");
        std::string column = Next().text;
        if (AcceptPunct(".")) {
            // t.column: SQLite takes the column alone; the table is the updated one.
            if (!IEquals(column, table.name))
                Unsupported(at, "SET " + column + ".column of another table");
            if (!AtName())
                Syntax(Peek(), "a column name");
            column = Next().text;
        }
        ExpectPunct("=");
        assignments.push_back(Ident(column) + " = " + Value().sql);
    } while (AcceptPunct(","));
    std::string sql = "UPDATE " + table.sql + " SET " + Join(assignments, ", ");
    if (AtKw("output"))
        Unsupported(Peek(), "OUTPUT");
    if (AtKw("from"))
        Unsupported(Peek(), "UPDATE ... FROM");
    if (AcceptKw("where")) {
        if (AtKw("current"))
            Unsupported(Peek(), "WHERE CURRENT OF");
        sql += " WHERE " + Condition();
    }
    return sql;
}

std::string Translator::Delete()
{
    Next();  // DELETE
    if (AtKw("top"))
        Unsupported(Peek(), "DELETE TOP");
    AcceptKw("from");
    ObjectName table = Object();
    if (AtKw("with"))
        Unsupported(Peek(), "table hint WITH (...)");
    if (AtKw("output"))
        Unsupported(Peek(), "OUTPUT");
    if (AtKw("from"))
        Unsupported(Peek(), "DELETE ... FROM ... FROM");
    std::string sql = "DELETE FROM " + table.sql;
    if (AcceptKw("where")) {
        if (AtKw("current"))
            Unsupported(Peek(), "WHERE CURRENT OF");
        sql += " WHERE " + Condition();
    }
    return sql;
}

}  // namespace detail


Batch Translate(std::string_view tsql, const Schema& schema) { return detail::Translator(tsql, schema).Run(); }

std::string ProcedureName(std::string_view commandText)
{
    using detail::Token;
    using detail::TokenKind;
    detail::Lexer lexer(commandText);
    auto refuse = [&](const Token& t, const std::string& what) {
        detail::Fail(commandText, t.offset, t.kind == TokenKind::End ? "end of text" : t.text, what);
    };
    std::vector<std::string> parts;
    Token t = lexer.Next();
    while (true) {
        if (!(t.kind == TokenKind::QuotedName || (t.kind == TokenKind::Word && !detail::IsReserved(t.text))))
            refuse(t, "Not a procedure name");
        parts.push_back(t.text);
        t = lexer.Next();
        if (!(t.kind == TokenKind::Punct && t.text == "."))
            break;
        t = lexer.Next();
    }
    if (parts.size() > 2 || (parts.size() == 2 && !detail::IEquals(parts[0], "dbo")))
        refuse(t, "Procedure outside the dbo schema");
    if (t.kind == TokenKind::Punct && t.text == ";") {
        // SQL Server numbers procedures of one name; the module only ever calls group 1.
        t = lexer.Next();
        if (!(t.kind == TokenKind::Number && t.text == "1"))
            refuse(t, "Procedure group other than 1");
        t = lexer.Next();
    }
    if (t.kind != TokenKind::End)
        refuse(t, "Unexpected text after the procedure name");
    return parts.back();
}

}  // namespace ado::tsql
