// The host's settings file "host.ini" in the executable's folder, from which the sibling module
// stand-ins answer: the logged-in user, the language, the application variant, rights, module
// switches, per-user and global settings, limits. Texts by key come from "teksty.txt" beside it.
//
// Values: "True"/"False" are booleans, whole numbers are integers, "null" is Null, anything else
// (also a text in double quotes) is text. The file is read again on every question, so a test or a
// person may change it while the host runs.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "vcl/variants.h"

namespace host {

class HostSettings {
public:
    // Reads "host.ini" from the executable's folder (missing file: no settings).
    static HostSettings Load();
    static HostSettings FromText(const std::string& text);

    // The value of a key in a section (both without regard to case); nullopt when absent.
    std::optional<std::string> Raw(const std::string& section, const std::string& key) const;
    // The value as a Variant by the rules above; Null when absent.
    Variant Value(const std::string& section, const std::string& key) const;
    int Int(const std::string& section, const std::string& key, int defaultValue) const;
    std::string Text(const std::string& section, const std::string& key, const std::string& defaultValue) const;

private:
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

// Reads a value as a Variant by the rules above.
Variant ParseSettingValue(const std::string& raw);

// The translated text of a resource-string key from "teksty.txt" ("key=text" lines, UTF-8, "\n"
// in a text stands for a line break); "" when the key has none.
std::string LookupText(const std::string& key);

// Appends one line to "host_actions.log" in the executable's folder: what the host did on a
// module's request (help opened, company data refreshed, report printed, ...).
void LogHostAction(const std::string& line);

}  // namespace host
