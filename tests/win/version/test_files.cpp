#include "test_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>

namespace vertest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kyv-version-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void WriteText(const std::string& path, const std::string& text) { WriteAll(path, Bytes(text.begin(), text.end())); }

std::string Fixture(const std::string& fileName) { return std::string(VERSION_FIXTURES) + "/" + fileName; }

std::string Data(const std::string& fileName) { return std::string(VERSION_DATA) + "/" + fileName; }

std::size_t Find(const Bytes& bytes, const std::string& what)
{
    auto it = std::search(bytes.begin(), bytes.end(), what.begin(), what.end(),
                          [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
    return it == bytes.end() ? std::string::npos : static_cast<std::size_t>(it - bytes.begin());
}

void ShiftModificationTime(const std::string& path, long seconds)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += seconds;
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set times of " + path);
}

std::string WindowsSpelling(const std::string& path)
{
    std::string w = path;
    std::size_t slash = w.find_last_of('/');
    for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < w.size(); ++i)
        if (w[i] >= 'a' && w[i] <= 'z')
            w[i] = static_cast<char>(w[i] - 32);
    for (char& c : w)
        if (c == '/')
            c = '\\';
    return w;
}

}  // namespace vertest
