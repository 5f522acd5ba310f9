#include "dialog_paths.h"

#include <cstring>
#include <vector>

#include "driver_common/driver_config.h"
#include "driver_common/printer_config.h"
#include "harlune_ini.h"
#include "platform/base/last_error.h"
#include "platform/kernel/file_io.h"
#include "platform/registry.h"
#include "platform/kernel/handle.h"
#include "platform/spooler/spooler.h"

namespace harlune {

namespace {

constexpr char16_t kDialogProgram[] = u"Dorvisk";

// The folder of the queue's driver file, with its separator.
std::optional<std::u16string> DriverFolder(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return std::nullopt;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return std::nullopt;
  DRIVER_INFO_2W info;
  std::memcpy(&info, buffer.data(), sizeof info);
  if (info.pDriverPath == nullptr) return std::nullopt;
  std::u16string path(info.pDriverPath);
  const std::size_t cut = path.find_last_of(u"/\\");
  if (cut == std::u16string::npos) return std::nullopt;
  return path.substr(0, cut + 1);
}

bool CanRead(const std::u16string& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace

std::optional<std::u16string> GetDialogExePath(HANDLE printer) {
  if (std::optional<std::u16string> folder = DriverFolder(printer)) return *folder + kDialogProgram;
  std::u16string beside = driver_common::ModuleDirPath(kDialogProgram);
  if (!CanRead(beside)) return std::nullopt;
  return beside;
}

bool IsEmfDespoolingActive(const WCHAR* printer_name) {
  const DWORD os_kind = driver_common::GetOSKind();
  if (os_kind != 2 && os_kind != 4) return false;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_READ};
  if (!OpenPrinterW(const_cast<LPWSTR>(printer_name), &printer, &defaults)) return false;
  DWORD type = 0;
  DWORD value = 0;
  DWORD needed = 0;
  const DWORD status = GetPrinterDataW(printer, const_cast<LPWSTR>(u"EmfDespoolingSetting"), &type,
                                       reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
  ClosePrinter(printer);
  return status == ERROR_SUCCESS && type == REG_DWORD && needed == sizeof value && value == 1;
}

DWORD GetSleepValue() { return ReadHarluneIniValue(HarluneKey::kSleepValue); }

}  // namespace harlune
