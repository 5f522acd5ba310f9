// Dialogs from templates: the modal loop and EndDialog, nesting, the
// keyboard interface, focus and default button, and the headless user.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_user.h"
#include "platform/user/message_box.h"
#include "platform/user/resource.h"
#include "platform/user/message_queue.h"
#include "platform/user/timer.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "platform/user/window_geometry.h"
#include "platform/base/last_error.h"
#include "resource_module.h"
#include "window_recorder.h"

namespace {

using platform::user::ScopedDialogUser;
using platform::user::ScriptedDialogUser;
using platform::user::UserClick;
using platform::user::UserPressKey;
using platform::user::UserType;

constexpr WORD kSettings = 100;
constexpr WORD kChoose = 101;
constexpr WORD kProgress = 102;

// What a test's dialog procedure does: its reactions and what it saw.
struct Script {
  std::function<void(HWND)> on_init;
  std::function<bool(HWND, WORD id, WORD code)> on_command;  // true: handled
  std::function<void(HWND, UINT_PTR)> on_timer;
  std::vector<std::pair<int, int>> commands;  // id, notification code
  LPARAM init_param = 0;
  BOOL init_answer = TRUE;
};

INT_PTR CALLBACK ScriptProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* script = reinterpret_cast<Script*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    script = reinterpret_cast<Script*>(lparam);
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    script->init_param = lparam;
    if (script->on_init) script->on_init(dialog);
    return script->init_answer;
  }
  if (!script) return FALSE;
  if (message == WM_COMMAND) {
    WORD id = LOWORD(static_cast<DWORD>(wparam)), code = HIWORD(static_cast<DWORD>(wparam));
    script->commands.emplace_back(id, code);
    if (script->on_command && script->on_command(dialog, id, code)) return TRUE;
    if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
      EndDialog(dialog, id);
      return TRUE;
    }
  }
  if (message == WM_TIMER && script->on_timer) {
    script->on_timer(dialog, wparam);
    return TRUE;
  }
  return FALSE;
}

// The dialogs live in the tests' resource module, loaded once.
HINSTANCE Program() {
  static user_test::ResourceModule module;
  return module.get();
}

INT_PTR RunModal(WORD id, Script& script, HWND owner = nullptr) {
  return DialogBoxParamW(Program(), MAKEINTRESOURCEW(id), owner, ScriptProc, reinterpret_cast<LPARAM>(&script));
}

std::u16string TextOf(HWND window) {
  WCHAR text[256];
  int length = GetWindowTextW(window, text, 256);
  return std::u16string(text, static_cast<std::size_t>(length));
}

