#include "dialog_job_notice.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "caddow/settings_records.h"
#include "driver_common/printer_handle.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"

namespace faxprint {
namespace {

// The plug-in starts the program of this name in the folder of the queue's
// driver file.
constexpr char kDialogProgram[] = "Dorvisk";

std::optional<std::filesystem::path> DriverFolder(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return std::nullopt;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return std::nullopt;
  DRIVER_INFO_2W info;
  std::memcpy(&info, buffer.data(), sizeof info);
  if (info.pDriverPath == nullptr) return std::nullopt;
  return std::filesystem::path(platform::Utf16ToUtf8(info.pDriverPath)).parent_path();
}

}  // namespace

std::optional<std::string> ExplainUndeliveredDialogJob(const std::u16string& queue, std::span<const BYTE> devmode) {
  driver_common::ScopedPrinter printer(queue.c_str(), 0);
  if (!printer.is_open()) return std::nullopt;
  DRVDEVMODE settings;
  if (devmode.size() == sizeof settings) {
    std::memcpy(&settings, devmode.data(), sizeof settings);
  } else {
    auto info = driver_common::ReadPrinterInfo2(printer.get());
    const DEVMODEW* stored = info ? info->get()->pDevMode : nullptr;
    if (stored == nullptr || std::size_t{stored->dmSize} + stored->dmDriverExtra != sizeof settings) return std::nullopt;
    std::memcpy(&settings, stored, sizeof settings);
  }
  const char* dialog = settings.Blocks.SimpleMode == 1 ? "the send dialog"
                       : settings.Blocks.JobType == 4  ? "the job-type dialog"
                                                       : nullptr;
  if (dialog == nullptr) return std::nullopt;
  const auto folder = DriverFolder(printer.get());
  if (!folder) return std::nullopt;
  const std::filesystem::path program = *folder / kDialogProgram;
  const std::string cancelled = std::string(": ") + dialog + " could not be shown and the job was cancelled";
  std::error_code ignored;
  if (!std::filesystem::exists(program, ignored)) {
    return "the send-dialog program " + program.string() + " is not installed" + cancelled;
  }
  if (::access(program.c_str(), X_OK) != 0) {
    return "the send-dialog program " + program.string() + " cannot be started" + cancelled;
  }
  return std::string("the job was cancelled: the queue asks for ") + dialog +
         ", which was cancelled or ended without sending";
}

}  // namespace faxprint
