// A host folder of a test's own: a temporary folder laid out like the host executable's folder,
// holding copies of the binaries and files the test asks for. While it exists the Windows layer
// takes its executable path from it, so every file and module path of the module points into it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace kyvtest {

// The product's output folder (build/bin) with a trailing "/".
std::string BinFolder();

class HostFolder {
public:
    // The files every host folder holds unless a test leaves them out: the host executable, its
    // settings and texts, the module and every sibling module.
    static std::vector<std::string> StandardFiles();
    // No files at all: an empty host folder.
    static std::vector<std::string> NoFiles() { return {}; }

    // Copies `files` (paths relative to the product's output folder) and makes the folders
    // "Logs" and "vorne/Skrivos". `executable` is the executable the process pretends to be.
    explicit HostFolder(const std::vector<std::string>& files = StandardFiles(),
                        const std::string& executable = "StartKYV.exe");
    ~HostFolder();
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;

    // The folder with a trailing "/".
    const std::string& Path() const { return path_; }
    std::string File(const std::string& relative) const { return path_ + relative; }

    // Copies a file from the product's output folder (or any absolute path) under `relative`.
    void Copy(const std::string& source, const std::string& relative = "");
    void Remove(const std::string& relative);
    void Write(const std::string& relative, const std::string& content);
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    // Replaces "host.ini" with the given text.
    void WriteSettings(const std::string& iniText) { Write("host.ini", iniText); }
    // A fresh copy of the demo database (build/bin/baza/marvex.db) as "baza/marvex.db", the file
    // that vorne.dll opens by default. Answers its full path.
    std::string UseDemoDatabase();

private:
    std::string path_;
    std::string previousExecutable_;
};

}  // namespace kyvtest
