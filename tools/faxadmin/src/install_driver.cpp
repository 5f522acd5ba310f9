// faxadmin install: the driver's files into the driver folder, and the driver
// registered with the spooler (driver_setup does both).
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands.h"
#include "driver_setup/driver_install.h"
#include "platform/base/machine_root.h"

namespace faxadmin {
namespace {

std::filesystem::path ProgramFolder() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : self.parent_path();
}

}  // namespace

int InstallDriver(const Arguments& arguments) {
  if (arguments.size() > 1) {
    std::fputs("usage: faxadmin install [FOLDER]\n", stderr);
    return 2;
  }
  std::filesystem::path source = arguments.empty() ? ProgramFolder() : std::filesystem::path(arguments[0]);
  auto result = driver_setup::InstallDriver(source);
  if (!result.ok) {
    std::fprintf(stderr, "faxadmin: %s\n", result.error.c_str());
    return 1;
  }
  auto drivers = platform::GetMachineFolder(platform::MachineFolder::kDrivers);
  std::printf("installed %d files into %s\n", result.copied_files, drivers ? drivers->c_str() : "?");
  return 0;
}

}  // namespace faxadmin
