// The fax driver's installation into the machine root (NORVANE_ROOT): its
// built files copied into drivers/ and the driver registered with the spooler.
#pragma once

#include <filesystem>
#include <string>

namespace driver_setup {

// The driver's name in the spooler.
inline constexpr char16_t kDriverName[] = u"Norvane Fax";

// What an installation did: the number of files copied, or why it failed.
struct InstallResult {
  bool ok = false;
  int copied_files = 0;
  std::string error;
};

// InstallDriver copies the driver's files that `build_folder` holds into the
// driver folder (through a temporary name and a rename, so a library a
// running process has mapped is replaced, never rewritten under it) and
// registers the driver (AddPrinterDriverW replaces an earlier one). Fails
// when the folder holds no Caddow.so.
InstallResult InstallDriver(const std::filesystem::path& build_folder);

// IsDriverInstalled tells whether the driver folder already holds every
// driver file of `build_folder`, each as large as the built one and not
// older, so an installation would change nothing there.
bool IsDriverInstalled(const std::filesystem::path& build_folder);

// RegisterDriver registers the files of the driver folder with the spooler
// (the second half of InstallDriver). False with `error` set.
bool RegisterDriver(std::string& error);

}  // namespace driver_setup
