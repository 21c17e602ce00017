#include "vcl/streams.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "win/errors.h"
#include "win/files.h"
#include "win/resources.h"
#include "win/sync.h"

namespace {

// The system's text for the errors a file open can meet, without the final full stop, as the
// class library puts it into its messages.
String SystemErrorText(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified";
    case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified";
    case ERROR_ACCESS_DENIED: return "Access is denied";
    case ERROR_INVALID_DRIVE: return "The system cannot find the drive specified";
    case ERROR_NOT_READY: return "The device is not ready";
    case ERROR_SHARING_VIOLATION:
        return "The process cannot access the file because it is being used by another process";
    case ERROR_BAD_NETPATH: return "The network path was not found";
    case ERROR_BAD_NET_NAME: return "The network name cannot be found";
    case ERROR_FILE_EXISTS: return "The file exists";
    case ERROR_DISK_FULL: return "There is not enough space on the disk";
    case ERROR_INVALID_NAME: return "The filename, directory name, or volume label syntax is incorrect";
    case ERROR_BAD_PATHNAME: return "The specified path is invalid";
    case ERROR_DIRECTORY: return "The directory name is invalid";
    default: return "System Error.  Code: " + IntToStr(code);
    }
}

int ClampCount(std::int64_t n) { return static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max())); }

}  // namespace

// ---- TStream ----

std::int64_t TStream::Size()
{
    std::int64_t position = Seek(0, soCurrent);
    std::int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(std::int64_t) {}

void TStream::ReadBuffer(void* buffer, int count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count)
{
    if (!source)
        return 0;
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    std::int64_t copied = count;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, 0xF000)));
    while (count > 0) {
        int n = static_cast<int>(std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer.size())));
        source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        count -= n;
    }
    return copied;
}

// ---- TCustomMemoryStream ----

int TCustomMemoryStream::Read(void* buffer, int count)
{
    if (position_ < 0 || count <= 0 || position_ >= size_)
        return 0;
    int n = ClampCount(std::min<std::int64_t>(count, size_ - position_));
    std::memcpy(buffer, static_cast<const std::uint8_t*>(memory_) + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: position_ = size_ + offset; break;
    }
    return position_;
}

void TCustomMemoryStream::SetPointer(void* memory, std::int64_t size)
{
    memory_ = memory;
    size_ = size;
}

void TCustomMemoryStream::SaveToStream(TStream* stream)
{
    if (stream && size_ > 0)
        stream->WriteBuffer(memory_, ClampCount(size_));
}

void TCustomMemoryStream::SaveToFile(const String& fileName)
{
    TOwned<TFileStream> file(New<TFileStream>(fileName, fmCreate));
    SaveToStream(file.get());
}

// ---- TMemoryStream ----

void TMemoryStream::Reserve(std::int64_t size)
{
    if (size <= static_cast<std::int64_t>(bytes_.size()))
        return;
    // Grow in steps, as appending byte by byte is the common use.
    std::int64_t capacity = std::max<std::int64_t>(size, static_cast<std::int64_t>(bytes_.size()) * 3 / 2);
    capacity = (capacity + 0x1FFF) & ~std::int64_t{0x1FFF};
    bytes_.resize(static_cast<std::size_t>(capacity), 0);
    memory_ = bytes_.data();
}

int TMemoryStream::Write(const void* buffer, int count)
{
    if (position_ < 0 || count < 0)
        return 0;
    if (count == 0)
        return 0;
    std::int64_t end = position_ + count;
    if (end > size_) {
        Reserve(end);
        // Bytes between the old end and the position read as zeros; the buffer may hold old data.
        if (position_ > size_)
            std::fill(bytes_.begin() + size_, bytes_.begin() + position_, std::uint8_t{0});
        size_ = end;
    }
    std::memcpy(bytes_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    size = std::max<std::int64_t>(size, 0);
    std::int64_t old = size_;
    Reserve(size);
    if (size > old)
        std::fill(bytes_.begin() + old, bytes_.begin() + size, std::uint8_t{0});
    size_ = size;
    if (position_ > size_)
        position_ = size_;
}

void TMemoryStream::Clear()
{
    bytes_.clear();
    bytes_.shrink_to_fit();
    memory_ = nullptr;
    size_ = 0;
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream)
{
    if (!stream)
        return;
    stream->SetPosition(0);
    std::int64_t count = stream->Size();
    SetSize(count);
    if (count > 0)
        stream->ReadBuffer(memory_, ClampCount(count));
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const String& fileName)
{
    TOwned<TFileStream> file(New<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite));
    LoadFromStream(file.get());
}

