// The message calls: posting, sending, retrieving, dispatching.
#include "platform/user/message_queue.h"

#include "key_state.h"
#include "message_delivery.h"
#include "message_retrieval.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "platform/user/window_messages.h"

using namespace platform::user::internal;

namespace {

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG made{};
  made.hwnd = hwnd;
  made.message = message;
  made.wParam = wparam;
  made.lParam = lparam;
  made.time = GetTickCount();
  return made;
}

// Queued last, or first for the character a key makes: on Windows the
// keyboard's input waits behind every posted message, TranslateMessage's
// among them, so a key's character comes before the next key's. Here the
// view queues the person's keys as posted messages, the characters of
// letters among them; queued last, a space's character would come after the
// letter typed next.
void PostLocked(MessageQueue& queue, const MSG& message, bool first = false) {
  if (first) {
    queue.posted.push_front(message);
  } else {
    queue.posted.push_back(message);
  }
  queue.arrived = true;
  queue.wake.notify_all();
}

BOOL PostToWindow(HWND hwnd, const MSG& message, bool first) {
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  Window* window = state.Find(hwnd);
  if (!window || !window->queue || !window->queue->alive) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PostLocked(*window->queue, message, first);
  return TRUE;
}

BOOL PostToThread(DWORD thread, const MSG& message, bool first) {
  // The calling thread gets a queue by posting to itself; others must have one.
  if (thread == GetCurrentThreadId()) CurrentQueue();
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  std::shared_ptr<MessageQueue> queue = QueueOfThreadLocked(thread);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  PostLocked(*queue, message, first);
  return TRUE;
}

// GetMessageW and PeekMessageW share their checks.
BOOL Retrieve(LPMSG lpMsg, HWND hWnd, UINT first, UINT last, bool remove, bool wait) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  MessageFilter filter{hWnd, first, last};
  switch (RetrieveMessage(filter, remove, wait, lpMsg)) {
    case Retrieval::kMessage:
      if (remove) NoteKeyMessage(*lpMsg);
      return TRUE;
    case Retrieval::kNone:
      return FALSE;
    case Retrieval::kInvalidWindow:
      break;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return -1;
}

}  // namespace

extern "C" BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  BOOL result = Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true);
  if (result == TRUE && lpMsg->message == WM_QUIT) return FALSE;
  return result;
}

extern "C" BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                    UINT wRemoveMsg) {
  BOOL result = Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0, false);
  return result == TRUE ? TRUE : FALSE;
}

extern "C" BOOL WINAPI WaitMessage() {
  WaitForMessage();
  return TRUE;
}

extern "C" BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!hWnd) return PostThreadMessageW(GetCurrentThreadId(), Msg, wParam, lParam);
  return PostToWindow(hWnd, MakeMessage(hWnd, Msg, wParam, lParam), false);
}

extern "C" BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return PostToThread(idThread, MakeMessage(nullptr, Msg, wParam, lParam), false);
}

extern "C" LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  std::optional<LRESULT> result = Send(hWnd, Msg, wParam, lParam);
  if (!result) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return *result;
}

extern "C" void WINAPI PostQuitMessage(int nExitCode) {
  std::shared_ptr<MessageQueue> queue = CurrentQueue();
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  queue->quit_pending = true;
  queue->quit_code = nExitCode;
  queue->arrived = true;
}

extern "C" LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  {
    State& state = State::Get();
    std::lock_guard guard(state.lock);
    Window* window = state.Find(lpMsg->hwnd);
    if (!window || !window->queue) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (window->thread_id != GetCurrentThreadId()) {
      SetLastError(ERROR_MESSAGE_SYNC_ONLY);
      return 0;
    }
  }
  return CallProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

extern "C" BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg) return FALSE;
  switch (lpMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return TRUE;
    default:
      return FALSE;
  }
  WPARAM character = 0;
  switch (lpMsg->wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
      character = lpMsg->wParam;  // these keys' codes are their characters
      break;
    default:
      return TRUE;
  }
  UINT message = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  const MSG made = MakeMessage(lpMsg->hwnd, message, character, lpMsg->lParam);
  if (lpMsg->hwnd) {
    PostToWindow(lpMsg->hwnd, made, true);
  } else {
    PostToThread(GetCurrentThreadId(), made, true);
  }
  return TRUE;
}

extern "C" UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString) {
  std::u16string_view name = platform::WideView(lpString);
  if (name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& state = State::Get();
  std::lock_guard guard(state.lock);
  if (std::optional<ATOM> atom = state.atoms.Find(name)) return *atom;
  return state.atoms.Add(name);
}
