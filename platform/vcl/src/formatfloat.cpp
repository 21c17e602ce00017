#include "vcl/formatfloat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Token {
    enum Kind { Zero, Hash, Literal } kind = Literal;
    String text;
    bool Placeholder() const { return kind != Literal; }
};

// One section of a format, split at the decimal point and at the exponent.
struct Section {
    std::vector<Token> intPart;
    std::vector<Token> fracPart;
    std::vector<Token> afterExponent;
    bool thousands = false;
    bool scientific = false;
    bool exponentPlus = false;
    char exponentChar = 'E';
    int exponentDigits = 0;
    bool empty = true;
};

std::vector<String> SplitSections(const String& format)
{
    std::vector<String> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            if (sections.size() == 3)
                break;
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

Section Parse(const String& text)
{
    Section s;
    s.empty = text.empty();
    enum { Int, Frac, Exp } phase = Int;
    auto target = [&]() -> std::vector<Token>& {
        return phase == Int ? s.intPart : phase == Frac ? s.fracPart : s.afterExponent;
    };
    auto literal = [&](const String& t) {
        auto& v = target();
        if (!v.empty() && v.back().kind == Token::Literal)
            v.back().text += t;
        else
            v.push_back({Token::Literal, t});
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            std::size_t end = text.find(c, i + 1);
            if (end == String::npos)
                end = text.size();
            literal(text.substr(i + 1, end - i - 1));
            i = end;
        } else if ((c == 'E' || c == 'e') && phase != Exp && i + 1 < text.size() &&
                   (text[i + 1] == '+' || text[i + 1] == '-')) {
            s.scientific = true;
            s.exponentChar = c;
            s.exponentPlus = text[i + 1] == '+';
            i += 2;
            while (i < text.size() && text[i] == '0') {
                ++s.exponentDigits;
                ++i;
            }
            s.exponentDigits = std::min(s.exponentDigits, 4);
            --i;
            phase = Exp;
        } else if ((c == '0' || c == '#') && phase != Exp) {
            target().push_back({c == '0' ? Token::Zero : Token::Hash, String()});
        } else if (c == '.' && phase != Exp) {
            // Only the first point places the separator; later ones are dropped.
            phase = Frac;
        } else if (c == ',' && phase != Exp) {
            s.thousands = true;
        } else {
            literal(String(1, c));
        }
    }
    return s;
}

int CountPlaceholders(const std::vector<Token>& tokens)
{
    int n = 0;
    for (const Token& t : tokens)
        n += t.Placeholder() ? 1 : 0;
    return n;
}

