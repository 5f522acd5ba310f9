// The window core's state: classes, windows, thread queues and the handle
// table, all behind one lock.
//
// One lock for everything keeps the rules simple: every field below is read
// and written only while State::lock is held, and no window procedure, timer
// procedure, view or provider is ever called while it is held. Code that must
// call out unlocks first and looks the window up again afterwards, because
// the call may have destroyed it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "atom_table.h"
#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace platform::user::internal {

class MessageQueue;

struct WindowClass {
  ATOM atom = 0;
  std::u16string name;
  HINSTANCE instance = nullptr;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HICON icon = nullptr;
  HICON small_icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCWSTR menu_name = nullptr;  // as given: a number, or the caller's text
  int windows = 0;              // windows of the class that exist
};

struct Window {
  enum class Life { kCreating, kAlive, kDestroying };

  HWND handle = nullptr;
  std::shared_ptr<WindowClass> window_class;  // the roots have unregistered classes
  std::shared_ptr<MessageQueue> queue;        // the owner thread's; null for the roots
  DWORD thread_id = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  LONG_PTR id = 0;  // control ID, or the menu of a top-level window
  LONG_PTR user_data = 0;
  std::vector<BYTE> extra;
  std::u16string text;
  Window* parent = nullptr;  // null only for the roots
  HWND owner = nullptr;
  std::vector<Window*> children;  // Z order, topmost first
  RECT rect{};                    // in the parent's client coordinates
  RECT client{};                  // relative to rect's top-left corner
  RECT normal{};                  // the restored rectangle of a minimised or maximised window
  POINT min_position{-1, -1};
  POINT max_position{-1, -1};
  Life life = Life::kCreating;
  bool announced = false;  // the view was told it exists
  // Marked for painting (InvalidateRect) until validated; the part to paint,
  // in client coordinates.
  bool needs_paint = false;
  RECT update{};
};

// A message one thread sends another, or a call it has run there.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  std::function<LRESULT()> call;         // run instead of a message when set
  std::shared_ptr<MessageQueue> sender;  // woken when done; null when nobody waits
  LRESULT result = 0;
  DWORD call_error = 0;  // the last error a call left, for its caller's thread
  bool done = false;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  std::chrono::nanoseconds period{};
  std::chrono::nanoseconds due{};
  TIMERPROC proc = nullptr;
};

class MessageQueue {
 public:
  explicit MessageQueue(DWORD thread) : thread_id(thread) {}

  const DWORD thread_id;
  bool alive = true;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> incoming;
  std::vector<Timer> timers;
  bool quit_pending = false;
  int quit_code = 0;
  // A message arrived since the thread last looked (WaitMessage), and the
  // clock's time when it last looked (for timers that came due since).
  bool arrived = false;
  std::chrono::nanoseconds last_look{};
  HWND active = nullptr;
  HWND focus = nullptr;
  // Windows of the thread marked for painting, in the order they were marked.
  std::vector<HWND> paint_pending;
  std::condition_variable wake;
};

class State {
 public:
  static State& Get();

  std::mutex lock;

  // The window a handle names (being created, alive or being destroyed), or null.
  Window* Find(HWND handle) const;
  // As Find, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
  Window* FindOrFail(HWND handle) const;
  // As Find, but only a window of the calling thread.
  Window* FindOwn(HWND handle) const;

  Window* desktop() const { return desktop_; }
  Window* message_root() const { return message_root_; }

  // Adds a window to the handle table and gives it its handle.
  Window* Add(std::shared_ptr<Window> window);
  // Takes a window out of the handle table (its memory goes with it).
  void Erase(HWND handle);

  std::vector<std::shared_ptr<WindowClass>> classes;
  AtomTable atoms;
  std::unordered_map<DWORD, std::weak_ptr<MessageQueue>> queues;
  std::vector<std::pair<DWORD, DWORD>> attached_inputs;
  HWND foreground = nullptr;
  POINT cursor{0, 0};  // the mouse pointer, screen coordinates
  DWORD foreground_lock_timeout_ms = 200000;
  UINT_PTR next_thread_timer = 1;

 private:
  State();
  Window* MakeRoot(LPCWSTR class_name, DWORD style);

  std::unordered_map<UINT_PTR, std::shared_ptr<Window>> windows_;
  UINT_PTR next_handle_ = 0x10010;
  Window* desktop_ = nullptr;
  Window* message_root_ = nullptr;
};

// The calling thread's queue, made on first use.
std::shared_ptr<MessageQueue> CurrentQueue();
// The queue of a thread, or null when it has none (lock held).
std::shared_ptr<MessageQueue> QueueOfThreadLocked(DWORD thread_id);

DWORD CurrentThread();

// The tree, with the lock held.
bool IsTopLevel(const Window& window);       // a child of the desktop
bool IsMessageOnly(const Window& window);    // under the message root
bool IsDescendant(const Window& ancestor, const Window& window);  // through parents
Window* TopLevelOf(Window* window);          // the top-level (or message-only) window containing it
bool IsVisibleLocked(const Window& window);

// Window handles as the view sees them.
inline HWND HandleOf(const Window* window) { return window ? window->handle : nullptr; }

}  // namespace platform::user::internal
