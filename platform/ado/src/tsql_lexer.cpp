#include "tsql_lexer.h"

#include "ado/tsql.h"

namespace ado::tsql {

TranslateError::TranslateError(String message, String construct, std::size_t offset, int line, int column)
    : Exception(std::move(message)), construct_(std::move(construct)), offset_(offset), line_(line), column_(column)
{
}

namespace detail {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes of UTF-8 sequences count as letters: T-SQL names may hold any Unicode letter.
bool IsNameStart(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || u >= 0x80;
}

bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c) || c == '@' || c == '#' || c == '$'; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Control characters other than blanks are refused everywhere, string literals included: they
// have no place in the module's texts, and the translator marks parameters with two of them.
bool IsForbiddenControl(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && !IsBlank(c)) || u == 0x7f;
}

Token Make(TokenKind kind, std::string text, std::size_t offset)
{
    Token t;
    t.kind = kind;
    t.text = std::move(text);
    t.offset = offset;
    return t;
}

}  // namespace

void Lexer::SkipBlanksAndComments()
{
    while (pos_ < sql_.size()) {
        char c = sql_[pos_];
        if (IsBlank(c)) {
            ++pos_;
        } else if (c == '-' && At(pos_ + 1) == '-') {
            while (pos_ < sql_.size() && sql_[pos_] != '\n') {
                if (IsForbiddenControl(sql_[pos_]))
                    Fail(sql_, pos_, "control character", "Character not allowed in T-SQL text");
                ++pos_;
            }
        } else if (c == '/' && At(pos_ + 1) == '*') {
            SkipBlockComment();
        } else {
            return;
        }
    }
}

// T-SQL block comments nest.
void Lexer::SkipBlockComment()
{
    std::size_t start = pos_;
    int depth = 0;
    while (pos_ < sql_.size()) {
        if (sql_[pos_] == '/' && At(pos_ + 1) == '*') {
            ++depth;
            pos_ += 2;
        } else if (sql_[pos_] == '*' && At(pos_ + 1) == '/') {
            --depth;
            pos_ += 2;
            if (depth == 0)
                return;
        } else {
            if (IsForbiddenControl(sql_[pos_]))
                Fail(sql_, pos_, "control character", "Character not allowed in T-SQL text");
            ++pos_;
        }
    }
    Fail(sql_, start, "/*", "Missing end comment mark \"*/\"");
}

Token Lexer::Next()
{
    SkipBlanksAndComments();
    if (pos_ >= sql_.size())
        return Make(TokenKind::End, "", sql_.size());
    std::size_t start = pos_;
    char c = sql_[pos_];
    if (IsForbiddenControl(c))
        Fail(sql_, pos_, "control character", "Character not allowed in T-SQL text");
    if ((c == 'N' || c == 'n') && At(pos_ + 1) == '\'') {
        ++pos_;
        return StringLiteral(start);
    }
    if (c == '\'')
        return StringLiteral(start);
    if (c == '[')
        return Quoted(start, ']', "bracketed name");
    if (c == '"')
        return Quoted(start, '"', "quoted name");
    if (IsDigit(c) || (c == '.' && IsDigit(At(pos_ + 1))))
        return NumberLiteral(start);
    if (IsNameStart(c)) {
        while (pos_ < sql_.size() && IsNamePart(sql_[pos_]))
            ++pos_;
        return Make(TokenKind::Word, std::string(sql_.substr(start, pos_ - start)), start);
    }
    if (c == ':') {
        ++pos_;
        while (pos_ < sql_.size() && (IsNameStart(sql_[pos_]) || IsDigit(sql_[pos_])))
            ++pos_;
        if (pos_ == start + 1)
            Fail(sql_, start, ":", "A lone \":\" (label or empty parameter name) is not supported");
        return Make(TokenKind::Parameter, std::string(sql_.substr(start, pos_ - start)), start);
    }
    if (c == '?') {
        ++pos_;
        return Make(TokenKind::Parameter, "?", start);
    }
    if (c == '@')
        Fail(sql_, start, WordAt(start), "T-SQL variables are not supported");
    if (c == '#')
        Fail(sql_, start, WordAt(start), "Temporary tables are not supported");
    return Operator(start);
}

