#include "platform/base/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"
#include "sync_test_child.h"

namespace platform {
namespace {

using Arguments = std::vector<std::u16string>;

std::string Show(const Arguments& arguments) {
  std::string shown;
  for (const auto& argument : arguments) shown += "[" + Utf16ToUtf8(argument) + "]";
  return shown;
}

// Lines and what CommandLineToArgvW makes of them. The examples of the
// C runtime's documentation come first, with `a"b"" c d` as
// CommandLineToArgvW reads it (the pair ends the quoted part).
TEST(CommandLine, ParsesTheDocumentedExamples) {
  struct Case {
    const char16_t* line;
    Arguments expected;
  };
  const Case kCases[] = {
      {uR"(prog "a b c" d e)", {u"prog", u"a b c", u"d", u"e"}},
      {uR"(prog "ab\"c" "\\" d)", {u"prog", u"ab\"c", u"\\", u"d"}},
      {uR"(prog a\\\b d"e f"g h)", {u"prog", uR"(a\\\b)", u"de fg", u"h"}},
      {uR"(prog a\\\"b c d)", {u"prog", uR"(a\"b)", u"c", u"d"}},
      {uR"(prog a\\\\"b c" d e)", {u"prog", uR"(a\\b c)", u"d", u"e"}},
      {uR"(prog a"b"" c d)", {u"prog", u"ab\"", u"c", u"d"}},
      // A quoted value inside an option, and the empty argument.
      {uR"(prog /mode="2" /name="a b")", {u"prog", u"/mode=2", u"/name=a b"}},
      {uR"(prog "" x "")", {u"prog", u"", u"x", u""}},
      // Backslashes not before a quote stay as they are; a closing quote
      // after an even run is only a delimiter.
      {uR"(prog \\server\share\ "C:\dir\\")", {u"prog", uR"(\\server\share\)", uR"(C:\dir\)"}},
      {uR"(prog "unterminated quote)", {u"prog", u"unterminated quote"}},
      {u"prog\ta\t\t b  ", {u"prog", u"a", u"b"}},
      {uR"(prog """)", {u"prog", u"\""}},
      // The program name: quotes switch, backslashes are plain, the first
      // separator outside quotes ends it.
      {uR"("C:\Program Files\fax.exe" /s)", {uR"(C:\Program Files\fax.exe)", u"/s"}},
      {uR"(C:\dir\"x y"z.exe a)", {uR"(C:\dir\x yz.exe)", u"a"}},
      {uR"("C:\dir\\" a)", {uR"(C:\dir\\)", u"a"}},
      {uR"("a"b"c d" e)", {u"abc d", u"e"}},
      {u" leading", {u"", u"leading"}},
      {u"prog", {u"prog"}},
      {u"", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.line));
    Arguments parsed = ParseCommandLine(c.line);
    EXPECT_EQ(parsed, c.expected) << Show(parsed);
  }
}

// Values a caller may write into a command line, each of which must come
// back exactly, as one argument.
const std::u16string kHostileValues[] = {
    u"",
    u"plain",
    u"two words",
    u"tab\tinside",
    u"\"",
    u"\\\"",
    u"\"quoted\"",
    u"ends with backslash\\",
    u"ends\\\\",
    u"\\\\\\",
    u"\\\\\"\\\\\"",
    u"run\\\\\\\"quote",
    u"a\"b\"\" c",
    u"/mode=\"2\"",
    u"/injected\" /extra=\"1",
    u"-o",
    u"/s",
    u"\\\\server\\share\\",
    u"line\nbreak",
    u" leading and trailing ",
    u"漢字とかな",
    u"\"\"",
};

TEST(CommandLine, RoundTripsHostileValues) {
  for (const std::u16string& value : kHostileValues) {
    SCOPED_TRACE(Utf16ToUtf8(value));
    Arguments alone = {u"C:\\Program Files\\Vendor\\Dorvisk.exe", value};
    Arguments between = {u"prog", u"/before", value, u"/after"};
    for (const Arguments& arguments : {alone, between}) {
      auto line = BuildCommandLine(arguments);
      ASSERT_TRUE(line);
      Arguments parsed = ParseCommandLine(*line);
      EXPECT_EQ(parsed, arguments) << Utf16ToUtf8(*line) << " -> " << Show(parsed);
    }
  }
  Arguments all = {u"prog"};
  all.insert(all.end(), std::begin(kHostileValues), std::end(kHostileValues));
  auto line = BuildCommandLine(all);
  ASSERT_TRUE(line);
  EXPECT_EQ(ParseCommandLine(*line), all);
}

TEST(CommandLine, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const char16_t* value;
    const char16_t* quoted;
  };
  static constexpr Case kCases[] = {
      {u"plain", u"plain"},
      {uR"(C:\dir\file)", uR"(C:\dir\file)"},
      {u"", u"\"\""},
      {u"a b", u"\"a b\""},
      {uR"(a\)", uR"(a\)"},
      {uR"(a b\)", uR"("a b\\")"},
      {uR"(say "hi")", uR"("say \"hi\"")"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.value));
    EXPECT_EQ(QuoteArgument(c.value), c.quoted);
  }
}

TEST(CommandLine, ProgramNamesFollowTheirOwnRule) {
  struct Case {
    std::u16string name;
    bool writable;
  };
  const Case kCases[] = {
      {u"prog", true},
      {u"C:\\Program Files\\x.exe", true},
      {u"/opt/fax tools/Dorvisk", true},
      {u"C:\\dir\\", true},
      {u"C:\\dir with space\\", true},
      {u"", true},
      {u"has\"quote", false},
      {std::u16string(u"nul\0inside", 10), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    Arguments arguments = {c.name, u"arg"};
    auto line = BuildCommandLine(arguments);
    ASSERT_EQ(line.has_value(), c.writable);
    if (line) {
      EXPECT_EQ(ParseCommandLine(*line), arguments) << Utf16ToUtf8(*line);
    }
  }
  Arguments nul_argument = {u"prog", std::u16string(u"a\0b", 3)};
  EXPECT_FALSE(BuildCommandLine(nul_argument)) << "a NUL cannot travel in a command line";
  EXPECT_EQ(BuildCommandLine(Arguments{}), u"");
}

TEST(CommandLine, GetCommandLineGivesBackThisProcessesArguments) {
  Arguments own;
  for (const std::string& argument : testing::OwnArgv()) own.push_back(Utf8ToUtf16(argument));
  LPWSTR line = GetCommandLineW();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(ParseCommandLine(WideView(line)), own);
  EXPECT_EQ(GetCommandLineW(), line) << "one line for the life of the process";
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(CommandLineToArgvW, HandsBackOneBlockThatLocalFreeTakes) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(u"prog.exe /mode=\"2\" \"a b\" c\\\\\\\"d", &count);
  ASSERT_NE(argv, nullptr);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(std::u16string(argv[0]), u"prog.exe");
  EXPECT_EQ(std::u16string(argv[1]), u"/mode=2");
  EXPECT_EQ(std::u16string(argv[2]), u"a b");
  EXPECT_EQ(std::u16string(argv[3]), u"c\\\"d");
  EXPECT_EQ(argv[4], nullptr);
  EXPECT_EQ(LocalFree(argv), nullptr) << "the array is a LocalAlloc block";

  SetLastError(0);
  EXPECT_EQ(CommandLineToArgvW(u"x", nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace platform
