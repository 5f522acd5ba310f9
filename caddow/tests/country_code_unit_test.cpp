// The country code the plug-in reads from the user's locale.
#include "country_code.h"

#include <gtest/gtest.h>

#include <string>

#include "driver_common/country_code.h"
#include "temp_machine_root.h"

namespace caddow {
namespace {

TEST(GetCountryCode, IsReadAgainAtEveryCallAndKeepsTheLastGoodValue) {
  platform::testing::TempMachineRoot root;
  driver_common::testing::ResetCountryCodeForTesting();
  EXPECT_EQ(driver_common::GetCountryCode(), -1) << "nothing read yet";
  InstallCountryCodeReader();
  struct Step {
    const char* setting;
    LONG code;
  };
  constexpr Step kSteps[] = {
      {"81", 81},
      {"44", 44},
      {"3000000000", 44},  // no LONG: the last good value stays
      {"1", 1},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.setting);
    root.WriteMachineIni(std::string("CountryCode=") + step.setting + "\n");
    EXPECT_EQ(driver_common::GetCountryCode(), step.code);
  }
  driver_common::testing::ResetCountryCodeForTesting();
}

}  // namespace
}  // namespace caddow
