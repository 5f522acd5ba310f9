// The spooler's side never maps a window toolkit, even where a display is
// named: a job printed with faxprint under the test's own X display, every
// process of the job logging the libraries it maps (the dynamic loader's
// LD_DEBUG=files, one file per process), and the print processor's log read
// for the toolkit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_program.h"
#include "temp_folder.h"
#include "temp_machine_root.h"
#include "xvfb_display.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SpoolerSideUnderADisplay, ThePrintProcessorMapsNoToolkit) {
  platform::testing::XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  platform::testing::TempMachineRoot root;
  platform::testing::TempFolder scratch;
  const fs::path logs = scratch.path() / "loader";
  fs::create_directories(logs);
  setenv("LD_DEBUG", "files", 1);
  setenv("LD_DEBUG_OUTPUT", (logs / "ld").c_str(), 1);
  const auto printed = platform::testing::RunProgram({FAXPRINT_PROGRAM, SAMPLE_PBM});
  unsetenv("LD_DEBUG");
  unsetenv("LD_DEBUG_OUTPUT");
  ASSERT_EQ(printed.exit_code, 0) << printed.errors;

  int processors = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(logs)) {
    const std::string log = ReadAll(entry.path());
    if (log.find("print_processor") == std::string::npos) continue;
    ++processors;
    SCOPED_TRACE(entry.path().string());
    // The process that played the job into the rendering driver.
    EXPECT_NE(log.find("Harlune.so"), std::string::npos);
    for (const char* toolkit : {"libgtk-3", "libgdk-3", "libplatform_gtk", "libX11"}) {
      EXPECT_EQ(log.find(toolkit), std::string::npos) << toolkit;
    }
  }
  EXPECT_GE(processors, 1);
}

}  // namespace
