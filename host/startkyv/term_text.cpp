/*
 * Decodes UTF-8 one character at a time and adds up the terminal columns each takes, so text can
 * be cut, padded and wrapped by what shows on screen, not by bytes. Every public function goes
 * through the decoder, which moves past at least one byte on each call, so malformed input cannot
 * stall a loop. Fitting and wrapping first replace control characters and bad bytes and measure
 * only the result.
 */
#include "term_text.h"

#include <cstdint>

namespace host::term {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the character at `pos`, moving `pos` past it; kInvalid (one byte used) for a byte
// that does not start a well-formed sequence.
char32_t Decode(const String& s, std::size_t& pos)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b = byte(pos);
    // The high bits of the first byte give the length: 0xC5 >> 5 is 6, so two bytes. A
    // continuation byte such as 0x85 matches no case and gives 0.
    int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || pos + length > s.size()) {
        ++pos;
        return kInvalid;
    }
    // The mask drops the length bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t cp = length == 1 ? b : b & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) {
            // Only the first byte is given up, so a valid character right after a broken sequence
            // is still decoded.
            ++pos;
            return kInvalid;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point allowed for each length. 0xC0 0x80 decodes to 0, below 0x80, and is
    // refused as overlong.
    static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kInvalid;
    }
    pos += static_cast<std::size_t>(length);
    return cp;
}

bool IsCombining(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200B || c == 0x200C ||
           c == 0x200D || c == 0xFEFF;
}

bool IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

int WidthOf(char32_t c)
{
    if (c == kInvalid)
        return 1;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || IsCombining(c))
        return 0;
    return IsWide(c) ? 2 : 1;
}

}  // namespace

int DisplayWidth(const String& text)
{
    int width = 0;
    for (std::size_t pos = 0; pos < text.size();)
        width += WidthOf(Decode(text, pos));
    return width;
}

String Printable(const String& text)
{
    String out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t start = pos;
        char32_t c = Decode(text, pos);
        if (c == kInvalid)
            out += '?';
        else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            out += ' ';
        else
            out.append(text, start, pos - start);
    }
    return out;
}

String Fit(const String& text, int width, Align align)
{
    if (width <= 0)
        return String();
    // The width is taken after the replacement: a tab counts no column as it stands but one as a
    // blank.
    String shown = Printable(text);
    int w = DisplayWidth(shown);
    if (w > width) {
        // Whole characters that leave one column for the mark; combining marks (no width) stay
        // with the character they follow.
        String cut;
        int used = 0;
        for (std::size_t pos = 0; pos < shown.size();) {
            std::size_t start = pos;
            int cw = WidthOf(Decode(shown, pos));
            if (used + cw > width - 1)
                break;
            cut.append(shown, start, pos - start);
            used += cw;
        }
        // A wide character may not fit the last free column, which then gets a blank: three wide
        // characters in width 4 give one character, a blank and "~".
        return cut + String(static_cast<std::size_t>(width - 1 - used), ' ') + "~";
    }
    int pad = width - w;
    switch (align) {
    case Align::Right: return String(static_cast<std::size_t>(pad), ' ') + shown;
    case Align::Center:
        // An odd blank goes to the right: a pad of 5 puts 2 before the text and 3 after it.
        return String(static_cast<std::size_t>(pad / 2), ' ') + shown + String(static_cast<std::size_t>(pad - pad / 2), ' ');
    default: return shown + String(static_cast<std::size_t>(pad), ' ');
    }
}

std::vector<String> Wrap(const std::vector<String>& items, int width, const String& firstPrefix, const String& indent,
                         const String& separator)
{
    std::vector<String> lines;
    String line = firstPrefix;
    bool empty = true;
    int lineWidth = DisplayWidth(firstPrefix);
    const int sepWidth = DisplayWidth(separator);
    for (const String& raw : items) {
        String item = Printable(raw);
        int w = DisplayWidth(item);
        if (!empty && lineWidth + sepWidth + w > width) {
            lines.push_back(line);
            line = indent;
            lineWidth = DisplayWidth(indent);
            empty = true;
        }
        if (!empty) {
            line += separator;
            lineWidth += sepWidth;
        }
        line += item;
        lineWidth += w;
        empty = false;
    }
    // An empty list still gives one line, holding just the first prefix.
    if (!empty || lines.empty())
        lines.push_back(line);
    return lines;
}

}  // namespace host::term
