/*
 * Checks the text, version and browser helpers against fixed inputs. It covers ANSI and UTF-8
 * conversion, case-free search, major and minor numbers read from version texts and from a
 * program's version block, and URL prefixes and browser command lines. It also covers
 * IEBrowserTopMost: ScriptedWindows feeds it a window collection that fills in late, and the log
 * entries it writes are read back through LoggedProgram.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dorvisk/browser_top_most.h"
#include "dorvisk/text_utilities.h"
#include "dorvisk/version_information.h"
#include "log_reader.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "temp_machine_root.h"

namespace {

TEST(TextUtilitiesTest, ConversionsAndCaseFreeSearch) {
  platform::testing::TempMachineRoot root;  // ANSI code page 932
  EXPECT_EQ(AnsiToText("\x93\xfa\x96\x7b"), u"日本");
  // Null and empty input both give empty text.
  EXPECT_TRUE(AnsiToText(nullptr).IsEmpty());
  EXPECT_TRUE(AnsiToText("").IsEmpty());

  CArray<BYTE, BYTE> bytes;
  // The preset element is replaced, not appended to: eight characters give 9 bytes, with a
  // trailing zero.
  bytes.Add(9);
  EXPECT_EQ(TextToUtf8(CString(u"00000042"), bytes), 9);
  ASSERT_EQ(bytes.GetSize(), 9);
  EXPECT_EQ(bytes[0], '0');
  EXPECT_EQ(bytes[8], 0);
  // Two UTF-8 bytes plus the terminator give 3; empty text and a lone surrogate give 0, and empty
  // text also empties the array.
  EXPECT_EQ(TextToUtf8(CString(u"é"), bytes), 3);
  EXPECT_EQ(TextToUtf8(CString(), bytes), 0);
  EXPECT_TRUE(bytes.IsEmpty());
  const char16_t lone[] = {0xD800, 0};
  EXPECT_EQ(TextToUtf8(CString(lone), bytes), 0);

  struct Find {
    const char16_t* text;
    const char16_t* pattern;
    int at;  // -1: not found
  };
  // Position 35 counts the characters of the folder path before the file name. Only ASCII letters
  // fold, so CAFÉ misses café; an empty pattern matches at 0, and a pattern longer than the text
  // is not found.
  constexpr Find kFinds[] = {
      {uR"(C:\Program Files\Internet Explorer\IEXPLORE.EXE)", u"iexplore.exe", 35},
      {u"http://HOST/x", u"http://host", 0},
      {u"CAFÉ", u"café", -1},
      {u"ab", u"abc", -1},
      {u"abc", u"", 0},
  };
  for (const Find& f : kFinds) {
    SCOPED_TRACE(platform::Utf16ToUtf8(f.text));
    const char16_t* found = FindTextNoCase(f.text, f.pattern);
    EXPECT_EQ(found ? static_cast<int>(found - f.text) : -1, f.at);
  }
}

TEST(VersionInformationTest, MajorMinorOfVersionTexts) {
  struct Case {
    const char16_t* text;
    WORD value;
  };
  // The first two dot-separated parts are read as hex digits into the high and low byte: "11.00"
  // gives 0x1100, not 0x0B00, and "1a.2b" gives 0x1A2B. A missing minor part gives 0 and empty
  // text gives 0.
  constexpr Case kCases[] = {{u"7.00.6000.16386", 0x0700}, {u"8.00.6001.18702", 0x0800},
                             {u"11.00.9600.16384", 0x1100}, {u"9", 0x0900},
                             {u"1a.2b", 0x1A2B},           {u"", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    EXPECT_EQ(MajorMinorOfVersionText(c.text), c.value);
  }
}

TEST(VersionInformationTest, ReadsTheVersionBlockOfALoadedProgram) {
  char16_t self[512] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, self, 512), 0u);
  CVersionInformation version;
  // Reads the test program's own version block.
  ASSERT_TRUE(version.Read(self));
  EXPECT_EQ(version.m_wLanguage, 0x0409);
  EXPECT_EQ(version.m_wCodePage, 1200);
  ASSERT_NE(version.GetFileVersionText(), nullptr);
  EXPECT_EQ(std::u16string(version.GetFileVersionText()), u"8.00.6001.18702");
  EXPECT_EQ(version.GetMajorMinor(), 0x0800);

  CVersionInformation none;
  // A file without a version block fails and leaves no text and a major-minor of 0.
  EXPECT_FALSE(none.Read(u"/bin/true"));
  EXPECT_EQ(none.GetFileVersionText(), nullptr);
  EXPECT_EQ(none.GetMajorMinor(), 0);
}

TEST(BrowserTopMostTest, SitePrefixAndCommandLine) {
  // The scheme and host are kept and the port and path dropped; text without a scheme comes back
  // unchanged.
  EXPECT_EQ(dorvisk::SitePrefixOfUrl(u"http://10.0.0.5:80/FAXLOGIN.HTM?SERVICENO=00000042"), u"http://10.0.0.5");
  EXPECT_EQ(dorvisk::SitePrefixOfUrl(u"devicepage"), u"devicepage");
  // Program and URL are both quoted; -noframemerging is added for 0x0800 and 0x1100 but not for
  // 0x0700.
  EXPECT_EQ(dorvisk::BrowserCommandLine(u"/usr/bin/b", u"http://h/a b", 0x0700), u"\"/usr/bin/b\" \"http://h/a b\"");
  EXPECT_EQ(dorvisk::BrowserCommandLine(u"/usr/bin/b", u"http://h/", 0x0800),
            u"\"/usr/bin/b\" -noframemerging \"http://h/\"");
  EXPECT_EQ(dorvisk::BrowserCommandLine(u"/usr/bin/b", u"http://h/", 0x1100),
            u"\"/usr/bin/b\" -noframemerging \"http://h/\"");
}

// A collection that gains the browser's window once asked `appear_after`
// times, and whose newest window becomes ready after `ready_after` reads.
class ScriptedWindows : public dorvisk::ShellWindowCollection {
 public:
  std::vector<dorvisk::ShellBrowserWindow> windows;
  long count = 0;
  int count_calls = 0;
  int appear_after = 3;
  int item_reads = 0;
  int ready_after = 2;

  long Count() override {
    // Reports 0 until called more than appear_after times, then the full window count, so the
    // caller has to poll.
    if (++count_calls > appear_after) count = static_cast<long>(windows.size());
    return count;
  }
  std::optional<dorvisk::ShellBrowserWindow> Item(long index) override {
    if (index < 0 || index >= count) return std::nullopt;
    dorvisk::ShellBrowserWindow item = windows[static_cast<std::size_t>(index)];
    // The newest window reads as not ready (state 1) for its first ready_after reads, then returns
    // its stored state.
    if (index == count - 1 && ++item_reads <= ready_after) item.ready_state = 1;
    return item;
  }
};

TEST(BrowserTopMostTest, FindsTheDevicePageOrLogsWhyNot) {
  const char16_t kUrl[] = u"http://10.0.0.5:80/FAXLOGIN.HTM?SERVICENO=00000042&DIGEST=abc123";
  struct Case {
    const char* name;
    bool device_window_newest;
    bool any_device_window;
    const char16_t* last_failure;  // null: found
  };
  constexpr Case kCases[] = {
      {"newest is the page", true, true, nullptr},
      {"older window is the page", false, true, nullptr},
      {"no window shows the page", false, false, u"IEが見つからなかったのでエラー\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    dorvisk::testing::LoggedProgram program;
    ScriptedWindows windows;
    // The path and URL differ in case from kUrl and omit its port, so the match is case-free on
    // the site prefix.
    const dorvisk::ShellBrowserWindow device{uR"(C:\IE\IEXPLORE.EXE)", u"HTTP://10.0.0.5/FAXLOGIN.HTM", 4, nullptr};
    const dorvisk::ShellBrowserWindow other{uR"(C:\IE\iexplore.exe)", u"http://elsewhere/", 4, nullptr};
    // Index 0 is the older window and index 1 the newest; the device page is placed in either
    // slot, or in neither.
    windows.windows = {c.any_device_window && !c.device_window_newest ? device : other,
                       c.device_window_newest ? device : other};
    windows.appear_after = 3;
    dorvisk::IEBrowserTopMost(u"/bin/true", kUrl, windows);
    const auto entries = program.Entries();
    bool failure_logged = false;
    for (const auto& entry : entries) failure_logged |= entry.find(u"エラー") != std::u16string::npos;
    if (c.last_failure) {
      // When no window matches, that exact failure entry must be among the logged entries;
      // otherwise no entry may hold the error word.
      EXPECT_NE(std::find(entries.begin(), entries.end(), c.last_failure), entries.end());
    } else {
      EXPECT_FALSE(failure_logged);
    }
    // The digest in the URL must not appear in any log entry.
    for (const auto& entry : entries) EXPECT_EQ(entry.find(u"abc123"), std::u16string::npos);
  }
}

TEST(BrowserTopMostTest, OnThisPlatformTheWaitEndsAndNoNewWindowIsLogged) {
  dorvisk::testing::LoggedProgram program;  // its fake clock lets the 30 s pass at once
  dorvisk::IEBrowserTopMost(u"/bin/true", u"http://10.0.0.5:80/FAXLOGIN.HTM");
  // Entries are counted from the time-out entry onward; entries 1, 3 and 4 are the file, module
  // and closing lines.
  const auto entries = program.EntriesFrom(u"起動中のExplore数チェックでタイムアウトした");
  ASSERT_GE(entries.size(), 5u);
  EXPECT_EQ(entries[1].substr(0, 5), u"file=");
  EXPECT_EQ(entries[3], u"module=IEBrowserTopMost\r\n");
  EXPECT_EQ(entries[4], u"新たに立ちあがらなかった\r\n");

  dorvisk::testing::LoggedProgram missing;
  // A browser path that cannot be launched logs the process-creation error instead.
  dorvisk::IEBrowserTopMost(u"/nonexistent/browser", u"http://10.0.0.5/");
  EXPECT_FALSE(missing.EntriesFrom(u"CreateProcessでエラー").empty());
}

}  // namespace
