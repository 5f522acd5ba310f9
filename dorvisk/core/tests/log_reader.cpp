/*
 * Helpers that give program-log tests a fixed clock, a temporary program folder, and a way to read
 * back what the log wrote. LoggedProgram puts a fake clock at LocalMoment in force before it runs
 * InitLogForExecutable. That makes the start date in the file name and every time stamp known.
 * ReadUtf16File and LogEntryTexts turn the file back into entry texts.
 */
#include "log_reader.h"

#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "dorvisk/program_log.h"
#include "platform/base/unicode.h"

namespace dorvisk::testing {

namespace fs = std::filesystem;

std::chrono::system_clock::time_point LocalMoment() {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  // tm_mon counts from zero. tm_isdst of -1 lets mktime settle daylight saving for the local zone,
  // so the moment is local time wherever the tests run.
  tm.tm_mon = 2;
  tm.tm_mday = 4;
  tm.tm_hour = 10;
  tm.tm_min = 20;
  tm.tm_sec = 30;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(456);
}

std::u16string ReadUtf16File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An odd trailing byte is dropped by the division. Bytes are copied as they lie, which reads
  // them as UTF-16LE on a little-endian machine.
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

std::vector<std::u16string> LogEntryTexts(const fs::path& path) {
  const std::u16string text = ReadUtf16File(path);
  std::vector<std::u16string> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u"\r\n", start);
    // A last line with no CR LF runs to the end of the text; every other entry keeps its CR LF.
    end = end == std::u16string::npos ? text.size() : end + 2;
    std::u16string line = text.substr(start, end - start);
    const std::size_t body = line.find(u"]> ");
    // A line without "]> " is kept whole instead of being dropped.
    entries.push_back(body == std::u16string::npos ? line : line.substr(body + 3));
    start = end;
  }
  return entries;
}

// clock_ is declared before scoped_clock_, so it exists before the switch points at it. The clock
// is also in force before Restart, so InitLog sees the fixed moment.
LoggedProgram::LoggedProgram(bool with_klog) : clock_(std::chrono::hours(1), LocalMoment()), scoped_clock_(clock_) {
  if (with_klog) fs::create_directory(klog());
  Restart();
}

LoggedProgram::~LoggedProgram() { ResetLogForTesting(); }

fs::path LoggedProgram::log_file() const { return platform::ToPath(LogFilePath()); }

void LoggedProgram::Restart() { InitLogForExecutable(platform::FromPath(program())); }

std::vector<std::u16string> LoggedProgram::Entries() const { return LogEntryTexts(log_file()); }

std::vector<std::u16string> LoggedProgram::EntriesFrom(const std::u16string& marker) const {
  std::vector<std::u16string> all = Entries();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Returns the slice from the first matching entry to the end, or an empty vector when no entry
    // matches.
    if (all[i].find(marker) != std::u16string::npos) return {all.begin() + static_cast<std::ptrdiff_t>(i), all.end()};
  }
  return {};
}

}  // namespace dorvisk::testing
