// StartKYV.exe: the host application stand-in. It loads the route segment module from its own
// folder, asks it who it is, opens its list window and puts the person at the terminal (or a
// script) in front of it.
#include <cstdio>
#include <fstream>
#include <iostream>

#include <unistd.h>

#include "command_line.h"
#include "host_app.h"
#include "terminal_session.h"
#include "vcl/sysutils.h"
#include "win/clock.h"
#include "win/modules.h"
#include "win/strings.h"

int main(int argc, char** argv)
{
    host::HostOptions options = host::ParseHostOptions(argc, argv);
    if (!options.error.empty() || options.help) {
        std::fprintf(options.help ? stdout : stderr, "%s%s", options.error.empty() ? "" : (options.error + "\n").c_str(),
                     host::HostUsage().c_str());
        return options.help ? 0 : 1;
    }
    if (options.manualClock)
        win::UseManualClock();
    host::StartHostApplication();

    String path = ExtractFilePath(Application->ExeName()) + "wirsaki.dll";
    HMODULE module = LoadLibraryW(win::Utf8ToUtf16(path).c_str());
    if (!module) {
        std::fprintf(stderr, "Nie można załadować modułu %s: %s\n", path.c_str(), win::LastLoadError().c_str());
        return 1;
    }
    // The host keeps its modules loaded for the life of the process.
    host::ModuleIdentity id = host::QueryModuleIdentity(module);
    if (options.identityOnly) {
        std::printf("%s\n%s\n%s\n%s\n", id.moduleName.c_str(), id.dllCode.c_str(), id.rightKey.c_str(),
                    id.version.c_str());
        return 0;
    }
    std::printf("%s: %s (%s, %s, %s %s)\n", Application->Title().c_str(), path.c_str(), id.moduleName.c_str(),
                id.dllCode.c_str(), id.rightKey.c_str(), id.version.c_str());

    std::ifstream scriptFile;
    if (!options.script.empty()) {
        scriptFile.open(options.script);
        if (!scriptFile) {
            std::fprintf(stderr, "Nie można otworzyć skryptu %s\n", options.script.c_str());
            return 1;
        }
    }
    host::term::SessionOptions session;
    session.script = !options.script.empty();
    bool terminal = !session.script && isatty(STDIN_FILENO);
    session.echo = !terminal;
    session.prompt = terminal;
    session.width = options.width;
    session.access = options.access;
    host::term::TerminalSession person(session.script ? static_cast<std::istream&>(scriptFile) : std::cin, std::cout,
                                       session, host::QueryListWindowExports(module));
    return person.Run(options.openListWindow);
}
