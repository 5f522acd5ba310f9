// faxadmin install: the driver's files into the driver folder, and the driver
// registered with the spooler.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "commands.h"
#include "platform/last_error.h"
#include "platform/machine_root.h"
#include "platform/spooler.h"
#include "platform/unicode.h"

namespace faxadmin {
namespace {

// What a built tree holds of the driver; files that are not built yet are skipped.
constexpr const char* kDriverFiles[] = {
    "libplatform.so", "Brimlet.so", "Caddow.so", "Harlune.so", "Jaskel.so", "Fennor.so", "Pellamy.so",
    "Trennic.so",     "Sorvald.so", "Gorlet.so", "Dorvisk",    "Lindrey",   "Vantor.ini",
};

std::filesystem::path ProgramFolder() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : self.parent_path();
}

// Copies through a temporary name and a rename, so a library that a running
// process has mapped is replaced, never rewritten under it.
bool CopyInto(const std::filesystem::path& from, const std::filesystem::path& folder) {
  auto target = folder / from.filename();
  auto temporary = folder / ("." + from.filename().string() + ".new");
  std::error_code error;
  std::filesystem::remove(temporary, error);
  if (!std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, error)) {
    std::fprintf(stderr, "faxadmin: cannot copy %s: %s\n", from.c_str(), error.message().c_str());
    return false;
  }
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::fprintf(stderr, "faxadmin: cannot install %s: %s\n", target.c_str(), error.message().c_str());
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

bool RegisterDriver(const std::filesystem::path& drivers) {
  std::u16string folder = platform::FromPath(drivers) + u"/";
  std::u16string driver_path = folder + u"Harlune.so";
  std::u16string config_file = folder + u"Caddow.so";
  std::u16string data_file = folder + u"Vantor.ini";
  std::u16string dependent = u"Brimlet.so";
  dependent.push_back(u'\0');
  dependent += u"Pellamy.so";
  dependent.push_back(u'\0');
  dependent.push_back(u'\0');
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = const_cast<LPWSTR>(kDriverName);
  info.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
  info.pDriverPath = driver_path.data();
  info.pDataFile = data_file.data();
  info.pConfigFile = config_file.data();
  info.pDependentFiles = dependent.data();
  info.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) {
    std::fprintf(stderr, "faxadmin: the spooler refused the driver (error %u)\n", GetLastError());
    return false;
  }
  return true;
}

}  // namespace

int InstallDriver(const Arguments& arguments) {
  if (arguments.size() > 1) {
    std::fputs("usage: faxadmin install [FOLDER]\n", stderr);
    return 2;
  }
  std::filesystem::path source = arguments.empty() ? ProgramFolder() : std::filesystem::path(arguments[0]);
  auto drivers = platform::GetMachineFolder(platform::MachineFolder::kDrivers);
  if (!drivers) {
    std::fputs("faxadmin: the driver folder cannot be made\n", stderr);
    return 1;
  }
  int copied = 0;
  for (const char* name : kDriverFiles) {
    auto file = source / name;
    if (!std::filesystem::is_regular_file(file)) continue;
    if (!CopyInto(file, *drivers)) return 1;
    ++copied;
  }
  if (!std::filesystem::is_regular_file(*drivers / "Caddow.so")) {
    std::fprintf(stderr, "faxadmin: %s holds no Caddow.so\n", source.c_str());
    return 1;
  }
  if (!RegisterDriver(*drivers)) return 1;
  std::printf("installed %d files into %s\n", copied, drivers->c_str());
  return 0;
}

}  // namespace faxadmin
