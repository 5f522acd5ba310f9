// The script of a headless run's user: what a person at the screen would do,
// one step a line, for a program whose windows no display shows (the
// program started by another, out of the test's reach). The script player
// (user_script_player.h) carries the steps out on the windows' own thread.
//
//   # a comment; blank lines are skipped
//   click  DIALOG CONTROL          clicks the control
//   type   DIALOG CONTROL TEXT     types TEXT into it
//   row    DIALOG CONTROL TEXT     clicks the row (list view) or line (list box)
//                                  that has a cell or line reading TEXT
//   choose DIALOG CONTROL TEXT     picks the combo box's line TEXT with the arrow keys
//   tab    DIALOG CONTROL INDEX    clicks the tab INDEX (from 0) of a tab control
//   wait   DIALOG CONTROL          waits until the control is shown and enabled
//   deadline SECONDS               how long each step after it may wait for its
//                                  window and control, and the program may run
//                                  on after the last step (1 to 600; 60 until set)
//
// DIALOG is the template id of the dialog (or form view) that holds the
// control; CONTROL is a control id in it, or a path of ids through controls
// that hold controls ("1016/5001": control 5001 inside control 1016). Ids
// are decimal, 1 to 65535. TEXT is the rest of the line after the blanks
// that follow CONTROL, up to the line's trailing blanks: UTF-8, never empty,
// no control characters. Fields are separated by spaces or tabs; a line may
// end in CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace platform::user::internal {

// The bounds of a script: its size, a text, a path of control ids, a tab.
inline constexpr std::size_t kMaxScriptBytes = 64 * 1024;
inline constexpr std::size_t kMaxScriptText = 1024;
inline constexpr std::size_t kMaxControlPath = 8;
inline constexpr int kMaxTabIndex = 255;
inline constexpr int kDefaultStepSeconds = 60;
inline constexpr int kMaxStepSeconds = 600;

enum class ScriptAction { kClick, kType, kRow, kChoose, kTab, kWait };

struct ScriptStep {
  ScriptAction action = ScriptAction::kClick;
  WORD dialog = 0;
  std::vector<WORD> control;  // from the dialog down, never empty
  std::u16string text;        // type, row, choose
  int tab = 0;                // tab
  int deadline_seconds = kDefaultStepSeconds;  // how long it may wait
  int line = 0;               // the line of the script, from 1
  std::string source;         // the line as written, for messages
};

struct ScriptParse {
  std::vector<ScriptStep> steps;
  int end_deadline_seconds = kDefaultStepSeconds;  // the deadline at the script's end
  std::string error;  // "line N: why"; empty when the script is sound
  bool ok() const { return error.empty(); }
};

ScriptParse ParseUserScript(std::string_view script);

}  // namespace platform::user::internal
