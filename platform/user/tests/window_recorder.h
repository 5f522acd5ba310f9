// A window class for tests whose procedure records every message it gets
// (then answers as DefWindowProcW does, unless the test gives a reaction),
// and helpers to make windows of it and read the record back.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace user_test {

// The class every recording window is of.
inline constexpr char16_t kRecordingClass[] = u"Recording";

// A reaction a test gives one message of one window: its answer replaces
// DefWindowProcW's. It runs after the message was recorded.
using Reaction = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class Recorder {
 public:
  static Recorder& Get();

  // Names a window in the record ("WM_CREATE top").
  void Name(HWND window, std::string name);
  void React(HWND window, UINT message, Reaction reaction);
  // Reacts to a message of every window (for messages of creation, before a
  // handle exists).
  void ReactToAll(UINT message, Reaction reaction);
  void Note(std::string line);  // a line of the test's own
  void Record(HWND window, UINT message);
  std::vector<std::string> Take();  // the record so far, emptied
  std::optional<LRESULT> ReactionFor(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  std::string NameOf(HWND window);

 private:
  std::mutex lock_;
  std::map<HWND, std::string> names_;
  std::map<std::pair<HWND, UINT>, Reaction> reactions_;
  std::map<UINT, Reaction> general_;
  std::vector<std::string> lines_;
};

// "WM_CREATE", "WM_USER+3", or the number in hex.
std::string MessageName(UINT message);

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Registers the recording class once per process.
void RegisterRecordingClass();

// Makes a named recording window (and registers the class when needed).
HWND MakeWindow(const std::string& name, DWORD style, HWND parent = nullptr, int id = 0, DWORD ex_style = 0,
                RECT rect = {10, 20, 310, 220});

// Waits (with no clock: it yields) until a thread has at least `count`
// messages that other threads sent it and it has not taken yet.
void AwaitSentMessages(DWORD thread_id, std::size_t count);

}  // namespace user_test
