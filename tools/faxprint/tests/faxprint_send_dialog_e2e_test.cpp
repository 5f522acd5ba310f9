// The rendering plug-in's watch thread on the application's side of whole
// jobs: an application that ends while its watch thread runs ends cleanly.
#include <gtest/gtest.h>

#include <string>

#include "default_device.h"
#include "driver_setup/driver_install.h"
#include "run_program.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

using platform::testing::RunProgram;

// An application that opens a device context on the fax queue and ends at
// once: its watch thread is between connect attempts, or still reading the
// stored user, when the process ends. Under the sanitizers a thread that
// outlived the process's static state is a report and a failed exit.
TEST(FaxprintWatchThread, AnApplicationThatEndsAtOnceEndsCleanly) {
  platform::testing::TempMachineRoot root;
  const BuildPaths paths = FindBuildPaths();
  ASSERT_TRUE(driver_setup::InstallDriver(paths.driver_folder).ok);
  std::string error;
  auto device = DefaultDevice::SetUp(paths, error);
  ASSERT_TRUE(device) << error;
  // A few times, so that the end meets the thread at different steps.
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    const auto ended = RunProgram({OPEN_DEVICE_CONTEXT_PROGRAM, "Norvane Fax"});
    EXPECT_EQ(ended.exit_code, 0) << ended.errors;
    EXPECT_EQ(ended.errors, "");
  }
}

}  // namespace
}  // namespace faxprint
