#include "host_settings.h"

#include <fstream>
#include <sstream>

#include "vcl/sysutils.h"
#include "win/modules.h"
#include "win/paths.h"

namespace host {
namespace {

std::string Lower(const std::string& s) { return LowerCase(s); }

std::string ReadFile(const std::string& path)
{
    std::ifstream in(win::NativePath(path), std::ios::binary);
    if (!in)
        return {};
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    return text;
}

}  // namespace

HostSettings HostSettings::Load() { return FromText(ReadFile(win::ExecutableFolder() + "host.ini")); }

HostSettings HostSettings::FromText(const std::string& text)
{
    HostSettings s;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = Lower(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        s.sections_[section][Lower(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
    }
    return s;
}

std::optional<std::string> HostSettings::Raw(const std::string& section, const std::string& key) const
{
    auto sec = sections_.find(Lower(section));
    if (sec == sections_.end())
        return std::nullopt;
    auto it = sec->second.find(Lower(key));
    if (it == sec->second.end())
        return std::nullopt;
    return it->second;
}

Variant ParseSettingValue(const std::string& raw)
{
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
        return Variant(raw.substr(1, raw.size() - 2));
    if (SameText(raw, "null"))
        return Variant::Null();
    if (SameText(raw, "True"))
        return Variant(true);
    if (SameText(raw, "False"))
        return Variant(false);
    int i;
    if (!raw.empty() && raw.find_first_not_of("+-0123456789") == std::string::npos && TryStrToInt(raw, i))
        return Variant(i);
    return Variant(raw);
}

Variant HostSettings::Value(const std::string& section, const std::string& key) const
{
    auto raw = Raw(section, key);
    return raw ? ParseSettingValue(*raw) : Variant::Null();
}

int HostSettings::Int(const std::string& section, const std::string& key, int defaultValue) const
{
    auto raw = Raw(section, key);
    int v;
    return raw && TryStrToInt(*raw, v) ? v : defaultValue;
}

std::string HostSettings::Text(const std::string& section, const std::string& key,
                               const std::string& defaultValue) const
{
    auto raw = Raw(section, key);
    return raw ? *raw : defaultValue;
}

std::string LookupText(const std::string& key)
{
    std::istringstream in(ReadFile(win::ExecutableFolder() + "teksty.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t eq = line.find('=');
        if (eq == std::string::npos || line.compare(0, eq, key) != 0 || eq != key.size())
            continue;
        std::string text = line.substr(eq + 1);
        return StringReplace(text, "\\n", "\n", rfReplaceAll);
    }
    return {};
}

void LogHostAction(const std::string& line)
{
    std::ofstream out(win::NativePath(win::ExecutableFolder() + "host_actions.log"), std::ios::app | std::ios::binary);
    if (out)
        out << line << "\n";
}

}  // namespace host
