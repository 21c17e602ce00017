// The clipboard and the global memory blocks it takes. The clipboard is kept in this process's
// memory: what the program puts there, the program (and nothing else) reads back.
//
// As on Windows: the clipboard is opened by one thread at a time; EmptyClipboard, SetClipboardData
// and GetClipboardData need it open by the calling thread (else ERROR_CLIPBOARD_NOT_OPEN); a block
// handed to SetClipboardData belongs to the clipboard from then on; CF_TEXT (in the ANSI code page)
// and CF_UNICODETEXT are converted into each other on request.
#pragma once

#include "win/types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_UNICODETEXT = 13;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

constexpr DWORD ERROR_NOT_LOCKED = 158;
constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// Global memory blocks. A handle stays valid until GlobalFree; GlobalLock answers its bytes.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
// Answers TRUE while the block is still locked; FALSE with ERROR_SUCCESS when it is unlocked now.
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
// Answers null on success, else the handle (ERROR_INVALID_HANDLE).
HGLOBAL GlobalFree(HGLOBAL memory);

BOOL OpenClipboard(HWND newOwner);
BOOL CloseClipboard();
// Frees what the clipboard holds; the window that opened it becomes its owner.
BOOL EmptyClipboard();
// Puts a block under a format, replacing what the format held; answers the block, null on failure.
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The block of a format (owned by the clipboard), null when there is none.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
HWND GetClipboardOwner();

namespace win {
// Empties and closes the clipboard whoever holds it (for tests).
void ResetClipboard();
// Global blocks allocated and not yet freed (for tests).
int GlobalBlockCount();
}  // namespace win
