// faxprint as a user runs it, short of a rendered job: its errors, its
// spooler side, and the default device it sets up on a fresh machine root.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "default_device.h"
#include "driver_common/printer_config.h"
#include "driver_common/printer_handle.h"
#include "driver_setup/driver_install.h"
#include "driver_setup/fax_queue.h"
#include "job_settings.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"
#include "run_program.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

platform::testing::ProgramResult Faxprint(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), FAXPRINT_PROGRAM);
  return platform::testing::RunProgram(arguments);
}

TEST(FaxprintProgram, FailsClearlyBeforeAnyJob) {
  platform::testing::TempMachineRoot root;
  platform::testing::TempFolder folder;
  const auto good = (folder.path() / "good.pbm").string();
  const auto text = (folder.path() / "notes.doc").string();
  const auto broken_pdf = (folder.path() / "broken.pdf").string();
  std::ofstream(good) << "P1 1 1 1\n";
  std::ofstream(text) << "neither an image nor a .txt file\n";
  std::ofstream(broken_pdf) << "%PDF-1.4\n1 0 obj << /Type /Catalog >>\n";
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string message;
  };
  const Case cases[] = {
      {{}, 2, "usage: faxprint"},
      {{"--frobnicate", good}, 2, "unknown option"},
      {{"-o", "nup=3", good}, 2, "-o nup does not take 3"},
      {{(folder.path() / "missing.pbm").string()}, 1, "missing.pbm: no such file"},
      {{text}, 1, "notes.doc: not a PDF, text (.txt), PBM or PNG file"},
      {{broken_pdf}, 1, "broken.pdf: not a readable PDF file"},
      // A bad file after a good one still prints nothing.
      {{"--queue", "Nowhere", good, text}, 1, "not a PDF, text (.txt), PBM or PNG file"},
      {{"--queue", "Nowhere", good}, 1, "Nowhere"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.arguments) line += a + " ";
    SCOPED_TRACE(line);
    auto result = Faxprint(c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    // The spooler-side argument is internal.
    EXPECT_EQ(result.errors.find("spooler-side"), std::string::npos);
  }
  // No job was made anywhere: the default device was not even set up.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "devsim"));
}

TEST(FaxprintProgram, HelpListsTheJobSettingsAndPrintsNothing) {
  platform::testing::TempMachineRoot root;
  auto result = Faxprint({"--help"});
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_NE(result.output.find("usage: faxprint"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(DescribeSettings()), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("-o nup=1|2|4|8"), std::string::npos) << result.output;
  EXPECT_FALSE(std::filesystem::exists(root.path() / "devsim"));
}

// Whether a TCP connection to 127.0.0.1:`port` is taken.
bool ListensOnLoopback(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

const BuildPaths kBuild{DRIVER_BUILD_FOLDER, DEVSIM_PROGRAM};

TEST(FaxprintDefaultDevice, SetsUpDriverSimulatorPortAndQueue) {
  platform::testing::TempMachineRoot root;
  std::string error;
  auto device = DefaultDevice::SetUp(kBuild, error);
  ASSERT_TRUE(device) << error;
  EXPECT_TRUE(driver_setup::IsDriverInstalled(DRIVER_BUILD_FOLDER));
  EXPECT_TRUE(device->Running());
  EXPECT_EQ(device->jobs_folder(), root.path() / "devsim");
  EXPECT_EQ(driver_setup::QueuePort(kDefaultQueueName), SimulatorPortName(device->device_port()));
}

TEST(FaxprintDefaultDevice, TheNewQueueLearnsTheSimulatorsModel) {
  platform::testing::TempMachineRoot root;
  ASSERT_TRUE(driver_setup::InstallDriver(DRIVER_BUILD_FOLDER).ok);
  std::ofstream(root.path() / "drivers" / "Vantor.ini") << "[OptionalFunction]\r\nIsSystemVersion6=Norvane MF-7\r\n";
  std::string error;
  auto device = DefaultDevice::SetUp(kBuild, error);
  ASSERT_TRUE(device) << error;
  EXPECT_EQ(platform::ReadMachineSettings().snmp_port, device->snmp_port());

  driver_common::ScopedPrinter printer(kDefaultQueueName, PRINTER_ACCESS_USE);
  ASSERT_TRUE(printer.is_open());
  DWORD optional_function = 0;
  ASSERT_TRUE(driver_common::GetOptionalFunction(printer.get(), &optional_function));
  EXPECT_EQ(optional_function, 1u) << "the simulator is a model of the list";
  WCHAR port[256] = {};
  ASSERT_TRUE(driver_common::GetConfiguredPort(printer.get(), port));
  EXPECT_EQ(std::u16string(port), SimulatorPortName(device->device_port()));
}

TEST(FaxprintDefaultDevice, SecondRunMovesTheQueueToTheNewSimulator) {
  platform::testing::TempMachineRoot root;
  std::string error;
  auto first = DefaultDevice::SetUp(kBuild, error);
  ASSERT_TRUE(first) << error;
  const auto drivers = root.path() / "drivers" / "Caddow.so";
  const auto installed_at = std::filesystem::last_write_time(drivers);
  const std::uint16_t first_port = first->device_port();
  first.reset();  // the simulator of a run ends with the run

  auto second = DefaultDevice::SetUp(kBuild, error);
  ASSERT_TRUE(second) << error;
  // The driver is not copied again; the queue follows the new simulator.
  EXPECT_EQ(std::filesystem::last_write_time(drivers), installed_at);
  EXPECT_EQ(driver_setup::QueuePort(kDefaultQueueName), SimulatorPortName(second->device_port()));
  if (second->device_port() != first_port) {
    // The earlier run's port is gone: it is not left to pile up.
    EXPECT_FALSE(platform::DeletePortByName(SimulatorPortName(first_port)));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
  }
}

TEST(FaxprintDefaultDevice, EndsTheSimulatorWhenTheRunEnds) {
  platform::testing::TempMachineRoot root;
  std::string error;
  auto device = DefaultDevice::SetUp(kBuild, error);
  ASSERT_TRUE(device) << error;
  const std::uint16_t port = device->device_port();
  device.reset();
  // Nothing listens on the simulator's port any more: a job would not be taken.
  EXPECT_FALSE(ListensOnLoopback(port));
}

TEST(FaxprintDefaultDevice, ReportsABrokenSimulator) {
  platform::testing::TempMachineRoot root;
  std::string error;
  BuildPaths broken = kBuild;
  broken.devsim_program = "/nonexistent/devsim";
  EXPECT_FALSE(DefaultDevice::SetUp(broken, error));
  EXPECT_NE(error.find("devsim"), std::string::npos) << error;
}

}  // namespace
}  // namespace faxprint
