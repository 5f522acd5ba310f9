// The driver's files into the driver folder, and the driver registered.
#include "driver_setup/driver_install.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "driver_setup/fax_queue.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"

namespace driver_setup {
namespace {

// What a built tree holds of the driver; files that are not built yet are skipped.
constexpr const char* kDriverFiles[] = {
    "libplatform.so", "libplatform_user.so", "Brimlet.so", "Caddow.so", "Harlune.so", "Jaskel.so", "Fennor.so",
    "Pellamy.so",     "Trennic.so",          "Sorvald.so", "Gorlet.so", "Dorvisk",    "Lindrey",   "Vantor.ini",
    "libplatform_inet.so", "libplatform_snmp.so", "compstui.so",
    // The display's view, which libplatform_user.so loads from beside itself
    // when the send-dialog program shows its windows at a display.
    "libplatform_gtk.so",
};

// Copies through a temporary name and a rename, so a library that a running
// process has mapped is replaced, never rewritten under it.
bool CopyInto(const std::filesystem::path& from, const std::filesystem::path& folder, std::string& message) {
  auto target = folder / from.filename();
  auto temporary = folder / ("." + from.filename().string() + ".new");
  std::error_code error;
  std::filesystem::remove(temporary, error);
  if (!std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, error)) {
    message = "cannot copy " + from.string() + ": " + error.message();
    return false;
  }
  std::filesystem::rename(temporary, target, error);
  if (error) {
    message = "cannot install " + target.string() + ": " + error.message();
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace

bool RegisterDriver(std::string& error) {
  auto drivers = platform::GetMachineFolder(platform::MachineFolder::kDrivers);
  if (!drivers) {
    error = "the driver folder cannot be made";
    return false;
  }
  std::u16string folder = platform::FromPath(*drivers) + u"/";
  std::u16string driver_path = folder + u"Harlune.so";
  std::u16string config_file = folder + u"Caddow.so";
  std::u16string data_file = folder + u"Vantor.ini";
  // A multi-string: each name ends in a zero, and the list in one more.
  std::u16string dependent = u"Brimlet.so";
  dependent.push_back(u'\0');
  dependent += u"Pellamy.so";
  dependent.push_back(u'\0');
  dependent.push_back(u'\0');
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = const_cast<LPWSTR>(kDriverName);
  info.pEnvironment = const_cast<LPWSTR>(platform::kDriverEnvironment);
  info.pDriverPath = driver_path.data();
  info.pDataFile = data_file.data();
  info.pConfigFile = config_file.data();
  info.pDependentFiles = dependent.data();
  info.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) {
    error = "the spooler refused the driver (" + ErrorText(GetLastError()) + ")";
    return false;
  }
  return true;
}

InstallResult InstallDriver(const std::filesystem::path& build_folder) {
  InstallResult result;
  auto drivers = platform::GetMachineFolder(platform::MachineFolder::kDrivers);
  if (!drivers) {
    result.error = "the driver folder cannot be made";
    return result;
  }
  if (!std::filesystem::is_regular_file(build_folder / "Caddow.so")) {
    result.error = build_folder.string() + " holds no Caddow.so";
    return result;
  }
  for (const char* name : kDriverFiles) {
    auto file = build_folder / name;
    if (!std::filesystem::is_regular_file(file)) continue;
    if (!CopyInto(file, *drivers, result.error)) return result;
    ++result.copied_files;
  }
  if (!RegisterDriver(result.error)) return result;
  result.ok = true;
  return result;
}

bool IsDriverInstalled(const std::filesystem::path& build_folder) {
  auto drivers = platform::GetMachineFolder(platform::MachineFolder::kDrivers);
  if (!drivers || !std::filesystem::is_regular_file(*drivers / "Caddow.so")) return false;
  for (const char* name : kDriverFiles) {
    std::error_code error;
    auto built = build_folder / name;
    if (!std::filesystem::is_regular_file(built, error)) continue;
    auto installed = *drivers / name;
    if (!std::filesystem::is_regular_file(installed, error)) return false;
    if (std::filesystem::file_size(installed, error) != std::filesystem::file_size(built, error) || error) return false;
    if (std::filesystem::last_write_time(installed, error) < std::filesystem::last_write_time(built, error) || error) {
      return false;
    }
  }
  return true;
}

}  // namespace driver_setup
