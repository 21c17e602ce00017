#include "win/clipboard.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "win/errors.h"
#include "win/strings.h"
#include "win/sync.h"

namespace {

// ---- global memory ----

struct Block {
    SIZE_T size = 0;
    int locks = 0;
    unsigned char* data = nullptr;
};

std::mutex& MemoryMutex()
{
    static std::mutex m;
    return m;
}

std::set<Block*>& Blocks()
{
    static std::set<Block*> blocks;
    return blocks;
}

Block* Find(HGLOBAL memory)
{
    auto* b = static_cast<Block*>(memory);
    return Blocks().count(b) ? b : nullptr;
}

bool ValidBlock(HGLOBAL memory)
{
    std::lock_guard g(MemoryMutex());
    return memory && Find(memory);
}

HGLOBAL NewBlock(const void* bytes, SIZE_T size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    if (h && size)
        std::memcpy(static_cast<Block*>(h)->data, bytes, size);
    return h;
}

// ---- the clipboard ----

struct Clipboard {
    bool open = false;
    DWORD thread = 0;
    HWND openWindow = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HANDLE> data;       // what the program put there
    std::map<UINT, HANDLE> converted;  // text formats made from the other one, on request
};

std::recursive_mutex& ClipboardMutex()
{
    static std::recursive_mutex m;
    return m;
}

Clipboard& Board()
{
    static Clipboard c;
    return c;
}

bool OpenByCaller()
{
    Clipboard& c = Board();
    if (c.open && c.thread == GetCurrentThreadId())
        return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

void FreeAll(std::map<UINT, HANDLE>& blocks)
{
    for (auto& [format, h] : blocks)
        GlobalFree(h);
    blocks.clear();
}

// The bytes of a block up to its first terminator of `unit` bytes.
std::string TextOf(HANDLE h, std::size_t unit)
{
    SIZE_T size = GlobalSize(h);
    auto* p = static_cast<const char*>(GlobalLock(h));
    if (!p)
        return {};
    std::size_t n = 0;
    while (n + unit <= size) {
        bool zero = true;
        for (std::size_t i = 0; i < unit; ++i)
            zero = zero && p[n + i] == 0;
        if (zero)
            break;
        n += unit;
    }
    std::string bytes(p, n);
    GlobalUnlock(h);
    return bytes;
}

HANDLE Convert(UINT wanted, HANDLE source)
{
    if (wanted == CF_TEXT) {
        std::string raw = TextOf(source, 2);
        std::u16string wide(raw.size() / 2, u'\0');
        std::memcpy(wide.data(), raw.data(), wide.size() * 2);
        std::string ansi = win::Utf8ToCodePage(win::Utf16ToUtf8(wide), CP_ACP);
        return NewBlock(ansi.c_str(), ansi.size() + 1);
    }
    std::string ansi = TextOf(source, 1);
    std::u16string wide = win::Utf8ToUtf16(win::CodePageToUtf8(ansi, CP_ACP));
    return NewBlock(wide.c_str(), (wide.size() + 1) * 2);
}

UINT OtherTextFormat(UINT format)
{
    if (format == CF_TEXT)
        return CF_UNICODETEXT;
    if (format == CF_UNICODETEXT)
        return CF_TEXT;
    return 0;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    auto* b = new Block;
    b->size = bytes;
    // One byte more than asked, so that an empty block still has an address to lock.
    b->data = new unsigned char[bytes + 1];
    if (flags & GMEM_ZEROINIT)
        std::memset(b->data, 0, bytes + 1);
    std::lock_guard g(MemoryMutex());
    Blocks().insert(b);
    return b;
}

LPVOID GlobalLock(HGLOBAL memory)
{
    std::lock_guard g(MemoryMutex());
    Block* b = Find(memory);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    std::lock_guard g(MemoryMutex());
    Block* b = Find(memory);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->locks > 0)
        return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    std::lock_guard g(MemoryMutex());
    Block* b = Find(memory);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    if (!memory)
        return nullptr;
    std::lock_guard g(MemoryMutex());
    Block* b = Find(memory);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    Blocks().erase(b);
    delete[] b->data;
    delete b;
    return nullptr;
}

BOOL OpenClipboard(HWND newOwner)
{
    std::lock_guard g(ClipboardMutex());
    Clipboard& c = Board();
    if (c.open && c.thread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.open = true;
    c.thread = GetCurrentThreadId();
    c.openWindow = newOwner;
    return TRUE;
}

BOOL CloseClipboard()
{
    std::lock_guard g(ClipboardMutex());
    if (!OpenByCaller())
        return FALSE;
    Clipboard& c = Board();
    c.open = false;
    c.thread = 0;
    c.openWindow = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    std::lock_guard g(ClipboardMutex());
    if (!OpenByCaller())
        return FALSE;
    Clipboard& c = Board();
    FreeAll(c.data);
    FreeAll(c.converted);
    c.owner = c.openWindow;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory)
{
    std::lock_guard g(ClipboardMutex());
    if (!OpenByCaller())
        return nullptr;
    if (!ValidBlock(memory)) {
        // Rendering on request (a null block) is not offered: a format needs its data now.
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Clipboard& c = Board();
    auto it = c.data.find(format);
    if (it != c.data.end() && it->second != memory)
        GlobalFree(it->second);
    c.data[format] = memory;
    // A text format replaced makes the conversions made from the old text stale.
    FreeAll(c.converted);
    return memory;
}

HANDLE GetClipboardData(UINT format)
{
    std::lock_guard g(ClipboardMutex());
    if (!OpenByCaller())
        return nullptr;
    Clipboard& c = Board();
    if (auto it = c.data.find(format); it != c.data.end())
        return it->second;
    if (auto it = c.converted.find(format); it != c.converted.end())
        return it->second;
    UINT other = OtherTextFormat(format);
    auto source = other ? c.data.find(other) : c.data.end();
    if (source == c.data.end()) {
        SetLastError(ERROR_SUCCESS);
        return nullptr;
    }
    HANDLE made = Convert(format, source->second);
    c.converted[format] = made;
    return made;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    std::lock_guard g(ClipboardMutex());
    Clipboard& c = Board();
    if (c.data.count(format))
        return TRUE;
    UINT other = OtherTextFormat(format);
    return other && c.data.count(other) ? TRUE : FALSE;
}

int CountClipboardFormats()
{
    std::lock_guard g(ClipboardMutex());
    Clipboard& c = Board();
    int n = static_cast<int>(c.data.size());
    for (UINT f : {CF_TEXT, CF_UNICODETEXT})
        if (!c.data.count(f) && c.data.count(OtherTextFormat(f)))
            ++n;
    return n;
}

HWND GetClipboardOwner()
{
    std::lock_guard g(ClipboardMutex());
    return Board().owner;
}

namespace win {

void ResetClipboard()
{
    std::lock_guard g(ClipboardMutex());
    Clipboard& c = Board();
    FreeAll(c.data);
    FreeAll(c.converted);
    c = Clipboard{};
}

int GlobalBlockCount()
{
    std::lock_guard g(MemoryMutex());
    return static_cast<int>(Blocks().size());
}

}  // namespace win
