// Playing a headless user's script (user_script_player.h).
#include "user_script_player.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/unicode.h"
#include "platform/kernel/thread.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_user.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_view.h"
#include "dialog_state.h"
#include "user_script_parser.h"

namespace platform::user::internal {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "user script: %s\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(3);
}

struct DialogSearch {
  WORD id;
  HWND found;
};

// Enumeration: a shown window of the template searched for.
BOOL CALLBACK MatchDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<DialogSearch*>(data);
  if (IsWindowVisible(window) && DialogTemplateId(window) == search->id) search->found = window;
  return search->found == nullptr;
}

// A shown top-level window of that template, else one inside it.
BOOL CALLBACK MatchInTopLevel(HWND window, LPARAM data) {
  if (!IsWindowVisible(window)) return TRUE;
  if (MatchDialog(window, data)) EnumChildWindows(window, MatchDialog, data);
  return reinterpret_cast<DialogSearch*>(data)->found == nullptr;
}

// The first shown window of the calling thread made from dialog template
// `id`: a top-level dialog or one inside another window.
HWND FindDialog(WORD id) {
  DialogSearch search{id, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), MatchInTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A list view's row, or a list box's line, that reads `text`; -1 when none.
int FindRow(HWND list, const std::u16string& text) {
  if (internal::IsWindowOfClass(list, WC_LISTBOXW)) {
    return static_cast<int>(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str())));
  }
  if (!internal::IsWindowOfClass(list, WC_LISTVIEWW)) return -1;
  // Columns counted as the list answers for them, without making its header.
  int columns = 0;
  for (LVCOLUMNW column{}; SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(columns),
                                        reinterpret_cast<LPARAM>(&column));) {
    ++columns;
  }
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  std::vector<char16_t> cell(kMaxScriptText + 2);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < std::max(columns, 1); ++column) {
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = cell.data();
      item.cchTextMax = static_cast<int>(cell.size());
      cell[0] = u'\0';
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      if (text == cell.data()) return row;
    }
  }
  return -1;
}

std::string Describe(const ScriptStep& step) {
  return "line " + std::to_string(step.line) + " (" + step.source + ")";
}

class ScriptPlayer final : public WindowView, public DialogUser {
 public:
  ScriptPlayer(std::vector<ScriptStep> steps, int end_seconds) : steps_(std::move(steps)), end_seconds_(end_seconds) {}

  void Start() {
    {
      std::lock_guard guard(lock_);
      since_ = Clock::now();
    }
    std::thread([this] { Watch(); }).detach();
    std::atexit([] { g_player->Stop(); });
  }

  // Someone is at the screen: a modal dialog waits for the script's steps,
  // which come at its thread's idle turns.
  UserTurn Act(HWND) override { return UserTurn::kWait; }

  void WindowCreated(HWND) override {}
  void WindowChanged(HWND, unsigned) override {}
  void WindowDestroyed(HWND) override {}
  Display GetDisplay() override { return kHeadlessDisplay; }

  // One step, when its window and control are ready on this thread. The
  // step is claimed before it acts: what it does may run a modal loop whose
  // idle turns take the steps after it.
  void QueueIdle() override {
    const ScriptStep* step = nullptr;
    {
      std::lock_guard guard(lock_);
      if (next_ >= steps_.size()) return;
      step = &steps_[next_];
    }
    std::string waiting;
    HWND control = Ready(*step, waiting);
    {
      std::lock_guard guard(lock_);
      if (next_ >= steps_.size() || &steps_[next_] != step) return;
      if (!control) {
        waiting_ = waiting;
        return;
      }
      ++next_;
      since_ = Clock::now();
      waiting_.clear();
    }
    changed_.notify_all();
    HWND root = GetAncestor(control, GA_ROOT);
    Take(*step, control);
    // The next step gets its own idle turn even when this one posted nothing.
    if (IsWindow(root)) PostMessageW(root, WM_NULL, 0, 0);
  }

  // The program's end: a step left is a script the program never let play.
  void Stop() {
    {
      std::lock_guard guard(lock_);
      stopped_ = true;
      if (next_ < steps_.size()) {
        Fail("the program ended before " + Describe(steps_[next_]) + " was taken");
      }
    }
    changed_.notify_all();
  }

