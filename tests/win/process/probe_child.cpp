// A child for the start tests. Its first argument names the file it writes: one line per further
// argument, its current folder, the show command it was started with and one environment
// variable. "--wait-for=<file>" makes it wait until that file exists; "--exit=<n>" sets its exit
// code.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "win/process.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 100;
    int code = 0;
    std::string waitFor;
    {
        std::ofstream out(argv[1], std::ios::binary);
        out << "argc=" << argc << "\n";
        for (int i = 2; i < argc; ++i) {
            std::string a = argv[i];
            out << "arg=[" << a << "]\n";
            if (a.rfind("--exit=", 0) == 0)
                code = std::atoi(a.c_str() + 7);
            if (a.rfind("--wait-for=", 0) == 0)
                waitFor = a.substr(11);
        }
        char cwd[4096];
        out << "cwd=" << (::getcwd(cwd, sizeof cwd) ? cwd : "?") << "\n";
        STARTUPINFOW si;
        GetStartupInfoW(&si);
        out << "show=" << ((si.dwFlags & STARTF_USESHOWWINDOW) ? std::to_string(si.wShowWindow) : "none") << "\n";
        const char* probe = std::getenv("KYV_PROBE");
        out << "env=" << (probe ? probe : "(none)") << "\n";
    }
    // Bounded, so a failed test never leaves the child behind.
    for (int i = 0; !waitFor.empty() && i < 2000; ++i) {
        struct stat st;
        if (::stat(waitFor.c_str(), &st) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return code;
}
