// A queue's jobs as faxadmin reads them through the spooler (EnumJobsW,
// level 2), copied out of the spooler's record.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace faxprint::testing {

struct QueueJob {
  DWORD id = 0;
  DWORD status = 0;
  DWORD size = 0;
  DWORD pages = 0;
  std::u16string document, user, machine;
  std::optional<std::u16string> status_text;  // pStatus, when the job has one
  SYSTEMTIME submitted{};
};

// The jobs of `queue`; empty when the queue does not open.
std::vector<QueueJob> ReadQueueJobs(const std::u16string& queue);

}  // namespace faxprint::testing
