#include "end_of_job_launch.h"

#include <chrono>
#include <optional>
#include <string>

#include "brimlet/brimlet.h"
#include "brimlet/utilities.h"
#include "dialog_command_lines.h"
#include "dialog_paths.h"
#include "dialog_printer.h"
#include "driver_common/auth_bridges.h"
#include "driver_common/printer_handle.h"
#include "harlune_ini.h"
#include "platform/kernel/clock.h"
#include "platform/spooler/spooler.h"

namespace harlune {

namespace {

constexpr std::size_t kLookupNameLimit = 257;
constexpr DWORD kAddressChars = 64;
constexpr DWORD kPathChars = 260;
constexpr DWORD kIpChars = 128;

enum class AfterJob { kResultNotice, kBrowserLogin };

void LaunchAfterJob(const PDEV& pdev, AfterJob kind, const WCHAR* digest) {
  const DRVBLOCKS& b = pdev.settings.Blocks;
  if (b.SimpleMode == 1) return;
  auto info = driver_common::ReadPrinterInfo2(pdev.printer);
  if (!info || info->get()->pPrinterName == nullptr || info->get()->pPrinterName[0] == 0) return;
  const std::u16string lookup =
      GetDialogPrinterName(pdev.printer).value_or(std::u16string(info->get()->pPrinterName)).substr(0, kLookupNameLimit);
  WCHAR address[kAddressChars] = {};
  if (!driver_common::QueryPrinterAddress(lookup.c_str(), address, sizeof address)) return;
  if (pdev.printer_name[0] == 0) return;
  HANDLE printer = OpenPrinterForDialog(pdev.printer_name);
  if (printer == nullptr) return;
  std::optional<std::u16string> program = GetDialogExePath(printer);
  ClosePrinter(printer);
  if (!program) return;
  WCHAR browser[kPathChars] = {};
  if (kind == AfterJob::kBrowserLogin && !GetDefBrowser(browser)) return;
  WCHAR ip[kIpChars] = {};
  if (!GetIPAdddressW(ip)) return;
  const DWORD port = b.HttpPort != 0 ? static_cast<DWORD>(b.HttpPort) : 80;

  std::optional<std::u16string> line;
  if (kind == AfterJob::kResultNotice) {
    line = ResultNoticeCommandLine({*program, address, port, ip, GetServiceNo(), b.JobType, b.SuccessDialog,
                                    pdev.printer_name, ReadHarluneIniValue(HarluneKey::kTransmitResultCount)});
  } else {
    std::optional<std::u16string> with_digest;
    if (b.UserInfo.User.UserName[0] != 0) with_digest = std::u16string(digest != nullptr ? digest : u"");
    line = BrowserLoginCommandLine({*program, browser, address, port, GetServiceNo(), ip, with_digest});
  }
  if (!line) return;
  platform::CurrentClock().Sleep(std::chrono::milliseconds(GetSleepValue()));
  LaunchProcess(line->data(), FALSE);
}

}  // namespace

void LaunchResultNotice(const PDEV& pdev) { LaunchAfterJob(pdev, AfterJob::kResultNotice, nullptr); }

void LaunchBrowserLogin(const PDEV& pdev, const WCHAR* digest) {
  LaunchAfterJob(pdev, AfterJob::kBrowserLogin, digest);
}

}  // namespace harlune
