// Streams of the class library: the abstract TStream with its buffer and copy helpers, memory
// streams, file streams over the Windows layer's file handles (with its share modes), streams over
// a module's raw resources, and string streams.
//
// Positions and sizes are 64-bit. Read and Write answer how much they moved and never raise;
// ReadBuffer and WriteBuffer raise EReadError / EWriteError when less than asked moved.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/classes.h"
#include "win/types.h"

KYV_EXCEPTION(EResNotFound, Exception);

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
    KYV_CLASS(TStream, TObject)
public:
    // Reads up to `count` bytes at the position and moves past them; answers how many were read.
    virtual int Read(void* buffer, int count) = 0;
    // Writes `count` bytes at the position; answers how many were written.
    virtual int Write(const void* buffer, int count) = 0;
    // Moves the position; answers the new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soBeginning); }
    virtual std::int64_t Size();
    // Cuts or extends the stream; the position stays unless it lies beyond the new end.
    virtual void SetSize(std::int64_t size);

    // Raises EReadError "Stream read error" when fewer bytes than `count` could be read.
    void ReadBuffer(void* buffer, int count);
    // Raises EWriteError "Stream write error" when fewer bytes than `count` could be written.
    void WriteBuffer(const void* buffer, int count);
    // Copies `count` bytes from the source's position; 0 copies the whole source from its start.
    // Answers the number of bytes copied.
    std::int64_t CopyFrom(TStream* source, std::int64_t count);
};

// A stream whose bytes lie in memory.
class TCustomMemoryStream : public TStream {
    KYV_CLASS(TCustomMemoryStream, TStream)
public:
    int Read(void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return size_; }

    // The bytes, Size() of them; null while the stream is empty.
    void* Memory() const { return memory_; }
    void SaveToStream(TStream* stream);
    // Raises EFCreateError when the file cannot be created.
    void SaveToFile(const String& fileName);

protected:
    void SetPointer(void* memory, std::int64_t size);

private:
    void* memory_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;

    friend class TMemoryStream;
};

class TMemoryStream : public TCustomMemoryStream {
    KYV_CLASS(TMemoryStream, TCustomMemoryStream)
public:
    TMemoryStream() = default;
    ~TMemoryStream() override = default;

    // Writing past the end grows the stream; a gap before the written bytes reads as zeros.
    int Write(const void* buffer, int count) override;
    void SetSize(std::int64_t size) override;
    // Empties the stream and sets the position to 0.
    void Clear();
    // Replaces the contents with the whole of `stream` (from its start); the position becomes 0.
    void LoadFromStream(TStream* stream);
    // Raises EFOpenError when the file cannot be opened.
    void LoadFromFile(const String& fileName);

private:
    void Reserve(std::int64_t size);
    std::vector<std::uint8_t> bytes_;
};

// Open modes of file streams: an access mode or'ed with a share mode.
constexpr WORD fmCreate = 0xFF00;
constexpr WORD fmOpenRead = 0x0000;
constexpr WORD fmOpenWrite = 0x0001;
constexpr WORD fmOpenReadWrite = 0x0002;
constexpr WORD fmShareCompat = 0x0000;
constexpr WORD fmShareExclusive = 0x0010;
constexpr WORD fmShareDenyWrite = 0x0020;
constexpr WORD fmShareDenyRead = 0x0030;
constexpr WORD fmShareDenyNone = 0x0040;

// A stream over a file handle of the Windows layer.
class THandleStream : public TStream {
    KYV_CLASS(THandleStream, TStream)
public:
    explicit THandleStream(HANDLE handle) : handle_(handle) {}
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;
    HANDLE Handle() const { return handle_; }

protected:
    HANDLE handle_;
};

class TFileStream : public THandleStream {
    KYV_CLASS(TFileStream, THandleStream)
public:
    // fmCreate makes the file anew (emptying an existing one) for reading and writing, else the
    // file must exist. Share modes are those of the Windows layer: fmShareCompat and
    // fmShareExclusive share nothing. Raises EFCreateError 'Cannot create file "<name>". <reason>'
    // or EFOpenError 'Cannot open file "<name>". <reason>'.
    TFileStream(const String& fileName, WORD mode);
    ~TFileStream() override;
    const String& FileName() const { return fileName_; }

private:
    String fileName_;
};

// A module's raw resource as a read-only memory stream. A null module is the executable.
class TResourceStream : public TCustomMemoryStream {
    KYV_CLASS(TResourceStream, TCustomMemoryStream)
public:
    // Raises EResNotFound "Resource <name> not found" when the module has no such resource.
    TResourceStream(HMODULE instance, const String& resourceName, LPCWSTR resourceType);
    // A resource with a numeric id.
    TResourceStream(HMODULE instance, WORD resourceId, LPCWSTR resourceType);
    // Raises EStreamError: a resource cannot be written.
    int Write(const void* buffer, int count) override;

private:
    void Initialise(HMODULE instance, LPCWSTR name, const String& shownName, LPCWSTR type);
};

// A memory stream holding text as bytes (UTF-8, the program's text).
class TStringStream : public TMemoryStream {
    KYV_CLASS(TStringStream, TMemoryStream)
public:
    TStringStream() = default;
    // The stream holds the text's bytes, positioned at the start.
    explicit TStringStream(const String& text);
    // Every byte of the stream, whatever the position.
    String DataString() const;
    // Up to `count` bytes from the position.
    String ReadString(int count);
    void WriteString(const String& text);
};
