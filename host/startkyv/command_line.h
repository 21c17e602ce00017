// StartKYV.exe's command line.
#pragma once

#include "vcl/system.h"

namespace host {

struct HostOptions {
    bool identityOnly = false;  // --identity: print the module's identity and end
    bool help = false;          // --help
    String script;              // --script FILE: read the commands from FILE, unattended
    bool openListWindow = true; // --no-execute: start without calling _Execute
    int access = 1;             // --access N: _Execute's access mode
    int width = 0;              // --width N: the terminal's width; 0: $COLUMNS, else 100
    bool manualClock = false;   // --manual-clock: time moves only by the program's own waits (tests)
    String error;               // what was wrong with the command line
};

HostOptions ParseHostOptions(int argc, char** argv);
String HostUsage();

}  // namespace host
