#include "vcl/inifiles.h"

namespace {

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    String name;   // the section's name or the key
    String value;  // a key's value
};

ParsedLine Parse(const String& line)
{
    ParsedLine p;
    String t = Trim(line);
    if (t.empty() || t[0] == ';')
        return p;
    if (t[0] == '[') {
        std::size_t close = t.find(']');
        if (close != String::npos) {
            p.kind = LineKind::Section;
            p.name = Trim(t.substr(1, close - 1));
        }
        return p;
    }
    std::size_t eq = t.find('=');
    if (eq == String::npos)
        return p;
    p.kind = LineKind::Key;
    p.name = Trim(t.substr(0, eq));
    p.value = Trim(t.substr(eq + 1));
    return p;
}

bool SameName(const String& a, const String& b) { return AnsiSameText(a, b); }

// The first section of that name: its header line and the line after its last line. False when
// the file has no such section.
bool SectionRange(const std::vector<String>& lines, const String& section, std::size_t& header, std::size_t& end)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ParsedLine p = Parse(lines[i]);
        if (p.kind != LineKind::Section || !SameName(p.name, section))
            continue;
        header = i;
        end = i + 1;
        while (end < lines.size() && Parse(lines[end]).kind != LineKind::Section)
            ++end;
        return true;
    }
    return false;
}

// The line of a key inside [from, to), or `to` when it is not there.
std::size_t KeyLine(const std::vector<String>& lines, std::size_t from, std::size_t to, const String& ident)
{
    for (std::size_t i = from; i < to; ++i) {
        ParsedLine p = Parse(lines[i]);
        if (p.kind == LineKind::Key && SameName(p.name, ident))
            return i;
    }
    return to;
}

// Reads a file as the string list reads it; a missing or unreadable file has no lines.
std::vector<String> LoadLines(const String& fileName, const TEncoding* requested, const TEncoding*& used)
{
    used = requested;
    std::vector<String> lines;
    if (!FileExists(fileName))
        return lines;
    TStringList list;
    try {
        list.LoadFromFile(fileName, requested);
    } catch (const EFOpenError&) {
        return lines;
    }
    used = list.Encoding();
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list[i]);
    return lines;
}

void SaveLines(const String& fileName, const std::vector<String>& lines, const TEncoding* encoding)
{
    TStringList list;
    for (const String& l : lines)
        list.Add(l);
    try {
        list.SaveToFile(fileName, encoding);
    } catch (const EStreamError&) {
        throw EIniFileException("Unable to write to " + fileName);
    }
}

}  // namespace

// ---- TCustomIniFile ----

bool TCustomIniFile::Find(const String& section, const String& ident, String& value)
{
    std::vector<String>& lines = Lines();
    std::size_t header, end;
    if (!SectionRange(lines, section, header, end))
        return false;
    std::size_t k = KeyLine(lines, header + 1, end, ident);
    if (k == end)
        return false;
    value = Parse(lines[k]).value;
    return true;
}

bool TCustomIniFile::SectionExists(const String& section)
{
    // As the class library decides it: a section counts when it has at least one key.
    TStringList keys;
    ReadSection(section, &keys);
    return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& section, const String& ident)
{
    TStringList keys;
    ReadSection(section, &keys);
    return keys.IndexOf(ident) >= 0;
}

String TCustomIniFile::ReadString(const String& section, const String& ident, const String& defaultValue)
{
    String value;
    return Find(section, ident, value) ? Unquote(value) : defaultValue;
}

int TCustomIniFile::ReadInteger(const String& section, const String& ident, int defaultValue)
{
    return StrToIntDef(ReadString(section, ident, ""), defaultValue);
}

bool TCustomIniFile::ReadBool(const String& section, const String& ident, bool defaultValue)
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(const String& section, const String& ident, double defaultValue)
{
    String text = ReadString(section, ident, "");
    double value;
    return !text.empty() && TryStrToFloat(text, value) ? value : defaultValue;
}

