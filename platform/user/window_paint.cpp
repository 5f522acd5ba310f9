// Painting windows: the update marks, WM_PAINT's DCs, and the surfaces the
// windows paint on (drawing.h).
#include <mutex>
#include <unordered_map>

#include "device_context.h"
#include "platform/base/last_error.h"
#include "platform/user/message_queue.h"
#include "platform/user/window_messages.h"
#include "platform/user/window_geometry.h"
#include "user_state.h"

namespace platform::user::internal {
namespace {

// The colour of a surface before anything is painted on it: the dialog face.
constexpr DWORD kFreshSurface = 0xFFF0F0F0u;

std::mutex g_surfaces_lock;
std::unordered_map<HWND, std::shared_ptr<ImagePixels>> g_surfaces;

RECT ClientArea(const Window& window) {
  return RECT{0, 0, window.client.right - window.client.left, window.client.bottom - window.client.top};
}

RECT Union(const RECT& a, const RECT& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

std::shared_ptr<ImagePixels> WindowSurface(HWND window, SIZE size) {
  std::lock_guard hold(g_surfaces_lock);
  auto& surface = g_surfaces[window];
  if (size.cx < 0) {
    if (!surface) g_surfaces.erase(window);
    return g_surfaces.count(window) ? g_surfaces[window] : nullptr;
  }
  const int width = std::max<LONG>(size.cx, 1), height = std::max<LONG>(size.cy, 1);
  if (!surface || surface->width != width || surface->height != height) {
    surface = std::make_shared<ImagePixels>(
        ImagePixels{width, height, std::vector<DWORD>(static_cast<std::size_t>(width) * height, kFreshSurface), false});
  }
  return surface;
}

void ForgetWindowSurface(HWND window) {
  std::lock_guard hold(g_surfaces_lock);
  g_surfaces.erase(window);
}

}  // namespace platform::user::internal

using namespace platform::user::internal;

extern "C" BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL /*bErase*/) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hWnd);
  if (!window || !window->queue) return FALSE;
  const RECT client = ClientArea(*window);
  RECT part = lpRect ? *lpRect : client;
  part = RECT{std::max(part.left, client.left), std::max(part.top, client.top), std::min(part.right, client.right),
              std::min(part.bottom, client.bottom)};
  if (part.right <= part.left || part.bottom <= part.top) return TRUE;
  window->update = window->needs_paint ? Union(window->update, part) : part;
  if (!window->needs_paint) {
    window->needs_paint = true;
    window->queue->paint_pending.push_back(hWnd);
    window->queue->arrived = true;
    window->queue->wake.notify_all();
  }
  return TRUE;
}

extern "C" BOOL WINAPI ValidateRect(HWND hWnd, const RECT* /*lpRect*/) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.FindOrFail(hWnd);
  if (!window) return FALSE;
  window->needs_paint = false;
  window->update = RECT{};
  return TRUE;
}

extern "C" BOOL WINAPI UpdateWindow(HWND hWnd) {
  State& state = State::Get();
  bool needs = false;
  {
    std::lock_guard guard(state.lock);
    Window* window = state.FindOrFail(hWnd);
    if (!window) return FALSE;
    needs = window->needs_paint;
  }
  if (needs) SendMessageW(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

extern "C" HDC WINAPI BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
  if (!lpPaint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RECT client{}, update{};
  {
    State& state = State::Get();
    std::lock_guard guard(state.lock);
    Window* window = state.FindOrFail(hWnd);
    if (!window) return nullptr;
    client = ClientArea(*window);
    update = window->needs_paint ? window->update : RECT{};
    window->needs_paint = false;
    window->update = RECT{};
  }
  HDC hdc = NewDeviceContext(DcKind::kPaint);
  if (!hdc) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  hdc->window = hWnd;
  WindowSurface(hWnd, SIZE{client.right, client.bottom});
  *lpPaint = PAINTSTRUCT{};
  lpPaint->hdc = hdc;
  lpPaint->rcPaint = update;
  return hdc;
}

extern "C" BOOL WINAPI EndPaint(HWND /*hWnd*/, const PAINTSTRUCT* lpPaint) {
  return lpPaint && DeleteDeviceContext(lpPaint->hdc);
}

namespace platform::user {

std::optional<ImagePixels> DescribeWindowImage(HWND window) {
  std::shared_ptr<ImagePixels> surface = WindowSurface(window, SIZE{-1, -1});
  if (!surface) return std::nullopt;
  return *surface;
}

}  // namespace platform::user
