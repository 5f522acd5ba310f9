// Window and client rectangles, moves and sizes, coordinates, and the
// system metrics they are made of.
#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_view.h"
#include "window_recorder.h"

namespace {

using user_test::MakeWindow;
using user_test::Recorder;
using Lines = std::vector<std::string>;

struct FrameCase {
  const char* name;
  DWORD style;
  DWORD ex_style;
  RECT client;  // what a 300 x 200 window leaves
};

// The classic metrics: caption 23, sizing frame 4, fixed frame 3, border 1,
// client edge 2, scroll bar 17.
constexpr FrameCase kFrames[] = {
    {"overlapped window", WS_OVERLAPPEDWINDOW, 0, {0, 0, 292, 169}},
    {"dialog with caption", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, {0, 0, 294, 171}},
    {"bare popup", WS_POPUP, 0, {0, 0, 300, 200}},
    {"bordered popup", WS_POPUP | WS_BORDER, 0, {0, 0, 298, 198}},
    {"popup with client edge", WS_POPUP, WS_EX_CLIENTEDGE, {0, 0, 296, 196}},
    {"child with scroll bars", WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 283, 183}},
    {"tool window caption", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {0, 0, 294, 177}},
};

TEST(WindowGeometry, AMenuTakesTheMenuBarsHeight) {
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW, nullptr, 111, 0, RECT{0, 0, 300, 200});
  RECT client{};
  GetClientRect(frame, &client);
  EXPECT_EQ(client.bottom, 200 - 8 - 23 - 20);
  RECT grown = client;
  AdjustWindowRectEx(&grown, WS_OVERLAPPEDWINDOW, TRUE, 0);
  EXPECT_EQ(grown.bottom - grown.top, 200);
  DestroyWindow(frame);
}

TEST(WindowGeometry, TheClientAreaIsWhatTheFrameLeaves) {
  HWND parent = MakeWindow("parent", WS_POPUP, nullptr, 0, 0, RECT{0, 0, 800, 600});
  for (const FrameCase& frame : kFrames) {
    SCOPED_TRACE(frame.name);
    const bool child = (frame.style & WS_CHILD) != 0;
    HWND window = MakeWindow("w", frame.style, child ? parent : nullptr, child ? 1 : 0, frame.ex_style,
                             RECT{40, 30, 340, 230});
    ASSERT_NE(window, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, frame.client.right);
    EXPECT_EQ(client.bottom, frame.client.bottom);

    // AdjustWindowRectEx gives back the window's size, less the scroll bars.
    RECT grown = client;
    DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    AdjustWindowRectEx(&grown, style, FALSE, frame.ex_style);
    LONG scroll_x = (style & WS_VSCROLL) ? 17 : 0;
    LONG scroll_y = (style & WS_HSCROLL) ? 17 : 0;
    EXPECT_EQ(grown.right - grown.left + scroll_x, 300);
    EXPECT_EQ(grown.bottom - grown.top + scroll_y, 200);
    DestroyWindow(window);
  }
  DestroyWindow(parent);
}

TEST(WindowGeometry, MoveWindowSendsItsMessagesAndMovesTheClientArea) {
  HWND frame = MakeWindow("frame", WS_POPUP | WS_BORDER, nullptr, 0, 0, RECT{10, 20, 110, 120});
  Recorder::Get().Take();
  ASSERT_TRUE(MoveWindow(frame, 50, 60, 200, 100, TRUE));
  EXPECT_EQ(Recorder::Get().Take(), (Lines{"WM_WINDOWPOSCHANGING frame", "WM_NCCALCSIZE frame",
                                           "WM_WINDOWPOSCHANGED frame", "WM_MOVE frame", "WM_SIZE frame"}));
  RECT rect{};
  GetWindowRect(frame, &rect);
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.right, 250);
  GetClientRect(frame, &rect);
  EXPECT_EQ(rect.right, 198);

  // Only a move: no WM_SIZE and no WM_NCCALCSIZE.
  MoveWindow(frame, 0, 0, 200, 100, TRUE);
  EXPECT_EQ(Recorder::Get().Take(), (Lines{"WM_WINDOWPOSCHANGING frame", "WM_WINDOWPOSCHANGED frame", "WM_MOVE frame"}));
  DestroyWindow(frame);
}

TEST(WindowGeometry, WindowPosChangingMayAmendTheMove) {
  HWND frame = MakeWindow("frame", WS_POPUP, nullptr, 0, 0, RECT{0, 0, 100, 100});
  Recorder::Get().React(frame, WM_WINDOWPOSCHANGING, [](HWND, UINT, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
    reinterpret_cast<WINDOWPOS*>(lparam)->cx = 60;
    return 0;
  });
  MoveWindow(frame, 5, 5, 300, 300, TRUE);
  RECT rect{};
  GetWindowRect(frame, &rect);
  EXPECT_EQ(rect.right - rect.left, 60);
  EXPECT_EQ(rect.bottom - rect.top, 300);
  DestroyWindow(frame);
}

