// HtmlHelpW as the property pages call it: what the recorder sees of each
// request, the cookie of a session, and the records it refuses.
#include "platform/user/html_help.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/user/window.h"
#include "window_recorder.h"

namespace {

using platform::user::HtmlHelpRecorder;
using platform::user::HtmlHelpRequest;
using platform::user::ScopedHtmlHelpRecorder;

// No test opens a viewer on the machine that runs it.
class HtmlHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
  HtmlHelpRecorder recorder_;
  ScopedHtmlHelpRecorder scope_{recorder_};
};

TEST_F(HtmlHelpTest, ASessionGetsACookieThatEndsIt) {
  DWORD first = 0;
  DWORD second = 0;
  EXPECT_EQ(HtmlHelpW(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&first)), nullptr);
  HtmlHelpW(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&second));
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second) << "each session has a cookie of its own";
  HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0);
  HtmlHelpW(nullptr, nullptr, HH_UNINITIALIZE, first);

  auto requests = recorder_.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].command, HH_INITIALIZE);
  EXPECT_EQ(requests[0].cookie, first);
  EXPECT_EQ(requests[2].command, HH_CLOSE_ALL);
  EXPECT_EQ(requests[3].command, HH_UNINITIALIZE);
  EXPECT_EQ(requests[3].data, first);
}

TEST_F(HtmlHelpTest, ATopicRequestKeepsItsFileAndNumber) {
  HWND page = user_test::MakeWindow("page", WS_POPUP);
  HtmlHelpW(page, u"/drivers/Norvane.chm", HH_HELP_CONTEXT, 1007);
  auto requests = recorder_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].caller, page);
  EXPECT_EQ(requests[0].file, u"/drivers/Norvane.chm");
  EXPECT_EQ(requests[0].data, 1007u);
  DestroyWindow(page);
}

TEST_F(HtmlHelpTest, AControlsPopupReadsTheTopicMapToItsEnd) {
  const DWORD map[] = {1601, 2900, 1602, 2901, 7, 0, 0, 0, 1603, 2902};
  HtmlHelpW(nullptr, u"h.chm::/txt\\popup.txt", HH_TP_HELP_WM_HELP, reinterpret_cast<DWORD_PTR>(map));
  HtmlHelpW(nullptr, u"h.chm::/txt\\popup.txt", HH_TP_HELP_CONTEXTMENU, 0);
  auto requests = recorder_.requests();
  ASSERT_EQ(requests.size(), 1u) << "a popup without its map does nothing";
  EXPECT_EQ(requests[0].topic_pairs, (std::vector<DWORD>{1601, 2900, 1602, 2901, 7, 0}))
      << "a pair with topic 0 is a pair; control id 0 ends the map";
}

TEST_F(HtmlHelpTest, ATextPopupIsReadWholeAndAMalformedOneRefused) {
  HH_POPUP popup{};
  popup.cbStruct = sizeof(HH_POPUP);
  popup.idString = 2901;
  popup.pt = POINT{120, 45};
  popup.clrForeground = static_cast<COLORREF>(-1);
  popup.clrBackground = 0xFFFFFF;
  popup.rcMargins = RECT{-1, -1, -1, -1};
  popup.pszFont = u"MS UI Gothic, 9";
  HtmlHelpW(nullptr, u"h.chm::/txt\\popup.txt", HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
  HH_POPUP short_record = popup;
  short_record.cbStruct = sizeof(HH_POPUP) - 8;
  HtmlHelpW(nullptr, u"h.chm::/txt\\popup.txt", HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&short_record));
  HtmlHelpW(nullptr, u"h.chm::/txt\\popup.txt", HH_DISPLAY_TEXT_POPUP, 0);

  auto requests = recorder_.requests();
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_TRUE(requests[0].popup);
  const HtmlHelpRequest::Popup& seen = *requests[0].popup;
  EXPECT_EQ(seen.instance, nullptr);
  EXPECT_EQ(seen.string_id, 2901u);
  EXPECT_FALSE(seen.text);
  EXPECT_EQ(seen.point.x, 120);
  EXPECT_EQ(seen.point.y, 45);
  EXPECT_EQ(seen.foreground, static_cast<COLORREF>(-1));
  EXPECT_EQ(seen.background, 0xFFFFFFu);
  EXPECT_EQ(seen.margins.left, -1);
  EXPECT_EQ(seen.margins.bottom, -1);
  EXPECT_EQ(seen.font, std::u16string(u"MS UI Gothic, 9"));
}

TEST_F(HtmlHelpTest, AnInnerRecorderHoldsOnlyForItsScope) {
  HtmlHelpRecorder other;
  {
    ScopedHtmlHelpRecorder inner(other);
    HtmlHelpW(nullptr, u"a.chm", HH_HELP_CONTEXT, 1);
  }
  HtmlHelpW(nullptr, u"b.chm", HH_HELP_CONTEXT, 2);
  ASSERT_EQ(other.requests().size(), 1u);
  EXPECT_EQ(other.requests()[0].file, u"a.chm");
  ASSERT_EQ(recorder_.requests().size(), 1u) << "the outer recorder is in force again";
  EXPECT_EQ(recorder_.requests()[0].file, u"b.chm");
}

}  // namespace
