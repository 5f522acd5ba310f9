// Global* and Local* memory blocks, as the system and the layer hand them
// across calls (clipboard-style buffers, CommandLineToArgvW's array).
//
// There is one heap behind both families, as on Win32: a block from GlobalAlloc
// may be freed with LocalFree and the other way round. Two kinds of block:
//
//   fixed     (GMEM_FIXED, GPTR, LMEM_FIXED, LPTR)  the handle is the pointer
//   moveable  (GMEM_MOVEABLE, GHND, LMEM_MOVEABLE, LHND)
//             the handle is an opaque value; GlobalLock turns it into a
//             pointer and counts the locks, GlobalUnlock counts them down
//
// Every live block is in a registry, so a handle that is not one (a double
// free, a stack or malloc pointer, the pointer of a locked moveable block) is
// refused with ERROR_INVALID_HANDLE instead of corrupting the heap. Moveable
// handles are never reused, so a stale one is always refused; a stale fixed
// pointer is refused unless the allocator has since handed out the same
// address again, exactly as on Windows.
//
// Flags outside the documented set fail with ERROR_INVALID_PARAMETER; the
// 16-bit leftovers (GMEM_DDESHARE, GMEM_DISCARDABLE, GMEM_NOCOMPACT, ...) are
// accepted and ignored as Windows ignores them. GMEM_MODIFY is not supported.
#pragma once

#include <string.h>

#include "platform/base/types.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_MOVEABLE = 0x0002;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
inline constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;

extern "C" {

// GlobalAlloc allocates `bytes` (GMEM_ZEROINIT: zero-filled). A fixed block
// of size 0 is a valid, unique pointer; a moveable block of size 0 is a handle
// without storage ("discarded"): GlobalLock answers NULL with ERROR_DISCARDED
// until GlobalReAlloc gives it storage. Failure: NULL with
// ERROR_NOT_ENOUGH_MEMORY (or ERROR_INVALID_PARAMETER for unknown flags).
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);

// GlobalFree frees a block, locked or not. NULL on success (and for NULL);
// the handle itself, with ERROR_INVALID_HANDLE, when it is not a live block.
HGLOBAL WINAPI GlobalFree(HGLOBAL mem);

// GlobalLock: a fixed block's own pointer (no lock count); a moveable block's
// storage, counting one lock. NULL with ERROR_DISCARDED for a moveable block
// without storage, ERROR_INVALID_HANDLE for anything not a live block.
LPVOID WINAPI GlobalLock(HGLOBAL mem);

// GlobalUnlock: TRUE while a moveable block stays locked (and always for a
// fixed block); FALSE with NO_ERROR when the count reaches zero; FALSE with
// ERROR_NOT_LOCKED when it was not locked.
BOOL WINAPI GlobalUnlock(HGLOBAL mem);

// GlobalSize: the size last requested for the block (0 for a discarded one);
// 0 with ERROR_INVALID_HANDLE for anything not a live block.
SIZE_T WINAPI GlobalSize(HGLOBAL mem);

// GlobalReAlloc resizes a block, keeping its contents up to the smaller size
// and zero-filling a grown part when GMEM_ZEROINIT is given. A fixed block, and
// a locked moveable one, are resized in place unless GMEM_MOVEABLE allows a
// move: a fixed block that moves gets a new handle (its new pointer), a
// moveable one keeps its handle and its lock count. An unlocked moveable block
// resized to 0 is discarded (its handle stays valid). On failure NULL with
// ERROR_NOT_ENOUGH_MEMORY, and the block is left as it was.
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);

// GlobalHandle: the handle of the block whose storage starts at `mem` (the
// pointer GlobalLock gave out, or a fixed block's pointer); NULL with
// ERROR_INVALID_HANDLE otherwise.
HGLOBAL WINAPI GlobalHandle(LPCVOID mem);

// The Local* twins: same blocks, same rules, LMEM_* flags.
HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL WINAPI LocalFree(HLOCAL mem);
LPVOID WINAPI LocalLock(HLOCAL mem);
BOOL WINAPI LocalUnlock(HLOCAL mem);
SIZE_T WINAPI LocalSize(HLOCAL mem);
HLOCAL WINAPI LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags);
HLOCAL WINAPI LocalHandle(LPCVOID mem);

}  // extern "C"

// SecureZeroMemory clears `bytes` bytes at `mem` with writes the compiler may
// not drop, as it may drop a memset in front of a free: the one way the
// system wipes a password or key before its memory goes. Returns `mem`.
inline PVOID SecureZeroMemory(PVOID mem, SIZE_T bytes) {
  if (mem && bytes > 0) explicit_bzero(mem, bytes);
  return mem;
}