// Digits of a non-negative value with `decimals` digits after the point, rounded half away from
// zero on its 15 significant digits: `intDigits` without leading zeros, `fracDigits` of exactly
// `decimals` digits.
void Digits(double v, int decimals, String& intDigits, String& fracDigits)
{
    intDigits.clear();
    fracDigits.assign(static_cast<std::size_t>(std::max(decimals, 0)), '0');
    if (v == 0)
        return;
    char buf[64];
    if (v >= 1e15) {
        // Past 15 digits a double has no decimal fraction worth rounding; write it exactly.
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        String s = buf;
        std::size_t dot = s.find('.');
        intDigits = dot == String::npos ? s : s.substr(0, dot);
        if (dot != String::npos)
            fracDigits = s.substr(dot + 1);
        return;
    }
    std::snprintf(buf, sizeof buf, "%.14e", v);
    String digits;
    digits += buf[0];
    digits += String(buf + 2, 14);
    int pointPos = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    int keep = pointPos + decimals;
    if (keep < 0)
        return;
    if (keep < static_cast<int>(digits.size())) {
        bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
                digits[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits[static_cast<std::size_t>(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    } else {
        digits.append(static_cast<std::size_t>(keep) - digits.size(), '0');
    }
    if (pointPos > 0) {
        intDigits = digits.substr(0, static_cast<std::size_t>(pointPos));
        fracDigits = digits.substr(static_cast<std::size_t>(pointPos));
    } else {
        fracDigits = String(static_cast<std::size_t>(-pointPos), '0') + digits;
    }
    std::size_t nz = intDigits.find_first_not_of('0');
    intDigits = nz == String::npos ? String() : intDigits.substr(nz);
}

// Significant digits for scientific notation: `count` digits of the value's mantissa, rounded
// half away from zero, and the exponent of the first of them.
void Mantissa(double v, int count, String& digits, int& exponent)
{
    digits.assign(static_cast<std::size_t>(count), '0');
    exponent = 0;
    if (v == 0)
        return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", v);
    String d;
    d += buf[0];
    d += String(buf + 2, 14);
    exponent = std::atoi(std::strchr(buf, 'e') + 1);
    if (count < static_cast<int>(d.size())) {
        bool up = d[static_cast<std::size_t>(count)] >= '5';
        d.resize(static_cast<std::size_t>(count));
        if (up) {
            int i = count - 1;
            while (i >= 0 && d[static_cast<std::size_t>(i)] == '9')
                d[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) {
                ++d[static_cast<std::size_t>(i)];
            } else {
                d.insert(d.begin(), '1');
                d.pop_back();
                ++exponent;
            }
        }
    } else {
        d.append(static_cast<std::size_t>(count) - d.size(), '0');
    }
    digits = d;
}

// Writes the integer digits into the integer part's placeholders from the right; the leftmost
// placeholder takes every digit left over.
String IntegerText(const Section& s, const String& digits, const TFormatSettings& fs)
{
    std::vector<String> pieces;  // right to left
    int digitCount = 0;
    std::size_t left = digits.size();
    auto emit = [&]() {
        if (s.thousands && digitCount > 0 && digitCount % 3 == 0)
            pieces.push_back(fs.ThousandSeparator);
        pieces.push_back(String(1, digits[--left]));
        ++digitCount;
    };
    int firstPlaceholder = -1;
    for (std::size_t i = 0; i < s.intPart.size(); ++i)
        if (s.intPart[i].Placeholder()) {
            firstPlaceholder = static_cast<int>(i);
            break;
        }
    // Without integer placeholders the digits stand before the point, when the section writes
    // digits at all.
    if (firstPlaceholder < 0 && CountPlaceholders(s.fracPart) > 0)
        while (left > 0)
            emit();
    for (int i = static_cast<int>(s.intPart.size()) - 1; i >= 0; --i) {
        const Token& t = s.intPart[static_cast<std::size_t>(i)];
        if (!t.Placeholder()) {
            pieces.push_back(t.text);
            continue;
        }
        if (left > 0)
            emit();
        if (i == firstPlaceholder)
            while (left > 0)
                emit();
    }
    String out;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        out += *it;
    return out;
}

String FractionText(const Section& s, const String& digits, const TFormatSettings& fs)
{
    if (s.fracPart.empty())
        return String();
    String out;
    if (!digits.empty())
        out += Narrow(std::u16string(1, fs.DecimalSeparator));
    std::size_t next = 0;
    for (const Token& t : s.fracPart) {
        if (!t.Placeholder())
            out += t.text;
        else if (next < digits.size())
            out += digits[next++];
    }
    return out;
}

// Formats a non-negative value with one section; `isZero` tells whether it rounded to zero.
String FormatSection(const Section& s, double v, const TFormatSettings& fs, bool& isZero)
{
    int maxDec = CountPlaceholders(s.fracPart);
    int minDec = 0;
    {
        int k = 0;
        for (const Token& t : s.fracPart) {
            if (!t.Placeholder())
                continue;
            ++k;
            if (t.kind == Token::Zero)
                minDec = k;
        }
    }
    int minInt = 0;
    {
        bool seenZero = false;
        for (const Token& t : s.intPart) {
            if (t.kind == Token::Zero)
                seenZero = true;
            if (seenZero && t.Placeholder())
                ++minInt;
        }
    }
    String intDigits, fracDigits, exponentText;
    if (s.scientific) {
        int intCount = std::max(CountPlaceholders(s.intPart), 1);
        String mantissa;
        int exponent = 0;
        Mantissa(v, intCount + maxDec, mantissa, exponent);
        isZero = mantissa.find_first_not_of('0') == String::npos;
        intDigits = mantissa.substr(0, static_cast<std::size_t>(intCount));
        fracDigits = mantissa.substr(static_cast<std::size_t>(intCount));
        exponent -= intCount - 1;
        if (isZero)
            exponent = 0;
        std::size_t nz = intDigits.find_first_not_of('0');
        intDigits = nz == String::npos ? String() : intDigits.substr(nz);
        String e = std::to_string(std::abs(exponent));
        if (static_cast<int>(e.size()) < s.exponentDigits)
            e.insert(0, static_cast<std::size_t>(s.exponentDigits) - e.size(), '0');
        exponentText = String(1, s.exponentChar) + (exponent < 0 ? "-" : s.exponentPlus ? "+" : "") + e;
    } else {
        Digits(v, maxDec, intDigits, fracDigits);
        isZero = intDigits.empty() && fracDigits.find_first_not_of('0') == String::npos;
    }
    if (static_cast<int>(intDigits.size()) < minInt)
        intDigits.insert(0, static_cast<std::size_t>(minInt) - intDigits.size(), '0');
    while (static_cast<int>(fracDigits.size()) > minDec && fracDigits.back() == '0')
        fracDigits.pop_back();
    String out = IntegerText(s, intDigits, fs) + FractionText(s, fracDigits, fs) + exponentText;
    for (const Token& t : s.afterExponent)
        out += t.text;
    return out;
}

}  // namespace

String FormatFloat(const String& format, double value, const TFormatSettings& settings)
{
    if (format.empty() || std::isnan(value) || std::isinf(value))
        return FloatToStr(value, settings);
    std::vector<String> texts = SplitSections(format);
    std::vector<Section> sections;
    for (const String& t : texts)
        sections.push_back(Parse(t));
    bool negative = value < 0;
    const Section* s = &sections[0];
    bool minus = false;
    if (negative) {
        if (sections.size() >= 2 && !sections[1].empty)
            s = &sections[1];
        else
            minus = true;
    }
    if (s->empty)
        return FloatToStr(value, settings);
    bool isZero = false;
    String text = FormatSection(*s, std::fabs(value), settings, isZero);
    if (isZero) {
        if (sections.size() >= 3 && !sections[2].empty)
            return FormatSection(sections[2], 0, settings, isZero);
        if (s != &sections[0])
            return FormatSection(sections[0], 0, settings, isZero);
        minus = false;
    }
    return minus ? "-" + text : text;
}

String FormatFloat(const String& format, double value) { return FormatFloat(format, value, FormatSettings()); }
