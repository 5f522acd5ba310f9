// Writes the DEVMODE validation's fuzz seeds into the folder it is given:
// the driver's default DEVMODE for each check, and one in landscape with
// booklet printing, each behind the byte that chooses the check.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "driver_common/default_settings.h"
#include "driver_common/devmode_build.h"

namespace {

bool Write(const std::filesystem::path& file, unsigned char check, const DRVDEVMODE& devmode) {
  std::vector<char> bytes(1 + sizeof devmode);
  bytes[0] = static_cast<char>(check);
  std::memcpy(bytes.data() + 1, &devmode, sizeof devmode);
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  DRVSETTINGS settings;
  std::memset(&settings, 0, sizeof settings);
  driver_common::SetDefaultSettings(settings);
  DRVDEVMODE devmode;
  std::memset(&devmode, 0, sizeof devmode);
  driver_common::DevModeFromSettings(devmode, &settings);
  bool ok = Write(folder / "default-ui.dm", 0, devmode) && Write(folder / "default-rendering.dm", 1, devmode);
  devmode.dm.dmOrientation = DMORIENT_LANDSCAPE;
  devmode.dm.dmPrintQuality = 600;
  devmode.dm.dmYResolution = 600;
  ok = ok && Write(folder / "landscape-600.dm", 0, devmode);
  return ok ? 0 : 1;
}
