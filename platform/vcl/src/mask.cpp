#include "vcl/mask.h"

#include <algorithm>

namespace {
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Letters of the Latin alphabets (the program's texts are Polish and its neighbours').
bool IsLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0x00C0 && c != 0x00D7 && c != 0x00F7);
}
}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::ParseMask()
{
    positions_.clear();
    saveLiterals_ = true;
    leadingBlanks_ = false;
    blank_ = u'_';
    std::u16string m = Wide(editMask_);
    // The fields are separated by the last two ";" that no "\" escapes.
    std::vector<std::size_t> separators;
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i] == u'\\') {
            ++i;
            continue;
        }
        if (m[i] == u';')
            separators.push_back(i);
    }
    std::u16string mask = m;
    if (separators.size() >= 2) {
        std::size_t save = separators[separators.size() - 2];
        std::size_t blank = separators.back();
        if (blank + 1 < m.size())
            blank_ = m[blank + 1];
        saveLiterals_ = m.substr(save + 1, blank - save - 1) != u"0";
        mask = m.substr(0, save);
    } else if (separators.size() == 1) {
        saveLiterals_ = m.substr(separators[0] + 1) != u"0";
        mask = m.substr(0, separators[0]);
    }
    int caseMode = 0;
    const TFormatSettings& fs = FormatSettings();
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char16_t c = mask[i];
        switch (c) {
        case u'!': leadingBlanks_ = true; break;
        case u'>':
            caseMode = 1;
            break;
        case u'<':
            if (i + 1 < mask.size() && mask[i + 1] == u'>') {
                caseMode = 0;
                ++i;
            } else {
                caseMode = -1;
            }
            break;
        case u'\\':
            if (i + 1 < mask.size())
                positions_.push_back({true, mask[++i], 0});
            break;
        case u'0':
        case u'9':
        case u'#':
        case u'L':
        case u'l':
        case u'A':
        case u'a':
        case u'C':
        case u'c': positions_.push_back({false, c, caseMode}); break;
        case u':': positions_.push_back({true, fs.TimeSeparator, 0}); break;
        case u'/': positions_.push_back({true, fs.DateSeparator, 0}); break;
        case u'_': positions_.push_back({true, u' ', 0}); break;
        default: positions_.push_back({true, c, 0}); break;
        }
    }
}

bool TCustomMaskEdit::Accepts(int pos, char16_t c) const
{
    const Position& p = positions_[static_cast<std::size_t>(pos)];
    if (p.literal || c < 32)
        return false;
    switch (p.ch) {
    case u'0':
    case u'9': return IsDigit(c);
    case u'#': return IsDigit(c) || c == u'+' || c == u'-';
    case u'L':
    case u'l': return IsLetter(c);
    case u'A':
    case u'a': return IsLetter(c) || IsDigit(c);
    default: return true;
    }
}

char16_t TCustomMaskEdit::Convert(int pos, char16_t c) const
{
    int mode = positions_[static_cast<std::size_t>(pos)].caseMode;
    if (mode == 0)
        return c;
    String s = Narrow(std::u16string(1, c));
    std::u16string w = Wide(mode > 0 ? AnsiUpperCase(s) : AnsiLowerCase(s));
    return w.size() == 1 ? w[0] : c;
}

int TCustomMaskEdit::NextInput(int from) const
{
    for (int i = std::max(from, 0); i < static_cast<int>(positions_.size()); ++i)
        if (!positions_[static_cast<std::size_t>(i)].literal)
            return i;
    return -1;
}

int TCustomMaskEdit::PrevInput(int from) const
{
    for (int i = std::min(from, static_cast<int>(positions_.size()) - 1); i >= 0; --i)
        if (!positions_[static_cast<std::size_t>(i)].literal)
            return i;
    return -1;
}

std::u16string TCustomMaskEdit::EmptyEditText() const
{
    std::u16string edit;
    for (const Position& p : positions_)
        edit += p.literal ? p.ch : blank_;
    return edit;
}

std::u16string TCustomMaskEdit::Fill(const std::u16string& value) const
{
    std::u16string edit = EmptyEditText();
    int n = static_cast<int>(positions_.size());
    auto place = [&](int pos, char16_t c) {
        if (c != u' ' && c != blank_ && Accepts(pos, c))
            edit[static_cast<std::size_t>(pos)] = Convert(pos, c);
    };
    if (!saveLiterals_) {
        std::vector<int> inputs;
        for (int i = 0; i < n; ++i)
            if (!positions_[static_cast<std::size_t>(i)].literal)
                inputs.push_back(i);
        std::size_t count = std::min(value.size(), inputs.size());
        std::size_t offset = leadingBlanks_ ? inputs.size() - count : 0;
        for (std::size_t k = 0; k < count; ++k)
            place(inputs[offset + k], value[k]);
        return edit;
    }
    // Field by field: each field takes the value's characters up to the literal that follows it.
    std::size_t v = 0;
    int pos = 0;
    while (pos < n) {
        const Position& p = positions_[static_cast<std::size_t>(pos)];
        if (p.literal) {
            if (v < value.size() && value[v] == p.ch)
                ++v;
            ++pos;
            continue;
        }
        int end = pos;
        while (end < n && !positions_[static_cast<std::size_t>(end)].literal)
            ++end;
        std::size_t length = static_cast<std::size_t>(end - pos);
        std::size_t pieceEnd = value.size();
        if (end < n) {
            std::size_t found = value.find(positions_[static_cast<std::size_t>(end)].ch, v);
            pieceEnd = found == std::u16string::npos ? std::min(value.size(), v + length) : found;
        }
        std::u16string piece = value.substr(std::min(v, value.size()), pieceEnd > v ? pieceEnd - v : 0);
        if (piece.size() > length)
            piece.resize(length);
        v = std::max(v, pieceEnd);
        std::size_t offset = leadingBlanks_ ? length - piece.size() : 0;
        for (std::size_t k = 0; k < piece.size(); ++k)
            place(pos + static_cast<int>(offset + k), piece[k]);
        pos = end;
    }
    return edit;
}

