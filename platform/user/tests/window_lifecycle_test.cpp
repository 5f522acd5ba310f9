// Classes, creation and destruction, subclassing, and the window's longs.
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/last_error.h"
#include "platform/kernel/module.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "window_recorder.h"

namespace {

using user_test::MakeWindow;
using user_test::Recorder;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

WNDCLASSEXW ClassRecord(LPCWSTR name, UINT style = 0, int window_extra = 0) {
  WNDCLASSEXW record{};
  record.cbSize = sizeof(record);
  record.style = style;
  record.lpfnWndProc = PlainProc;
  record.cbWndExtra = window_extra;
  record.lpszClassName = name;
  return record;
}

TEST(WindowClass, RegisterFindAndUnregister) {
  // The SNMP session's class: no icon, cursor, background or extra bytes.
  WNDCLASSW snmp{};
  snmp.lpfnWndProc = PlainProc;
  snmp.lpszClassName = u"Norvane SNMP Manager Class";
  ATOM atom = RegisterClassW(&snmp);
  ASSERT_GE(atom, 0xC000);

  SetLastError(0);
  EXPECT_EQ(RegisterClassW(&snmp), 0) << "a second session cannot register the class";
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

  WNDCLASSEXW found{};
  found.cbSize = sizeof(found);
  EXPECT_EQ(GetClassInfoExW(nullptr, u"norvane snmp manager CLASS", &found), atom) << "names are matched without case";
  EXPECT_EQ(found.lpfnWndProc, &PlainProc);
  EXPECT_EQ(found.hInstance, GetModuleHandleW(nullptr)) << "NULL registers for the main program";

  HWND window = CreateWindowExW(0, MAKEINTATOM(atom), u"Norvane SNMP Manager", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  char16_t name[64] = {};
  EXPECT_EQ(GetClassNameW(window, name, 64), 26);
  EXPECT_EQ(std::u16string(name), u"Norvane SNMP Manager Class");
  EXPECT_FALSE(UnregisterClassW(u"Norvane SNMP Manager Class", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassW(u"Norvane SNMP Manager Class", nullptr));
  EXPECT_FALSE(UnregisterClassW(u"Norvane SNMP Manager Class", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  EXPECT_NE(RegisterClassW(&snmp), 0) << "the next session may register it again";
}

TEST(WindowClass, LocalClassesBelongToTheirModuleGlobalOnesToAll) {
  HINSTANCE other = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x7000000));
  WNDCLASSEXW local = ClassRecord(u"Local");
  local.hInstance = other;
  ASSERT_NE(RegisterClassExW(&local), 0);
  SetLastError(0);
  EXPECT_EQ(CreateWindowExW(0, u"Local", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  HWND made = CreateWindowExW(0, u"Local", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, other, nullptr);
  EXPECT_NE(made, nullptr);
  DestroyWindow(made);

  WNDCLASSEXW global = ClassRecord(u"Global", CS_GLOBALCLASS);
  global.hInstance = other;
  ASSERT_NE(RegisterClassExW(&global), 0);
  made = CreateWindowExW(0, u"Global", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(made, nullptr);
  DestroyWindow(made);
}

TEST(WindowClass, BadRecordsAreRefused) {
  struct BadCase {
    const char* name;
    void (*spoil)(WNDCLASSEXW&);
  };
  constexpr BadCase kCases[] = {
      {"size", [](WNDCLASSEXW& r) { r.cbSize = 48; }},
      {"no procedure", [](WNDCLASSEXW& r) { r.lpfnWndProc = nullptr; }},
      {"no name", [](WNDCLASSEXW& r) { r.lpszClassName = nullptr; }},
      {"empty name", [](WNDCLASSEXW& r) { r.lpszClassName = u""; }},
      {"negative extra bytes", [](WNDCLASSEXW& r) { r.cbWndExtra = -1; }},
  };
  for (const BadCase& bad : kCases) {
    SCOPED_TRACE(bad.name);
    WNDCLASSEXW record = ClassRecord(u"Bad");
    bad.spoil(record);
    SetLastError(0);
    EXPECT_EQ(RegisterClassExW(&record), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(CreateWindow, RefusedByNcCreateGivesNcDestroyAndNull) {
  user_test::RegisterRecordingClass();
  Recorder::Get().ReactToAll(WM_NCCREATE, [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return FALSE; });
  Recorder::Get().Take();
  EXPECT_EQ(MakeWindow("refused", WS_OVERLAPPEDWINDOW), nullptr);
  EXPECT_EQ(Recorder::Get().Take(), (std::vector<std::string>{"WM_NCCREATE refused", "WM_NCDESTROY refused"}));
}

TEST(CreateWindow, RefusedByCreateIsDestroyed) {
  user_test::RegisterRecordingClass();
  Recorder::Get().ReactToAll(WM_CREATE, [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return -1; });
  Recorder::Get().Take();
  EXPECT_EQ(MakeWindow("refused", WS_OVERLAPPEDWINDOW), nullptr);
  EXPECT_EQ(Recorder::Get().Take(), (std::vector<std::string>{"WM_NCCREATE refused", "WM_NCCALCSIZE refused",
                                                                "WM_CREATE refused", "WM_DESTROY refused",
                                                                "WM_NCDESTROY refused"}));
}

TEST(CreateWindow, ParentProblems) {
  user_test::RegisterRecordingClass();
  SetLastError(0);
  EXPECT_EQ(MakeWindow("orphan", WS_CHILD), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
  HWND gone = MakeWindow("gone", WS_OVERLAPPEDWINDOW);
  DestroyWindow(gone);
  EXPECT_EQ(MakeWindow("child", WS_CHILD, gone), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(CreateWindow, TheCreationRecordCarriesTheArgumentsAndTheName) {
  WNDCLASSEXW record = ClassRecord(u"Checked");
  record.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_CREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      EXPECT_EQ(create->lpCreateParams, reinterpret_cast<LPVOID>(0x1234));
      EXPECT_EQ(create->x, 5);
      EXPECT_EQ(create->cy, 40);
      EXPECT_EQ(std::u16string(create->lpszName), u"Title");
      EXPECT_TRUE(create->style & WS_VISIBLE) << "the record keeps the style asked for";
      EXPECT_FALSE(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) << "the window is shown only once made";
      char16_t text[16] = {};
      GetWindowTextW(hwnd, text, 16);
      EXPECT_EQ(std::u16string(text), u"Title") << "WM_NCCREATE set the text";
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  };
  ASSERT_NE(RegisterClassExW(&record), 0);
  HWND window = CreateWindowExW(0, u"Checked", u"Title", WS_POPUP | WS_VISIBLE, 5, 6, 30, 40, nullptr, nullptr,
                                nullptr, reinterpret_cast<LPVOID>(0x1234));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  DestroyWindow(window);
}

TEST(DestroyWindow, DuringDispatchTheWindowGoesAndItsMessagesWithIt) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  HWND child = MakeWindow("child", WS_CHILD, window, 1);
  Recorder::Get().React(window, WM_COMMAND, [](HWND hwnd, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(IsWindow(hwnd)) << "gone before its own procedure returns";
    return 7;
  });
  PostMessageW(window, WM_COMMAND, 0, 0);
  PostMessageW(window, WM_USER + 1, 0, 0);
  PostMessageW(child, WM_USER + 2, 0, 0);
  PostMessageW(nullptr, WM_USER + 3, 0, 0);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(DispatchMessageW(&message), 7);
  EXPECT_FALSE(IsWindow(child));
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 3u) << "the destroyed windows' posted messages were dropped";
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));

  SetLastError(0);
  MSG stale{window, WM_USER, 0, 0, 0, {}};
  EXPECT_EQ(DispatchMessageW(&stale), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(DestroyWindow, ASecondCallDuringDestructionDoesNothing) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  Recorder::Get().React(window, WM_DESTROY, [](HWND hwnd, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
    EXPECT_TRUE(DestroyWindow(hwnd));
    return 0;
  });
  Recorder::Get().Take();
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ(Recorder::Get().Take(), (std::vector<std::string>{"WM_DESTROY w", "WM_NCDESTROY w"}));
}

TEST(DestroyWindow, OnlyTheOwnerThreadDestroys) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  std::thread other([window] {
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  });
  other.join();
  EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(DestroyWindow, HandlesAreNeverReused) {
  HWND first = MakeWindow("first", WS_OVERLAPPEDWINDOW);
  DestroyWindow(first);
  HWND second = MakeWindow("second", WS_OVERLAPPEDWINDOW);
  EXPECT_NE(first, second);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(second));
}

// ---- Subclassing ----

WNDPROC g_previous = nullptr;

LRESULT CALLBACK Subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER + 1) return 1000 + static_cast<LRESULT>(wparam);
  Recorder::Get().Note("subclass " + user_test::MessageName(message));
  return CallWindowProcW(g_previous, hwnd, message, wparam, lparam);
}

TEST(Subclassing, TheNewProcedureGetsEveryMessageAndHandsOnTheRest) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  EXPECT_EQ(g_previous, &user_test::RecordingProc);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(Subclass));
  Recorder::Get().Take();
  EXPECT_EQ(SendMessageW(window, WM_USER + 1, 5, 0), 1005);
  SendMessageW(window, WM_USER + 2, 0, 0);
  EXPECT_EQ(Recorder::Get().Take(), (std::vector<std::string>{"subclass WM_USER+2", "WM_USER+2 w"}));

  // Taking the subclass out again restores the class procedure's answers.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
  EXPECT_EQ(SendMessageW(window, WM_USER + 1, 5, 0), 0);
  DestroyWindow(window);
}

// ---- Longs ----

TEST(WindowLongs, UserDataAndExtraBytes) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);  // 16 extra bytes
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 0x1122334455667788), 0);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 0x1122334455667788);
  EXPECT_EQ(GetWindowLongW(window, GWLP_USERDATA), 0x55667788);

  EXPECT_EQ(GetWindowLongPtrW(window, 8), 0) << "extra bytes start at zero";
  EXPECT_EQ(SetWindowLongPtrW(window, 8, -5), 0);
  EXPECT_EQ(SetWindowLongPtrW(window, 8, 6), -5);
  EXPECT_EQ(SetWindowLongW(window, 0, 77), 0);
  EXPECT_EQ(GetWindowLongW(window, 0), 77);
  EXPECT_EQ(GetWindowLongW(window, 12), 0);

  struct BadIndex {
    int index;
    bool pointer_sized;
  };
  constexpr BadIndex kBad[] = {{9, true}, {16, true}, {13, false}, {-100, true}, {GWLP_WNDPROC, false}};
  for (const BadIndex& bad : kBad) {
    SCOPED_TRACE(bad.index);
    SetLastError(0);
    EXPECT_EQ(bad.pointer_sized ? GetWindowLongPtrW(window, bad.index) : GetWindowLongW(window, bad.index), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  }
  SetLastError(0);
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_HINSTANCE, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  DestroyWindow(window);
}

TEST(WindowLongs, SuccessLeavesTheLastErrorAlone) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  SetLastError(1234);
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 1), 0);
  EXPECT_EQ(GetLastError(), 1234u);
  DestroyWindow(window);
}

TEST(WindowLongs, StyleChangesSendTheirMessagesAndTheProcedureMayAmendThem) {
  HWND window = MakeWindow("w", WS_OVERLAPPEDWINDOW);
  Recorder::Get().React(window, WM_STYLECHANGING, [](HWND, UINT, WPARAM wparam, LPARAM lparam) -> std::optional<LRESULT> {
    EXPECT_EQ(static_cast<int>(wparam), GWL_EXSTYLE);
    reinterpret_cast<STYLESTRUCT*>(lparam)->styleNew |= WS_EX_TOOLWINDOW;
    return 0;
  });
  Recorder::Get().Take();
  SetWindowLongW(window, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
  EXPECT_EQ(Recorder::Get().Take(), (std::vector<std::string>{"WM_STYLECHANGING w", "WM_STYLECHANGED w"}));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW);
  DestroyWindow(window);
}

}  // namespace
