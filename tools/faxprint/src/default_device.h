// faxprint's embedded default: with no queue named, a job goes to the device
// simulator on 127.0.0.1 through the queue "Norvane Fax" of the machine root.
//
//   SetUp   waits for the machine root's other default-device jobs to end
//           (default_device_lock.h), installs the driver when the driver
//           folder lacks it, starts devsim --once --end-with-parent (it
//           never outlives this program) --port 0 --snmp-port 0
//           --fixture F --ready-file F --out <root>/devsim/ (the fixture
//           gives the device's sysDescr), makes devsim's SNMP port
//           machine.ini's SnmpPort, adds (or keeps) the TCP/IP port of
//           127.0.0.1 and devsim's job port, and adds the queue (whose
//           initialization discovers the model over SNMP) or points it at
//           that port
//   (print) the job goes to the queue
//   WaitForJob  waits (bounded) for devsim to end after its one job, and
//           answers the job folder it made
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "child_program.h"
#include "print_job.h"
#include "platform/base/unique_fd.h"
#include "private_folder.h"

namespace faxprint {

inline constexpr char16_t kDefaultQueueName[] = u"Norvane Fax";
// The simulator's sysDescr.
inline constexpr char kSimulatorDescription[] = "Norvane MF-7350 fax";

// Where the built programs are.
struct BuildPaths {
  std::filesystem::path driver_folder;  // the built Caddow.so, Harlune.so ...
  std::filesystem::path devsim_program;
};

// The environment variable naming a driver package folder to install from
// in place of the built one.
inline constexpr char kDriverPackageVariable[] = "FAXPRINT_DRIVER_PACKAGE";

// The driver folder: the package of FAXPRINT_DRIVER_PACKAGE when it holds
// Caddow.so, else the one CMake compiled in, else the folder of this
// program; devsim as CMake compiled it in, else beside this program.
BuildPaths FindBuildPaths();

// The TCP/IP port's name for a simulator port: "127.0.0.1_<port>".
std::u16string SimulatorPortName(std::uint16_t port);

class DefaultDevice {
 public:
  // SetUp makes the machine ready for a job; nullopt with `error` set.
  static std::optional<DefaultDevice> SetUp(const BuildPaths& paths, std::string& error);
  DefaultDevice(DefaultDevice&&) = default;
  ~DefaultDevice() = default;

  const std::u16string& queue() const { return queue_; }
  std::uint16_t device_port() const { return device_port_; }
  std::uint16_t snmp_port() const { return snmp_port_; }
  const std::filesystem::path& jobs_folder() const { return jobs_folder_; }
  // Whether the simulator still runs.
  bool Running() const { return devsim_.Running(); }
  // The watch a job to the simulator keeps on it (print_job.h); it refers
  // to this object, which must stay where it is while the watch is used.
  DeviceWatch Watch() const;

  // WaitForJob waits for the simulator to end and answers the job folder it
  // made; nullopt with `error` set when it did not end in time, failed, or
  // stored no job, with the simulator's own last report.
  std::optional<std::filesystem::path> WaitForJob(std::string& error);

 private:
  DefaultDevice(PrivateFolder scratch, ChildProgram devsim) : scratch_(std::move(scratch)), devsim_(std::move(devsim)) {}
  PrivateFolder scratch_;
  ChildProgram devsim_;
  std::u16string queue_ = kDefaultQueueName;
  std::uint16_t device_port_ = 0;
  std::uint16_t snmp_port_ = 0;
  std::filesystem::path jobs_folder_;
  std::optional<std::filesystem::path> newest_before_;
  std::filesystem::path log_file_;  // the simulator's standard output
  platform::UniqueFd lock_;         // held until the job is done (default_device_lock.h)
};

}  // namespace faxprint
