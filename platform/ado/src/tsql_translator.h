// The translator's parser, shared by its source files: statements and queries in
// tsql_translate.cpp, expressions in tsql_expressions.cpp.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ado/tsql.h"
#include "tsql_lexer.h"

namespace ado::tsql::detail {

constexpr int kMaxDepth = 128;

// Marks a "?" in emitted text until the statement is finished: kParamOpen, its number in the
// whole text, kParamClose. The lexer refuses both bytes in the input.
constexpr char kParamOpen = '\x01';
constexpr char kParamClose = '\x02';

std::string Lower(std::string_view s);
std::string Upper(std::string_view s);
bool IEquals(std::string_view a, std::string_view b);
// SQL Server's reserved keywords: never a bare name, so a clause or a statement starts there.
bool IsReserved(std::string_view word);
// A name as SQLite reads it: bare where that is safe, else quoted.
std::string Ident(std::string_view name);
std::string Quote(std::string_view value);
bool IsInteger(const Token& t);
std::string Join(const std::vector<std::string>& parts, std::string_view sep);

// A translated expression; `boolean` for conditions (T-SQL keeps them apart from values).
struct Expr {
    std::string sql;
    bool boolean = false;
};

struct ObjectName {
    std::string sql;   // as emitted
    std::string name;  // the object's own name, as written
};

struct SelectCore {
    std::string sql;
    std::optional<std::string> limit;
    std::size_t topOffset = 0;
};

struct InsertParts {
    std::string head;  // INSERT INTO t (columns)
    std::vector<std::string> rows;
    std::string query;
    bool defaultValues = false;

    std::string Sql() const
    {
        if (defaultValues)
            return head + " DEFAULT VALUES";
        if (!rows.empty())
            return head + " VALUES (" + Join(rows, "), (") + ")";
        return head + " " + query;
    }
};

struct ParsedStatement {
    StatementKind kind;
    std::string sql;
    std::optional<InsertParts> insert;
};

class Translator {
public:
    Translator(std::string_view sql, const Schema& schema) : sql_(sql), schema_(schema), lexer_(sql) {}

    Batch Run()
    {
        Batch batch;
        while (Peek().kind != TokenKind::End) {
            if (AcceptPunct(";"))
                continue;
            ParseStatement(batch);
        }
        return batch;
    }

private:
    class Depth {
    public:
        Depth(Translator& t, const Token& at) : t_(t)
        {
            if (++t_.depth_ > kMaxDepth)
                t_.Unsupported(at, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        ~Depth() { --t_.depth_; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;

    private:
        Translator& t_;
    };

    // ---- tokens ----

    // Tokens are read as the parser reaches them; a deque keeps references to them valid.
    const Token& Peek(std::size_t ahead = 0)
    {
        std::size_t i = pos_ + ahead;
        while (tokens_.size() <= i) {
            if (!tokens_.empty() && tokens_.back().kind == TokenKind::End)
                return tokens_.back();
            tokens_.push_back(lexer_.Next());
        }
        return tokens_[i];
    }
    const Token& Next()
    {
        const Token& t = Peek();
        if (t.kind != TokenKind::End)
            ++pos_;
        return t;
    }
    static bool IsKw(const Token& t, std::string_view kw) { return t.kind == TokenKind::Word && IEquals(t.text, kw); }
    bool AtKw(std::string_view kw, std::size_t ahead = 0) { return IsKw(Peek(ahead), kw); }
    bool AcceptKw(std::string_view kw)
    {
        if (!AtKw(kw))
            return false;
        ++pos_;
        return true;
    }
    void ExpectKw(std::string_view kw)
    {
        if (!AcceptKw(kw))
            Syntax(Peek(), Upper(kw));
    }
    bool AtPunct(std::string_view p, std::size_t ahead = 0)
    {
        const Token& t = Peek(ahead);
        return t.kind == TokenKind::Punct && t.text == p;
    }
    bool AcceptPunct(std::string_view p)
    {
        if (!AtPunct(p))
            return false;
        ++pos_;
        return true;
    }
    void ExpectPunct(std::string_view p)
    {
        if (!AcceptPunct(p))
            Syntax(Peek(), "\"" + std::string(p) + "\"");
    }
    // A bare name that is no keyword, or a quoted one.
    bool AtName(std::size_t ahead = 0)
    {
        const Token& t = Peek(ahead);
        return t.kind == TokenKind::QuotedName || (t.kind == TokenKind::Word && !IsReserved(t.text));
    }

    static std::string Describe(const Token& t)
    {
        switch (t.kind) {
        case TokenKind::End:
            return "end of text";
        case TokenKind::String:
            return "'" + t.text + "'";
        case TokenKind::QuotedName:
            return "[" + t.text + "]";
        default:
            return t.text;
        }
    }

    [[noreturn]] void Unsupported(const Token& t, const std::string& construct)
    {
        detail::Fail(sql_, t.offset, construct, "T-SQL construct not supported");
    }
    [[noreturn]] void Syntax(const Token& t, const std::string& expected)
    {
        detail::Fail(sql_, t.offset, Describe(t), "T-SQL syntax error: expected " + expected + ", found");
    }

    // ---- statements ----

    void ParseStatement(Batch& batch);

    // One statement follows another directly, as T-SQL allows; only a keyword may start it.
    void EndOfStatement();
    void Use();
    ado::tsql::Statement If();
    ParsedStatement Dml();

    // ---- SELECT ----

    std::string Query();
    SelectCore Select();
    std::string Top();
    std::string SelectList();
    std::string SelectItem();
    std::optional<std::string> Alias(bool allowString);
    std::string FromList();
    std::string TableSource();
    std::string TablePrimary();
    void TableHints();

    // [database.][schema.]name, with "dbo" the only schema and the connection's database the only
    // database.
    ObjectName Object();
    std::string OrderList();

    // ---- INSERT, UPDATE, DELETE ----

    ParsedStatement Insert();
    std::string Update();
    std::string Delete();

    // ---- expressions ----

    std::string Condition();
    Expr Value();
    std::string ValueList();
    void NeedBoolean(const Expr& e, const Token& at);
    void NeedValue(const Expr& e, const Token& at);
    Expr Or();
    Expr And();
    Expr Not();
    Expr Operand();
    Expr Predicate();
    void RefuseBitwise();

    // T-SQL's + is one operator for numbers and texts, decided by the operands' types at run
    // time; - keeps SQLite's meaning, and both stay left-associative.
    Expr Additive();
    Expr Multiplicative();
    Expr Unary();
    std::string Parameter(const Token& t);
    Expr Primary();
    Expr ColumnRef();
    Expr Case();

    // The type of CAST and CONVERT: a name with an optional (n[, m]).
    std::string TypeName();
    static bool IsFloatType(const std::string& type);
    Expr Cast();
    Expr Convert();
    Expr Function();

    std::string_view sql_;
    const Schema& schema_;
    detail::Lexer lexer_;
    std::deque<Token> tokens_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int positionalCount_ = 0;
};

}  // namespace ado::tsql::detail
