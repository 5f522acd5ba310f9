/*
 * Tests of the program log built on LoggedProgram. Each test sets up a temporary program folder,
 * with or without KLOG, and writes through LogPrintf, LogPrintfFunc, LogPrintfAt or LogDump. It
 * then checks the file's name, bytes or entry texts, and what reached the debugger.
 * DebuggerCapture swaps in a debug-output sink for its lifetime. SetLastWrite and WriteBytes shape
 * file times and sizes so that deletion by age and cutting by size can be driven directly, and the
 * fake clock makes time stamps and dates exact.
 */
#include "dorvisk/program_log.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "log_reader.h"
#include "platform/base/debug_output.h"
#include "platform/base/unicode.h"
#include "platform/shell/system_info.h"

namespace dorvisk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing::LoggedProgram;

// Catches what the log sends to the debugger while it lives.
class DebuggerCapture {
 public:
  // The sink captures this, so the object must outlive every log call made while it is installed;
  // the destructor puts an empty sink back.
  DebuggerCapture() {
    platform::testing::SetDebugOutputSinkForTesting([this](std::u16string_view text) { text_ += text; });
  }
  ~DebuggerCapture() { platform::testing::SetDebugOutputSinkForTesting({}); }
  const std::u16string& text() const { return text_; }

 private:
  std::u16string text_;
};

// The user part the log prefix is expected to carry: the account name, or -none- when it cannot be
// read or is empty. size goes in and comes back in characters.
std::u16string UserName() {
  char16_t name[257] = {};
  DWORD size = 257;
  if (!GetUserNameW(name, &size) || name[0] == u'\0') return u"-none-";
  return name;
}

