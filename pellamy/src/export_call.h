// What every export does around its work: the start line on entry, the end
// line when the work ran, the parameter errors, and no exception across the
// library boundary.
#pragma once

#include <new>

#include "auth_log.h"
#include "classlib/exceptions.h"
#include "pellamy/pellamy.h"
#include "platform/base/last_error.h"

namespace pellamy {

class ExportCall {
 public:
  // Writes "<name>() Start" unless `start_line` is false (the exports whose
  // start line carries more, or none).
  explicit ExportCall(const char16_t* name, bool start_line = true);

  // "<name> parameter error" at the caller's `line`, last error
  // AUTHERR_PARAMETER; no end line follows.
  void ParameterError(int line) const;
  // "<name> parameter matching error": a buffer size without a buffer.
  void ParameterMatchingError(int line) const;

  // "<name>() End(ret=<result>)"; returns the result.
  BOOL End(BOOL result) const;
  // "<name>() End", for the exports without a result.
  void End() const;

 private:
  const char16_t* name_;
};

// Runs `work`; an exception inside it is logged as "<operation> Exception"
// and gives `failure`. The last error stays what the work left.
template <class Result, class Work>
Result Guarded(int line, const char16_t* operation, Result failure, Work&& work) {
  try {
    return work();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  LogErrorAt(line, std::u16string(operation) + u" Exception");
  return failure;
}

}  // namespace pellamy
