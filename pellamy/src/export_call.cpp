/*
 * Writes an export's trace lines under the name it was built with: the start line, the end line
 * with or without a result, and the two parameter errors, which also set AUTHERR_PARAMETER.
 */
#include "export_call.h"

namespace pellamy {

ExportCall::ExportCall(const char16_t* name, bool start_line) : name_(name) {
  if (start_line) LogLine(u"%s() Start\r\n", name_);
}

void ExportCall::ParameterError(int line) const {
  LogErrorAt(line, std::u16string(name_) + u" parameter error");
  SetLastError(AUTHERR_PARAMETER);
}

void ExportCall::ParameterMatchingError(int line) const {
  LogErrorAt(line, std::u16string(name_) + u" parameter matching error");
  SetLastError(AUTHERR_PARAMETER);
}

BOOL ExportCall::End(BOOL result) const {
  LogLine(u"%s() End(ret=%d)\r\n", name_, result);
  return result;
}

void ExportCall::End() const { LogLine(u"%s() End\r\n", name_); }

}  // namespace pellamy
