// The class library's clipboard object over the Windows layer's clipboard (win/clipboard.h).
#pragma once

#include "vcl/classes.h"
#include "win/clipboard.h"

class TClipboard : public TPersistent {
    KYV_CLASS(TClipboard, TPersistent)
public:
    // Opens the clipboard for a series of calls; opens nest. Raises Exception "Cannot open
    // clipboard" when another thread holds it.
    void Open();
    void Close();
    // Empties the clipboard.
    void Clear();
    bool HasFormat(UINT format) const;

    // The plain text on the clipboard ("" when there is none).
    String AsText();
    // Replaces everything on the clipboard with the text.
    void SetAsText(const String& text);
    // Replaces everything on the clipboard with a terminated UTF-16 text.
    void SetTextBuf(LPCWSTR buffer);
    // Copies at most size - 1 characters and a terminator; answers the number copied.
    int GetTextBuf(LPWSTR buffer, int size);

private:
    void SetBuffer(UINT format, const void* data, SIZE_T bytes);
    int openCount_ = 0;
};

// The process's clipboard object.
TClipboard* Clipboard();
