#include "filter_sort.h"

#include <cmath>

#include "ado/errors.h"
#include "ado/sqlite_ext.h"
#include "vcl/collation.h"

namespace ado::detail {
namespace {

[[noreturn]] void BadFilter(const String& text, const String& why)
{
    throw EADOError("Filter '" + text + "' cannot be applied: " + why);
}

bool IsTextField(const TField& f)
{
    switch (f.DataType()) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
    case ftFixedChar:
    case ftGuid: return true;
    default: return false;
    }
}

bool IsDateField(const TField& f) { return f.DataType() == ftDate || f.DataType() == ftTime || f.DataType() == ftDateTime; }

int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// ---- tokens ----

struct Token {
    enum Kind { Name, Text, Number, Op, Open, Close, And, Or, Like, Not, Null, Is, End } kind = End;
    String text;
};

class Lexer {
public:
    explicit Lexer(const String& s) : s_(s) {}

    Token Next()
    {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])))
            ++i_;
        Token t;
        if (i_ >= s_.size())
            return t;
        char c = s_[i_];
        if (c == '(' || c == ')') {
            t.kind = c == '(' ? Token::Open : Token::Close;
            ++i_;
            return t;
        }
        if (c == '\'' || c == '#') {
            char close = c;
            ++i_;
            String value;
            for (;;) {
                if (i_ >= s_.size())
                    BadFilter(s_, "a quoted text is not closed");
                if (s_[i_] == close) {
                    if (close == '\'' && i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
                        value += '\'';
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                value += s_[i_++];
            }
            t.kind = Token::Text;
            t.text = value;
            return t;
        }
        if (c == '[') {
            std::size_t end = s_.find(']', i_);
            if (end == String::npos)
                BadFilter(s_, "a bracketed name is not closed");
            t.kind = Token::Name;
            t.text = s_.substr(i_ + 1, end - i_ - 1);
            i_ = end + 1;
            return t;
        }
        if (c == '=' || c == '<' || c == '>') {
            t.kind = Token::Op;
            t.text = c;
            ++i_;
            if (i_ < s_.size() && ((c == '<' && (s_[i_] == '>' || s_[i_] == '=')) || (c == '>' && s_[i_] == '='))) {
                t.text += s_[i_];
                ++i_;
            }
            return t;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || ((c == '-' || c == '+' || c == '.') && i_ + 1 < s_.size() &&
                                                            std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
            std::size_t start = i_++;
            while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' ||
                                      s_[i_] == 'e' || s_[i_] == 'E'))
                ++i_;
            t.kind = Token::Number;
            t.text = s_.substr(start, i_ - start);
            return t;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
            std::size_t start = i_;
            while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' ||
                                      static_cast<unsigned char>(s_[i_]) >= 0x80))
                ++i_;
            t.text = s_.substr(start, i_ - start);
            String up = UpperCase(t.text);
            t.kind = up == "AND" ? Token::And
                     : up == "OR" ? Token::Or
                     : up == "LIKE" ? Token::Like
                     : up == "NOT" ? Token::Not
                     : up == "NULL" ? Token::Null
                     : up == "IS" ? Token::Is
                     : Token::Name;
            return t;
        }
        BadFilter(s_, "unexpected character '" + String(1, c) + "'");
    }

private:
    const String& s_;
    std::size_t i_ = 0;
};

// ---- expressions ----

class Binary : public FilterExpression {
public:
    Binary(bool isAnd, std::shared_ptr<FilterExpression> a, std::shared_ptr<FilterExpression> b)
        : and_(isAnd), a_(std::move(a)), b_(std::move(b))
    {
    }
    bool Matches(const TDataSet& ds) const override
    {
        return and_ ? (a_->Matches(ds) && b_->Matches(ds)) : (a_->Matches(ds) || b_->Matches(ds));
    }
    void CheckFields(const TDataSet& ds) const override
    {
        a_->CheckFields(ds);
        b_->CheckFields(ds);
    }

private:
    bool and_;
    std::shared_ptr<FilterExpression> a_, b_;
};