void TCustomMaskEdit::SetEditMask(const String& mask)
{
    String value = Text();
    editMask_ = mask;
    ParseMask();
    if (IsMasked())
        ChangeText(Fill(Wide(value)), 0, false);
    else
        TCustomEdit::SetCaption(value);
}

String TCustomMaskEdit::Text() const
{
    if (!IsMasked())
        return TControl::Text();
    std::u16string edit = Wide(EditText());
    std::u16string out;
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const Position& p = positions_[i];
        char16_t c = i < edit.size() ? edit[i] : blank_;
        if (p.literal) {
            if (saveLiterals_)
                out += p.ch;
        } else {
            out += c == blank_ ? u' ' : c;
        }
    }
    return Narrow(out);
}

void TCustomMaskEdit::SetCaption(const String& text)
{
    if (!IsMasked()) {
        TCustomEdit::SetCaption(text);
        return;
    }
    ChangeText(Fill(Wide(text)), 0, false);
}

void TCustomMaskEdit::SetEditText(const String& text)
{
    if (!IsMasked()) {
        TCustomEdit::SetCaption(text);
        return;
    }
    std::u16string w = Wide(text);
    std::u16string edit = EmptyEditText();
    for (std::size_t i = 0; i < positions_.size() && i < w.size(); ++i)
        if (!positions_[i].literal && w[i] != blank_ && w[i] != u' ' && Accepts(static_cast<int>(i), w[i]))
            edit[i] = Convert(static_cast<int>(i), w[i]);
    ChangeText(edit, 0, false);
}

bool TCustomMaskEdit::IsEmptyMask() const
{
    std::u16string edit = Wide(EditText());
    for (std::size_t i = 0; i < positions_.size(); ++i)
        if (!positions_[i].literal && i < edit.size() && edit[i] != blank_)
            return false;
    return true;
}

void TCustomMaskEdit::BlankSelection(std::u16string& edit) const
{
    for (int i = SelStart(); i < SelStart() + SelLength() && i < static_cast<int>(edit.size()); ++i)
        if (!positions_[static_cast<std::size_t>(i)].literal)
            edit[static_cast<std::size_t>(i)] = blank_;
}

void TCustomMaskEdit::TypeChar(char16_t ch)
{
    if (!IsMasked() || ch == 1) {
        TCustomEdit::TypeChar(ch);
        return;
    }
    if (ReadOnly())
        return;
    std::u16string edit = Wide(EditText());
    if (edit.size() != positions_.size())
        edit = Fill(edit);
    if (ch == 8) {
        int caret = SelStart();
        if (SelLength() > 0) {
            BlankSelection(edit);
        } else {
            int p = PrevInput(caret - 1);
            if (p < 0)
                return;
            edit[static_cast<std::size_t>(p)] = blank_;
            caret = p;
        }
        ChangeText(edit, caret, true);
        return;
    }
    if (ch < 32)
        return;
    int start = SelStart();
    BlankSelection(edit);
    int p = NextInput(start);
    if (p < 0)
        return;
    if (!Accepts(p, ch)) {
        // Typing the literal that ends a field moves on to the next field.
        for (int i = start; i < static_cast<int>(positions_.size()); ++i) {
            const Position& q = positions_[static_cast<std::size_t>(i)];
            if (!q.literal)
                continue;
            if (q.ch == ch) {
                int next = NextInput(i + 1);
                ChangeText(edit, next >= 0 ? next : i + 1, true);
            }
            break;
        }
        return;
    }
    edit[static_cast<std::size_t>(p)] = Convert(p, ch);
    int next = NextInput(p + 1);
    ChangeText(edit, next >= 0 ? next : p + 1, true);
}

void TCustomMaskEdit::EditKey(WORD key, TShiftState shift)
{
    if (!IsMasked() || key != VK_DELETE) {
        TCustomEdit::EditKey(key, shift);
        return;
    }
    if (ReadOnly())
        return;
    std::u16string edit = Wide(EditText());
    int caret = SelStart();
    if (SelLength() > 0) {
        BlankSelection(edit);
    } else {
        int p = NextInput(caret);
        if (p < 0)
            return;
        edit[static_cast<std::size_t>(p)] = blank_;
    }
    ChangeText(edit, caret, true);
}
