// Printer drivers: AddPrinterDriverW and GetPrinterDriverW.
#include <string>

#include "errno_map.h"
#include "platform/base/machine_root.h"
#include "platform/base/path.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"
#include "spooler_calls.h"
#include "spooler_handles.h"
#include "spooler_packing.h"
#include "spooler_security.h"

namespace platform::internal::spooler {
namespace {

constexpr DWORD kDefaultDriverVersion = 3;

// A driver's file as the store keeps it: a name without a folder is a file
// of the driver folder; a path keeps its own folder (a relative one is taken
// from the driver folder too).
std::u16string DriverFilePath(std::u16string_view file, const std::u16string& driver_folder) {
  if (file.empty() || file.starts_with(u'/')) return std::u16string(file);
  return AppendPath(driver_folder, file);
}

// The dependent files: each name made a full path, each ending in a zero,
// and the list ending in one more.
std::u16string DependentFiles(LPCWSTR multi_sz, const std::u16string& driver_folder) {
  std::u16string list;
  if (multi_sz) {
    for (LPCWSTR name = multi_sz; *name; name += WideLength(name) + 1) {
      list += DriverFilePath(WideView(name), driver_folder);
      list.push_back(u'\0');
    }
  }
  list.push_back(u'\0');
  return list;
}

DWORD ReadDriverInfo(DWORD level, const BYTE* info, DriverRow* driver) {
  // DRIVER_INFO_2W is the start of DRIVER_INFO_3W.
  DRIVER_INFO_3W fields{};
  std::memcpy(&fields, info, level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
  if (WideView(fields.pName).empty() || WideView(fields.pDriverPath).empty()) return ERROR_INVALID_PARAMETER;
  auto folder = GetMachineFolder(MachineFolder::kDrivers);
  if (!folder) return GetLastError();
  std::u16string driver_folder = FromPath(*folder);

  driver->name = WideView(fields.pName);
  driver->environment = fields.pEnvironment && *fields.pEnvironment ? WideView(fields.pEnvironment)
                                                                     : std::u16string_view(kDriverEnvironment);
  driver->version = fields.cVersion != 0 ? fields.cVersion : kDefaultDriverVersion;
  driver->driver_path = DriverFilePath(WideView(fields.pDriverPath), driver_folder);
  driver->data_file = DriverFilePath(WideView(fields.pDataFile), driver_folder);
  driver->config_file = DriverFilePath(WideView(fields.pConfigFile), driver_folder);
  driver->help_file = DriverFilePath(WideView(fields.pHelpFile), driver_folder);
  driver->dependent_files = DependentFiles(fields.pDependentFiles, driver_folder);
  driver->monitor = WideView(fields.pMonitorName);
  driver->default_datatype = WideView(fields.pDefaultDataType);
  return ERROR_SUCCESS;
}

void PackDriverInfo(RecordPacker& packer, DWORD level, const DriverRow& driver) {
  DRIVER_INFO_3W info{};
  info.cVersion = driver.version;
  info.pName = packer.String(driver.name);
  info.pEnvironment = packer.String(driver.environment);
  info.pDriverPath = packer.String(driver.driver_path);
  info.pDataFile = packer.String(driver.data_file);
  info.pConfigFile = packer.String(driver.config_file);
  if (level == 2) {
    DRIVER_INFO_2W short_info{};
    std::memcpy(&short_info, &info, sizeof(short_info));
    packer.Put(0, short_info);
    return;
  }
  info.pHelpFile = packer.String(driver.help_file);
  info.pDependentFiles = packer.MultiString(driver.dependent_files);
  info.pMonitorName = packer.String(driver.monitor);
  info.pDefaultDataType = packer.String(driver.default_datatype);
  packer.Put(0, info);
}

}  // namespace
}  // namespace platform::internal::spooler

using platform::internal::GuardExport;
using namespace platform::internal::spooler;

extern "C" {

BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  return GuardExport(FALSE, [&]() -> BOOL {
    std::u16string_view server = platform::WideView(pName);
    if (!server.empty() && !platform::IsThisComputer(server)) return FailWith(ERROR_INVALID_NAME);
    if (Level != 2 && Level != 3) return FailWith(ERROR_INVALID_LEVEL);
    if (!pDriverInfo) return FailWith(ERROR_INVALID_PARAMETER);
    if (DWORD code = CheckServerAdministrator(); code != ERROR_SUCCESS) return FailWith(code);
    DriverRow driver;
    if (DWORD code = ReadDriverInfo(Level, pDriverInfo, &driver); code != ERROR_SUCCESS) return FailWith(code);
    return ResultOf(WithStore(Access::kWrite, [&](Store& store) { return store.UpsertDriver(driver); }));
  });
}

BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded) {
  if (!pcbNeeded) return FailWith(ERROR_INVALID_PARAMETER);
  return GuardExport(FALSE, [&]() -> BOOL {
    auto handle = LookupQueueHandle(hPrinter);
    if (!handle) return FALSE;
    if (Level != 2 && Level != 3) return FailWith(ERROR_INVALID_LEVEL);
    std::u16string_view environment = pEnvironment && *pEnvironment ? platform::WideView(pEnvironment)
                                                                     : std::u16string_view(platform::kDriverEnvironment);
    DriverRow driver;
    DWORD code = WithStore(Access::kRead, [&](Store& store) {
      PrinterRow printer;
      if (DWORD found = store.GetPrinter(handle->printer_id, &printer); found != ERROR_SUCCESS) return found;
      return store.FindDriver(printer.driver, environment, &driver);
    });
    if (code != ERROR_SUCCESS) return FailWith(code);
    std::size_t record_size = Level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W);
    return PackRecords(1, record_size, pDriverInfo, cbBuf, pcbNeeded,
                       [&](RecordPacker& packer) { PackDriverInfo(packer, Level, driver); });
  });
}

}  // extern "C"
