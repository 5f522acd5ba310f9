#include "auth_log.h"

#include <string>

#include "platform/base/last_error.h"

namespace pellamy {
namespace {

// The system's message text for an error code. The platform keeps no
// message table of its own, so the texts are those of the codes the
// library's Windows calls leave.
std::u16string_view ErrorMessageText(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return u"The system cannot find the file specified.";
    case ERROR_ACCESS_DENIED: return u"Access is denied.";
    case ERROR_INVALID_HANDLE: return u"The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY: return u"Not enough memory resources are available to process this command.";
    case ERROR_INVALID_PARAMETER: return u"The parameter is incorrect.";
    case ERROR_INSUFFICIENT_BUFFER: return u"The data area passed to a system call is too small.";
    case ERROR_MORE_DATA: return u"More data is available.";
    case ERROR_MOD_NOT_FOUND: return u"The specified module could not be found.";
    case ERROR_PROC_NOT_FOUND: return u"The specified procedure could not be found.";
    case ERROR_INVALID_PRINTER_NAME: return u"The printer name is invalid.";
    default: return {};
  }
}

}  // namespace

void LogErrorAt(int line, std::u16string_view message) {
  if (!trennic::LogIsOn()) return;
  LogLine(u"%s\r\n", message);
  LogLine(u"%hs(%d)\r\n", static_cast<const char*>(kMainSourceUnit), line);
}

void LogLastError(DWORD code) {
  if (!trennic::LogIsOn()) return;
  LogLine(u"GetLastError() = [x%x]\r\n", code);
  const std::u16string_view text = code == 0 ? std::u16string_view() : ErrorMessageText(code);
  if (!text.empty()) LogLine(u"ErrorMessage=%s\r\n", text);
}

void LogText(std::u16string_view text) { trennic::LogWriteW(text); }

}  // namespace pellamy
