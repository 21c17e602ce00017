#include "host_folder.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "win/modules.h"

namespace fs = std::filesystem;

namespace kyvtest {

std::string BinFolder() { return std::string(KYV_BIN_DIR) + "/"; }

std::vector<std::string> HostFolder::StandardFiles()
{
    return {"StartKYV.exe", "host.ini",      "teksty.txt",  "wirsaki.dll", "vorne.dll",
            "Kelmont.dll",  "Zoltrix.dll",   "revlin.dll",  "skrivo.dll",  "r_prism.dll",
            "urbis.dll",    "launcherKYV.exe", "vorne/saldor_new/gen_hub.dll", "vorne/Brevolink/lumeno.dll",
            "vorne/Skrivos/SYS_Q.rpt"};
}

HostFolder::HostFolder(const std::vector<std::string>& files, const std::string& executable)
{
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() /
                   ("kyv-host-" + std::to_string(::getpid()) + "-" + std::to_string(rd() % 1000000));
    fs::create_directories(dir / "Logs");
    fs::create_directories(dir / "vorne" / "Skrivos");
    path_ = dir.string() + "/";
    for (const std::string& f : files)
        Copy(f);
    previousExecutable_ = win::ExecutablePath();
    win::SetExecutablePath(path_ + executable);
}

HostFolder::~HostFolder()
{
    win::SetExecutablePath(previousExecutable_);
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void HostFolder::Copy(const std::string& source, const std::string& relative)
{
    bool absolute = !source.empty() && source[0] == '/';
    fs::path from = absolute ? fs::path(source) : fs::path(BinFolder() + source);
    std::string target = !relative.empty() ? relative : absolute ? from.filename().string() : source;
    fs::path to = path_ + target;
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void HostFolder::Remove(const std::string& relative)
{
    std::error_code ec;
    fs::remove(path_ + relative, ec);
}

void HostFolder::Write(const std::string& relative, const std::string& content)
{
    fs::path to = path_ + relative;
    fs::create_directories(to.parent_path());
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + to.string());
}

std::string HostFolder::Read(const std::string& relative) const
{
    std::ifstream in(path_ + relative, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string HostFolder::UseDemoDatabase()
{
    if (!fs::exists(BinFolder() + "baza/marvex.db"))
        throw std::runtime_error("no demo database in " + BinFolder() + "baza (build kyv_demo_database)");
    Copy("baza/marvex.db");
    return File("baza/marvex.db");
}

bool HostFolder::Exists(const std::string& relative) const { return fs::exists(path_ + relative); }

}  // namespace kyvtest