// Sets both access and modification time to whole seconds. A failing ASSERT here returns only from
// this helper, so the calling test keeps running.
void SetLastWrite(const fs::path& path, system_clock::time_point when) {
  const auto since = when.time_since_epoch();
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = duration_cast<seconds>(since).count();
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Replaces the file with count bytes of 'x', which makes it reach a chosen size.
void WriteBytes(const fs::path& path, std::size_t count) {
  std::ofstream out(path, std::ios::binary);
  std::string bytes(count, 'x');
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ProgramLogTest, WithoutKlogFolderNothingIsWritten) {
  DebuggerCapture debugger;
  LoggedProgram program(/*with_klog=*/false);
  // Without a KLOG folder every write returns false, nothing reaches the debugger, and the folder
  // is not created.
  EXPECT_FALSE(LogPrintf(u"hello\n"));
  EXPECT_FALSE(LogDump(u"data", "abc", 3));
  EXPECT_FALSE(fs::exists(program.klog()));
  EXPECT_TRUE(debugger.text().empty());
}

TEST(ProgramLogTest, AFileNamedKlogDoesNotSwitchTheLogOn) {
  DebuggerCapture debugger;
  LoggedProgram program(/*with_klog=*/false);
  // A plain file at KLOG's path does not turn logging on, even across a restart, and it is not
  // replaced.
  std::ofstream(program.klog()) << "not a folder";
  program.Restart();
  EXPECT_FALSE(LogPrintf(u"hello\n"));
  EXPECT_TRUE(debugger.text().empty());
  EXPECT_TRUE(fs::is_regular_file(program.klog()));
}

TEST(ProgramLogTest, FileIsNamedForProgramAndStartDateWithPrefixedCrLfLines) {
  DebuggerCapture debugger;
  LoggedProgram program;
  EXPECT_EQ(program.log_file(), program.klog() / "Dorvisk 20260304.LOG");
  ASSERT_TRUE(LogPrintf(u"value=%d\n", 7));

  // Date, time with milliseconds after a colon, the user in brackets, then "]> ". The debugger
  // gets the same lines, each led by the program name and a colon. The first line of a log is the
  // start marker.
  const std::u16string prefix = u"20260304 10:20:30:456[" + UserName() + u"]> ";
  EXPECT_EQ(testing::ReadUtf16File(program.log_file()),
            prefix + u"-------------< Start Log Write >------------\r\n" + prefix + u"value=7\r\n");
  EXPECT_EQ(debugger.text(), u"Dorvisk:" + prefix + u"-------------< Start Log Write >------------\r\n" +
                                 u"Dorvisk:" + prefix + u"value=7\r\n");
}

TEST(ProgramLogTest, ARunCrossingMidnightKeepsTheStartDaysFile) {
  LoggedProgram program;
  // A day later the running log still writes to the file named for its start day.
  program.clock().Advance(hours(24));
  ASSERT_TRUE(LogPrintf(u"next day\n"));
  EXPECT_EQ(program.log_file().filename(), "Dorvisk 20260304.LOG");
  EXPECT_EQ(program.Entries().back(), u"next day\r\n");
  // Only a new start takes the new date.
  program.Restart();
  EXPECT_EQ(program.log_file().filename(), "Dorvisk 20260305.LOG");
}

TEST(ProgramLogTest, LineEndsBecomeCrLfAndEntryFormsAddTheirParts) {
  LoggedProgram program;
  // Each bare LF becomes CR LF and an existing CR LF is not doubled, so this one call yields three
  // entries.
  ASSERT_TRUE(LogPrintf(u"one\ntwo\r\nthree\n"));
  // The function name and " : " come before the text; a null name leaves just " : ".
  ASSERT_TRUE(LogPrintfFunc("CAddrDlg::InsertItemList", u"n=%d\n", 3));
  ASSERT_TRUE(LogPrintfFunc(nullptr, u"bare\n"));
  // The text is written first, then file, line and module as three entries of their own.
  ASSERT_TRUE(LogPrintfAt("utility.cpp", 42, "IEBrowserTopMost", u"%s\n", u"CoInitializeでエラー"));
  const std::vector<std::u16string> entries = program.EntriesFrom(u"one");
  ASSERT_EQ(entries.size(), 9u);
  EXPECT_EQ(entries[0], u"one\r\n");
  EXPECT_EQ(entries[1], u"two\r\n");
  EXPECT_EQ(entries[2], u"three\r\n");
  EXPECT_EQ(entries[3], u"CAddrDlg::InsertItemList : n=3\r\n");
  EXPECT_EQ(entries[4], u" : bare\r\n");
  EXPECT_EQ(entries[5], u"CoInitializeでエラー\r\n");
  EXPECT_EQ(entries[6], u"file=utility.cpp\r\n");
  EXPECT_EQ(entries[7], u"line=42\r\n");
  EXPECT_EQ(entries[8], u"module=IEBrowserTopMost\r\n");
}

TEST(ProgramLogTest, FormattedTextIsCutAtTheFormattersLimit) {
  LoggedProgram program;
  const std::u16string long_text(2000, u'a');
  ASSERT_TRUE(LogPrintf(u"%s", long_text));
  const std::u16string last = program.Entries().back();
  // Characters past kMaxLogTextChars are dropped. Since the format has no newline, this entry has
  // no CR LF and is the last text in the file.
  EXPECT_EQ(last, std::u16string(kMaxLogTextChars, u'a'));
}

TEST(ProgramLogTest, DumpWritesHeaderAndSixteenBytesAnEntry) {
  LoggedProgram program;
  // 20 bytes make one full row of 16 and a short row of 4.
  const unsigned char data[20] = {'P', 'J', 'L', 0x00, 0x7F, 0x1B, '~', ' ', 'a', 'b', 'c', 'd',
                                  'e', 'f', 'g', 'h', 'W', 'X', 0xFF, 'Z'};
  ASSERT_TRUE(LogDump(u"送信データ", data, 20));
  const std::vector<std::u16string> entries = program.EntriesFrom(u"送信データ");
  ASSERT_EQ(entries.size(), 3u);
  // The header carries the data's address as eight hex digits of its low 32 bits and the byte
  // count in parentheses.
  const auto address = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(data));
  char header[64];
  std::snprintf(header, sizeof header, "->0x%08X(20)\r\n", address);
  EXPECT_EQ(entries[0], u"送信データ" + platform::Utf8ToUtf16(header));
  // Hex bytes first, then the characters. The bytes 00, 7F and 1B show as spaces, so "PJL" is
  // followed by three spaces before "~".
  EXPECT_EQ(entries[1], u"50 4A 4C 00 7F 1B 7E 20 61 62 63 64 65 66 67 68 PJL   ~ abcdefgh\r\n");
  // Each missing byte pads the short row with three spaces, 12 × 3 = 36, so its characters line up
  // with a full row; FF also shows as a space.
  EXPECT_EQ(entries[2], u"57 58 FF 5A " + std::u16string(36, u' ') + u"WX Z\r\n");
}

TEST(ProgramLogTest, EntryPastOneMebibyteCutsTheFileToItsTail) {
  LoggedProgram program;
  // A file one byte over 1 MiB makes the next entry cut it to kLogKeepBytes, and the newest entry
  // stays at the end.
  WriteBytes(program.log_file(), 1048577);
  ASSERT_TRUE(LogPrintf(u"the newest entry\n"));
  EXPECT_EQ(fs::file_size(program.log_file()), kLogKeepBytes);
  const std::u16string text = testing::ReadUtf16File(program.log_file());
  EXPECT_TRUE(text.ends_with(u"]> the newest entry\r\n"));
  // An entry that brings the file to exactly 1 MiB leaves it whole; the next cuts it.
  const std::size_t entry_bytes = 2 * (std::u16string(u"20260304 10:20:30:456[]> x\r\n").size() + UserName().size());
  // Filling to the limit minus one entry makes the "x" entry end exactly on kLogCutAboveBytes,
  // which is not cut; the next entry goes above it and is.
  WriteBytes(program.log_file(), kLogCutAboveBytes - entry_bytes);
  ASSERT_TRUE(LogPrintf(u"x\n"));
  EXPECT_EQ(fs::file_size(program.log_file()), kLogCutAboveBytes);
  ASSERT_TRUE(LogPrintf(u"cut\n"));
  EXPECT_EQ(fs::file_size(program.log_file()), kLogKeepBytes);
}

