#include "bk_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "own_module.h"
#include "platform/base/debug_output.h"
#include "platform/base/path.h"
#include "platform/base/unicode.h"
#include "platform/kernel/clock.h"
#include "temp_machine_root.h"

namespace brimlet {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// 2026-03-04 10:20:30.456 in local time.
system_clock::time_point LocalMoment() {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 4;
  tm.tm_hour = 10;
  tm.tm_min = 20;
  tm.tm_sec = 30;
  tm.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&tm)) + milliseconds(456);
}

std::u16string ReadUtf16(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

class LogTest : public ::testing::Test {
 protected:
  LogTest() : clock_(hours(1), LocalMoment()), scoped_clock_(clock_) {
    library_folder_ = root_.path() / "drivers";
    fs::create_directories(library_folder_);
    testing::SetOwnModulePathForTesting(platform::FromPath(library_folder_ / "Brimlet.so"));
    testing::ResetLogForTesting();
    platform::testing::SetDebugOutputSinkForTesting([this](std::u16string_view text) { debugger_ += text; });
  }
  ~LogTest() override {
    platform::testing::SetDebugOutputSinkForTesting({});
    testing::SetOwnModulePathForTesting({});
    testing::ResetLogForTesting();
  }

  fs::path LogFolder() const { return library_folder_ / "KLOG"; }
  fs::path LogFile() const {
    std::u16string program(platform::FileNameWithoutExtension(ProgramPath()));
    return LogFolder() / ("Brimlet Call " + platform::Utf16ToUtf8(program) + " 20260304.LOG");
  }
  void Touch(const fs::path& path, system_clock::time_point when) {
    std::ofstream(path) << "x";
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(when));
  }

  platform::testing::TempMachineRoot root_;
  platform::FakeClock clock_;
  platform::ScopedClockForTesting scoped_clock_;
  fs::path library_folder_;
  std::u16string debugger_;
};

TEST_F(LogTest, StaysOffWithoutTheFolderAndSwitchesOnWhenItAppears) {
  BkLog(u"before %d\n", 1);
  EXPECT_FALSE(fs::exists(LogFolder()));
  EXPECT_TRUE(debugger_.empty());

  fs::create_directory(LogFolder());
  BkLog(u"after %s\n", u"folder");
  ASSERT_TRUE(fs::exists(LogFile())) << LogFile();
  const std::u16string text = ReadUtf16(LogFile());
  EXPECT_TRUE(text.starts_with(u"20260304 10:20:30:456[")) << platform::Utf16ToUtf8(text);
  EXPECT_NE(text.find(u"] - Start LogOut - Call Module=" + ProgramPath() + u"\r\n"), std::u16string::npos);
  EXPECT_TRUE(text.ends_with(u"] - after folder\r\n")) << "a closing line feed becomes CR LF";
  EXPECT_EQ(text.find(u"before"), std::u16string::npos);
  EXPECT_NE(debugger_.find(u"Brimlet:20260304 10:20:30:456["), std::u16string::npos);
}

TEST_F(LogTest, ALinkNamedKlogDoesNotSwitchLoggingOn) {
  fs::create_directory(root_.path() / "elsewhere");
  fs::create_directory_symlink(root_.path() / "elsewhere", LogFolder());
  BkLog(u"line\n");
  EXPECT_TRUE(fs::is_empty(root_.path() / "elsewhere"));
}

TEST_F(LogTest, DeletesOnlyThisModulesFilesOfTenDaysAndMore) {
  fs::create_directory(LogFolder());
  const auto now = LocalMoment();
  Touch(LogFolder() / "Brimlet Call app 20260220.LOG", now - days(12));
  Touch(LogFolder() / "Brimlet Call app 20260222.LOG", now - days(10));
  Touch(LogFolder() / "Brimlet Call app 20260223.LOG", now - days(9));
  Touch(LogFolder() / "Other Call app 20260101.LOG", now - days(60));
  Touch(LogFolder() / "Brimlet notes.txt", now - days(60));
  BkLog(u"line\n");
  EXPECT_FALSE(fs::exists(LogFolder() / "Brimlet Call app 20260220.LOG"));
  EXPECT_FALSE(fs::exists(LogFolder() / "Brimlet Call app 20260222.LOG"));
  EXPECT_TRUE(fs::exists(LogFolder() / "Brimlet Call app 20260223.LOG"));
  EXPECT_TRUE(fs::exists(LogFolder() / "Other Call app 20260101.LOG"));
  EXPECT_TRUE(fs::exists(LogFolder() / "Brimlet notes.txt"));
  EXPECT_TRUE(fs::exists(LogFile()));
}

TEST_F(LogTest, CutsAFileThatPassesTheLimitToItsTail) {
  fs::create_directory(LogFolder());
  testing::SetLogLimitsForTesting(4000, 3000);
  for (int i = 0; i < 60; ++i) BkLog(u"line %04d\n", i);
  const auto size = fs::file_size(LogFile());
  EXPECT_LE(size, 4000u);
  const std::u16string text = ReadUtf16(LogFile());
  EXPECT_TRUE(text.ends_with(u"line 0059\r\n"));
  EXPECT_EQ(text.find(u"line 0000"), std::u16string::npos) << "the oldest lines went";
}

TEST_F(LogTest, HexDumpShowsBytesAndCharacters) {
  fs::create_directory(LogFolder());
  const char data[] = "AB\x01" "CDEFGHIJKLMNOPQR";
  BkLogHexDump("page", data, 18);
  const std::u16string text = ReadUtf16(LogFile());
  EXPECT_NE(text.find(u"] - page(18)\r\n"), std::u16string::npos);
  EXPECT_NE(text.find(u"] - 41 42 01 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F AB CDEFGHIJKLMNO\r\n"), std::u16string::npos);
  const std::u16string last = u"] - 50 51 " + std::u16string(14 * 3, u' ') + u"PQ\r\n";
  EXPECT_NE(text.find(last), std::u16string::npos);
}

TEST_F(LogTest, LinesAreCutAt2048Characters) {
  fs::create_directory(LogFolder());
  BkLog(u"%s", std::u16string(5000, u'z'));
  const std::u16string text = ReadUtf16(LogFile());
  const std::size_t last_line = text.rfind(u"\r\n") + 2;
  EXPECT_EQ(text.size() - last_line, 2048u);

  BkLog(u"%s\n", std::u16string(5000, u'y'));
  const std::u16string with_end = ReadUtf16(LogFile());
  EXPECT_TRUE(with_end.ends_with(u"yy\r\n")) << "a cut line keeps its line end";
  const std::size_t start = with_end.rfind(u"20260304 10:20:30:456[");
  EXPECT_EQ(with_end.size() - start, 2048u);
}

}  // namespace
}  // namespace brimlet
