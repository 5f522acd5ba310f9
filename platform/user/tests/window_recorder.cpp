#include "window_recorder.h"

#include <array>
#include <cstdio>

#include <thread>

#include "platform/kernel/module.h"
#include "platform/user/window_messages.h"
#include "user_state.h"

namespace user_test {
namespace {

struct NamedMessage {
  UINT message;
  const char* name;
};

constexpr std::array kMessageNames{
    NamedMessage{WM_CREATE, "WM_CREATE"},
    NamedMessage{WM_DESTROY, "WM_DESTROY"},
    NamedMessage{WM_MOVE, "WM_MOVE"},
    NamedMessage{WM_SIZE, "WM_SIZE"},
    NamedMessage{WM_ACTIVATE, "WM_ACTIVATE"},
    NamedMessage{WM_SETFOCUS, "WM_SETFOCUS"},
    NamedMessage{WM_KILLFOCUS, "WM_KILLFOCUS"},
    NamedMessage{WM_ENABLE, "WM_ENABLE"},
    NamedMessage{WM_SETTEXT, "WM_SETTEXT"},
    NamedMessage{WM_GETTEXT, "WM_GETTEXT"},
    NamedMessage{WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
    NamedMessage{WM_CLOSE, "WM_CLOSE"},
    NamedMessage{WM_QUIT, "WM_QUIT"},
    NamedMessage{WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    NamedMessage{WM_CANCELMODE, "WM_CANCELMODE"},
    NamedMessage{WM_SETCURSOR, "WM_SETCURSOR"},
    NamedMessage{WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    NamedMessage{WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    NamedMessage{WM_STYLECHANGING, "WM_STYLECHANGING"},
    NamedMessage{WM_STYLECHANGED, "WM_STYLECHANGED"},
    NamedMessage{WM_NCCREATE, "WM_NCCREATE"},
    NamedMessage{WM_NCDESTROY, "WM_NCDESTROY"},
    NamedMessage{WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    NamedMessage{WM_NCACTIVATE, "WM_NCACTIVATE"},
    NamedMessage{WM_KEYDOWN, "WM_KEYDOWN"},
    NamedMessage{WM_CHAR, "WM_CHAR"},
    NamedMessage{WM_COMMAND, "WM_COMMAND"},
    NamedMessage{WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    NamedMessage{WM_TIMER, "WM_TIMER"},
};

}  // namespace

Recorder& Recorder::Get() {
  static Recorder* recorder = new Recorder;
  return *recorder;
}

void Recorder::Name(HWND window, std::string name) {
  std::lock_guard guard(lock_);
  names_[window] = std::move(name);
}

void Recorder::React(HWND window, UINT message, Reaction reaction) {
  std::lock_guard guard(lock_);
  reactions_[{window, message}] = std::move(reaction);
}

void Recorder::ReactToAll(UINT message, Reaction reaction) {
  std::lock_guard guard(lock_);
  general_[message] = std::move(reaction);
}

void Recorder::Note(std::string line) {
  std::lock_guard guard(lock_);
  lines_.push_back(std::move(line));
}

void Recorder::Record(HWND window, UINT message) {
  std::string name = NameOf(window);
  std::lock_guard guard(lock_);
  lines_.push_back(MessageName(message) + " " + name);
}

std::vector<std::string> Recorder::Take() {
  std::lock_guard guard(lock_);
  std::vector<std::string> taken;
  taken.swap(lines_);
  return taken;
}

std::optional<LRESULT> Recorder::ReactionFor(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Reaction reaction;
  {
    std::lock_guard guard(lock_);
    auto found = reactions_.find({window, message});
    if (found != reactions_.end()) {
      reaction = found->second;
    } else if (auto general = general_.find(message); general != general_.end()) {
      reaction = general->second;
    }
  }
  if (!reaction) return std::nullopt;
  return reaction(window, message, wparam, lparam);
}

std::string Recorder::NameOf(HWND window) {
  std::lock_guard guard(lock_);
  auto found = names_.find(window);
  return found == names_.end() ? "?" : found->second;
}

std::string MessageName(UINT message) {
  for (const NamedMessage& named : kMessageNames) {
    if (named.message == message) return named.name;
  }
  if (message >= WM_USER && message < WM_USER + 0x100) return "WM_USER+" + std::to_string(message - WM_USER);
  char text[16];
  std::snprintf(text, sizeof(text), "0x%04X", message);
  return text;
}

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // MakeWindow passes the name as the creation parameter.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    if (create && create->lpCreateParams) Recorder::Get().Name(hwnd, *static_cast<const std::string*>(create->lpCreateParams));
  }
  Recorder::Get().Record(hwnd, message);
  if (auto answer = Recorder::Get().ReactionFor(hwnd, message, wparam, lparam)) return *answer;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void RegisterRecordingClass() {
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  if (GetClassInfoExW(nullptr, kRecordingClass, &info)) return;
  info.lpfnWndProc = RecordingProc;
  info.cbWndExtra = 16;
  info.lpszClassName = kRecordingClass;
  RegisterClassExW(&info);
}

HWND MakeWindow(const std::string& name, DWORD style, HWND parent, int id, DWORD ex_style, RECT rect) {
  RegisterRecordingClass();
  std::string named = name;
  return CreateWindowExW(ex_style, kRecordingClass, u"", style, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                         &named);
}

void AwaitSentMessages(DWORD thread_id, std::size_t count) {
  auto& state = platform::user::internal::State::Get();
  for (;;) {
    {
      std::lock_guard guard(state.lock);
      auto queue = platform::user::internal::QueueOfThreadLocked(thread_id);
      if (queue && queue->incoming.size() >= count) return;
    }
    std::this_thread::yield();
  }
}

}  // namespace user_test