TEST(ProgramLogTest, StartDeletesThisProgramsLogFilesTenDaysOld) {
  LoggedProgram program;
  const auto now = program.clock().Now();
  struct OldFile {
    const char* name;
    system_clock::duration age;
    bool kept;
  };
  // Nine days and 23 hours is kept and ten days is deleted, so only files at least ten full days
  // old go.
  const OldFile files[] = {
      {"Dorvisk 20260222.LOG", hours(24 * 9 + 23), true},
      {"Dorvisk 20260221.LOG", hours(24 * 10), false},
      {"Dorvisk 20250101.LOG", hours(24 * 400), false},
      // A name that begins with the current file's name part stays at any age.
      {"Dorvisk 20260304 copy.LOG", hours(24 * 30), true},
      // Another program's files and other extensions are not this log's.
      {"Other 20250101.LOG", hours(24 * 400), true},
      {"Dorvisk 20250101.TXT", hours(24 * 400), true},
  };
  for (const OldFile& file : files) {
    std::ofstream(program.klog() / file.name) << "x";
    SetLastWrite(program.klog() / file.name, now - file.age);
  }
  // Deletion runs at start, so it sees the times set above only after Restart.
  program.Restart();
  for (const OldFile& file : files) {
    SCOPED_TRACE(file.name);
    EXPECT_EQ(fs::exists(program.klog() / file.name), file.kept);
  }
}

TEST(ProgramLogTest, DigestValuesNeverReachFileOrDebugger) {
  DebuggerCapture debugger;
  LoggedProgram program;
  // The value after DIGEST=, in either case, is replaced by eight asterisks up to the next & or
  // the end of the text. An empty value gets the mask too, as the second call shows.
  ASSERT_TRUE(LogPrintf(u"m_sUrl=%s\n",
                        u"http://10.0.0.5:80/FAXLOGIN.HTM?SERVICENO=00000042&SENDERIP=10.0.0.9&DIGEST=9f8e7d6c5b4a"));
  ASSERT_TRUE(LogPrintf(u"url=\"x?digest=abcdef&next=1\" and DIGEST=\n"));
  const std::u16string text = testing::ReadUtf16File(program.log_file());
  EXPECT_EQ(text.find(u"9f8e7d6c5b4a"), std::u16string::npos);
  EXPECT_EQ(text.find(u"abcdef"), std::u16string::npos);
  // The debugger copy is masked as well.
  EXPECT_EQ(debugger.text().find(u"9f8e7d6c5b4a"), std::u16string::npos);
  const std::vector<std::u16string> entries = program.EntriesFrom(u"m_sUrl=");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], u"m_sUrl=http://10.0.0.5:80/FAXLOGIN.HTM?SERVICENO=00000042&SENDERIP=10.0.0.9&DIGEST=********\r\n");
  EXPECT_EQ(entries[1], u"url=\"x?digest=********&next=1\" and DIGEST=********\r\n");
}

TEST(ProgramLogTest, EntriesOfTwoThreadsStayWhole) {
  LoggedProgram program;
  // Each thread writes 200 entries of 200 copies of its own letter, so a torn or interleaved entry
  // changes the length or mixes letters.
  auto writer = [](char16_t letter) {
    const std::u16string text(200, letter);
    for (int i = 0; i < 200; ++i) LogPrintf(u"%s\n", text);
  };
  std::thread first(writer, u'a');
  std::thread second(writer, u'b');
  first.join();
  second.join();
  std::size_t whole = 0;
  for (const std::u16string& entry : program.Entries()) {
    // The start marker written by InitLog is not one of the threads' entries.
    if (entry.find(u"Start Log Write") != std::u16string::npos) continue;
    SCOPED_TRACE(platform::Utf16ToUtf8(entry));
    ASSERT_EQ(entry.size(), 202u);
    EXPECT_TRUE(entry == std::u16string(200, u'a') + u"\r\n" || entry == std::u16string(200, u'b') + u"\r\n");
    ++whole;
  }
  // Two threads × 200 entries.
  EXPECT_EQ(whole, 400u);
}

}  // namespace
}  // namespace dorvisk
