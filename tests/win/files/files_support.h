// Helpers of the file tests: a temporary folder standing for drive D:, UTF-16 from UTF-8, and
// reading and writing whole files natively.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "win/errors.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/strings.h"

namespace files_test {

namespace fs = std::filesystem;

inline std::u16string W(const std::string& utf8) { return win::Utf8ToUtf16(utf8); }

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "kyv-winfiles-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        // Read-only files must not stop the clean-up.
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return path_; }
    std::string Native(const std::string& relative) const { return (path_ / relative).string(); }

private:
    fs::path path_;
};

inline void WriteNative(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string ReadNative(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void MakeReadOnly(const std::string& path)
{
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Drive D: is the temporary folder for the length of a test.
class DriveFixture : public ::testing::Test {
protected:
    void SetUp() override { win::SetDriveRoot('D', temp.Path().string()); }
    void TearDown() override { win::ResetPathMappings(); }

    // "D:\<relative>" in UTF-16; `relative` uses Windows separators.
    std::u16string D(const std::string& relative) const { return W("D:\\" + relative); }
    std::string Native(const std::string& relative) const { return temp.Native(relative); }

    TempFolder temp;
};

}  // namespace files_test