// ---- THandleStream, TFileStream ----

int THandleStream::Read(void* buffer, int count)
{
    DWORD done = 0;
    if (count <= 0 || !ReadFile(handle_, buffer, static_cast<DWORD>(count), &done, nullptr))
        return count < 0 ? -1 : 0;
    return static_cast<int>(done);
}

int THandleStream::Write(const void* buffer, int count)
{
    DWORD done = 0;
    if (count <= 0 || !WriteFile(handle_, buffer, static_cast<DWORD>(count), &done, nullptr))
        return count < 0 ? -1 : 0;
    return static_cast<int>(done);
}

std::int64_t THandleStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER now;
    DWORD method = origin == soBeginning ? FILE_BEGIN : origin == soCurrent ? FILE_CURRENT : FILE_END;
    if (!SetFilePointerEx(handle_, distance, &now, method))
        return -1;
    return now.QuadPart;
}

void THandleStream::SetSize(std::int64_t size)
{
    std::int64_t position = Position();
    Seek(size, soBeginning);
    if (!SetEndOfFile(handle_))
        throw EStreamError("Stream write error");
    if (position < size)
        Seek(position, soBeginning);
}

TFileStream::TFileStream(const String& fileName, WORD mode) : THandleStream(INVALID_HANDLE_VALUE), fileName_(fileName)
{
    static const DWORD kShare[] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
    unsigned shareIndex = (mode & 0xF0) >> 4;
    DWORD share = shareIndex < 5 ? kShare[shareIndex] : 0;
    std::u16string name = win::Utf8ToUtf16(fileName);
    if ((mode & fmCreate) == fmCreate) {
        handle_ = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemErrorText(GetLastError()));
        return;
    }
    static const DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    unsigned accessIndex = mode & 3;
    if (accessIndex > 2)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + SystemErrorText(ERROR_INVALID_PARAMETER));
    handle_ = CreateFileW(name.c_str(), kAccess[accessIndex], share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + SystemErrorText(GetLastError()));
}

TFileStream::~TFileStream()
{
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
}

// ---- TResourceStream ----

TResourceStream::TResourceStream(HMODULE instance, const String& resourceName, LPCWSTR resourceType)
{
    std::u16string name = win::Utf8ToUtf16(resourceName);
    Initialise(instance, name.c_str(), resourceName, resourceType);
}

TResourceStream::TResourceStream(HMODULE instance, WORD resourceId, LPCWSTR resourceType)
{
    Initialise(instance, MAKEINTRESOURCEW(resourceId), IntToStr(resourceId), resourceType);
}

void TResourceStream::Initialise(HMODULE instance, LPCWSTR name, const String& shownName, LPCWSTR type)
{
    HRSRC found = FindResourceW(instance, name, type);
    if (!found)
        throw EResNotFound("Resource " + shownName + " not found");
    HGLOBAL data = LoadResource(instance, found);
    void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes)
        throw EResNotFound("Resource " + shownName + " not found");
    SetPointer(bytes, SizeofResource(instance, found));
}

int TResourceStream::Write(const void*, int) { throw EStreamError("Can't write to a read-only resource stream"); }

// ---- TStringStream ----

TStringStream::TStringStream(const String& text)
{
    WriteString(text);
    SetPosition(0);
}

String TStringStream::DataString() const
{
    auto* self = const_cast<TStringStream*>(this);
    if (!Memory())
        return String();
    return String(static_cast<const char*>(Memory()), static_cast<std::size_t>(self->Size()));
}

String TStringStream::ReadString(int count)
{
    std::int64_t available = std::max<std::int64_t>(Size() - Position(), 0);
    String s(static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, available)), '\0');
    s.resize(static_cast<std::size_t>(std::max(Read(s.data(), static_cast<int>(s.size())), 0)));
    return s;
}

void TStringStream::WriteString(const String& text) { WriteBuffer(text.data(), static_cast<int>(text.size())); }
