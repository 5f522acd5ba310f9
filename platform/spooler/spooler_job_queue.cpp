// The queue's jobs: GetJobW, EnumJobsW and SetJobW.
#include <string>
#include <vector>

#include "errno_map.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/account.h"
#include "platform/spooler/spooler.h"
#include "spooler_calls.h"
#include "spooler_handles.h"
#include "spooler_job_records.h"
#include "spooler_spool_files.h"

namespace platform::internal::spooler {
namespace {

// The printer and its jobs in queue order, read in one snapshot.
struct Queue {
  PrinterRow printer;
  std::vector<JobRow> jobs;
};

DWORD ReadQueue(const PrinterHandle& handle, Queue* queue) {
  return WithStore(Access::kRead, [&](Store& store) {
    if (DWORD code = store.GetPrinter(handle.printer_id, &queue->printer); code != ERROR_SUCCESS) return code;
    return store.ListJobs(handle.printer_id, &queue->jobs);
  });
}

// Cancels a job: one still being written or delivered is marked, and its
// writer removes it; any other goes now, with its spool file.
DWORD CancelJob(const PrinterHandle& handle, DWORD id) {
  std::u16string spool_file;
  DWORD code = WithStore(Access::kWrite, [&](Store& store) {
    JobRow job;
    if (DWORD found = store.GetJob(id, &job); found != ERROR_SUCCESS) return found;
    if (job.printer != handle.printer_id) return DWORD{ERROR_INVALID_PARAMETER};
    // A job's own account may cancel it, as CREATOR OWNER's entry allows.
    bool owner = EqualsIgnoreCase(job.user, CurrentAccountName());
    if (!(handle.granted & PRINTER_ACCESS_ADMINISTER) && !owner) return DWORD{ERROR_ACCESS_DENIED};
    if (job.status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING)) {
      return store.SetJobStatus(id, job.status | JOB_STATUS_DELETING);
    }
    spool_file = job.spool_file;
    return store.DeleteJob(id);
  });
  if (code == ERROR_SUCCESS) RemoveSpoolFile(spool_file);
  return code;
}

}  // namespace
}  // namespace platform::internal::spooler

using platform::internal::GuardExport;
using namespace platform::internal::spooler;

extern "C" {

BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  if (!pcbNeeded) return FailWith(ERROR_INVALID_PARAMETER);
  return GuardExport(FALSE, [&]() -> BOOL {
    auto handle = LookupQueueHandle(hPrinter);
    if (!handle) return FALSE;
    std::size_t record_size = JobInfoSize(Level);
    if (record_size == 0) return FailWith(ERROR_INVALID_LEVEL);
    Queue queue;
    if (DWORD code = ReadQueue(*handle, &queue); code != ERROR_SUCCESS) return FailWith(code);
    for (std::size_t i = 0; i < queue.jobs.size(); ++i) {
      if (queue.jobs[i].id != JobId) continue;
      JobView view{&queue.jobs[i], &queue.printer, static_cast<DWORD>(i + 1)};
      return PackRecords(1, record_size, pJob, cbBuf, pcbNeeded,
                         [&](RecordPacker& packer) { PackJobInfo(packer, Level, 0, view); });
    }
    return FailWith(ERROR_INVALID_PARAMETER);
  });
}

BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                      LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return FailWith(ERROR_INVALID_PARAMETER);
  return GuardExport(FALSE, [&]() -> BOOL {
    *pcReturned = 0;
    auto handle = LookupQueueHandle(hPrinter);
    if (!handle) return FALSE;
    std::size_t record_size = JobInfoSize(Level);
    if (record_size == 0) return FailWith(ERROR_INVALID_LEVEL);
    Queue queue;
    if (DWORD code = ReadQueue(*handle, &queue); code != ERROR_SUCCESS) return FailWith(code);
    std::size_t first = std::min<std::size_t>(FirstJob, queue.jobs.size());
    std::size_t count = std::min<std::size_t>(NoJobs, queue.jobs.size() - first);
    BOOL packed = PackRecords(count, record_size, pJob, cbBuf, pcbNeeded, [&](RecordPacker& packer) {
      for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = first + i;
        PackJobInfo(packer, Level, i, {&queue.jobs[at], &queue.printer, static_cast<DWORD>(at + 1)});
      }
    });
    if (packed) *pcReturned = static_cast<DWORD>(count);
    return packed;
  });
}

BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  return GuardExport(FALSE, [&]() -> BOOL {
    auto handle = LookupQueueHandle(hPrinter);
    if (!handle) return FALSE;
    if (Level != 0 || pJob) return FailWith(ERROR_INVALID_LEVEL);
    if (Command != JOB_CONTROL_CANCEL && Command != JOB_CONTROL_DELETE) return FailWith(ERROR_INVALID_PARAMETER);
    return ResultOf(CancelJob(*handle, JobId));
  });
}

}  // extern "C"
