// The library's log functions, on the module log writer's wide form: each
// writes nothing while the log is off (no "Pellamy.log" beside the library)
// and leaves the caller's last error as it was.
//
// No password, encrypted password or device answer that could hold one is
// ever handed to these functions.
#pragma once

#include <string_view>

#include "module_log.h"
#include "platform/base/types.h"

namespace pellamy {

// The source unit that error positions name: the library's main unit.
extern const char kMainSourceUnit[];

// `message` as a line, then "<source>(<line>)". Every failure path calls it
// with the operation's name (without A or W), a blank and the failed call,
// as in "GetUserPassword RegOpenKeyEx() Error".
void LogErrorAt(int line, std::u16string_view message);
// "GetLastError() = [x<code>]" and, for a code that is not 0 and has a
// message text, "ErrorMessage=<text>".
void LogLastError(DWORD code);
// The text as it is.
void LogText(std::u16string_view text);

// A formatted line (the format carries its own line end).
template <class... Args>
void LogLine(platform::WideFormatString<Args...> format, const Args&... args) {
  trennic::LogFormatW<Args...>(format, args...);
}

}  // namespace pellamy