class Comparison : public FilterExpression {
public:
    Comparison(String field, String op, Variant literal, bool like, bool negate)
        : field_(std::move(field)), op_(std::move(op)), literal_(std::move(literal)), like_(like), negate_(negate)
    {
    }
    bool Matches(const TDataSet& ds) const override
    {
        const TField& f = *ds.FieldByName(field_);
        bool r = Evaluate(f);
        return negate_ ? !r : r;
    }
    void CheckFields(const TDataSet& ds) const override
    {
        if (!ds.FindField(field_))
            throw EADOError("Filter names the field '" + field_ + "', which the data set has not");
    }

private:
    bool Evaluate(const TField& f) const
    {
        if (like_) {
            if (f.IsNull())
                return false;
            // ADO's wildcards: "%" or "*" at the pattern's ends.
            String pattern = StringReplace(literal_.AsString(), "*", "%", rfReplaceAll);
            return LikePL(f.AsString(), pattern);
        }
        if (literal_.IsNull()) {
            bool isNull = f.IsNull();
            return op_ == "=" ? isNull : op_ == "<>" ? !isNull : false;
        }
        if (f.IsNull())
            return op_ == "<>";
        int c = CompareFieldWith(f, literal_);
        if (op_ == "=")
            return c == 0;
        if (op_ == "<>")
            return c != 0;
        if (op_ == "<")
            return c < 0;
        if (op_ == ">")
            return c > 0;
        if (op_ == "<=")
            return c <= 0;
        return c >= 0;
    }

    String field_;
    String op_;
    Variant literal_;
    bool like_;
    bool negate_;
};

class Parser {
public:
    explicit Parser(const String& text) : text_(text), lexer_(text) { Advance(); }

    std::shared_ptr<FilterExpression> Parse()
    {
        auto e = ParseOr();
        if (token_.kind != Token::End)
            BadFilter(text_, "unexpected '" + token_.text + "'");
        return e;
    }

private:
    void Advance() { token_ = lexer_.Next(); }

    std::shared_ptr<FilterExpression> ParseOr()
    {
        auto left = ParseAnd();
        while (token_.kind == Token::Or) {
            Advance();
            left = std::make_shared<Binary>(false, left, ParseAnd());
        }
        return left;
    }

    std::shared_ptr<FilterExpression> ParseAnd()
    {
        auto left = ParseFactor();
        while (token_.kind == Token::And) {
            Advance();
            left = std::make_shared<Binary>(true, left, ParseFactor());
        }
        return left;
    }

    std::shared_ptr<FilterExpression> ParseFactor()
    {
        if (token_.kind == Token::Open) {
            Advance();
            auto e = ParseOr();
            if (token_.kind != Token::Close)
                BadFilter(text_, "a parenthesis is not closed");
            Advance();
            return e;
        }
        if (token_.kind != Token::Name)
            BadFilter(text_, "a field name is expected");
        String field = token_.text;
        Advance();
        bool negate = false;
        if (token_.kind == Token::Not) {
            negate = true;
            Advance();
            if (token_.kind != Token::Like)
                BadFilter(text_, "\"not\" stands only before \"like\"");
        }
        if (token_.kind == Token::Like) {
            Advance();
            if (token_.kind != Token::Text)
                BadFilter(text_, "\"like\" needs a quoted pattern");
            Variant pattern(token_.text);
            Advance();
            return std::make_shared<Comparison>(field, "like", pattern, true, negate);
        }
        if (token_.kind == Token::Is) {
            Advance();
            bool isNot = false;
            if (token_.kind == Token::Not) {
                isNot = true;
                Advance();
            }
            if (token_.kind != Token::Null)
                BadFilter(text_, "\"is\" needs \"null\"");
            Advance();
            return std::make_shared<Comparison>(field, isNot ? "<>" : "=", Variant::Null(), false, false);
        }
        if (token_.kind != Token::Op)
            BadFilter(text_, "a comparison is expected after '" + field + "'");
        String op = token_.text;
        Advance();
        Variant literal;
        switch (token_.kind) {
        case Token::Text: literal = Variant(token_.text); break;
        case Token::Null: literal = Variant::Null(); break;
        case Token::Number: {
            std::int64_t i;
            double d;
            if (TryStrToInt64(token_.text, i))
                literal = Variant(static_cast<long long>(i));
            else if (TryStrToFloat(StringReplace(token_.text, ".", String(1, static_cast<char>(FormatSettings().DecimalSeparator)), 0), d))
                literal = Variant(d);
            else
                BadFilter(text_, "'" + token_.text + "' is not a number");
            break;
        }
        default: BadFilter(text_, "a value is expected after '" + op + "'");
        }
        Advance();
        return std::make_shared<Comparison>(field, op, literal, false, false);
    }

