#include "classlib/cstring.h"

#include <gtest/gtest.h>

#include <string_view>

#include "classlib/exceptions.h"
#include "throws_invalid_arg.h"
#include "temp_machine_root.h"

namespace {

// Shift_JIS text whose trail bytes look like ASCII: U+8868 is 0x95 0x5C (a
// backslash as its trail byte), U+30A2 is 0x83 0x41 ('A'), U+30E1 is 0x83 0x81.
constexpr char kTableSign[] = "\x95\x5C";
constexpr char kKatakanaA[] = "\x83\x41";

// The code page is read at the first use, so each test sets its machine up first.
class CStringTest : public ::testing::Test {
 protected:
  platform::testing::TempMachineRoot root_;
};

struct SliceCase {
  const char* what;
  int first;
  int count;
  const char* mid;
};
constexpr SliceCase kMidCases[] = {
    {"inside", 1, 3, "bcd"},          {"count past the end", 4, 10, "ef"},
    {"start past the end", 9, 2, ""}, {"negative start counts as 0", -3, 2, "ab"},
    {"negative count", 2, -1, ""},    {"whole", 0, 6, "abcdef"},
    {"huge count", 2, 0x7FFFFFFF, "cdef"},
};

TEST_F(CStringTest, MidClampsItsArguments) {
  const CStringA text("abcdef");
  for (const SliceCase& c : kMidCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text.Mid(c.first, c.count), c.mid);
  }
  EXPECT_EQ(text.Mid(2), "cdef");
  EXPECT_EQ(text.Mid(-1), "abcdef");
  EXPECT_EQ(text.Left(2), "ab");
  EXPECT_EQ(text.Left(-2), "");
  EXPECT_EQ(text.Left(99), "abcdef");
  EXPECT_EQ(text.Right(2), "ef");
  EXPECT_EQ(text.Right(99), "abcdef");
  EXPECT_EQ(text.Right(-1), "");
}

TEST_F(CStringTest, FindKeepsToTheStartsOfCharacters) {
  // A backslash search must not stop at the trail byte of U+8868.
  CStringA path = CStringA("a") + kTableSign + "\\b";
  EXPECT_EQ(path.Find('\\'), 3);
  EXPECT_EQ(path.ReverseFind('\\'), 3);
  EXPECT_EQ(path.Find("\\b"), 3);
  EXPECT_EQ(path.Find('\\', 4), -1);
  EXPECT_EQ(path.Find('a', -1), -1);
  EXPECT_EQ(path.Find('a', 5), -1);
  EXPECT_EQ(path.Find("", 2), 2);
  EXPECT_EQ(path.Find("b", 6), -1);
  EXPECT_EQ(path.Find(static_cast<const char*>(nullptr)), -1);

  CStringW wide(u"x\\y");
  EXPECT_EQ(wide.Find(u'\\'), 1);
  EXPECT_EQ(wide.Find(u"y"), 2);
}

TEST_F(CStringTest, ReplaceCountsAndSkipsTrailBytes) {
  CStringA text = CStringA(kTableSign) + "\\\\";
  EXPECT_EQ(text.Replace('\\', '/'), 2);
  EXPECT_EQ(text, CStringA(kTableSign) + "//");

  CStringA words("one two one");
  EXPECT_EQ(words.Replace("one", "three"), 2);
  EXPECT_EQ(words, "three two three");
  EXPECT_EQ(words.Replace("", "x"), 0);
  EXPECT_EQ(words.Replace("two ", nullptr), 1);
  EXPECT_EQ(words, "three three");
}

TEST_F(CStringTest, CaseChangesOnlyAsciiLettersOfSingleBytes) {
  CStringA text = CStringA("aZ") + kKatakanaA;
  text.MakeLower();
  EXPECT_EQ(text, CStringA("az") + kKatakanaA);
  text.MakeUpper();
  EXPECT_EQ(text, CStringA("AZ") + kKatakanaA);

  // 0x83 0x41 and 0x83 0x61 are two different characters, not two cases of one.
  EXPECT_NE(CStringA(kKatakanaA).CompareNoCase("\x83\x61"), 0);
  EXPECT_EQ(CStringA("Request").CompareNoCase("REQUEST"), 0);
  EXPECT_LT(CStringA("abc").CompareNoCase("ABD"), 0);
  EXPECT_GT(CStringA("abcd").CompareNoCase("ABC"), 0);
  EXPECT_EQ(CStringW(u"Tag").CompareNoCase(u"tAG"), 0);
}

