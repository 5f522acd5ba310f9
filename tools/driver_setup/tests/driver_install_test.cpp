// The installed driver folder holds what its libraries load at run time.
#include "driver_setup/driver_install.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "temp_machine_root.h"
#include "trennic/httpxmlapi.h"

namespace driver_setup {
namespace {

// The send dialog and the authentication library load the device-command
// library from the driver folder: it loads there with its HTTP client and
// its codec beside it, and hands out its table.
TEST(InstallDriver, TheDeviceCommandLibraryLoadsFromTheDriverFolder) {
  platform::testing::TempMachineRoot root;
  ASSERT_TRUE(InstallDriver(DRIVER_BUILD_FOLDER).ok);
  const std::filesystem::path drivers = *platform::GetMachineFolder(platform::MachineFolder::kDrivers);
  HMODULE module = LoadLibraryW(platform::FromPath(drivers / "Trennic.so").c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  auto get = reinterpret_cast<GETHTTPXMLPROC>(GetProcAddress(module, "GetHTTPXML"));
  ASSERT_NE(get, nullptr);
  HTTPXMLAPI api{};
  EXPECT_TRUE(get(&api, sizeof(api)));
  HQELNET connection = api.NetCreate("127.0.0.1");
  EXPECT_NE(connection, nullptr);
  api.ObjDelete(connection);
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
}  // namespace driver_setup
