#include "client_id.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "brimlet/utilities.h"
#include "dialog_printer.h"
#include "job_state.h"
#include "platform/shell/system_info.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_record.h"

namespace harlune {

namespace {

constexpr std::size_t kClientIdChars = 16;  // with the terminator
constexpr DWORD kAddressChars = 30;
constexpr DWORD kComputerNameChars = 31;

// The job's machine name as the spooler recorded it, or nothing.
std::optional<std::u16string> JobMachineName(HANDLE printer, DWORD job_id) {
  DWORD needed = 0;
  GetJobW(printer, job_id, 2, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_2W)) return std::nullopt;
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(printer, job_id, 2, buffer.data(), needed, &needed)) return std::nullopt;
  JOB_INFO_2W job;
  std::memcpy(&job, buffer.data(), sizeof job);
  if (job.pMachineName == nullptr) return std::u16string();
  return std::u16string(job.pMachineName);
}

}  // namespace

void GetClientPCIPAddress(const PDEV& pdev) {
  WCHAR(&client_id)[16] = JobState().client_id;
  std::fill(std::begin(client_id), std::end(client_id), WCHAR{0});

  std::u16string name(pdev.printer_name);
  if (!name.starts_with(u"\\\\")) {
    WCHAR computer[kComputerNameChars] = {};
    DWORD size = kComputerNameChars;
    if (GetComputerNameW(computer, &size)) name = u"\\\\" + std::u16string(computer) + u"\\" + name;
  }
  std::optional<std::u16string> machine;
  if (HANDLE printer = OpenPrinterForDialog(name.c_str()); printer != nullptr) {
    machine = JobMachineName(printer, pdev.page.job_id);
    ClosePrinter(printer);
  }
  if (!machine) {
    WCHAR address[128] = {};
    if (GetIPAdddressW(address)) std::copy_n(address, kClientIdChars - 1, client_id);
    client_id[kClientIdChars - 1] = 0;
    return;
  }
  std::u16string_view text(*machine);
  if (text.starts_with(u"\\\\")) text.remove_prefix(2);
  if (text.size() >= kClientIdChars) return;
  std::copy(text.begin(), text.end(), client_id);
}

std::optional<std::u16string> ThisMachineIdLike(const WCHAR* client_id) {
  if (ChkIPv4W(client_id)) {
    WCHAR address[kAddressChars] = {};
    if (!GetPCIPAddressW(nullptr, address, kAddressChars)) return std::nullopt;
    return std::u16string(address);
  }
  WCHAR computer[kComputerNameChars] = {};
  DWORD size = kComputerNameChars;
  if (!GetComputerNameW(computer, &size)) return std::nullopt;
  return std::u16string(computer);
}

bool ClientIdIsThisMachine(const WCHAR* client_id) {
  const std::optional<std::u16string> own = ThisMachineIdLike(client_id);
  return !own || *own == client_id;
}

}  // namespace harlune
