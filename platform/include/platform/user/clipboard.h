// The clipboard: one per process, opened by one window at a time, holding
// one block of memory per format. Edit controls cut, copy and paste through
// it (Ctrl+X, Ctrl+C, Ctrl+V, and WM_CUT, WM_COPY, WM_PASTE).
#pragma once

#include "platform/base/memory.h"
#include "platform/base/types.h"
#include "platform/user/window_types.h"

// The last error of a clipboard call made while it is not open.
inline constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_UNICODETEXT = 13;

extern "C" {

// TRUE when the clipboard was not open (the window, which may be NULL,
// becomes its opener); FALSE with ERROR_ACCESS_DENIED while it is open.
BOOL WINAPI OpenClipboard(HWND hWndNewOwner);
// FALSE with ERROR_CLIPBOARD_NOT_OPEN when it is not open.
BOOL WINAPI CloseClipboard();
// Frees every format's block; the clipboard must be open.
BOOL WINAPI EmptyClipboard();
// The clipboard takes the GlobalAlloc block for the format (replacing and
// freeing one it held) and answers it; NULL with ERROR_CLIPBOARD_NOT_OPEN
// when it is not open.
HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem);
// The clipboard's block of the format, still the clipboard's; NULL when it
// holds none (ERROR_CLIPBOARD_NOT_OPEN when it is not open).
HANDLE WINAPI GetClipboardData(UINT uFormat);
BOOL WINAPI IsClipboardFormatAvailable(UINT format);

}  // extern "C"
