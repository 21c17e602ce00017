// Files for the version and resource tests: a temporary folder and whole-file reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vertest {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);
// A fixture binary of this folder's CMakeLists (in the tests' fixture folder).
std::string Fixture(const std::string& fileName);
// A data file of the sources (data/).
std::string Data(const std::string& fileName);
// Offset of the first occurrence of `what` in `bytes`, or npos.
std::size_t Find(const Bytes& bytes, const std::string& what);
// Moves a file's modification time by `seconds`.
void ShiftModificationTime(const std::string& path, long seconds);
// The path written as a Windows program would: backslashes, the file name in upper case.
std::string WindowsSpelling(const std::string& path);

}  // namespace vertest
