// launcherKYV.exe: the host's launcher. Started with "-relogin" after a lost connection, it would
// log the user in again and start the host; here it records that it was asked to.
#include <cstdio>
#include <fstream>
#include <string>

#include <climits>
#include <unistd.h>

int main(int argc, char** argv)
{
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    folder = folder.substr(0, folder.find_last_of('/') + 1);
    std::ofstream log(folder + "host_actions.log", std::ios::app);
    log << "launcher";
    for (int i = 1; i < argc; ++i)
        log << ' ' << argv[i];
    log << "\n";
    return 0;
}
