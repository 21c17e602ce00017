#include "ado/sqlite_ext.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "vcl/collation.h"
#include "vcl/sysutils.h"

namespace ado {
namespace {

// ---- UTF-8 ----

std::vector<char32_t> Decode(std::string_view s)
{
    std::vector<char32_t> out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    int32_t n = static_cast<int32_t>(s.size());
    int32_t i = 0;
    while (i < n) {
        UChar32 c;
        U8_NEXT(p, i, n, c);
        out.push_back(c < 0 ? 0xFFFD : static_cast<char32_t>(c));
    }
    return out;
}

std::string Encode(char32_t c)
{
    std::string out;
    uint8_t buf[4];
    int32_t len = 0;
    UBool error = false;
    U8_APPEND(buf, len, 4, static_cast<UChar32>(c), error);
    if (error)
        return "\xEF\xBF\xBD";
    out.assign(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len));
    return out;
}

char32_t Fold(char32_t c) { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)); }

std::string_view TextOf(sqlite3_value* v)
{
    const unsigned char* t = sqlite3_value_text(v);
    int n = sqlite3_value_bytes(v);
    return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string_view();
}

// ---- the collation ----

std::string_view TrimTrailingBlanks(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

int Collate(void*, int n1, const void* p1, int n2, const void* p2)
{
    try {
        return ComparePL(std::string_view(static_cast<const char*>(p1), static_cast<std::size_t>(n1)),
                         std::string_view(static_cast<const char*>(p2), static_cast<std::size_t>(n2)));
    } catch (...) {
        return 0;  // a collation cannot fail; an exception must not cross SQLite's frames
    }
}

// ---- LIKE ----

struct PatternItem {
    enum Kind { Literal, One, Many, Set } kind = Literal;
    char32_t ch = 0;  // Literal, folded
    bool negated = false;
    std::vector<char32_t> singles;                         // Set members, folded
    std::vector<std::pair<std::string, std::string>> ranges;  // Set ranges, as UTF-8 texts
};

struct Pattern {
    std::string text;
    std::optional<char32_t> escape;
    std::vector<PatternItem> items;
    bool neverMatches = false;  // an unclosed "[" or a trailing escape, as SQL Server treats them
};

Pattern Compile(std::string_view text, std::optional<char32_t> escape)
{
    Pattern p;
    p.text = std::string(text);
    p.escape = escape;
    std::vector<char32_t> cs = Decode(text);
    for (std::size_t i = 0; i < cs.size(); ++i) {
        char32_t c = cs[i];
        PatternItem item;
        if (escape && c == *escape) {
            if (i + 1 >= cs.size()) {
                p.neverMatches = true;
                break;
            }
            item.ch = Fold(cs[++i]);
        } else if (c == U'%') {
            if (!p.items.empty() && p.items.back().kind == PatternItem::Many)
                continue;
            item.kind = PatternItem::Many;
        } else if (c == U'_') {
            item.kind = PatternItem::One;
        } else if (c == U'[') {
            item.kind = PatternItem::Set;
            std::size_t j = i + 1;
            if (j < cs.size() && cs[j] == U'^') {
                item.negated = true;
                ++j;
            }
            bool closed = false;
            bool first = true;
            while (j < cs.size()) {
                char32_t m = cs[j];
                if (m == U']' && !first) {
                    closed = true;
                    break;
                }
                first = false;
                if (j + 2 < cs.size() && cs[j + 1] == U'-' && cs[j + 2] != U']') {
                    item.ranges.emplace_back(Encode(m), Encode(cs[j + 2]));
                    j += 3;
                } else {
                    item.singles.push_back(Fold(m));
                    ++j;
                }
            }
            if (!closed) {
                p.neverMatches = true;
                break;
            }
            i = j;
        } else {
            item.ch = Fold(c);
        }
        p.items.push_back(std::move(item));
    }
    return p;
}

bool MatchesOne(const PatternItem& item, char32_t c)
{
    switch (item.kind) {
    case PatternItem::Literal:
        return Fold(c) == item.ch;
    case PatternItem::One:
        return true;
    case PatternItem::Many:
        return false;
    case PatternItem::Set: {
        char32_t f = Fold(c);
        bool in = false;
        for (char32_t s : item.singles)
            in = in || s == f;
        if (!in && !item.ranges.empty()) {
            std::string cs = Encode(c);
            for (const auto& [low, high] : item.ranges) {
                if (vcl::CollateCompare(low, cs, true) <= 0 && vcl::CollateCompare(cs, high, true) <= 0) {
                    in = true;
                    break;
                }
            }
        }
        return in != item.negated;
    }
    }
    return false;
}

// Every item but % takes one character, so backtracking to the last % is enough: O(n * m).
bool Match(const Pattern& p, std::string_view text)
{
    if (p.neverMatches)
        return false;
    std::vector<char32_t> t = Decode(text);
    const std::vector<PatternItem>& items = p.items;
    std::size_t ti = 0, pi = 0;
    std::size_t starItem = std::string::npos, starText = 0;
    while (ti < t.size()) {
        if (pi < items.size() && items[pi].kind == PatternItem::Many) {
            starItem = pi++;
            starText = ti;
        } else if (pi < items.size() && MatchesOne(items[pi], t[ti])) {
            ++pi;
            ++ti;
        } else if (starItem != std::string::npos) {
            pi = starItem + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (pi < items.size() && items[pi].kind == PatternItem::Many)
        ++pi;
    return pi == items.size();
}

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    try {
        for (int i = 0; i < argc; ++i) {
            if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
                sqlite3_result_null(ctx);
                return;
            }
        }
        std::optional<char32_t> escape;
        if (argc == 3) {
            std::vector<char32_t> e = Decode(TextOf(argv[2]));
            if (e.size() != 1) {
                sqlite3_result_error(ctx, "The escape character of LIKE must be one character.", -1);
                return;
            }
            escape = e[0];
        }
        std::string_view pattern = TextOf(argv[0]);
        std::string_view text = TextOf(argv[1]);
        auto* cached = static_cast<Pattern*>(sqlite3_get_auxdata(ctx, 0));
        std::unique_ptr<Pattern> fresh;
        if (!cached || cached->text != pattern || cached->escape != escape) {
            fresh = std::make_unique<Pattern>(Compile(pattern, escape));
            cached = fresh.get();
        }
        sqlite3_result_int(ctx, Match(*cached, text) ? 1 : 0);
        // SQLite may free it at once, so it is handed over last.
        if (fresh)
            sqlite3_set_auxdata(ctx, 0, fresh.release(), [](void* p) { delete static_cast<Pattern*>(p); });
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

// ---- T-SQL's + ----

std::string_view Trim(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// varchar to int as SQL Server converts: blanks around, a sign, digits; "" is 0.
std::optional<std::int64_t> TextToInt(std::string_view s)
{
    s = Trim(s);
    if (s.empty())
        return 0;
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    const std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) + 1;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (limit - digit) / 10)
            return std::nullopt;  // would pass the 64-bit range
        value = value * 10 + digit;
    }
    if (!negative && value > static_cast<std::uint64_t>(INT64_MAX))
        return std::nullopt;
    return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

// varchar to float: blanks around, a sign, a decimal or exponent number; "" is 0.
std::optional<double> TextToFloat(std::string_view s)
{
    s = Trim(s);
    if (s.empty())
        return 0.0;
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.'))
        return std::nullopt;  // from_chars would take "inf" and "nan"
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return negative ? -value : value;
}

bool IsNumber(int type) { return type == SQLITE_INTEGER || type == SQLITE_FLOAT; }

void ConversionError(sqlite3_context* ctx, std::string_view text, bool toInt)
{
    std::string message = toInt ? "Conversion failed when converting the varchar value '" + std::string(text) +
                                      "' to data type int."
                                : "Error converting data type varchar to float.";
    sqlite3_result_error(ctx, message.c_str(), -1);
}

// Numbers add, texts join, a text meeting a number becomes that number's type (T-SQL's type
// precedence: int and float outrank varchar), NULL gives NULL.
void PlusFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        int ta = sqlite3_value_type(argv[0]);
        int tb = sqlite3_value_type(argv[1]);
        if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
            std::string joined(TextOf(argv[0]));
            joined += TextOf(argv[1]);
            sqlite3_result_text(ctx, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
            return;
        }
        if (ta == SQLITE_BLOB && tb == SQLITE_BLOB) {
            std::string joined;
            for (int i = 0; i < 2; ++i) {
                const char* b = static_cast<const char*>(sqlite3_value_blob(argv[i]));
                if (b)
                    joined.append(b, static_cast<std::size_t>(sqlite3_value_bytes(argv[i])));
            }
            sqlite3_result_blob(ctx, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
            return;
        }
        if (ta == SQLITE_BLOB || tb == SQLITE_BLOB) {
            sqlite3_result_error(ctx, "Operand type clash: varbinary is incompatible with the other operand of +.", -1);
            return;
        }
        // Both numbers now, or one number and one text.
        bool anyFloat = ta == SQLITE_FLOAT || tb == SQLITE_FLOAT;
        if (!anyFloat) {
            std::int64_t a = 0, b = 0;
            for (int i = 0; i < 2; ++i) {
                std::int64_t& v = i == 0 ? a : b;
                if (sqlite3_value_type(argv[i]) == SQLITE_INTEGER) {
                    v = sqlite3_value_int64(argv[i]);
                } else {
                    auto n = TextToInt(TextOf(argv[i]));
                    if (!n) {
                        ConversionError(ctx, TextOf(argv[i]), true);
                        return;
                    }
                    v = *n;
                }
            }
            std::int64_t sum = 0;
            if (__builtin_add_overflow(a, b, &sum)) {
                sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type int.", -1);
                return;
            }
            sqlite3_result_int64(ctx, sum);
            return;
        }
        double a = 0, b = 0;
        for (int i = 0; i < 2; ++i) {
            double& v = i == 0 ? a : b;
            if (IsNumber(sqlite3_value_type(argv[i]))) {
                v = sqlite3_value_double(argv[i]);
            } else {
                auto n = TextToFloat(TextOf(argv[i]));
                if (!n) {
                    ConversionError(ctx, TextOf(argv[i]), false);
                    return;
                }
                v = *n;
            }
        }
        sqlite3_result_double(ctx, a + b);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

// ---- dates ----

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = static_cast<unsigned>((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

constexpr double kMinDay = -53690;   // 1753-01-01
constexpr double kEndDay = 2958464;  // 10000-01-01

class DateReader {
public:
    explicit DateReader(std::string_view s) : s_(s) {}

    bool AtEnd() const { return i_ >= s_.size(); }
    char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    bool Accept(char c)
    {
        if (Peek() != c)
            return false;
        ++i_;
        return true;
    }
    // minDigits..maxDigits digits.
    bool Digits(int minDigits, int maxDigits, int& value, int* count = nullptr)
    {
        int n = 0;
        value = 0;
        while (n < maxDigits && Peek() >= '0' && Peek() <= '9') {
            value = value * 10 + (Peek() - '0');
            ++i_;
            ++n;
        }
        if (count)
            *count = n;
        return n >= minDigits;
    }
    std::size_t Position() const { return i_; }

private:
    std::string_view s_;
    std::size_t i_ = 0;
};

enum class DateForms {
    Iso,          // yyyy-mm-dd[( |T)hh:mi[:ss[.f]]]: convert styles 20/21/120/121/126
    Unambiguous,  // yyyymmdd[ hh:mi[:ss[.f]]] or yyyy-mm-ddThh:mi[:ss[.f]]: cast, whatever the
                  // server's language (it reads yyyy-mm-dd alone as yyyy-dd-mm under Polish)
};

std::optional<double> ParseDate(std::string_view text, DateForms forms)
{
    DateReader r(Trim(text));
    int y, m, d;
    int n = 0;
    if (!r.Digits(4, 8, y, &n))
        return std::nullopt;
    bool dashed = n == 4 && r.Accept('-');
    if (dashed) {
        if (!r.Digits(1, 2, m) || !r.Accept('-') || !r.Digits(1, 2, d))
            return std::nullopt;
    } else {
        if (forms != DateForms::Unambiguous || n != 8)
            return std::nullopt;
        d = y % 100;
        m = y / 100 % 100;
        y /= 10000;
    }
    int hh = 0, mi = 0, ss = 0;
    std::int64_t nanos = 0;
    if (!r.AtEnd()) {
        bool separated = false;
        if (r.Accept('T')) {
            separated = dashed;
        } else if (r.Peek() == ' ' && (forms == DateForms::Iso || !dashed)) {
            while (r.Accept(' ')) {
            }
            separated = true;
        }
        if (!separated)
            return std::nullopt;
        if (!r.Digits(1, 2, hh) || !r.Accept(':') || !r.Digits(2, 2, mi))
            return std::nullopt;
        if (r.Accept(':')) {
            if (!r.Digits(2, 2, ss))
                return std::nullopt;
            if (r.Accept('.')) {
                int digits = 0;
                std::int64_t scale = 100000000;
                while (r.Peek() >= '0' && r.Peek() <= '9' && digits < 9) {
                    nanos += (r.Peek() - '0') * scale;
                    scale /= 10;
                    ++digits;
                    r.Accept(r.Peek());
                }
                if (digits == 0)
                    return std::nullopt;
            }
        }
        if (!r.AtEnd())
            return std::nullopt;
    } else if (dashed && forms == DateForms::Unambiguous) {
        return std::nullopt;
    }
    if (y < 1753 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysIn(y, m) || hh > 23 || mi > 59 || ss > 59)
        return std::nullopt;
    std::int64_t days = DaysFromCivil(y, m, d) - DaysFromCivil(1900, 1, 1);
    // datetime keeps 1/300 s; 23:59:59.999 rounds to the next day, as on the server.
    std::int64_t ticks = (static_cast<std::int64_t>(hh) * 3600 + mi * 60 + ss) * 300 + (nanos * 300 + 500000000) / 1000000000;
    return static_cast<double>(days) + static_cast<double>(ticks) / 25920000.0;
}

void DateResult(sqlite3_context* ctx, sqlite3_value* v, DateForms forms)
{
    int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (IsNumber(type)) {
        double day = sqlite3_value_double(v);
        if (!(day >= kMinDay && day < kEndDay)) {
            sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type datetime.", -1);
            return;
        }
        sqlite3_result_double(ctx, day);
        return;
    }
    if (type == SQLITE_TEXT) {
        if (auto day = ParseDate(TextOf(v), forms)) {
            sqlite3_result_double(ctx, *day);
            return;
        }
        sqlite3_result_error(ctx, "Conversion failed when converting date and/or time from character string.", -1);
        return;
    }
    sqlite3_result_error(ctx, "Explicit conversion from data type varbinary to datetime is not allowed.", -1);
}

void ConvertDateTimeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        int style = sqlite3_value_int(argv[1]);
        bool known = sqlite3_value_type(argv[1]) == SQLITE_INTEGER &&
                     (style == 20 || style == 21 || style == 120 || style == 121 || style == 126);
        if (!known) {
            std::string message = std::string(TextOf(argv[1])) + " is not a valid style number when converting to datetime.";
            sqlite3_result_error(ctx, message.c_str(), -1);
            return;
        }
        DateResult(ctx, argv[0], DateForms::Iso);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

void ToDateTimeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        DateResult(ctx, argv[0], DateForms::Unambiguous);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

void ToFloatFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            return;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
            return;
        case SQLITE_TEXT:
            if (auto v = TextToFloat(TextOf(argv[0]))) {
                sqlite3_result_double(ctx, *v);
                return;
            }
            ConversionError(ctx, TextOf(argv[0]), false);
            return;
        default:
            sqlite3_result_error(ctx, "Explicit conversion from data type varbinary to float is not allowed.", -1);
        }
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

void GetDateFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    try {
        sqlite3_result_double(ctx, static_cast<double>(Now()) - 2.0);
    } catch (...) {
        sqlite3_result_error(ctx, "getdate() failed.", -1);
    }
}

// ---- Replace ----

void ReplaceFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        for (int i = 0; i < 3; ++i) {
            if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
                sqlite3_result_null(ctx);
                return;
            }
        }
        std::string source(TextOf(argv[0]));
        std::string_view find = TextOf(argv[1]);
        std::string_view with = TextOf(argv[2]);
        if (find.empty()) {
            sqlite3_result_text(ctx, source.data(), static_cast<int>(source.size()), SQLITE_TRANSIENT);
            return;
        }
        // The source's characters with their byte offsets.
        std::vector<char32_t> chars;
        std::vector<std::size_t> starts;
        const auto* p = reinterpret_cast<const std::uint8_t*>(source.data());
        int32_t n = static_cast<int32_t>(source.size());
        int32_t i = 0;
        while (i < n) {
            starts.push_back(static_cast<std::size_t>(i));
            UChar32 c;
            U8_NEXT(p, i, n, c);
            chars.push_back(Fold(c < 0 ? 0xFFFD : static_cast<char32_t>(c)));
        }
        starts.push_back(source.size());
        std::vector<char32_t> needle = Decode(find);
        for (char32_t& c : needle)
            c = Fold(c);
        std::string out;
        std::size_t k = 0;
        while (k < chars.size()) {
            bool hit = k + needle.size() <= chars.size();
            for (std::size_t j = 0; hit && j < needle.size(); ++j)
                hit = chars[k + j] == needle[j];
            if (hit) {
                out += with;
                k += needle.size();
            } else {
                out.append(source, starts[k], starts[k + 1] - starts[k]);
                ++k;
            }
        }
        sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

void Check(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK)
        throw Exception(std::string("Cannot register ") + what + " with SQLite: " + sqlite3_errmsg(db));
}

}  // namespace

