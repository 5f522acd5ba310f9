#include "platform/base/unicode.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Unicode, RoundTripsEveryPlane) {
  const std::u16string text = u"A\u00e9\u65e5\u672c\U0001F600z";
  const std::string utf8 = "A\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80z";
  EXPECT_EQ(Utf16ToUtf8(text), utf8);
  EXPECT_EQ(Utf8ToUtf16(utf8), text);
}

struct BadUtf8Case {
  const char* name;
  std::string bytes;
  std::u16string replaced;
};

TEST(Unicode, ReplacesIllFormedUtf8) {
  const BadUtf8Case cases[] = {
      {"lone continuation", "a\x80" "b", u"a\uFFFDb"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"truncated at end", "x\xE6\x97", u"x\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.replaced);
    EXPECT_FALSE(Utf8ToUtf16Strict(c.bytes).has_value());
  }
}

TEST(Unicode, ReplacesLoneSurrogates) {
  const std::u16string lone_high = {u'a', 0xD800, u'b'};
  const std::u16string lone_low = {0xDC00};
  EXPECT_EQ(Utf16ToUtf8(lone_high), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Utf16ToUtf8(lone_low), "\xEF\xBF\xBD");
  EXPECT_FALSE(Utf16ToUtf8Strict(lone_high).has_value());
}

TEST(Unicode, PathsKeepNonAsciiNames) {
  auto path = ToPath(u"/tmp/\u65e5\u672c/a b.txt");
  EXPECT_EQ(path.native(), "/tmp/\xE6\x97\xA5\xE6\x9C\xAC/a b.txt");
  EXPECT_EQ(FromPath(path), u"/tmp/\u65e5\u672c/a b.txt");
  EXPECT_EQ(WideLength(nullptr), 0u);
  EXPECT_EQ(WideView(nullptr), u"");
}

}  // namespace
}  // namespace platform
