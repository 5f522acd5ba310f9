// libFuzzer target: a DEVMODE as an application hands it to the driver,
// through both plug-ins' validation. The input's first byte chooses the
// check (bit 0: the rendering plug-in's); the rest is the record, cut or
// zero-filled to the driver's size. A record the check accepts must come
// out as one it accepts again unchanged: the repair is complete in one run.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "driver_common/devmode_validate.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The validation reads the driver's settings file beside the plug-in: a
  // machine root of the fuzzer's own, which has none.
  std::string root = (std::filesystem::temp_directory_path() / "devmode-fuzz-XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) std::abort();
  ::setenv("NORVANE_ROOT", root.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto check = (data[0] & 1) ? driver_common::DevModeCheck::kRendering : driver_common::DevModeCheck::kUserInterface;
  DRVDEVMODE devmode;
  std::memset(&devmode, 0, sizeof devmode);
  std::memcpy(&devmode, data + 1, std::min(size - 1, sizeof devmode));
  if (!driver_common::ValidateDevMode(devmode, check)) return 0;
  DRVDEVMODE once;
  std::memcpy(&once, &devmode, sizeof once);
  if (!driver_common::ValidateDevMode(devmode, check)) std::abort();
  if (std::memcmp(&once, &devmode, sizeof once) != 0) std::abort();
  return 0;
}