int ComparePL(std::string_view a, std::string_view b)
{
    // Reused buffers: the collation runs for every comparison of a sort.
    thread_local std::string left, right;
    a = TrimTrailingBlanks(a);
    b = TrimTrailingBlanks(b);
    left.assign(a.data(), a.size());
    right.assign(b.data(), b.size());
    return vcl::CollateCompare(left, right, true);
}

bool LikePL(std::string_view text, std::string_view pattern, std::optional<char32_t> escape)
{
    return Match(Compile(pattern, escape), text);
}

std::optional<double> ParseSqlDateTime(std::string_view text) { return ParseDate(text, DateForms::Iso); }

void RegisterSqliteExtensions(sqlite3* db)
{
    Check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr), "strict quoting");
    Check(db, sqlite3_create_collation_v2(db, "PL", SQLITE_UTF8, nullptr, Collate, nullptr), "collation PL");
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct Function {
        const char* name;
        int args;
        int flags;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Function functions[] = {
        {"like", 2, pure, LikeFunction},
        {"like", 3, pure, LikeFunction},
        {"kyv_plus", 2, pure, PlusFunction},
        {"kyv_getdate", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, GetDateFunction},
        {"kyv_convert_datetime", 2, pure, ConvertDateTimeFunction},
        {"kyv_to_datetime", 1, pure, ToDateTimeFunction},
        {"kyv_to_float", 1, pure, ToFloatFunction},
        {"kyv_replace", 3, pure, ReplaceFunction},
    };
    for (const Function& f : functions)
        Check(db, sqlite3_create_function_v2(db, f.name, f.args, f.flags, nullptr, f.fn, nullptr, nullptr, nullptr),
              f.name);
}

}  // namespace ado
