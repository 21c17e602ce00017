// StartKYV.exe: the host application stand-in. It loads the route segment module from its own
// folder and asks it who it is.
#include <cstdio>
#include <cstring>

#include "host_app.h"
#include "vcl/sysutils.h"
#include "win/modules.h"
#include "win/strings.h"

int main(int argc, char** argv)
{
    bool identityOnly = argc > 1 && std::strcmp(argv[1], "--identity") == 0;
    host::StartHostApplication();

    String path = ExtractFilePath(Application->ExeName()) + "wirsaki.dll";
    HMODULE module = LoadLibraryW(win::Utf8ToUtf16(path).c_str());
    if (!module) {
        std::fprintf(stderr, "Nie można załadować modułu %s: %s\n", path.c_str(), win::LastLoadError().c_str());
        return 1;
    }
    // The host keeps its modules loaded for the life of the process.
    host::ModuleIdentity id = host::QueryModuleIdentity(module);
    if (identityOnly) {
        std::printf("%s\n%s\n%s\n%s\n", id.moduleName.c_str(), id.dllCode.c_str(), id.rightKey.c_str(),
                    id.version.c_str());
        return 0;
    }
    std::printf("%s\n", Application->Title().c_str());
    std::printf("Moduł:        %s\n", path.c_str());
    std::printf("Rodzina:      %s\n", id.moduleName.c_str());
    std::printf("Kod modułu:   %s\n", id.dllCode.c_str());
    std::printf("Uprawnienie:  %s\n", id.rightKey.c_str());
    std::printf("Wersja:       %s\n", id.version.c_str());
    return 0;
}
