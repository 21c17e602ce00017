/*
 * Splits a typed or scripted line into a command name and its words, and builds the help text.
 * ParseCommand notes where each word starts in the stored line, and RestFrom uses those offsets to
 * hand back the end of the line as it was typed. So `words` and `starts` must keep the same
 * length, and `line` must not change once it is parsed.
 */
#include "commands.h"

#include <cctype>

#include "term_text.h"
#include "user_actions.h"
#include "vcl/sysutils.h"

namespace host::term {

namespace {

// Only these four characters separate words; the bytes of a UTF-8 letter do not match any of them,
// so accented text stays whole.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

String Command::RestFrom(std::size_t i) const
{
    if (i >= words.size())
        return String();
    // A quoted word loses its quotes only when it is the last one: `type Edit "a b"` gives a b
    // from word 1, while `type Edit "a" b` gives "a" b with the quotes kept.
    if (i + 1 == words.size() && line[starts[i]] == '"')
        return words[i];
    // Cutting from the line instead of joining the words keeps the blanks between them: `a  b`
    // stays two blanks wide. Only blanks at the end are dropped.
    String rest = line.substr(starts[i]);
    while (!rest.empty() && Blank(rest.back()))
        rest.pop_back();
    return rest;
}

Command ParseCommand(const String& line)
{
    Command cmd;
    cmd.line = line;
    // The line break goes before any offset is taken. Other trailing blanks stay in `line`, and
    // RestFrom trims them.
    while (!cmd.line.empty() && (cmd.line.back() == '\r' || cmd.line.back() == '\n'))
        cmd.line.pop_back();
    const String& s = cmd.line;
    std::size_t pos = 0;
    while (pos < s.size() && Blank(s[pos]))
        ++pos;
    // A # counts as a comment only as the first character that is not blank; further on it is
    // ordinary text. The empty name tells the caller there is nothing to run.
    if (pos >= s.size() || s[pos] == '#')
        return cmd;
    bool first = true;
    while (pos < s.size()) {
        std::size_t start = pos;
        String word;
        // Quotes work only at the start of a word: ab"c d" splits into ab"c and d". A missing
        // closing quote lets the word run to the end of the line.
        if (s[pos] == '"') {
            ++pos;
            while (pos < s.size() && s[pos] != '"')
                word += s[pos++];
            if (pos < s.size())
                ++pos;
        } else {
            while (pos < s.size() && !Blank(s[pos]))
                word += s[pos++];
        }
        if (first) {
            cmd.name = LowerCase(word);
            first = false;
        } else {
            // The name is not among the words, so words[0] is the first argument. For a quoted
            // word `start` is the place of the opening quote, which RestFrom looks for.
            cmd.words.push_back(word);
            cmd.starts.push_back(start);
        }
        while (pos < s.size() && Blank(s[pos]))
            ++pos;
    }
    return cmd;
}

namespace {

// The key names, wrapped under the `key` command.
String KeyLines()
{
    std::vector<String> names;
    String all = KeyNames();
    for (std::size_t start = 0;;) {
        std::size_t comma = all.find(", ", start);
        names.push_back(all.substr(start, comma == String::npos ? String::npos : comma - start));
        if (comma == String::npos)
            break;
        start = comma + 2;
    }
    // The 31 blanks match the column where the help's descriptions begin, and 36 is that plus the
    // length of "KEY: ", so wrapped names line up under the first one.
    std::vector<String> lines = Wrap(names, 97, String(31, ' ') + "KEY: ", String(36, ' '), ", ");
    String text;
    // The separator at a wrap is put back here as a comma; the last line gets a semicolon because
    // the text about Ctrl, Shift and Alt follows.
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() ? ",\n" : ";\n");
    return text + String(36, ' ') + "with Ctrl+, Shift+, Alt+ in front: Ctrl+A, Shift+Tab\n";
}

}  // namespace

String HelpText()
{
    return "Commands, one a line (words with blanks in double quotes; lines starting with # are comments):\n"
           "  click TARGET [double|right]  press a tool button, button, tab, check box or any control;\n"
           "                               TARGET is its name, caption or hint\n"
           "  menu ITEM                    choose ITEM (name, caption or number) of the open popup menu;\n"
           "                               with no menu open, right-click the control whose menu holds ITEM\n"
           "                               and choose it\n"
           "  cell [GRID] ROW COL [double|right]\n"
           "                               click a grid cell: ROW as numbered on the screen, COL its number\n"
           "                               or title; GRID defaults to the window's first grid\n"
           "  title [GRID] COL [right]     click a column title\n"
           "  type EDIT TEXT               click into the edit, select its text and type TEXT over it\n"
           "  choose COMBO ITEM            choose a combo box item by its text or number\n"
           "  key KEY [COUNT]              press a key on the focused control, COUNT times (default 1);\n" +
           KeyLines() +
           "  focus CONTROL                give the control the focus\n"
           "  answer BUTTON [VALUE]        answer the message box on screen (Yes, No, OK, Cancel, Abort,\n"
           "                               Retry, Ignore, Try, Continue, or the button's number); a file,\n"
           "                               folder or colour dialog: OK [VALUE] or Cancel; answer Cancel\n"
           "                               also closes an open popup menu\n"
           "  close [WINDOW]               close the active window, or the one with that number, name or\n"
           "                               caption\n"
           "  window WINDOW                make that window the active one\n"
           "  execute [ACCESS]             call the module's _Execute(0, ACCESS); default: the start access\n"
           "  setdll VALUE                 call the module's _SetDllInstance(VALUE)\n"
           "  messages                     every message the host's main window received so far\n"
           "  wait [MS]                    let the program run for MS milliseconds (default 0: handle\n"
           "                               what is queued); a box from another thread, or the end of\n"
           "                               the modal window waited in, ends the wait early\n"
           "  show                         print the screen again\n"
           "  help                         this text\n"
           "  quit                         close the windows and end (so does the end of the input)\n"
           "The screen: [name: text] is an enabled button, (name: text) a disabled one, * after it: down.\n"
           "Grid rows: their number, \">\" the current row, \"*\" a highlighted row; in cells \"^\" \"v\" sort\n"
           "arrows, \"Y\" a funnel (\"Y*\" set), \"[x]\" \"[ ]\" check boxes, \"[name]\" a picture, \"{colour}\"\n"
           "a colour patch, \"~\" a cut text.\n";
}

}  // namespace host::term
