// The module log: an optional diagnostic log in a text file named after the
// module with the extension ".log", beside it ("Trennic.log" beside
// Trennic.so).
//
// Logging is on exactly while that file exists: an engineer switches it on by
// creating the file and off by deleting it. The writer never creates the
// file, never follows a link to it (a link, or anything but a regular file,
// leaves logging off) and writes nothing into a read-only file. The switch is
// looked at again by LogOpen, which runs at module start-up and whenever a
// document or a connection is created; LogOpen also empties a file larger
// than 10 MiB. Each write opens the file, appends and closes it, with writes
// of others denied meanwhile; there is no lock, so a write that meets
// another thread's write is lost, and every file error is swallowed: a log
// line never changes a caller's result.
//
// Secrets. What reaches the log is chosen by its callers, which never hand it
// a password, an encrypted password, an Authorization header or a digest;
// LogRequestHeaders is the one way a request's header block is written, and
// it drops the Authorization line and writes the host masked.
//
// Text is ANSI (the machine's code page); lines end in CR LF, which the
// formats carry themselves.
//
// The wide form (LogFormatW, LogWriteW) serves modules whose texts are
// UTF-16: the same file and switch, a wide format, the text converted to the
// ANSI code page before it is written, no stamp and no line end of its own,
// and the thread's last error left as it was, so that a line written between
// a failing call and its caller's GetLastError changes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "classlib/cstring.h"
#include "classlib/exceptions.h"
#include "platform/base/format.h"
#include "platform/base/last_error.h"

namespace trennic {

// Parts of a path for PathPart and ModulePathPart, combined in this order.
inline constexpr UINT kPathFolder = 1;     // the folder, with its final separator
inline constexpr UINT kPathFileName = 2;   // the file name without its extension
inline constexpr UINT kPathExtension = 4;  // the extension with its dot

// The concatenation of the parts of `path` that `flags` asks for; flags 0 or
// an empty path give the path as it is.
std::u16string PathPart(std::u16string_view path, UINT flags);
// PathPart of this module's own file path.
std::u16string ModulePathPart(UINT flags);

// Looks at the switch (see above); TRUE when logging is on.
BOOL LogOpen();
bool LogIsOn();

// Appends `length` bytes and then `line_ends` CR LF pairs, when logging is on.
void LogWrite(const void* bytes, std::size_t length, int line_ends = 0);

// "[%5.3f] ": the seconds since the time-stamp base, which the first stamp
// takes and LogResetTimeBase (each connection's OpenSession) takes again.
CStringA LogStamp();
void LogResetTimeBase();

// Formats with the platform's formatter and appends the text, after a time
// stamp when `stamped`; adds no line end.
template <class... Args>
void LogFormat(bool stamped, platform::AnsiFormatString<Args...> format, const Args&... args);

// CR LF, a stamp, " ========== ", the local time " %Y/%m/%d %H:%M:%S ", the
// text, " ========== " and CR LF.
void LogBanner(const char* text);

// "<source>(<line>) : System Error(<error>)" and "Message: " with `text`;
// nothing for error 0. Without a text the message line is left out: the
// platform has no message table of system errors yet.
void LogSystemError(DWORD error, int line, const char* source, const char* text);
// "<source>(<line>) : Process Error" and, for a non-empty message,
// "Message: <message>".
void LogProcessError(int line, const char* source, const char* message);
// "<source>(<line>) : <class> Error(<code>)" with the exception's run-time
// class name and a code: the WinInet error of an internet exception, the
// system error of a file exception, 14 for a memory exception, 0 for any
// other; then "Message: " and the exception's message when it has one (at
// most 1024 characters).
void LogException(const CException* exception, int line, const char* source);

// A request's header block as the request reports it: the block is cut to
// its first 1024 bytes and its final CR LF, every "Authorization:" and
// "Host:" line is left out, and "Host: ***.***.***.***" follows, so neither
// the credentials nor the device's address reach the log.
void LogRequestHeaders(std::string_view header_block);

// The wide form (see above): formats with the platform's wide formatter
// and appends the text in the ANSI code page.
template <class... Args>
void LogFormatW(platform::WideFormatString<Args...> format, const Args&... args);
// Appends `text` in the ANSI code page, unchanged otherwise.
void LogWriteW(std::u16string_view text);

namespace log_internal {
void WriteText(bool stamped, std::string_view text);
}

template <class... Args>
void LogFormat(bool stamped, platform::AnsiFormatString<Args...> format, const Args&... args) {
  if (!LogIsOn()) return;
  try {
    log_internal::WriteText(stamped, platform::FormatAnsi<Args...>(format, args...));
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

template <class... Args>
void LogFormatW(platform::WideFormatString<Args...> format, const Args&... args) {
  if (!LogIsOn()) return;
  const DWORD saved_error = GetLastError();
  try {
    LogWriteW(platform::FormatWide<Args...>(format, args...));
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  SetLastError(saved_error);
}

namespace testing {
// Forgets the path, the switch and the time-stamp base, as a fresh load does.
void ResetLogForTesting();
}  // namespace testing

}  // namespace trennic