  static inline ScriptPlayer* g_player = nullptr;

 private:
  // The step's control when a person could act on it now; else null and
  // what it waits for.
  static HWND Ready(const ScriptStep& step, std::string& waiting) {
    HWND dialog = FindDialog(step.dialog);
    if (!dialog) {
      waiting = "dialog " + std::to_string(step.dialog) + " is not shown";
      return nullptr;
    }
    HWND control = dialog;
    for (WORD id : step.control) {
      control = GetDlgItem(control, id);
      if (!control) {
        waiting = "control " + std::to_string(id) + " does not exist";
        return nullptr;
      }
    }
    if (!IsWindowVisible(control) || !IsWindowEnabled(control) || !IsWindowEnabled(GetAncestor(control, GA_ROOT))) {
      waiting = "the control is not shown and enabled";
      return nullptr;
    }
    switch (step.action) {
      case ScriptAction::kRow:
        if (FindRow(control, step.text) < 0) {
          waiting = "the list has no row that reads \"" + Utf16ToUtf8(step.text) + "\"";
          return nullptr;
        }
        break;
      case ScriptAction::kChoose:
        if (SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(step.text.c_str())) < 0) {
          waiting = "the combo box has no line \"" + Utf16ToUtf8(step.text) + "\"";
          return nullptr;
        }
        break;
      case ScriptAction::kTab:
        if (SendMessageW(control, TCM_GETITEMCOUNT, 0, 0) <= step.tab) {
          waiting = "the tab control has no tab " + std::to_string(step.tab);
          return nullptr;
        }
        break;
      default:
        break;
    }
    return control;
  }

  static void Take(const ScriptStep& step, HWND control) {
    switch (step.action) {
      case ScriptAction::kClick:
        UserClick(control);
        break;
      case ScriptAction::kType:
        UserType(control, step.text);
        break;
      case ScriptAction::kRow:
        if (internal::IsWindowOfClass(control, WC_LISTBOXW)) {
          UserSelectLine(control, FindRow(control, step.text));
        } else {
          UserClickRow(control, FindRow(control, step.text));
        }
        break;
      case ScriptAction::kChoose:
        UserChooseLine(control, static_cast<int>(SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                              reinterpret_cast<LPARAM>(step.text.c_str()))));
        break;
      case ScriptAction::kTab:
        UserSelectTab(control, step.tab);
        break;
      case ScriptAction::kWait:
        break;
    }
  }

  // Ends the program when a step waits too long, or when the program runs
  // on too long after the last step.
  void Watch() {
    std::unique_lock guard(lock_);
    for (;;) {
      const std::size_t step = next_;
      const int seconds = step < steps_.size() ? steps_[step].deadline_seconds : end_seconds_;
      const auto deadline = since_ + std::chrono::seconds(seconds);
      changed_.wait_until(guard, deadline, [&] { return stopped_ || next_ != step; });
      if (stopped_) return;
      // Woken with the step not taken: its deadline has passed.
      if (next_ != step) continue;
      if (next_ >= steps_.size()) {
        Fail("every step is taken, but the program still runs after " + std::to_string(seconds) + " s");
      }
      const std::string waiting = waiting_.empty() ? "the thread of its windows never became idle" : waiting_;
      Fail(Describe(steps_[next_]) + " not taken after " + std::to_string(seconds) + " s: " + waiting);
    }
  }

  const std::vector<ScriptStep> steps_;
  const int end_seconds_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  Clock::time_point since_{};
  std::string waiting_;
  bool stopped_ = false;
};

}  // namespace

void StartUserScriptIfNamed() {
  const char* file = std::getenv(kUserScriptVariable);
  if (!file || !*file) return;
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(std::string(file) + ": the script cannot be read");
  std::string text;
  text.resize(kMaxScriptBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  ScriptParse parse = ParseUserScript(text);
  if (!parse.ok()) Fail(std::string(file) + ": " + parse.error);
  // Lives as long as the process: the watch thread and the model hold it.
  auto* player = new ScriptPlayer(std::move(parse.steps), parse.end_deadline_seconds);
  ScriptPlayer::g_player = player;
  if (!CurrentDialogUser()) SetDialogUser(player);
  SetWindowView(player);
  player->Start();
}

}  // namespace platform::user::internal
