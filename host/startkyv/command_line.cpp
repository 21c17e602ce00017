/*
 * Turns the program's arguments into a HostOptions and supplies the usage text. Parsing stops at
 * the first mistake and reports it in the result's `error`, so a caller has to look there before
 * relying on the other fields. The terminal width is settled after the arguments, which lets
 * --width win over the environment.
 */
#include "command_line.h"

#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// The whole text must be a number: strtol stops at the x of "12x", so *end is not zero. An empty
// text leaves *end zero, hence the separate test on *text. On failure `value` keeps what it held.
bool ToInt(const char* text, int low, int high, int& value)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

HostOptions ParseHostOptions(int argc, char** argv)
{
    HostOptions o;
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        String a = argv[i];
        // Takes the next argument by moving the loop's own i, whatever that argument looks like:
        // "--script --width" reads from a file called --width.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                o.error = a + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--identity") {
            o.identityOnly = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--script") {
            if (const char* v = value())
                o.script = v;
        } else if (a == "--no-execute") {
            o.openListWindow = false;
        } else if (a == "--access") {
            if (const char* v = value(); v && !ToInt(v, -1000000, 1000000, o.access))
                o.error = "--access takes a number";
        } else if (a == "--width") {
            if (const char* v = value(); v && !ToInt(v, 40, 400, o.width))
                o.error = "--width takes a number from 40 to 400";
        } else if (a == "--manual-clock") {
            o.manualClock = true;
        } else {
            o.error = "unknown argument " + a;
        }
    }
    // Still 0 means that no valid --width was given, as its lowest value is 40. A COLUMNS of 30 is
    // out of range and gives 100.
    if (o.width == 0) {
        const char* columns = std::getenv("COLUMNS");
        if (!columns || !ToInt(columns, 40, 400, o.width))
            o.width = 100;
    }
    return o;
}

String HostUsage()
{
    return "StartKYV.exe [--script FILE] [--no-execute] [--access N] [--width N] [--manual-clock]\n"
           "StartKYV.exe --identity\n"
           "  Loads wirsaki.dll from its own folder, opens the route segment list (_Execute with\n"
           "  access N, default 1) and shows the windows on the terminal; commands come from the\n"
           "  terminal, or from FILE with --script (unattended; exit code 2 when a command failed).\n"
           "  --no-execute starts without the list window, --width sets the line length (default\n"
           "  $COLUMNS or 100), --manual-clock lets time pass only by the program's own waits and\n"
           "  `wait` (for tests). --identity prints the module's name, code, right and version.\n"
           "  Type help at the prompt for the commands.\n";
}

}  // namespace host
