// Tooltip controls keep the tools added to them, with their texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/unicode.h"
#include "platform/user/message_queue.h"
#include "platform/user/tooltips.h"
#include "platform/user/window.h"
#include "window_recorder.h"

namespace {

TEST(Tooltips, KeepTheirToolsAndTexts) {
  HWND owner = user_test::MakeWindow("owner", WS_OVERLAPPEDWINDOW);
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_BALLOON, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  std::u16string long_text(2000, u'x');
  struct Case {
    UINT size;
    UINT flags;
    RECT rect;
    std::u16string text;
    bool added;
  };
  const Case cases[] = {
      {sizeof(TOOLINFOW), TTF_IDISHWND | TTF_SUBCLASS, {}, u"Choose the size", true},
      {TTTOOLINFOW_V2_SIZE, TTF_SUBCLASS, {1, 2, 30, 10}, long_text, true},
      {40, TTF_SUBCLASS, {}, u"too small a record", false},
  };
  for (const Case& c : cases) {
    TOOLINFOW info{};
    info.cbSize = c.size;
    info.uFlags = c.flags;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(owner);
    info.rect = c.rect;
    std::u16string text = c.text;
    info.lpszText = text.data();
    EXPECT_EQ(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)), c.added ? TRUE : FALSE);
  }
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
  WCHAR text[80] = {};
  TOOLINFOW read{};
  read.cbSize = sizeof read;
  read.lpszText = text;
  ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, 1, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(read.uFlags, TTF_SUBCLASS);
  EXPECT_EQ(read.rect.right, 30);
  EXPECT_EQ(platform::WideView(text).size(), 79u) << "the enumerated text fits its 80-character buffer";
  EXPECT_FALSE(SendMessageW(tip, TTM_ENUMTOOLSW, 2, reinterpret_cast<LPARAM>(&read)));
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(tip)) << "an owned popup goes with its owner";
}

}  // namespace