    const String& text_;
    Lexer lexer_;
    Token token_;
};

}  // namespace

std::shared_ptr<FilterExpression> ParseFilter(const String& text) { return Parser(text).Parse(); }

std::vector<SortKey> ParseSort(const String& text)
{
    std::vector<SortKey> keys;
    TStringList parts;
    parts.Delimiter = u',';
    parts.StrictDelimiter = true;
    parts.SetDelimitedText(text);
    for (int i = 0; i < parts.Count(); ++i) {
        String part = Trim(parts[i]);
        if (part.empty()) {
            if (parts.Count() == 1)
                break;
            throw EADOError("Sort order '" + text + "' cannot be applied");
        }
        TStringList words;
        words.Delimiter = u' ';
        words.SetDelimitedText(part);
        SortKey key;
        key.field = words[0];
        if (key.field.size() >= 2 && key.field.front() == '[' && key.field.back() == ']')
            key.field = key.field.substr(1, key.field.size() - 2);
        if (words.Count() > 2)
            throw EADOError("Sort order '" + text + "' cannot be applied");
        if (words.Count() == 2) {
            if (SameText(words[1], "DESC"))
                key.descending = true;
            else if (!SameText(words[1], "ASC"))
                throw EADOError("Sort order '" + text + "' cannot be applied");
        }
        keys.push_back(key);
    }
    return keys;
}

int CompareValues(const TField& field, const Variant& a, const Variant& b)
{
    bool an = a.IsNull() || a.IsEmpty(), bn = b.IsNull() || b.IsEmpty();
    if (an || bn)
        return an == bn ? 0 : an ? -1 : 1;
    if (IsTextField(field))
        return vcl::CollateCompare(a.AsString(), b.AsString(), true);
    if (field.DataType() == ftBoolean)
        return (a.AsBoolean() ? 1 : 0) - (b.AsBoolean() ? 1 : 0);
    try {
        return Sign(a.AsDouble() - b.AsDouble());
    } catch (const EVariantError&) {
        return vcl::CollateCompare(a.AsString(), b.AsString(), true);
    }
}

int CompareFieldWith(const TField& field, const Variant& literal)
{
    if (IsTextField(field))
        return vcl::CollateCompare(field.AsString(), literal.AsString(), true);
    if (IsDateField(field)) {
        TDateTime d = literal.IsText() ? StrToDateTime(literal.AsString()) : literal.AsDateTime();
        return Sign(field.AsDateTime().Val() - d.Val());
    }
    if (field.DataType() == ftBoolean)
        return (field.AsBoolean() ? 1 : 0) - (literal.AsBoolean() ? 1 : 0);
    try {
        return Sign(field.AsFloat() - literal.AsDouble());
    } catch (const EVariantError&) {
        return vcl::CollateCompare(field.AsString(), literal.AsString(), true);
    }
}

}  // namespace ado::detail
