// The module entry: what process attach keeps for the DEVMODE header.
#include <gtest/gtest.h>

#include <string>

#include "driver_common/country_code.h"
#include "platform/kernel/module.h"
#include "temp_machine_root.h"

extern "C" BOOL DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

// The locale's country code becomes the header's LONG; a code that does not
// fit it is no code, and the header keeps -1.
TEST(ModuleEntry, TheCountryCodeIsKeptOnlyWhenItFits) {
  struct Case {
    const char* setting;
    LONG kept;
  };
  constexpr Case kCases[] = {
      {"81", 81},
      {"2147483647", 2147483647},
      {"2147483648", -1},
      {"3000000000", -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.setting);
    platform::testing::TempMachineRoot root;
    root.WriteMachineIni(std::string("CountryCode=") + c.setting + "\n");
    driver_common::testing::ResetCountryCodeForTesting();
    EXPECT_TRUE(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(driver_common::GetCountryCode(), c.kept);
    EXPECT_TRUE(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr));
  }
  driver_common::testing::ResetCountryCodeForTesting();
}

}  // namespace
