// The library's trace log.
//
// Off unless a folder named "KLOG" exists beside the library's file; then
// every line goes to "<KLOG>\<module> Call <program> <yyyymmdd>.LOG" (UTF-16
// without byte-order mark) and to the debugger. The file is kept below
// 200 MiB (cut to its last 160 MiB) and the module's files older than nine
// days are deleted when logging switches on. While off, each call costs one
// folder check, so creating the folder switches logging on at the next line.
//
// No line may carry a password or a digest: where an operation would log one,
// it logs the length only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/format.h"
#include "platform/base/types.h"

namespace brimlet {

// True when logging is on; switches it on when the KLOG folder has appeared.
bool LogIsOn();

// Writes one formatted message as a log line (date, time, user, message).
void WriteLogMessage(std::u16string_view message);
// The same for a message in the ANSI code page.
void WriteAnsiLogMessage(std::string_view message);

template <class... Args>
void BkLog(platform::WideFormatString<Args...> format, const Args&... args) {
  if (!LogIsOn()) return;
  WriteLogMessage(platform::FormatWide(format, args...));
}

// ANSI format: formatted with the ANSI rules, converted through the ANSI code
// page and written as a message (not formatted a second time).
template <class... Args>
void BkLogA(platform::AnsiFormatString<Args...> format, const Args&... args) {
  if (!LogIsOn()) return;
  WriteAnsiLogMessage(platform::FormatAnsi(format, args...));
}

// "<label>(<count>)" and then the bytes, 16 a line, in hex and as characters.
void BkLogHexDump(const char* label, const void* data, std::size_t count);

namespace testing {
// Forgets whether logging was on, so the next line checks for the folder again.
void ResetLogForTesting();
// Cuts files above `trim_above` bytes to their last `keep` bytes (200 and 160 MiB by default).
void SetLogLimitsForTesting(DWORD trim_above, DWORD keep);
}  // namespace testing

}  // namespace brimlet
