// The debug log "debug.log" and the connection-error log "Logs\ConnErr.log" beside the host
// executable.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "shared/funkcje.h"

void WriteDebugLog(const String& sourceFile, const String& functionName, int line, const String& message)
{
    try {
        String text = message + " | " + functionName + " : " + IntToStr(line - 1) + "   " + ExtractFileName(sourceFile) +
                      " [ " + FormatDateTime("dd-MM-yyy hh:mm:ss", Now()) + " ]\r\n";
        std::FILE* f = _wfopen(win::Utf8ToUtf16(HostPath("debug.log")).c_str(), u"ab");
        if (!f)
            return;
        // One write per line: lines of two threads never interleave inside a line.
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    } catch (...) {
    }
}

void LogConnectionError(const String& line) { AppendLineToFile(line, HostPath("Logs\\ConnErr.log")); }

namespace {

// An open file descriptor held under an exclusive lock for the span of one rewrite, so that
// writers in this process and in other processes lose none of each other's lines.
class TLockedFile {
public:
    explicit TLockedFile(const String& path) : path_(path)
    {
        fd_ = ::open(win::NativePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~TLockedFile()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    TLockedFile(const TLockedFile&) = delete;
    TLockedFile& operator=(const TLockedFile&) = delete;

    std::string ReadAll() const
    {
        std::string bytes;
        char buf[8192];
        ::lseek(fd_, 0, SEEK_SET);
        for (;;) {
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append(buf, static_cast<std::size_t>(n));
        }
        return bytes;
    }

    void ReplaceWith(const std::string& bytes)
    {
        if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
            Fail();
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                Fail();
            done += static_cast<std::size_t>(n);
        }
    }

private:
    [[noreturn]] void Fail() const
    {
        throw EFCreateError("Cannot create file \"" + path_ + "\". " + std::strerror(errno));
    }

    String path_;
    int fd_ = -1;
};

}  // namespace

void AppendLineToFile(const String& line, const String& path)
{
    TLockedFile file(path);
    std::string bytes = file.ReadAll();
    // A file that starts with a byte-order mark keeps its encoding; any other is ANSI.
    std::size_t bom = 0;
    const TEncoding* encoding = TEncoding::FromPreamble(bytes, bom);
    const TEncoding* use = encoding ? encoding : TEncoding::Default();
    TStringList lines;
    lines.SetText(use->Decode(bytes.substr(bom)));
    lines.Add(line);
    file.ReplaceWith((encoding ? encoding->Preamble() : std::string()) + use->Encode(lines.Text()));
}