TEST(Dialog, TheUserTypesAndClicksOkAndTheOwnerWaitsMeanwhile) {
  HWND owner = user_test::MakeWindow("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ScriptedDialogUser user;
  ScopedDialogUser in_force(user);
  bool owner_enabled_inside = true;
  HWND focus_at_start = nullptr;
  int focus_id = 0;
  bool active = false;
  std::u16string typed;
  user.On(kSettings, [&](HWND dialog) {
    owner_enabled_inside = IsWindowEnabled(owner) != FALSE;
    focus_at_start = GetFocus();
    focus_id = GetDlgCtrlID(focus_at_start);
    active = GetActiveWindow() == dialog;
    UserType(GetDlgItem(dialog, 2100), u"8080");
    UserClick(GetDlgItem(dialog, IDOK));
  });
  Script script;
  script.on_command = [&](HWND dialog, WORD id, WORD) {
    if (id == IDOK) typed = TextOf(GetDlgItem(dialog, 2100));
    return false;
  };

  EXPECT_EQ(RunModal(kSettings, script, owner), IDOK);
  EXPECT_EQ(script.init_param, reinterpret_cast<LPARAM>(&script));
  EXPECT_EQ(typed, u"8080");
  EXPECT_FALSE(owner_enabled_inside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(user.visited(), (std::vector<WORD>{kSettings}));
  EXPECT_TRUE(user.unexpected().empty());
  // The first tab stop had the focus: the port edit.
  EXPECT_EQ(focus_id, 2100);
  EXPECT_TRUE(active);
  DestroyWindow(owner);
}

TEST(Dialog, KeysOfTheDialogTabEnterAndEscape) {
  struct Case {
    const char* name;
    std::vector<std::pair<WPARAM, bool>> keys;  // key, shift
    bool disable_ok;
    INT_PTR result;
    int focus_id;  // focus before the last key
  };
  const Case cases[] = {
      // Tab skips the disabled edit 2108 and reaches the check box.
      {"tab then enter presses the default button", {{VK_TAB, false}, {VK_RETURN, false}}, false, IDOK, 2102},
      {"shift tab wraps round to cancel, enter clicks it", {{VK_TAB, true}, {VK_RETURN, false}}, false, IDCANCEL, 2},
      {"escape cancels", {{VK_ESCAPE, false}}, false, IDCANCEL, 2100},
      // A disabled default button does nothing; Escape then ends the dialog.
      {"enter with the default disabled", {{VK_RETURN, false}, {VK_ESCAPE, false}}, true, IDCANCEL, 2100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogUser user;
    ScopedDialogUser in_force(user);
    int focus_id = 0;
    user.On(kSettings, [&](HWND dialog) {
      if (c.disable_ok) EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
      for (std::size_t i = 0; i < c.keys.size(); ++i) {
        if (i + 1 == c.keys.size()) focus_id = GetDlgCtrlID(GetFocus());
        UserPressKey(c.keys[i].first, c.keys[i].second);
      }
    });
    Script script;
    EXPECT_EQ(RunModal(kSettings, script), c.result);
    EXPECT_EQ(focus_id, c.focus_id);
    std::vector<std::pair<int, int>> clicks;
    for (auto command : script.commands) {
      if (command.second == BN_CLICKED) clicks.push_back(command);
    }
    EXPECT_EQ(clicks.back(), (std::pair<int, int>{static_cast<int>(c.result), BN_CLICKED}));
    EXPECT_EQ(clicks.size(), 1u);
  }
}

// A display posts Shift's own key messages around the keys pressed with it;
// the loop that takes them holds Shift down in between, as Win32 does.
TEST(Dialog, ShiftPostedAroundTabMovesTheFocusBack) {
  Script script;
  HWND dialog = CreateDialogParamW(Program(), MAKEINTRESOURCEW(kSettings), nullptr, ScriptProc,
                                   reinterpret_cast<LPARAM>(&script));
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  SetFocus(GetDlgItem(dialog, 2100));
  const auto press = [&](std::vector<std::pair<UINT, WPARAM>> keys) {
    for (auto [message, key] : keys) PostMessageW(GetFocus(), message, key, message == WM_KEYUP ? 0xC0000001 : 1);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (IsDialogMessageW(dialog, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return GetDlgCtrlID(GetFocus());
  };
  EXPECT_EQ(press({{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, VK_TAB}, {WM_KEYUP, VK_TAB}}), IDCANCEL);
  EXPECT_NE(GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000, 0);
  EXPECT_EQ(press({{WM_KEYUP, VK_SHIFT}}), IDCANCEL);
  EXPECT_EQ(GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000, 0);
  // Released, Tab moves forward again.
  EXPECT_EQ(press({{WM_KEYDOWN, VK_TAB}, {WM_KEYUP, VK_TAB}}), 2100);
  // A look that leaves the message queued changes no key.
  PostMessageW(dialog, WM_KEYDOWN, VK_SHIFT, 1);
  MSG looked{};
  ASSERT_TRUE(PeekMessageW(&looked, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000, 0);
  press({{WM_KEYUP, VK_SHIFT}});
  EXPECT_EQ(GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000, 0);
  DestroyWindow(dialog);
}

TEST(Dialog, DefaultButtonMovesWithSetDefId) {
  ScriptedDialogUser user;
  ScopedDialogUser in_force(user);
  LRESULT before = 0, after = 0;
  DWORD ok_style = 0, cancel_style = 0;
  user.On(kSettings, [&](HWND dialog) {
    before = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
    after = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    ok_style = static_cast<DWORD>(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE)) & BS_TYPEMASK;
    cancel_style = static_cast<DWORD>(GetWindowLongW(GetDlgItem(dialog, IDCANCEL), GWL_STYLE)) & BS_TYPEMASK;
    UserPressKey(VK_RETURN);  // focus on the edit: the default button answers
  });
  Script script;
  EXPECT_EQ(RunModal(kSettings, script), IDCANCEL);
  EXPECT_EQ(before, static_cast<LRESULT>(MAKELONG(IDOK, DC_HASDEFID)));
  EXPECT_EQ(after, static_cast<LRESULT>(MAKELONG(IDCANCEL, DC_HASDEFID)));
  EXPECT_EQ(ok_style, BS_PUSHBUTTON);
  EXPECT_EQ(cancel_style, BS_DEFPUSHBUTTON);
}

TEST(Dialog, EndDialogFromATimerWhileTheUserWaits) {
  platform::FakeClock clock;
  platform::ScopedClockForTesting use_clock(clock);
  ScriptedDialogUser user;
  ScopedDialogUser in_force(user);
  user.Wait(kSettings);
  Script script;
  script.on_init = [](HWND dialog) { SetTimer(dialog, 7, 500, nullptr); };
  std::vector<UINT_PTR> fired;
  script.on_timer = [&](HWND dialog, UINT_PTR id) {
    fired.push_back(id);
    KillTimer(dialog, id);
    EndDialog(dialog, 42);
  };
  EXPECT_EQ(RunModal(kSettings, script), 42);
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{7}));
  EXPECT_TRUE(user.unexpected().empty());
}

TEST(Dialog, NestedModalLoopsEndEachInItsOwnOrder) {
  ScriptedDialogUser user;
  ScopedDialogUser in_force(user);
  std::vector<std::string> order;
  HWND outer_dialog = nullptr;
  user.On(kSettings, [&](HWND dialog) {
    outer_dialog = dialog;
    UserClick(GetDlgItem(dialog, 2102));  // opens the inner dialog
  });
  // The inner dialog ends the outer one first, then itself: the outer loop
  // sees its end only once the inner returned.
  user.On(kChoose, [&](HWND dialog) {
    EndDialog(outer_dialog, 5);
    order.push_back("outer ended");
    UserClick(GetDlgItem(dialog, IDOK));
  });
  Script inner;
  Script outer;
  outer.on_command = [&](HWND dialog, WORD id, WORD code) {
    if (id != 2102 || code != BN_CLICKED) return false;
    INT_PTR inner_result = RunModal(kChoose, inner, dialog);
    order.push_back("inner returned " + std::to_string(inner_result));
    order.push_back(IsWindow(dialog) ? "outer still exists" : "outer gone");
    return true;
  };
  EXPECT_EQ(RunModal(kSettings, outer), 5);
  EXPECT_EQ(order, (std::vector<std::string>{"outer ended", "inner returned 1", "outer still exists"}));
  EXPECT_FALSE(IsWindow(outer_dialog));
}

TEST(Dialog, NobodyToAnswerClosesItAsCancel) {
  Script script;
  // No user and no view: closed through WM_CLOSE, which is IDCANCEL.
  EXPECT_EQ(RunModal(kSettings, script), IDCANCEL);
  // The port edit had the focus (EN_SETFOCUS) and lost it when the dialog went.
  EXPECT_EQ(script.commands,
            (std::vector<std::pair<int, int>>{{2100, EN_SETFOCUS}, {IDCANCEL, BN_CLICKED}, {2100, EN_KILLFOCUS}}));

  // A scripted user meets a dialog it did not expect: the same, and noted.
  ScriptedDialogUser user;
  ScopedDialogUser in_force(user);
  user.On(kChoose, [](HWND) {});
  Script second;
  EXPECT_EQ(RunModal(kSettings, second), IDCANCEL);
  EXPECT_EQ(user.unexpected(), (std::vector<WORD>{kSettings}));
  EXPECT_EQ(user.unused(), 1u);
}

TEST(Dialog, QuitEndsTheLoopAndReachesTheLoopOutside) {
  ScriptedDialogUser user;
  ScopedDialogUser in_force(user);
  user.On(kSettings, [](HWND) { PostQuitMessage(3); });
  Script script;
  EXPECT_EQ(RunModal(kSettings, script), 0);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 3u);
}

TEST(Dialog, MissingTemplateAndBadOwner) {
  Script script;
  EXPECT_EQ(DialogBoxParamW(Program(), MAKEINTRESOURCEW(999), nullptr, ScriptProc, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(CreateDialogParamW(Program(), MAKEINTRESOURCEW(kSettings), reinterpret_cast<HWND>(0x7777), ScriptProc,
                               reinterpret_cast<LPARAM>(&script)),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(Dialog, ModelessDialogTakesItsKeysThroughIsDialogMessage) {
  HWND owner = user_test::MakeWindow("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Script script;
  script.on_command = [](HWND, WORD, WORD) { return true; };
  HWND dialog = CreateDialogParamW(Program(), MAKEINTRESOURCEW(kProgress), owner, ScriptProc,
                                   reinterpret_cast<LPARAM>(&script));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(platform::user::DialogTemplateId(dialog), kProgress);
  // Not visible at creation: its template has no WS_VISIBLE.
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
  // 100 x 16 dialog units of a 9-point font.
  RECT client{};
  GetClientRect(GetDlgItem(dialog, 2114), &client);
  RECT units{0, 0, 100, 16};
  MapDialogRect(dialog, &units);
  EXPECT_EQ(client.right, units.right);
  EXPECT_EQ(client.bottom, units.bottom);

  ShowWindow(dialog, SW_SHOW);
  MSG escape{dialog, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
  EXPECT_TRUE(IsDialogMessageW(dialog, &escape));
  MSG elsewhere{owner, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
  EXPECT_FALSE(IsDialogMessageW(dialog, &elsewhere));
  EXPECT_EQ(script.commands, (std::vector<std::pair<int, int>>{{IDCANCEL, BN_CLICKED}}));
  EXPECT_TRUE(DestroyWindow(dialog));
  DestroyWindow(owner);
}

TEST(Dialog, DialogUnitsComeFromTheDialogFont) {
  ScriptedDialogUser user;
  ScopedDialogUser in_force(user);
  RECT ok{};
  RECT mapped{12, 90, 12 + 72, 90 + 14};
  user.On(kSettings, [&](HWND dialog) {
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&ok), 2);
    MapDialogRect(dialog, &mapped);
    UserPressKey(VK_ESCAPE);
  });
  Script script;
  RunModal(kSettings, script);
  // 8 points: 6 x 13 pixels a character cell; each edge is mapped on its
  // own (90 * 13 / 8 = 146, 104 * 13 / 8 = 169).
  EXPECT_EQ(mapped.left, 18);
  EXPECT_EQ(mapped.right, 126);
  EXPECT_EQ(mapped.top, 146);
  EXPECT_EQ(mapped.bottom, 169);
  EXPECT_EQ(ok.left, mapped.left);
  EXPECT_EQ(ok.top, mapped.top);
  EXPECT_EQ(ok.right, mapped.right);
  EXPECT_EQ(ok.bottom, mapped.bottom);
}

}  // namespace

namespace {

TEST(Dialog, NobodyToAnswerLetsADialogWithATimerEndByItself) {
  platform::FakeClock clock;
  platform::ScopedClockForTesting use_clock(clock);
  Script script;
  script.on_init = [](HWND dialog) { SetTimer(dialog, 3, 1000, nullptr); };
  int ticks = 0;
  script.on_timer = [&](HWND dialog, UINT_PTR) {
    if (++ticks == 3) EndDialog(dialog, 9);
  };
  EXPECT_EQ(RunModal(kSettings, script), 9);
  EXPECT_EQ(ticks, 3);
  // No one closed it.
  for (auto command : script.commands) EXPECT_NE(command.first, IDCANCEL);
}

}  // namespace
