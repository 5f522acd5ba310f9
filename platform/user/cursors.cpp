// The standard cursors and the current one (cursor.h).
#include <atomic>

#include "platform/base/last_error.h"
#include "platform/user/cursor.h"

namespace {

// The standard shapes' handles: fixed values that no other handle kind of
// the layer uses, one per shape.
constexpr UINT_PTR kCursorHandleBase = 0x7C000000;
constexpr ULONG_PTR kStandardCursors[] = {32512, 32513, 32514};

std::atomic<HCURSOR> g_current{nullptr};

}  // namespace

extern "C" HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  const auto id = reinterpret_cast<ULONG_PTR>(lpCursorName);
  if (hInstance == nullptr) {
    for (ULONG_PTR standard : kStandardCursors) {
      if (id == standard) return reinterpret_cast<HCURSOR>(kCursorHandleBase + standard);
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

extern "C" HCURSOR WINAPI SetCursor(HCURSOR hCursor) { return g_current.exchange(hCursor); }

extern "C" HCURSOR WINAPI GetCursor() { return g_current.load(); }