TEST(WindowGeometry, CoordinatesGoThroughEveryParentsClientOrigin) {
  // A bordered popup at 100,50 (client at 101,51), a child at 10,20 in it.
  HWND frame = MakeWindow("frame", WS_POPUP | WS_BORDER, nullptr, 0, 0, RECT{100, 50, 500, 350});
  HWND child = MakeWindow("child", WS_CHILD, frame, 1, 0, RECT{10, 20, 110, 70});
  RECT rect{};
  GetWindowRect(child, &rect);
  EXPECT_EQ(rect.left, 111);
  EXPECT_EQ(rect.top, 71);
  POINT point{0, 0};
  ASSERT_TRUE(ClientToScreen(child, &point));
  EXPECT_EQ(point.x, 111);
  EXPECT_EQ(point.y, 71);
  ASSERT_TRUE(ScreenToClient(frame, &point));
  EXPECT_EQ(point.x, 10);
  EXPECT_EQ(point.y, 20);
  POINT points[2] = {{0, 0}, {5, 5}};
  int offset = MapWindowPoints(child, frame, points, 2);
  EXPECT_EQ(LOWORD(static_cast<DWORD>(offset)), 10);
  EXPECT_EQ(HIWORD(static_cast<DWORD>(offset)), 20);
  EXPECT_EQ(points[1].x, 15);
  DestroyWindow(frame);
  SetLastError(0);
  EXPECT_FALSE(ClientToScreen(child, &point));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(WindowGeometry, PlacementOfAChildMovesIt) {
  // How a list is moved up by a quarter of its height: its normal position.
  HWND view = MakeWindow("view", WS_POPUP, nullptr, 0, 0, RECT{0, 0, 1000, 800});
  HWND list = MakeWindow("list", WS_CHILD, view, 4001, 0, RECT{588, 60, 931, 165});
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  ASSERT_TRUE(GetWindowPlacement(list, &placement));
  EXPECT_EQ(placement.rcNormalPosition.top, 60);
  placement.rcNormalPosition.bottom -= 26;
  ASSERT_TRUE(SetWindowPlacement(list, &placement));
  RECT rect{};
  GetWindowRect(list, &rect);
  EXPECT_EQ(rect.bottom - rect.top, 79);
  placement.length = 0;
  SetLastError(0);
  EXPECT_FALSE(GetWindowPlacement(list, &placement));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  DestroyWindow(view);
}

TEST(SystemMetrics, TheHeadlessDisplayAndTheClassicParts) {
  struct MetricCase {
    int index;
    int value;
  };
  constexpr MetricCase kMetrics[] = {
      {SM_CXSCREEN, 1920},   {SM_CYSCREEN, 1080},    {SM_CXMAXIMIZED, 1928}, {SM_CYMAXIMIZED, 1088},
      {SM_CXFULLSCREEN, 1920}, {SM_CYFULLSCREEN, 1057}, {SM_CYCAPTION, 23},   {SM_CXICON, 32},
      {SM_CXSMICON, 16},     {SM_CYMENU, 20},        {SM_CXVSCROLL, 17},     {9999, 0},
  };
  for (const MetricCase& metric : kMetrics) {
    SCOPED_TRACE(metric.index);
    EXPECT_EQ(GetSystemMetrics(metric.index), metric.value);
  }
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 1920);
}

TEST(SystemMetrics, TheViewsDisplayDecidesTheScreenSizes) {
  class SmallView final : public platform::user::WindowView {
   public:
    void WindowCreated(HWND) override {}
    void WindowChanged(HWND, unsigned) override {}
    void WindowDestroyed(HWND) override {}
    platform::user::Display GetDisplay() override { return {{1024, 768}, {0, 0, 1024, 728}}; }
  } view;
  platform::user::SetWindowView(&view);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYMAXIMIZED), 736);
  // The send dialog's main window is placed by the maximised size.
  int x = (GetSystemMetrics(SM_CXMAXIMIZED) - 541) / 2;
  EXPECT_EQ(x, 245);
  platform::user::SetWindowView(nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
}

TEST(CursorPosition, StartsAtTheOriginAndStaysOnTheScreen) {
  POINT at{-5, -5};
  ASSERT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
  struct Move {
    int x, y;
    LONG seen_x, seen_y;
  };
  constexpr Move kMoves[] = {
      {100, 200, 100, 200},
      {1919, 1079, 1919, 1079},
      {1920, 1080, 1919, 1079},
      {-3, 5000, 0, 1079},
  };
  for (const Move& move : kMoves) {
    SCOPED_TRACE(move.x);
    ASSERT_TRUE(SetCursorPos(move.x, move.y));
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, move.seen_x);
    EXPECT_EQ(at.y, move.seen_y);
  }
  SetLastError(0);
  EXPECT_FALSE(GetCursorPos(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(SystemMetrics, ForegroundLockTimeoutIsKeptAndReadBack) {
  DWORD timeout = 0;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0));
  EXPECT_EQ(timeout, 200000u);
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<PVOID>(UINT_PTR{0}), 0));
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0));
  EXPECT_EQ(timeout, 0u);
  SetLastError(0);
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