// The word-like run at `start`, for naming a refused construct.
std::string Lexer::WordAt(std::size_t start) const
{
    std::size_t end = start + 1;
    while (end < sql_.size() && IsNamePart(sql_[end]))
        ++end;
    return std::string(sql_.substr(start, end - start));
}

Token Lexer::StringLiteral(std::size_t start)
{
    ++pos_;  // the opening quote
    std::string value;
    while (true) {
        if (pos_ >= sql_.size())
            Fail(sql_, start, "'", "Unclosed quotation mark in a string literal");
        char c = sql_[pos_];
        if (IsForbiddenControl(c))
            Fail(sql_, pos_, "control character", "Character not allowed in T-SQL text");
        if (c == '\'') {
            if (At(pos_ + 1) == '\'') {
                value += '\'';
                pos_ += 2;
                continue;
            }
            ++pos_;
            return Make(TokenKind::String, std::move(value), start);
        }
        value += c;
        ++pos_;
    }
}

Token Lexer::Quoted(std::size_t start, char close, const char* what)
{
    ++pos_;
    std::string name;
    while (true) {
        if (pos_ >= sql_.size())
            Fail(sql_, start, std::string(1, sql_[start]), std::string("Unclosed ") + what);
        char c = sql_[pos_];
        if (IsForbiddenControl(c))
            Fail(sql_, pos_, "control character", "Character not allowed in T-SQL text");
        if (c == close) {
            if (At(pos_ + 1) == close) {
                name += close;
                pos_ += 2;
                continue;
            }
            ++pos_;
            break;
        }
        name += c;
        ++pos_;
    }
    if (name.empty())
        Fail(sql_, start, std::string(sql_.substr(start, pos_ - start)), std::string("Empty ") + what);
    return Make(TokenKind::QuotedName, std::move(name), start);
}

// digits [. digits] [e [+-] digits]. The exponent needs a digit, so "5else" is 5 and else.
// Whatever follows is the next token: T-SQL reads "5AND" as 5 and AND.
Token Lexer::NumberLiteral(std::size_t start)
{
    if (sql_[pos_] == '0' && (At(pos_ + 1) == 'x' || At(pos_ + 1) == 'X'))
        Fail(sql_, start, WordAt(start), "Binary literals are not supported");
    while (IsDigit(At(pos_)))
        ++pos_;
    if (At(pos_) == '.') {
        ++pos_;
        while (IsDigit(At(pos_)))
            ++pos_;
    }
    if (At(pos_) == 'e' || At(pos_) == 'E') {
        std::size_t p = pos_ + 1;
        if (At(p) == '+' || At(p) == '-')
            ++p;
        if (IsDigit(At(p))) {
            pos_ = p;
            while (IsDigit(At(pos_)))
                ++pos_;
        }
    }
    return Make(TokenKind::Number, std::string(sql_.substr(start, pos_ - start)), start);
}

Token Lexer::Operator(std::size_t start)
{
    static const char* const two[] = {"<>", "!=", "<=", ">=", "!<", "!>"};
    for (const char* op : two) {
        if (sql_[pos_] == op[0] && At(pos_ + 1) == op[1]) {
            pos_ += 2;
            return Make(TokenKind::Punct, op, start);
        }
    }
    static const std::string_view one = "(),.;+-*/%=<>&|^~";
    char c = sql_[pos_];
    if (one.find(c) == std::string_view::npos) {
        // Name the whole character, not one byte of it.
        std::size_t len = 1;
        while (start + len < sql_.size() && (static_cast<unsigned char>(sql_[start + len]) & 0xC0) == 0x80)
            ++len;
        Fail(sql_, start, std::string(sql_.substr(start, len)), "Unexpected character");
    }
    ++pos_;
    return Make(TokenKind::Punct, std::string(1, c), start);
}

std::vector<Token> Tokenize(std::string_view sql)
{
    Lexer lexer(sql);
    std::vector<Token> out;
    do {
        out.push_back(lexer.Next());
    } while (out.back().kind != TokenKind::End);
    return out;
}

void Fail(std::string_view sql, std::size_t offset, const std::string& construct, const std::string& what)
{
    if (offset > sql.size())
        offset = sql.size();
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(sql[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;  // characters, not bytes
        }
    }
    std::string message = what + ": \"" + construct + "\" at line " + std::to_string(line) + ", column " +
                          std::to_string(column);
    throw TranslateError(message, construct, offset, line, column);
}

}  // namespace detail
}  // namespace ado::tsql
