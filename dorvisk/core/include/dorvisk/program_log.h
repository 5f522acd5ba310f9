// The send-dialog program's diagnostic log.
//
// Off unless a folder named KLOG stands beside the program when InitLog runs;
// then every entry goes, with a time stamp and the Windows user name, to
// "KLOG/<program> <yyyymmdd>.LOG" (UTF-16LE without byte-order mark, CR LF
// line ends) and to the debugger output. The date is the one of the last
// InitLog. The file is cut to its last 838,860 bytes once it passes 1 MiB,
// and the program's log files 10 days old or older are deleted by InitLog.
// Creating or removing KLOG while the program runs changes nothing until the
// next InitLog.
//
// Entries come from the user-interface thread and the device worker; one
// process-wide lock keeps each entry's append, cut and debugger output whole.
//
// No entry holds a secret: the value of every "DIGEST=" (the device login
// page's digest inside a url= value) is written as asterisks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/format.h"
#include "platform/base/types.h"

namespace dorvisk {

// The longest text one entry's format gives (wvsprintfW's limit of 1024
// characters with its terminator); longer texts are cut.
inline constexpr std::size_t kMaxLogTextChars = 1023;
// Above this many bytes the file is cut to its last kLogKeepBytes.
inline constexpr DWORD kLogCutAboveBytes = 0x100000;
inline constexpr DWORD kLogKeepBytes = 838860;
// Log files this many days old or older go at InitLog.
inline constexpr int kLogDeleteAgeDays = 10;

// Reads again whether KLOG stands beside the program and today's date, writes
// the start line and deletes old log files. Always TRUE.
BOOL InitLog();

namespace log_internal {
bool LogEnabled();
// prefix + text (secrets masked, CR before each bare LF) appended as one
// entry; TRUE when the file write succeeded.
BOOL WriteEntry(std::u16string_view text);
// A formatted text cut to kMaxLogTextChars (never inside a surrogate pair).
std::u16string CutLogText(std::u16string text);
std::u16string AnsiName(const char* name);
}  // namespace log_internal

// Writes prefix + formatted text. FALSE when logging is off or the file write
// failed.
template <class... Args>
BOOL LogPrintf(platform::WideFormatString<Args...> format, const Args&... args) {
  if (!log_internal::LogEnabled()) return FALSE;
  return log_internal::WriteEntry(log_internal::CutLogText(platform::FormatWide(format, args...)));
}

// Writes prefix + formatted text + "file=..\nline=..\nmodule=..\n". The two
// names are ANSI texts; a null one gives an empty text.
template <class... Args>
BOOL LogPrintfAt(const char* source_file, int line, const char* module, platform::WideFormatString<Args...> format,
                 const Args&... args) {
  if (!log_internal::LogEnabled()) return FALSE;
  std::u16string text = log_internal::CutLogText(platform::FormatWide(format, args...));
  text += platform::FormatWide(u"file=%s\nline=%d\nmodule=%s\n", log_internal::AnsiName(source_file), line,
                               log_internal::AnsiName(module));
  return log_internal::WriteEntry(text);
}

// Writes prefix + "<function> : " + formatted text; the function name (an
// ANSI text, such as "CAddrDlg::InsertItemList") may be null or empty.
template <class... Args>
BOOL LogPrintfFunc(const char* function, platform::WideFormatString<Args...> format, const Args&... args) {
  if (!log_internal::LogEnabled()) return FALSE;
  std::u16string text = platform::FormatWide(u"%s : ", log_internal::AnsiName(function));
  text += log_internal::CutLogText(platform::FormatWide(format, args...));
  return log_internal::WriteEntry(text);
}

// Writes "<label>->0x<address>(<size>)" and then the bytes, 16 an entry, as
// upper-case hex fields and as characters (32 to 126 as themselves, others as
// spaces). FALSE when logging is off or the first line was not written.
BOOL LogDump(std::u16string_view label, const void* data, int size);

namespace testing {
// InitLog for a program at `executable_path` instead of the running one.
void InitLogForExecutable(std::u16string_view executable_path);
// Back to the state before any InitLog: logging off.
void ResetLogForTesting();
// The current log file's path (empty before InitLog).
std::u16string LogFilePath();
}  // namespace testing

}  // namespace dorvisk
