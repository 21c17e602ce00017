// The T-SQL tokenizer, shared by the translator's source files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ado::tsql::detail {

enum class TokenKind {
    End,
    Word,        // keyword or bare identifier, as written
    QuotedName,  // [name] or "name": the name itself
    Number,      // as written
    String,      // '...' or N'...': the value, quotes undoubled
    Parameter,   // ":name" or "?", as written
    Punct,       // operator or punctuation
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::size_t offset = 0;
};

// Reads `sql` a token at a time, so that the first problem in the text is the one reported.
// Comments and blanks are dropped. A number ends where a letter follows it ("5AND" is 5 and
// AND), as T-SQL's lexer reads it. Raises TranslateError.
class Lexer {
public:
    explicit Lexer(std::string_view sql) : sql_(sql) {}
    // The next token; End at the end, every time after.
    Token Next();

private:
    char At(std::size_t i) const { return i < sql_.size() ? sql_[i] : '\0'; }
    void SkipBlanksAndComments();
    void SkipBlockComment();
    std::string WordAt(std::size_t start) const;
    Token StringLiteral(std::size_t start);
    Token Quoted(std::size_t start, char close, const char* what);
    Token NumberLiteral(std::size_t start);
    Token Operator(std::size_t start);

    std::string_view sql_;
    std::size_t pos_ = 0;
};

// All tokens of `sql`, ended by one End token.
std::vector<Token> Tokenize(std::string_view sql);

// Raises TranslateError for `construct` at `offset` of `sql`, with `what` as the message's lead.
[[noreturn]] void Fail(std::string_view sql, std::size_t offset, const std::string& construct,
                       const std::string& what);

}  // namespace ado::tsql::detail
