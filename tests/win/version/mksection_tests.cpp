// The build tool that writes version blocks and resources: what it refuses, and that it leaves an
// unchanged output alone so that a second build compiles nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_files.h"

using namespace vertest;

namespace {

struct Outcome {
    int status = -1;
    std::string errors;
};

// Runs mksection with `args`, its error output collected.
Outcome Mksection(const TempDir& dir, const std::vector<std::string>& args)
{
    std::string log = dir / "stderr.txt";
    std::vector<char*> argv;
    std::string tool = MKSECTION;
    argv.push_back(tool.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            ::dup2(fd, 2);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    Outcome r;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    Bytes e = ReadAll(log);
    r.errors.assign(e.begin(), e.end());
    return r;
}

std::vector<std::string> VersionArgs(const std::string& out)
{
    return {"version", "--file-version", "2.43.2.0", "--file-type", "2", "--file-subtype", "0", "--file-os",
            "0x00040004", "--file-flags", "0", "--lang", "041504E2", "--string", "CompanyName=KYV", "--out", out};
}

timespec ModificationTime(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mtim;
}

}  // namespace

TEST(Mksection, RefusesBadArgumentsAndWritesNothing)
{
    TempDir dir;
    const std::string out = dir / "out.cpp";
    auto version = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = {"version", "--file-version", "1.0.0.0", "--out", out};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    auto resources = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = {"resources", "--out", out};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    WriteText(dir / "a.bin", "a");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"no mode", {}, "usage"},
        {"unknown mode", {"icons", "--out", out}, "unknown mode"},
        {"no output", {"version", "--file-version", "1.0"}, "--out"},
        {"no file version", {"version", "--out", out}, "--file-version"},
        {"version part above 65535", version({"--file-version", "1.65536.0.0"}), "65535"},
        {"five version parts", version({"--file-version", "1.2.3.4.5"}), "a.b.c.d"},
        {"empty version part", version({"--file-version", "1..3"}), "a.b.c.d"},
        {"signed version part", version({"--file-version", "1.-2"}), "a.b.c.d"},
        {"bad product version", version({"--product-version", "x"}), "a.b.c.d"},
        {"not a number", version({"--file-type", "12x"}), "not a number"},
        {"hex without digits", version({"--file-os", "0x"}), "not a number"},
        {"number above 32 bits", version({"--file-flags", "4294967296"}), "out of range"},
        {"short language", version({"--lang", "0415"}), "eight hex digits"},
        {"language not hex", version({"--lang", "0415ZZZZ"}), "eight hex digits"},
        {"string without value", version({"--string", "CompanyName"}), "Key=Value"},
        {"string without key", version({"--string", "=KYV"}), "Key=Value"},
        {"key given twice", version({"--string", "Comments=a", "--string", "comments=b"}), "twice"},
        {"key with a backslash", version({"--string", "A\\B=x"}), "backslash"},
        {"text not UTF-8", version({"--string", "Comments=\xC5"}), "UTF-8"},
        {"option needs a value", version({"--lang"}), "needs a value"},
        {"option of the other mode", version({"--resource", "A=" + (dir / "a.bin")}), "unknown option"},
        {"missing resource file", resources({"--resource", "THE_GIF=" + (dir / "none.gif")}), "cannot read"},
        {"resource without file", resources({"--resource", "THE_GIF="}), "NAME=file"},
        {"resource without name", resources({"--resource", "AVI:=" + (dir / "a.bin")}), "NAME=file"},
        {"resource given twice", resources({"--resource", "A=" + (dir / "a.bin"), "--resource", "a=" + (dir / "a.bin")}),
         "twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = Mksection(dir, c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST(Mksection, RewritesItsOutputOnlyWhenTheContentChanges)
{
    TempDir dir;
    const std::string out = dir / "block.cpp";
    ASSERT_EQ(Mksection(dir, VersionArgs(out)).status, 0);
    std::string first;
    {
        Bytes b = ReadAll(out);
        first.assign(b.begin(), b.end());
    }
    EXPECT_NE(first.find("__attribute__((section(\".kyv_version\"), used"), std::string::npos) << first;
    ShiftModificationTime(out, -3600);
    timespec before = ModificationTime(out);

    ASSERT_EQ(Mksection(dir, VersionArgs(out)).status, 0);
    timespec same = ModificationTime(out);
    EXPECT_EQ(same.tv_sec, before.tv_sec);
    EXPECT_EQ(same.tv_nsec, before.tv_nsec);

    // Hexadecimal and decimal spell the same numbers.
    std::vector<std::string> hex = VersionArgs(out);
    hex[4] = "0x2";
    hex[8] = "262148";
    ASSERT_EQ(Mksection(dir, hex).status, 0);
    EXPECT_EQ(ModificationTime(out).tv_sec, before.tv_sec);

    std::vector<std::string> changed = VersionArgs(out);
    changed[14] = "CompanyName=KYV Systemy";
    ASSERT_EQ(Mksection(dir, changed).status, 0);
    EXPECT_NE(ModificationTime(out).tv_sec, before.tv_sec);
    Bytes b = ReadAll(out);
    EXPECT_NE(std::string(b.begin(), b.end()), first);
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
}

TEST(Mksection, ResourceSourceFollowsTheResourceFiles)
{
    TempDir dir;
    const std::string out = dir / "rsrc.cpp";
    const std::string gif = dir / "busy.gif";
    WriteText(gif, "GIF89a");
    std::vector<std::string> args = {"resources", "--resource", "THE_GIF=" + gif, "--resource",
                                     "AVI:ANIMATE_PROGRESS=" + gif, "--out", out};
    ASSERT_EQ(Mksection(dir, args).status, 0);
    Bytes b = ReadAll(out);
    std::string source(b.begin(), b.end());
    EXPECT_NE(source.find("section(\".kyv_rsrc\")"), std::string::npos) << source;
    ShiftModificationTime(out, -3600);
    timespec before = ModificationTime(out);
    ASSERT_EQ(Mksection(dir, args).status, 0);
    EXPECT_EQ(ModificationTime(out).tv_sec, before.tv_sec);
    WriteText(gif, "GIF89b");
    ASSERT_EQ(Mksection(dir, args).status, 0);
    EXPECT_NE(ModificationTime(out).tv_sec, before.tv_sec);
}
