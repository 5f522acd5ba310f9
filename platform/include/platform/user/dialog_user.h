// The user of a headless run: who acts on a modal dialog when no person
// sees it, and the hand that acts as a person would.
//
// A modal dialog's loop (DialogBoxParamW) gives the user in force a turn
// each time its queue runs dry while the dialog is up. The user acts through
// the hand below (which feeds the same messages a view would), asks to wait
// (the loop then waits for its next message: a timer, another thread's
// send), or gives the dialog up, which closes it as the close box does
// (WM_CLOSE). With no user in force and no view in force nobody could answer
// the dialog, so it is closed the same way and a line on standard error says
// so: a headless dialog never blocks for want of a user. A dialog with a
// timer of its own running (a progress dialog) waits for it instead: it
// ends by itself.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/user/window_types.h"

extern "C" {
// GetKeyState: the state of a key as the message being handled saw it; the
// high bit is set while it is down. Only the keys the hand presses change.
SHORT WINAPI GetKeyState(int nVirtKey);
}

namespace platform::user {

enum class UserTurn { kActed, kWait, kGiveUp };

class DialogUser {
 public:
  virtual ~DialogUser() = default;
  // Runs on the dialog's thread inside its loop.
  virtual UserTurn Act(HWND dialog) = 0;
};

// Puts a user in force for the whole process (null: none); the caller keeps
// it alive while it is in force.
void SetDialogUser(DialogUser* user);
DialogUser* CurrentDialogUser();

class ScopedDialogUser {
 public:
  explicit ScopedDialogUser(DialogUser& user);
  ~ScopedDialogUser();
  ScopedDialogUser(const ScopedDialogUser&) = delete;
  ScopedDialogUser& operator=(const ScopedDialogUser&) = delete;

 private:
  DialogUser* previous_;
};

// ---- The hand: what a person does, as the messages a view feeds ----

// Click: the mouse pressed and released over the control (a button takes
// the focus first, as a click gives it).
void UserClick(HWND control);
// Types text into a control: the focus goes to it, then one WM_CHAR each
// character, each handled as the dialog's loop would handle it.
void UserType(HWND control, std::u16string_view text);
// Presses a key at the focus window (Shift held when asked), through the
// keyboard interface of the dialog that holds the focus, then runs what the
// key posted.
void UserPressKey(WPARAM virtual_key, bool shift = false);
// Clicks the line `index` of a list box.
void UserSelectLine(HWND list_box, int index);
// Chooses the line `index` of a combo box as a person does with the
// keyboard: a click gives it the focus, then the arrow keys move its
// selection line by line (each move notifies as a change).
void UserChooseLine(HWND combo_box, int index);
// Clicks a row of a list view, or the header of one of its columns.
void UserClickRow(HWND list_view, int row);
void UserClickColumn(HWND list_view, int column);
// Clicks the tab `index` of a tab control.
void UserSelectTab(HWND tab_control, int index);
// The close box of a window (WM_SYSCOMMAND SC_CLOSE).
void UserClose(HWND window);

// The test user: a script of visits, each for the next dialog the loop
// offers a turn; a visit names the template it expects (0: any) and acts.
// A turn with no visit left, or one the next visit does not expect, gives
// the dialog up and keeps its template id in unexpected().
class ScriptedDialogUser final : public DialogUser {
 public:
  using Visit = std::function<void(HWND dialog)>;
  void On(WORD template_id, Visit visit);
  // A turn that only waits (the dialog's timers run on).
  void Wait(WORD template_id);

  UserTurn Act(HWND dialog) override;

  // The template ids of the dialogs offered a turn, in order.
  std::vector<WORD> visited() const;
  std::vector<WORD> unexpected() const;
  std::size_t unused() const;

 private:
  struct Step {
    WORD template_id;
    Visit visit;  // empty: wait
  };
  mutable std::mutex lock_;
  std::vector<Step> script_;
  std::size_t next_ = 0;
  std::vector<WORD> visited_;
  std::vector<WORD> unexpected_;
};

}  // namespace platform::user