TEST_F(CStringTest, TrimRemovesWhiteSpaceAtBothEnds) {
  CStringA text(" \t\r\n value  x \v\f ");
  text.Trim();
  EXPECT_EQ(text, "value  x");
  CStringA blanks("   ");
  EXPECT_EQ(blanks.Trim(), "");
  CStringW wide(u"  w ");
  EXPECT_EQ(wide.TrimLeft(), u"w ");
  EXPECT_EQ(wide.TrimRight(), u"w");
}

TEST_F(CStringTest, BuffersSettleTheirLengthOnRelease) {
  CStringA text("abc");
  char* buffer = text.GetBuffer(10);
  buffer[3] = 'd';
  buffer[4] = 0;
  text.ReleaseBuffer();
  EXPECT_EQ(text, "abcd");

  buffer = text.GetBufferSetLength(2);
  EXPECT_EQ(text.GetLength(), 2);
  buffer[1] = 'z';
  text.ReleaseBuffer(2);
  EXPECT_EQ(text, "az");

  EXPECT_TRUE(ThrowsInvalidArg([&] { text.ReleaseBuffer(5); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { text.GetBuffer(-1); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { text.Truncate(3); }));
  text.Truncate(1);
  EXPECT_EQ(text, "a");
}

TEST_F(CStringTest, IndexOutsideTheStringIsAnInvalidArgument) {
  CStringA text("ab");
  EXPECT_EQ(text.GetAt(1), 'b');
  EXPECT_TRUE(ThrowsInvalidArg([&] { (void)text.GetAt(2); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { (void)text[-1]; }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { text.SetAt(2, 'x'); }));
  EXPECT_TRUE(ThrowsInvalidArg([&] { CStringA bad("x", -1); }));
}

TEST_F(CStringTest, TextMayHoldZerosAndNullReadsAsEmpty) {
  CStringA text("a\0b", 3);
  EXPECT_EQ(text.GetLength(), 3);
  EXPECT_EQ(text.GetView(), std::string_view("a\0b", 3));
  const char* none = nullptr;
  CStringA empty(none);
  EXPECT_TRUE(empty.IsEmpty());
  empty += none;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(CStringA('x', 3), "xxx");
  EXPECT_EQ(CStringA('x', 0), "");
}

TEST_F(CStringTest, FormatGoesThroughThePlatformFormatter) {
  CStringA text;
  const CStringA name("node");
  text.Format("TAG=%s(%d) %04X", name, -1, 255u);
  EXPECT_EQ(text, "TAG=node(-1) 00FF");
  text.AppendFormat(" %S", CStringW(u"wide"));
  EXPECT_EQ(text, "TAG=node(-1) 00FF wide");
  text.Format(platform::RuntimeFormat(std::string_view("%s|%d")), "a", 7);
  EXPECT_EQ(text, "a|7");

  CStringW wide;
  wide.Format(u"%s=%hs", CStringW(u"k"), "v");
  EXPECT_EQ(wide, u"k=v");
}

TEST_F(CStringTest, WidthsConvertThroughTheAnsiCodePage) {
  // U+8868 and U+30A2 in code page 932, the machine's default.
  const CStringW wide(u"\u8868\u30A2x");
  const CStringA ansi(wide);
  EXPECT_EQ(ansi, CStringA(kTableSign) + kKatakanaA + "x");
  EXPECT_EQ(CStringW(ansi), wide);
  // A character the code page lacks becomes '?'.
  EXPECT_EQ(CStringA(u"\u00E9"), "?");
}

TEST(CStringCodePageTest, SingleByteCodePageHasNoDoubleByteCharacters) {
  platform::testing::TempMachineRoot root;
  root.WriteMachineIni("AnsiCodePage=1252\n");
  // In code page 1252, 0x95 is a character of its own and 0x5C a backslash.
  CStringA text(kTableSign);
  EXPECT_EQ(text.Find('\\'), 1);
}

}  // namespace
