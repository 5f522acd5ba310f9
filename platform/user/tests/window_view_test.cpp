// The view is told what changes in the model, after the fact.
#include <gtest/gtest.h>

#include <mutex>

#include "platform/user/window.h"
#include "platform/user/window_focus.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_view.h"
#include "window_recorder.h"

namespace {

using namespace platform::user;
using user_test::MakeWindow;
using user_test::Recorder;

class RecordingView final : public WindowView {
 public:
  void WindowCreated(HWND window) override { Add("created " + Recorder::Get().NameOf(window)); }
  void WindowChanged(HWND window, unsigned changes) override {
    std::string what;
    if (changes & kWindowText) what += " text";
    if (changes & kWindowStyle) what += " style";
    if (changes & kWindowPlacement) what += " placement";
    if (changes & kWindowZOrder) what += " z-order";
    if (changes & kWindowActivation) what += " activation";
    if (changes & kWindowFocus) what += " focus";
    Add("changed " + Recorder::Get().NameOf(window) + what);
  }
  void WindowDestroyed(HWND window) override {
    Add("destroyed " + Recorder::Get().NameOf(window));
    EXPECT_FALSE(IsWindow(window)) << "the handle is gone when the view hears of it";
  }
  Display GetDisplay() override { return kHeadlessDisplay; }

  std::vector<std::string> Take() {
    std::lock_guard guard(lock_);
    return std::exchange(lines_, {});
  }

 private:
  void Add(std::string line) {
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
  }
  std::mutex lock_;
  std::vector<std::string> lines_;
};

TEST(WindowView, HearsOfCreationChangesAndDestruction) {
  RecordingView view;
  SetWindowView(&view);
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW);
  HWND child = MakeWindow("child", WS_CHILD, frame, 1);
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"created frame", "created child"}));

  SetWindowTextW(frame, u"Sending");
  EnableWindow(child, FALSE);
  MoveWindow(child, 1, 2, 30, 40, TRUE);
  EXPECT_EQ(view.Take(), (std::vector<std::string>{"changed frame text", "changed child style", "changed child placement"}));

  ShowWindow(frame, SW_SHOW);
  auto lines = view.Take();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "changed frame activation"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "changed frame focus"), lines.end());
  EXPECT_EQ(lines.back(), "changed frame style z-order");

  DestroyWindow(frame);
  lines = view.Take();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "destroyed child");
  EXPECT_EQ(lines.back(), "destroyed frame");
  SetWindowView(nullptr);
}

TEST(WindowView, AWindowRefusedAtCreationIsNeverAnnounced) {
  RecordingView view;
  SetWindowView(&view);
  user_test::RegisterRecordingClass();
  Recorder::Get().ReactToAll(WM_CREATE, [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return -1; });
  EXPECT_EQ(MakeWindow("refused", WS_OVERLAPPEDWINDOW), nullptr);
  EXPECT_TRUE(view.Take().empty());
  SetWindowView(nullptr);
}

}  // namespace
