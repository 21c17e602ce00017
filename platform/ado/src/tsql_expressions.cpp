// Expressions: T-SQL keeps conditions and values apart, so each translated expression carries
// which one it is; + becomes kyv_plus with T-SQL's precedence.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "tsql_translator.h"

namespace ado::tsql::detail {

std::string Translator::Condition()
{
    const Token& at = Peek();
    Expr e = Or();
    if (!e.boolean)
        Syntax(at, "a condition");
    return e.sql;
}

Expr Translator::Value()
{
    const Token& at = Peek();
    Expr e = Or();
    if (e.boolean)
        Unsupported(at, "condition used as a value");
    return e;
}

std::string Translator::ValueList()
{
    std::vector<std::string> values;
    do {
        values.push_back(Value().sql);
    } while (AcceptPunct(","));
    return Join(values, ", ");
}

void Translator::NeedBoolean(const Expr& e, const Token& at)
{
    if (!e.boolean)
        Syntax(at, "a condition");
}

void Translator::NeedValue(const Expr& e, const Token& at)
{
    if (e.boolean)
        Unsupported(at, "condition used as a value");
}

Expr Translator::Or()
{
    Depth depth(*this, Peek());
    const Token& at = Peek();
    Expr left = And();
    while (AtKw("or")) {
        Next();
        const Token& rightAt = Peek();
        Expr right = And();
        NeedBoolean(left, at);
        NeedBoolean(right, rightAt);
        left.sql += " OR " + right.sql;
    }
    return left;
}

Expr Translator::And()
{
    const Token& at = Peek();
    Expr left = Not();
    while (AtKw("and")) {
        Next();
        const Token& rightAt = Peek();
        Expr right = Not();
        NeedBoolean(left, at);
        NeedBoolean(right, rightAt);
        left.sql += " AND " + right.sql;
    }
    return left;
}

Expr Translator::Not()
{
    if (AtKw("not")) {
        Depth depth(*this, Peek());
        Next();
        const Token& at = Peek();
        Expr e = Not();
        NeedBoolean(e, at);
        return {"NOT " + e.sql, true};
    }
    return Predicate();
}

Expr Translator::Operand()
{
    const Token& at = Peek();
    Expr e = Additive();
    NeedValue(e, at);
    return e;
}

Expr Translator::Predicate()
{
    const Token& at = Peek();
    Expr left = Additive();
    const Token& t = Peek();
    static const std::set<std::string> comparisons = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
    if (t.kind == TokenKind::Punct && comparisons.count(t.text)) {
        NeedValue(left, at);
        std::string op = t.text == "!<" ? ">=" : t.text == "!>" ? "<=" : t.text == "!=" ? "<>" : t.text;
        Next();
        if (AtKw("all") || AtKw("any") || AtKw("some"))
            Unsupported(Peek(), Upper(Peek().text) + " (subquery)");
        Expr right = Operand();
        return {left.sql + " " + op + " " + right.sql, true};
    }
    if (AtKw("is")) {
        NeedValue(left, at);
        Next();
        bool negated = AcceptKw("not");
        ExpectKw("null");
        return {left.sql + (negated ? " IS NOT NULL" : " IS NULL"), true};
    }
    bool negated = false;
    if (AtKw("not") && (AtKw("like", 1) || AtKw("in", 1) || AtKw("between", 1))) {
        Next();
        negated = true;
    }
    std::string no = negated ? " NOT" : "";
    if (AcceptKw("like")) {
        NeedValue(left, at);
        std::string sql = left.sql + no + " LIKE " + Operand().sql;
        if (AcceptKw("escape"))
            sql += " ESCAPE " + Operand().sql;
        return {sql, true};
    }
    if (AcceptKw("in")) {
        NeedValue(left, at);
        ExpectPunct("(");
        std::string list = AtKw("select") ? Query() : ValueList();
        ExpectPunct(")");
        return {left.sql + no + " IN (" + list + ")", true};
    }
    if (AcceptKw("between")) {
        NeedValue(left, at);
        std::string low = Operand().sql;
        ExpectKw("and");
        std::string high = Operand().sql;
        return {left.sql + no + " BETWEEN " + low + " AND " + high, true};
    }
    return left;
}

void Translator::RefuseBitwise()
{
    if (AtPunct("&") || AtPunct("|") || AtPunct("^"))
        Unsupported(Peek(), "bitwise operator " + Peek().text);
}

// T-SQL's + is one operator for numbers and texts, decided by the operands' types at run
// time; - keeps SQLite's meaning, and both stay left-associative.
Expr Translator::Additive()
{
    const Token& at = Peek();
    Expr left = Multiplicative();
    RefuseBitwise();
    while (AtPunct("+") || AtPunct("-")) {
        std::string op = Next().text;
        const Token& rightAt = Peek();
        Expr right = Multiplicative();
        NeedValue(left, at);
        NeedValue(right, rightAt);
        if (op == "+")
            left.sql = "kyv_plus(" + left.sql + ", " + right.sql + ")";
        else
            left.sql += " - " + right.sql;
        RefuseBitwise();
    }
    return left;
}

Expr Translator::Multiplicative()
{
    const Token& at = Peek();
    Expr left = Unary();
    while (AtPunct("*") || AtPunct("/") || AtPunct("%")) {
        std::string op = Next().text;
        const Token& rightAt = Peek();
        Expr right = Unary();
        NeedValue(left, at);
        NeedValue(right, rightAt);
        left.sql += " " + op + " " + right.sql;
    }
    return left;
}

Expr Translator::Unary()
{
    if (AtPunct("-") || AtPunct("+")) {
        Depth depth(*this, Peek());
        std::string op = Next().text;
        const Token& at = Peek();
        Expr e = Unary();
        NeedValue(e, at);
        // "- -1" must not come out as "--1", a comment.
        bool sign = !e.sql.empty() && (e.sql[0] == '-' || e.sql[0] == '+');
        return {op + (sign ? " " : "") + e.sql, false};
    }
    if (AtPunct("~"))
        Unsupported(Peek(), "bitwise operator ~");
    Expr e = Primary();
    if (AtKw("collate"))
        Unsupported(Peek(), "COLLATE");
    return e;
}

std::string Translator::Parameter(const Token& t)
{
    if (t.text != "?")
        return t.text;
    return std::string(1, kParamOpen) + std::to_string(positionalCount_++) + kParamClose;
}

Expr Translator::Primary()
{
    const Token& t = Peek();
    switch (t.kind) {
    case TokenKind::End:
        Syntax(t, "an expression");
    case TokenKind::Number:
        Next();
        return {t.text, false};
    case TokenKind::String:
        Next();
        return {Quote(t.text), false};
    case TokenKind::Parameter:
        Next();
        return {Parameter(t), false};
    case TokenKind::QuotedName:
        return ColumnRef();
    case TokenKind::Punct:
        if (AtPunct("(")) {
            Depth depth(*this, t);
            Next();
            if (AtKw("select")) {
                std::string query = Query();
                ExpectPunct(")");
                return {"(" + query + ")", false};
            }
            Expr inner = Or();
            ExpectPunct(")");
            return {"(" + inner.sql + ")", inner.boolean};
        }
        Syntax(t, "an expression");
    case TokenKind::Word:
        break;
    }
    std::string word = Lower(t.text);
    if (word == "null") {
        Next();
        return {"NULL", false};
    }
    if (word == "case")
        return Case();
    if (word == "exists") {
        Next();
        ExpectPunct("(");
        if (!AtKw("select"))
            Syntax(Peek(), "SELECT");
        std::string query = Query();
        ExpectPunct(")");
        return {"EXISTS (" + query + ")", true};
    }
    if (word == "cast")
        return Cast();
    if (word == "convert")
        return Convert();
    if (AtPunct("(", 1))
        return Function();
    if (word == "current_timestamp" || word == "current_date" || word == "current_time" ||
        word == "current_user" || word == "session_user" || word == "system_user" || word == "user")
        Unsupported(t, Upper(t.text));
    if (IsReserved(word))
        Syntax(t, "an expression");
    return ColumnRef();
}

Expr Translator::ColumnRef()
{
    const Token& first = Peek();
    std::vector<std::string> parts;
    while (true) {
        if (!AtName())
            Syntax(Peek(), "a column name");
        parts.push_back(Next().text);
        if (!AtPunct("."))
            break;
        Next();
    }
    if (AtPunct("("))
        Unsupported(first, "function " + Join(parts, "."));
    if (parts.size() == 3 && IEquals(parts[0], "dbo"))
        parts.erase(parts.begin());
    if (parts.size() > 2)
        Unsupported(first, "column name " + Join(parts, "."));
    std::vector<std::string> out;
    for (const std::string& p : parts)
        out.push_back(Ident(p));
    return {Join(out, "."), false};
}

Expr Translator::Case()
{
    Depth depth(*this, Peek());
    Next();  // CASE
    std::string sql = "CASE";
    bool simple = !AtKw("when");
    if (simple)
        sql += " " + Value().sql;
    if (!AtKw("when"))
        Syntax(Peek(), "WHEN");
    while (AcceptKw("when")) {
        sql += " WHEN " + (simple ? Value().sql : Condition());
        ExpectKw("then");
        sql += " THEN " + Value().sql;
    }
    if (AcceptKw("else"))
        sql += " ELSE " + Value().sql;
    ExpectKw("end");
    return {sql + " END", false};
}

// The type of CAST and CONVERT: a name with an optional (n[, m]).
std::string Translator::TypeName()
{
    const Token& t = Next();
    if (t.kind != TokenKind::Word && t.kind != TokenKind::QuotedName)
        Syntax(t, "a data type");
    std::string type = Lower(t.text);
    if (AcceptPunct("(")) {
        std::string args;
        do {
            const Token& n = Next();
            if (!IsInteger(n) && !IsKw(n, "max"))
                Syntax(n, "a length");
            args += (args.empty() ? "" : ",") + Lower(n.text);
        } while (AcceptPunct(","));
        ExpectPunct(")");
        type += "(" + args + ")";
    }
    return type;
}

bool Translator::IsFloatType(const std::string& type)
{
    if (type == "float" || type == "float(53)")
        return true;
    // float(25) to float(53) are all 8-byte floats
    if (type.rfind("float(", 0) == 0) {
        int n = std::atoi(type.c_str() + 6);
        return n >= 25 && n <= 53;
    }
    return false;
}

Expr Translator::Cast()
{
    Depth depth(*this, Peek());
    const Token& castToken = Next();
    ExpectPunct("(");
    std::string value = Value().sql;
    ExpectKw("as");
    const Token& typeToken = Peek();
    std::string type = TypeName();
    ExpectPunct(")");
    if (IsFloatType(type))
        return {"kyv_to_float(" + value + ")", false};
    if (type == "datetime")
        return {"kyv_to_datetime(" + value + ")", false};
    (void)castToken;
    Unsupported(typeToken, "CAST to " + type);
}

Expr Translator::Convert()
{
    Depth depth(*this, Peek());
    const Token& convertToken = Next();
    ExpectPunct("(");
    const Token& typeToken = Peek();
    std::string type = TypeName();
    if (type != "datetime")
        Unsupported(typeToken, "CONVERT to " + type);
    ExpectPunct(",");
    std::string value = Value().sql;
    if (!AcceptPunct(","))
        Unsupported(convertToken, "CONVERT to datetime without a style (depends on the server's language)");
    const Token& style = Next();
    static const std::set<std::string> styles = {"20", "21", "120", "121", "126"};
    if (!IsInteger(style) || !styles.count(style.text))
        Unsupported(style, "CONVERT style " + Describe(style));
    ExpectPunct(")");
    return {"kyv_convert_datetime(" + value + ", " + style.text + ")", false};
}

Expr Translator::Function()
{
    Depth depth(*this, Peek());
    const Token& nameToken = Next();
    std::string name = Lower(nameToken.text);
    Next();  // (
    struct Known {
        const char* sqlite;
        int minArgs;
        int maxArgs;  // -1: any
        bool aggregate;
    };
    static const std::vector<std::pair<std::string, Known>> known = {
        {"isnull", {"ifnull", 2, 2, false}},   {"coalesce", {"coalesce", 2, -1, false}},
        {"nullif", {"nullif", 2, 2, false}},   {"getdate", {"kyv_getdate", 0, 0, false}},
        {"replace", {"kyv_replace", 3, 3, false}}, {"abs", {"abs", 1, 1, false}},
        {"ltrim", {"ltrim", 1, 1, false}},     {"rtrim", {"rtrim", 1, 1, false}},
        {"sum", {"sum", 1, 1, true}},          {"count", {"count", 1, 1, true}},
        {"min", {"min", 1, 1, true}},          {"max", {"max", 1, 1, true}}};
    auto it = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == name; });
    if (it == known.end())
        Unsupported(nameToken, "function " + nameToken.text);
    const Known& fn = it->second;

    std::string sql = std::string(fn.sqlite) + "(";
    int count = 0;
    if (fn.aggregate && name == "count" && AtPunct("*")) {
        Next();
        sql += "*";
        count = 1;
    } else if (!AtPunct(")")) {
        if (fn.aggregate && AcceptKw("distinct"))
            sql += "DISTINCT ";
        else if (fn.aggregate)
            AcceptKw("all");
        std::vector<std::string> args;
        do {
            args.push_back(Value().sql);
        } while (AcceptPunct(","));
        count = static_cast<int>(args.size());
        sql += Join(args, ", ");
    }
    ExpectPunct(")");
    if (count < fn.minArgs || (fn.maxArgs >= 0 && count > fn.maxArgs))
        Unsupported(nameToken, nameToken.text + " with " + std::to_string(count) + " argument(s)");
    if (fn.aggregate && AtKw("over"))
        Unsupported(Peek(), "OVER (window function)");
    return {sql + ")", false};
}

}  // namespace ado::tsql::detail
