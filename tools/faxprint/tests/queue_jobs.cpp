/*
 * Reads all jobs of a queue. It opens the queue, enumerates jobs at level 2 from job 0 through
 * ReadSpoolerRecord, and copies each record's numbers and strings into QueueJob values of its own.
 * Null strings become empty, and a missing pStatus stays nullopt. A queue that does not open gives
 * an empty list; the handle is closed after reading.
 */
#include "queue_jobs.h"

#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_record.h"

namespace faxprint::testing {
namespace {

std::u16string TextOf(const char16_t* text) { return text != nullptr ? text : u""; }

}  // namespace

std::vector<QueueJob> ReadQueueJobs(const std::u16string& queue) {
  std::vector<QueueJob> jobs;
  std::u16string name = queue;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return jobs;
  DWORD count = 0;
  auto records = platform::ReadSpoolerRecord<JOB_INFO_2W>([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return EnumJobsW(printer, 0, 0xFFFFFFFF, 2, buffer, size, needed, &count);
  });
  if (records) {
    const JOB_INFO_2W* first = &records->info();
    for (DWORD i = 0; i < count; ++i) {
      const JOB_INFO_2W& info = first[i];
      QueueJob job{info.JobId, info.Status, info.Size, info.TotalPages, TextOf(info.pDocument),
                   TextOf(info.pUserName), TextOf(info.pMachineName), std::nullopt, info.Submitted};
      if (info.pStatus != nullptr) job.status_text = info.pStatus;
      jobs.push_back(std::move(job));
    }
  }
  ClosePrinter(printer);
  return jobs;
}

}  // namespace faxprint::testing
