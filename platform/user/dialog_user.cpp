// The headless user: who takes a modal dialog's turns, the hand that acts
// as a person would.
#include "platform/user/dialog_user.h"

#include <atomic>

#include "dialog_state.h"
#include "key_state.h"
#include "platform/user/control_messages.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "platform/user/window_geometry.h"

namespace {

std::atomic<platform::user::DialogUser*> g_user{nullptr};

// The dialog that holds a window: its top-level window when that is a
// dialog, else none.
HWND DialogOf(HWND window) {
  HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr;
  return top && platform::user::internal::DialogStateOf(top) ? top : nullptr;
}

// Handles a message as the dialog's loop would, then what it posted.
void Deliver(MSG message) {
  HWND dialog = DialogOf(message.hwnd);
  platform::user::internal::RunDialogMessage(dialog, message);
  MSG posted{};
  while (PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE)) {
    if (posted.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(posted.wParam));
      break;
    }
    platform::user::internal::RunDialogMessage(DialogOf(posted.hwnd), posted);
  }
}

}  // namespace

namespace platform::user {

void SetDialogUser(DialogUser* user) { g_user.store(user); }
DialogUser* CurrentDialogUser() { return g_user.load(); }

ScopedDialogUser::ScopedDialogUser(DialogUser& user) : previous_(g_user.exchange(&user)) {}
ScopedDialogUser::~ScopedDialogUser() { g_user.store(previous_); }

void UserClick(HWND control) {
  Deliver(MSG{control, WM_LBUTTONDOWN, 0, 0, 0, {}});
  Deliver(MSG{control, WM_LBUTTONUP, 0, 0, 0, {}});
}

void UserType(HWND control, std::u16string_view text) {
  SetFocus(control);
  for (char16_t typed : text) Deliver(MSG{control, WM_CHAR, typed, 1, 0, {}});
}

void UserPressKey(WPARAM virtual_key, bool shift) {
  HWND focus = GetFocus();
  if (!focus) focus = GetActiveWindow();
  platform::user::internal::SetShiftDown(shift);
  Deliver(MSG{focus, WM_KEYDOWN, virtual_key, 1, 0, {}});
  platform::user::internal::SetShiftDown(false);
}

void UserSelectLine(HWND list_box, int index) {
  LRESULT height = SendMessageW(list_box, LB_GETITEMHEIGHT, 0, 0);
  LPARAM point = MAKELPARAM(2, static_cast<WORD>(index * height + height / 2));
  Deliver(MSG{list_box, WM_LBUTTONDOWN, 0, point, 0, {}});
  Deliver(MSG{list_box, WM_LBUTTONUP, 0, point, 0, {}});
}

void UserChooseLine(HWND combo_box, int index) {
  UserClick(combo_box);
  const LRESULT lines = SendMessageW(combo_box, CB_GETCOUNT, 0, 0);
  for (LRESULT press = 0; press < lines && IsWindow(combo_box); ++press) {
    const LRESULT now = SendMessageW(combo_box, CB_GETCURSEL, 0, 0);
    if (now == index) break;
    UserPressKey(now < index ? VK_DOWN : VK_UP);
  }
}

// A list view's header is 18 pixels high and each row 17, as it draws them.
void UserClickRow(HWND list_view, int row) {
  const LPARAM point = MAKELPARAM(2, static_cast<WORD>(18 + row * 17 + 8));
  Deliver(MSG{list_view, WM_LBUTTONDOWN, 0, point, 0, {}});
  Deliver(MSG{list_view, WM_LBUTTONUP, 0, point, 0, {}});
}

void UserClickColumn(HWND list_view, int column) {
  int left = 0;
  for (int i = 0; i < column; ++i) left += static_cast<int>(SendMessageW(list_view, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
  const int width = static_cast<int>(SendMessageW(list_view, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
  const LPARAM point = MAKELPARAM(static_cast<WORD>(left + width / 2), 4);
  Deliver(MSG{list_view, WM_LBUTTONDOWN, 0, point, 0, {}});
  Deliver(MSG{list_view, WM_LBUTTONUP, 0, point, 0, {}});
}

void UserSelectTab(HWND tab_control, int index) {
  RECT client{};
  GetClientRect(tab_control, &client);
  const LRESULT count = SendMessageW(tab_control, TCM_GETITEMCOUNT, 0, 0);
  if (count <= 0) return;
  const LONG width = (client.right - client.left) / static_cast<LONG>(count);
  const LPARAM point = MAKELPARAM(static_cast<WORD>(index * width + width / 2), 2);
  Deliver(MSG{tab_control, WM_LBUTTONDOWN, 0, point, 0, {}});
  Deliver(MSG{tab_control, WM_LBUTTONUP, 0, point, 0, {}});
}

void UserClose(HWND window) { Deliver(MSG{window, WM_SYSCOMMAND, SC_CLOSE, 0, 0, {}}); }

void ScriptedDialogUser::On(WORD template_id, Visit visit) {
  std::lock_guard guard(lock_);
  script_.push_back(Step{template_id, std::move(visit)});
}

void ScriptedDialogUser::Wait(WORD template_id) {
  std::lock_guard guard(lock_);
  script_.push_back(Step{template_id, {}});
}

UserTurn ScriptedDialogUser::Act(HWND dialog) {
  WORD id = DialogTemplateId(dialog);
  Visit visit;
  {
    std::lock_guard guard(lock_);
    visited_.push_back(id);
    if (next_ >= script_.size() || (script_[next_].template_id && script_[next_].template_id != id)) {
      unexpected_.push_back(id);
      return UserTurn::kGiveUp;
    }
    visit = script_[next_++].visit;
  }
  // The visit runs without the lock: it may open dialogs of its own.
  if (!visit) return UserTurn::kWait;
  visit(dialog);
  return UserTurn::kActed;
}

std::vector<WORD> ScriptedDialogUser::visited() const {
  std::lock_guard guard(lock_);
  return visited_;
}

std::vector<WORD> ScriptedDialogUser::unexpected() const {
  std::lock_guard guard(lock_);
  return unexpected_;
}

std::size_t ScriptedDialogUser::unused() const {
  std::lock_guard guard(lock_);
  return script_.size() - next_;
}

}  // namespace platform::user
