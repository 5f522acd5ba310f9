// faxadmin list: the machine's queues with their jobs, and its ports.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"

namespace faxadmin {
namespace {

std::string Text(LPCWSTR text) { return text == nullptr ? std::string() : platform::Utf16ToUtf8(platform::WideView(text)); }

// An enumeration with the two-call protocol; `count` gets the number of records.
template <typename Enumerate>
std::vector<std::uint64_t> EnumerateRecords(Enumerate enumerate, DWORD& count) {
  DWORD needed = 0;
  count = 0;
  std::vector<std::uint64_t> storage;
  if (enumerate(nullptr, 0, &needed, &count)) return storage;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return storage;
  storage.assign((needed + 7) / 8, 0);
  if (!enumerate(reinterpret_cast<LPBYTE>(storage.data()), needed, &needed, &count)) {
    count = 0;
    storage.clear();
  }
  return storage;
}

void ListJobs(LPWSTR printer_name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printer_name, &printer, nullptr)) return;
  DWORD count = 0;
  auto storage = EnumerateRecords(
      [&](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
        return EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buffer, size, needed, returned);
      },
      count);
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(storage.data());
  for (DWORD i = 0; i < count; ++i) {
    std::printf("  job %u  %s  %s  status 0x%x\n", jobs[i].JobId, Text(jobs[i].pDocument).c_str(),
                Text(jobs[i].pUserName).c_str(), jobs[i].Status);
  }
  ClosePrinter(printer);
}

}  // namespace

int List(const Arguments& arguments) {
  if (!arguments.empty()) {
    std::fputs("usage: faxadmin list\n", stderr);
    return 2;
  }
  DWORD count = 0;
  auto printers = EnumerateRecords(
      [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, size, needed, returned);
      },
      count);
  const auto* queues = reinterpret_cast<const PRINTER_INFO_2W*>(printers.data());
  std::printf("queues:\n");
  for (DWORD i = 0; i < count; ++i) {
    std::printf("  %s  port %s  driver %s\n", Text(queues[i].pPrinterName).c_str(), Text(queues[i].pPortName).c_str(),
                Text(queues[i].pDriverName).c_str());
    ListJobs(queues[i].pPrinterName);
  }
  auto ports = EnumerateRecords(
      [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
        return EnumPortsW(nullptr, 2, buffer, size, needed, returned);
      },
      count);
  const auto* port_list = reinterpret_cast<const PORT_INFO_2W*>(ports.data());
  std::printf("ports:\n");
  for (DWORD i = 0; i < count; ++i) {
    std::printf("  %s  %s\n", Text(port_list[i].pPortName).c_str(), Text(port_list[i].pMonitorName).c_str());
  }
  return 0;
}

}  // namespace faxadmin