void TCustomIniFile::WriteString(const String& section, const String& ident, const String& value)
{
    std::vector<String>& lines = Lines();
    String line = ident + "=" + value;
    std::size_t header, end;
    if (!SectionRange(lines, section, header, end)) {
        if (!lines.empty() && !Trim(lines.back()).empty())
            lines.push_back("");
        lines.push_back("[" + section + "]");
        lines.push_back(line);
    } else if (std::size_t k = KeyLine(lines, header + 1, end, ident); k != end) {
        lines[k] = line;
    } else {
        // After the section's last non-blank line, so that the blank line before the next
        // section stays where it is.
        std::size_t at = end;
        while (at > header + 1 && Trim(lines[at - 1]).empty())
            --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    }
    Changed();
}

void TCustomIniFile::WriteInteger(const String& section, const String& ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

void TCustomIniFile::WriteBool(const String& section, const String& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

void TCustomIniFile::WriteFloat(const String& section, const String& ident, double value)
{
    WriteString(section, ident, FloatToStr(value));
}

void TCustomIniFile::ReadSection(const String& section, TStrings* keys)
{
    keys->BeginUpdate();
    keys->Clear();
    std::vector<String>& lines = Lines();
    std::size_t header, end;
    if (SectionRange(lines, section, header, end))
        for (std::size_t i = header + 1; i < end; ++i)
            if (ParsedLine p = Parse(lines[i]); p.kind == LineKind::Key)
                keys->Add(p.name);
    keys->EndUpdate();
}

void TCustomIniFile::ReadSections(TStrings* sections)
{
    sections->BeginUpdate();
    sections->Clear();
    for (const String& l : Lines()) {
        ParsedLine p = Parse(l);
        if (p.kind != LineKind::Section)
            continue;
        bool known = false;
        for (int i = 0; i < sections->Count() && !known; ++i)
            known = SameName(sections->Get(i), p.name);
        if (!known)
            sections->Add(p.name);
    }
    sections->EndUpdate();
}

void TCustomIniFile::ReadSectionValues(const String& section, TStrings* values)
{
    values->BeginUpdate();
    values->Clear();
    std::vector<String>& lines = Lines();
    std::size_t header, end;
    if (SectionRange(lines, section, header, end))
        for (std::size_t i = header + 1; i < end; ++i)
            if (ParsedLine p = Parse(lines[i]); p.kind == LineKind::Key)
                values->Add(p.name + "=" + Unquote(p.value));
    values->EndUpdate();
}

void TCustomIniFile::EraseSection(const String& section)
{
    std::vector<String>& lines = Lines();
    std::size_t header, end;
    if (!SectionRange(lines, section, header, end))
        return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header), lines.begin() + static_cast<std::ptrdiff_t>(end));
    Changed();
}

void TCustomIniFile::DeleteKey(const String& section, const String& ident)
{
    std::vector<String>& lines = Lines();
    std::size_t header, end;
    if (!SectionRange(lines, section, header, end))
        return;
    std::size_t k = KeyLine(lines, header + 1, end, ident);
    if (k == end)
        return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
    Changed();
}

// ---- TIniFile ----

std::vector<String>& TIniFile::Lines()
{
    lines_ = LoadLines(FileName(), nullptr, encoding_);
    return lines_;
}

void TIniFile::Changed() { SaveLines(FileName(), lines_, encoding_); }

String TIniFile::Unquote(const String& value) const
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// ---- TMemIniFile ----

TMemIniFile::TMemIniFile(const String& fileName, const TEncoding* encoding) : TCustomIniFile(fileName)
{
    lines_ = LoadLines(fileName, encoding, encoding_);
}

void TMemIniFile::UpdateFile() { SaveLines(FileName(), lines_, encoding_); }

void TMemIniFile::GetStrings(TStrings* list)
{
    list->BeginUpdate();
    list->Clear();
    for (const String& l : lines_)
        list->Add(l);
    list->EndUpdate();
}

void TMemIniFile::SetStrings(TStrings* list)
{
    lines_.clear();
    for (int i = 0; i < list->Count(); ++i)
        lines_.push_back(list->Get(i));
}
