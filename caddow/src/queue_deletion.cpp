// Queue deletion: the per-user settings files named by the queue's Settings
// value, the printer's registry key and the per-printer user keys under
// Software\Norvane\Printers\<PrinterGUID>.
#include "queue_deletion.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "driver_common/driver_config.h"
#include "driver_common/printer_data.h"
#include "driver_common/printer_handle.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/file_io.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"

namespace caddow {
namespace {

constexpr char16_t kProfileList[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr char16_t kPrinterKeys[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
constexpr char16_t kUserPrinterKeys[] = u"Software\\Norvane\\Printers\\";

// The last component of a profile path, refused when it could climb out of
// the users folder.
std::optional<std::u16string> ProfileFolderName(std::u16string_view path) {
  std::size_t cut = path.find_last_of(u"/\\");
  std::u16string_view name = cut == std::u16string_view::npos ? path : path.substr(cut + 1);
  if (name.empty() || name == u"." || name == u"..") return std::nullopt;
  return std::u16string(name);
}

// users/<profile>/AppData/Local/Norvane/<driver>/<settings file>
std::optional<std::filesystem::path> SettingsFilePath(std::u16string_view profile_folder, std::u16string driver_name,
                                                      const std::u16string& printer_name) {
  driver_common::ScopedPrinter printer(printer_name.c_str(), PRINTER_ACCESS_USE);
  if (!printer.is_open()) return std::nullopt;
  auto file_name = driver_common::ReadSettingsFileName(printer.get());
  auto users = platform::GetMachineFolder(platform::MachineFolder::kUsers);
  if (!file_name || !users) return std::nullopt;
  driver_common::SanitizeFileName(driver_name.data());
  return *users / platform::ToPath(profile_folder) / "AppData" / "Local" / "Norvane" /
         platform::ToPath(driver_name.c_str()) / platform::ToPath(*file_name);
}

std::optional<std::u16string> ReadProfileImagePath(HKEY profiles, LPCWSTR subkey) {
  HKEY profile = nullptr;
  if (RegOpenKeyExW(profiles, subkey, 0, KEY_READ, &profile) != ERROR_SUCCESS) return std::nullopt;
  WCHAR path[MAX_PATH + 1] = {};
  DWORD type = 0;
  DWORD size = sizeof(WCHAR) * MAX_PATH;
  LSTATUS status = RegQueryValueExW(profile, u"ProfileImagePath", nullptr, &type, reinterpret_cast<LPBYTE>(path), &size);
  RegCloseKey(profile);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  return std::u16string(platform::WideView(path));
}

// Deletes the queue's settings file of every user profile; false as soon as
// one profile cannot be handled.
bool DeleteUserSettingsFiles(const std::u16string& printer_name, const std::u16string& driver_name) {
  HKEY profiles = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileList, 0, KEY_READ, &profiles) != ERROR_SUCCESS) return false;
  bool all_handled = true;
  for (DWORD index = 0;; ++index) {
    WCHAR subkey[256] = {};
    DWORD length = 256;
    LSTATUS status = RegEnumKeyExW(profiles, index, subkey, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) {
      all_handled = false;
      break;
    }
    auto image_path = ReadProfileImagePath(profiles, subkey);
    auto folder = image_path ? ProfileFolderName(*image_path) : std::nullopt;
    auto file = folder ? SettingsFilePath(*folder, driver_name, printer_name) : std::nullopt;
    if (!file) {
      all_handled = false;
      break;
    }
    DeleteFileW(platform::FromPath(*file).c_str());
  }
  RegCloseKey(profiles);
  return all_handled;
}

void DeleteUserPrinterKeys(bool local_queue, const std::u16string& guid) {
  std::u16string relative = std::u16string(kUserPrinterKeys) + guid;
  if (!local_queue) {
    RegDeleteTreeW(HKEY_CURRENT_USER, relative.c_str());
    return;
  }
  for (DWORD index = 0;; ++index) {
    WCHAR hive[256] = {};
    DWORD length = 256;
    if (RegEnumKeyExW(HKEY_USERS, index, hive, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    std::u16string key = std::u16string(hive) + u"\\" + relative;
    RegDeleteTreeW(HKEY_USERS, key.c_str());
  }
}

}  // namespace

BOOL DeleteQueue(const std::u16string& printer_name) {
  bool result = false;
  bool local_queue = true;
  std::optional<std::u16string> guid;
  {
    driver_common::ScopedPrinter printer(printer_name.c_str(), PRINTER_ALL_ACCESS);
    if (auto info = printer.is_open() ? driver_common::ReadPrinterInfo2(printer.get()) : std::nullopt) {
      const PRINTER_INFO_2W& fields = info->info();
      local_queue = fields.pServerName == nullptr || fields.pServerName[0] == u'\0';
      std::u16string driver = fields.pDriverName != nullptr ? fields.pDriverName : u"";
      result = DeleteUserSettingsFiles(printer_name, driver);
    }
    if (printer.is_open()) guid = driver_common::ReadPrinterGuidText(printer.get());
  }

  // A name with a backslash would address another printer's key.
  if (printer_name.find(u'\\') == std::u16string::npos) {
    std::u16string key = std::u16string(kPrinterKeys) + printer_name;
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
  }

  if (!guid) {
    driver_common::ScopedPrinter reader(printer_name.c_str(), PRINTER_ACCESS_USE);
    if (reader.is_open()) guid = driver_common::ReadPrinterGuidText(reader.get());
  }
  if (guid) DeleteUserPrinterKeys(local_queue, *guid);
  return result ? TRUE : FALSE;
}

}  // namespace caddow
