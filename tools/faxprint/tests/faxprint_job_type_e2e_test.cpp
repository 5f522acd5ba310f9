// A job type that needs the device's extended fax functions (3, the cover
// page job) printed through faxprint to the embedded default device: the
// rendering plug-in keeps it only when the model discovery of the queue
// found the simulator's model in Vantor.ini's list, and the job's PJL says
// which job it became.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "caddow/settings_records.h"
#include "default_device.h"
#include "driver_common/printer_handle.h"
#include "driver_setup/driver_install.h"
#include "platform/spooler/spooler.h"
#include "queue_devmode.h"
#include "run_program.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

using platform::testing::RunProgram;
using testing::ChangeQueueDevMode;

constexpr LONG kCoverPageJob = 3;

TEST(FaxprintJobType, ACoverPageJobNeedsAModelOfTheList) {
  struct Case {
    const char* name;
    const char* model_list;
    const char* fax_item;
  };
  constexpr Case kCases[] = {
      {"the simulator's model is in the list", "Brand X,Norvane MF-7", "@PJL SET FAXITEM=COVERPAGE"},
      {"the simulator's model is not in the list", "Brand X", "@PJL SET FAXITEM=TX"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::testing::TempMachineRoot root;
    const BuildPaths paths = FindBuildPaths();
    ASSERT_TRUE(driver_setup::InstallDriver(paths.driver_folder).ok);
    std::ofstream(root.path() / "drivers" / "Vantor.ini")
        << "[OptionalFunction]\r\nIsSystemVersion6=" << c.model_list << "\r\n";

    std::string error;
    auto device = DefaultDevice::SetUp(paths, error);
    ASSERT_TRUE(device) << error;
    ChangeQueueDevMode(kDefaultQueueName, [](DRVDEVMODE& devmode) { devmode.Blocks.JobType = kCoverPageJob; });

    auto printed = RunProgram({FAXPRINT_PROGRAM, "--queue", "Norvane Fax", SAMPLE_PBM});
    ASSERT_EQ(printed.exit_code, 0) << printed.errors;
    auto job = device->WaitForJob(error);
    ASSERT_TRUE(job) << error;
    std::ifstream lines_file(*job / "lines.txt");
    std::string lines((std::istreambuf_iterator<char>(lines_file)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find(std::string(c.fax_item) + "\n"), std::string::npos) << lines;
  }
}

}  // namespace
}  // namespace faxprint
