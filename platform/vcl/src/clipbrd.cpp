#include "vcl/clipbrd.h"

#include <algorithm>
#include <cstring>

#include "vcl/forms.h"
#include "win/strings.h"

void TClipboard::Open()
{
    if (openCount_ == 0) {
        HWND owner = Application ? Application->Handle() : nullptr;
        if (!OpenClipboard(owner))
            throw Exception("Cannot open clipboard");
    }
    ++openCount_;
}

void TClipboard::Close()
{
    if (openCount_ == 0)
        return;
    if (--openCount_ == 0)
        CloseClipboard();
}

void TClipboard::Clear()
{
    Open();
    EmptyClipboard();
    Close();
}

bool TClipboard::HasFormat(UINT format) const { return IsClipboardFormatAvailable(format) != FALSE; }

void TClipboard::SetBuffer(UINT format, const void* data, SIZE_T bytes)
{
    Open();
    try {
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(GlobalLock(block), data, bytes);
        GlobalUnlock(block);
        if (!SetClipboardData(format, block))
            GlobalFree(block);
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

void TClipboard::SetTextBuf(LPCWSTR buffer)
{
    std::u16string text = buffer ? std::u16string(buffer) : std::u16string();
    SetBuffer(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(char16_t));
}

void TClipboard::SetAsText(const String& text) { SetTextBuf(win::Utf8ToUtf16(text).c_str()); }

String TClipboard::AsText()
{
    String result;
    Open();
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        SIZE_T units = GlobalSize(block) / sizeof(char16_t);
        if (auto* p = static_cast<const char16_t*>(GlobalLock(block))) {
            std::size_t n = 0;
            while (n < units && p[n])
                ++n;
            result = win::Utf16ToUtf8(std::u16string_view(p, n));
            GlobalUnlock(block);
        }
    }
    Close();
    return result;
}

int TClipboard::GetTextBuf(LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    std::u16string text = win::Utf8ToUtf16(AsText());
    int n = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(n) * sizeof(char16_t));
    buffer[n] = u'\0';
    return n;
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}
