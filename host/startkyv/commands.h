// The terminal's command lines: one command a line, words separated by blanks, a word in double
// quotes may hold blanks ("" is an empty word); '#' starts a comment line; blank lines are
// skipped. The same commands come from the person at the terminal and from a script file.
#pragma once

#include <vector>

#include "vcl/system.h"

namespace host::term {

struct Command {
    String name;                // lower case; empty for a blank or comment line
    std::vector<String> words;  // the words after the name, quotes removed
    // The text of the line from word i on, as written, with the quotes of a single quoted word
    // removed: what a command takes as free text at its end.
    String RestFrom(std::size_t i) const;

    String line;                     // the line as read, without the line break
    std::vector<std::size_t> starts;  // where each of `words` starts in `line`
};

Command ParseCommand(const String& line);

// The syntax of every command, printed by `help`.
String HelpText();

}  // namespace host::term
