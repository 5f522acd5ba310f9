// faxadmin list: the machine's queues with their jobs, and its ports.
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "commands.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_record.h"

namespace faxadmin {
namespace {

std::string Text(LPCWSTR text) { return text == nullptr ? std::string() : platform::Utf16ToUtf8(platform::WideView(text)); }

// The records of an enumeration (EnumJobsW, EnumPrintersW, EnumPortsW) one
// after the other in one buffer, read with the spooler's two-call helper;
// their strings lie behind them in the same buffer.
template <typename Record>
class Records {
 public:
  // `enumerate(buffer, size, needed, returned)` makes one enumeration call.
  template <typename Enumerate>
  explicit Records(Enumerate enumerate) {
    buffer_ = platform::ReadSpoolerRecord<Record>(
        [&](LPBYTE buffer, DWORD size, LPDWORD needed) { return enumerate(buffer, size, needed, &count_); });
  }
  // Empty when there are none, or when the enumeration failed.
  std::span<const Record> list() const {
    if (!buffer_) return {};
    return std::span<const Record>(&buffer_->info(), count_);
  }

 private:
  DWORD count_ = 0;
  std::optional<platform::SpoolerRecord<Record>> buffer_;
};

void ListJobs(LPWSTR printer_name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printer_name, &printer, nullptr)) return;
  Records<JOB_INFO_1W> jobs([&](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
    return EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buffer, size, needed, returned);
  });
  for (const JOB_INFO_1W& job : jobs.list()) {
    std::printf("  job %u  %s  %s  status 0x%x", job.JobId, Text(job.pDocument).c_str(), Text(job.pUserName).c_str(),
                job.Status);
    // A failed job stays as history with the error it failed with.
    if (job.pStatus != nullptr) std::printf("  %s", Text(job.pStatus).c_str());
    std::printf("\n");
  }
  ClosePrinter(printer);
}

}  // namespace

int List(const Arguments& arguments) {
  if (!arguments.empty()) {
    std::fputs("usage: faxadmin list\n", stderr);
    return 2;
  }
  Records<PRINTER_INFO_2W> queues([](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
    return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, size, needed, returned);
  });
  std::printf("queues:\n");
  for (const PRINTER_INFO_2W& queue : queues.list()) {
    std::printf("  %s  port %s  driver %s\n", Text(queue.pPrinterName).c_str(), Text(queue.pPortName).c_str(),
                Text(queue.pDriverName).c_str());
    ListJobs(queue.pPrinterName);
  }
  Records<PORT_INFO_2W> ports([](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
    return EnumPortsW(nullptr, 2, buffer, size, needed, returned);
  });
  std::printf("ports:\n");
  for (const PORT_INFO_2W& port : ports.list()) {
    std::printf("  %s  %s\n", Text(port.pPortName).c_str(), Text(port.pMonitorName).c_str());
  }
  return 0;
}

}  // namespace faxadmin
