#include "spooler_job_records.h"

#include <algorithm>
#include <string>

#include "platform/kernel/file_io.h"
#include "spooler_names.h"

namespace platform::internal::spooler {
namespace {

// Jobs wait at the middle priority; nothing here reorders them.
constexpr DWORD kJobPriority = 1;

SYSTEMTIME SubmittedTime(std::int64_t ticks) {
  FILETIME file_time{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME time{};
  FileTimeToSystemTime(&file_time, &time);
  return time;
}

// A failed job's status text names the error it failed with; other jobs
// have none (their status bits say it all).
std::u16string StatusText(const JobRow& job) {
  if (!(job.status & JOB_STATUS_ERROR) || job.reason == 0) return {};
  std::string text = "error " + std::to_string(job.reason);
  return std::u16string(text.begin(), text.end());
}

LPWSTR OptionalString(RecordPacker& packer, const std::u16string& text) {
  return text.empty() ? nullptr : packer.String(text);
}

DWORD SizeField(std::uint64_t size) { return static_cast<DWORD>(std::min<std::uint64_t>(size, 0xFFFFFFFFu)); }

void PackJobInfo1(RecordPacker& packer, std::size_t index, const JobView& view) {
  const JobRow& job = *view.job;
  JOB_INFO_1W info{};
  info.JobId = job.id;
  info.pPrinterName = packer.String(FullPrinterName(view.printer->server, view.printer->name));
  info.pMachineName = packer.String(job.machine);
  info.pUserName = packer.String(job.user);
  info.pDocument = packer.String(job.document);
  info.pDatatype = packer.String(job.datatype);
  info.pStatus = OptionalString(packer, StatusText(job));
  info.Status = job.status;
  info.Priority = kJobPriority;
  info.Position = view.position;
  info.TotalPages = job.pages;
  info.PagesPrinted = 0;
  info.Submitted = SubmittedTime(job.submitted);
  packer.Put(index, info);
}

void PackJobInfo2(RecordPacker& packer, std::size_t index, const JobView& view) {
  const JobRow& job = *view.job;
  JOB_INFO_2W info{};
  info.JobId = job.id;
  info.pPrinterName = packer.String(FullPrinterName(view.printer->server, view.printer->name));
  info.pMachineName = packer.String(job.machine);
  info.pUserName = packer.String(job.user);
  info.pDocument = packer.String(job.document);
  info.pNotifyName = packer.String(job.user);
  info.pDatatype = packer.String(job.datatype);
  info.pPrintProcessor = packer.String(view.printer->print_processor);
  info.pParameters = packer.String(view.printer->parameters);
  info.pDriverName = packer.String(view.printer->driver);
  info.pDevMode = static_cast<LPDEVMODEW>(packer.Bytes(job.devmode));
  info.pStatus = OptionalString(packer, StatusText(job));
  info.pSecurityDescriptor = nullptr;
  info.Status = job.status;
  info.Priority = kJobPriority;
  info.Position = view.position;
  info.TotalPages = job.pages;
  info.Size = SizeField(job.size);
  info.Submitted = SubmittedTime(job.submitted);
  info.Time = 0;
  info.PagesPrinted = 0;
  packer.Put(index, info);
}

}  // namespace

std::size_t JobInfoSize(DWORD level) {
  switch (level) {
    case 1: return sizeof(JOB_INFO_1W);
    case 2: return sizeof(JOB_INFO_2W);
    default: return 0;
  }
}

void PackJobInfo(RecordPacker& packer, DWORD level, std::size_t index, const JobView& view) {
  if (level == 1) {
    PackJobInfo1(packer, index, view);
  } else {
    PackJobInfo2(packer, index, view);
  }
}

}  // namespace platform::internal::spooler
