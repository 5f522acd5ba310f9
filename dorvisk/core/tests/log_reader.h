// Test helpers for the program log: a program folder with a KLOG folder
// beside a pretend program, a clock fixed at a known local moment, and a
// reader of what the log file holds.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "temp_folder.h"

namespace dorvisk::testing {

// 2026-03-04 10:20:30.456 local time.
std::chrono::system_clock::time_point LocalMoment();

// The bytes of a file as UTF-16LE text.
std::u16string ReadUtf16File(const std::filesystem::path& path);

// The log's entries: the file split after each CR LF, each without its
// 26-character time stamp and user part (everything up to "]> ").
std::vector<std::u16string> LogEntryTexts(const std::filesystem::path& path);

// A program folder in a fresh temporary folder, a clock at LocalMoment(), and
// (with_klog) a KLOG folder beside the program "Dorvisk"; InitLog has run for
// that program. The log is reset when the object goes.
class LoggedProgram {
 public:
  explicit LoggedProgram(bool with_klog = true);
  ~LoggedProgram();
  LoggedProgram(const LoggedProgram&) = delete;
  LoggedProgram& operator=(const LoggedProgram&) = delete;

  const std::filesystem::path& folder() const { return folder_.path(); }
  std::filesystem::path klog() const { return folder_.path() / "KLOG"; }
  std::filesystem::path program() const { return folder_.path() / "Dorvisk"; }
  std::filesystem::path log_file() const;
  platform::FakeClock& clock() { return clock_; }
  // Runs InitLog again, as a new start of the program does.
  void Restart();
  // The entry texts of the current log file.
  std::vector<std::u16string> Entries() const;
  // The entries, from the first whose text contains `marker` on.
  std::vector<std::u16string> EntriesFrom(const std::u16string& marker) const;

 private:
  platform::testing::TempFolder folder_;
  platform::FakeClock clock_;
  platform::ScopedClockForTesting scoped_clock_;
};

}  // namespace dorvisk::testing
