// Helpers of the process tests: the fake process system installed for a test, temporary folders,
// UTF-16 from UTF-8.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "win/errors.h"
#include "win/process.h"
#include "win/strings.h"
#include "win/sync.h"

namespace process_test {

namespace fs = std::filesystem;

inline std::u16string W(const std::string& utf8) { return win::Utf8ToUtf16(utf8); }
inline std::string U(const std::u16string& utf16) { return win::Utf16ToUtf8(utf16); }

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "kyv-winproc-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return path_; }
    std::string Native(const std::string& relative) const { return (path_ / relative).string(); }

private:
    fs::path path_;
};

inline std::string ReadNative(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every test of this kind runs on a fresh fake and leaves no process handle open.
class FakeSystem : public ::testing::Test {
protected:
    void SetUp() override { fake = win::UseFakeProcessSystem(); }
    void TearDown() override
    {
        EXPECT_EQ(fake->OpenHandles(), 0) << "process handles or snapshots left open";
        win::SetProcessSystem(nullptr);
    }

    DWORD Add(const std::string& exePath, std::vector<std::string> modules = {})
    {
        win::FakeProcessSystem::Process p;
        p.exePath = exePath;
        p.modules = std::move(modules);
        return fake->AddProcess(p);
    }

    std::shared_ptr<win::FakeProcessSystem> fake;
};

}  // namespace process_test
