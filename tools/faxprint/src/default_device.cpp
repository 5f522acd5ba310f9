// The embedded default device: driver, simulator, port and queue.
#include "default_device.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

#include "default_device_lock.h"
#include "device_log.h"
#include "driver_setup/driver_install.h"
#include "driver_setup/fax_queue.h"
#include "machine_setting.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unique_fd.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"

namespace faxprint {
namespace {

// The simulator is listening within moments; only a broken one comes near these.
constexpr std::chrono::seconds kReadyLimit{20};
constexpr std::chrono::seconds kJobLimit{60};
constexpr char16_t kPortPrefix[] = u"127.0.0.1_";
constexpr char kSimulatorName[] = "the device simulator";

std::filesystem::path ProgramFolder() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : self.parent_path();
}

// The simulator's ports as its ready file gives them.
struct ReadyPorts {
  std::uint16_t job = 0;
  std::uint16_t snmp = 0;
};

std::optional<std::uint16_t> PortNumber(std::string_view text) {
  unsigned value = 0;
  auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || value == 0 || value > 65535) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

// The ports in the ready file: the job port on the first line, then the SNMP
// agent's on a line "snmp <port>". Nullopt while there is no file yet, and
// `bad` set when the file names no job port or no SNMP port.
std::optional<ReadyPorts> ReadReadyPorts(const std::filesystem::path& file, bool& bad) {
  std::ifstream in(file);
  std::string text;
  if (!in || !std::getline(in, text)) return std::nullopt;
  ReadyPorts ports;
  auto job = PortNumber(text);
  if (!job) {
    bad = true;
    return std::nullopt;
  }
  ports.job = *job;
  constexpr std::string_view kSnmpPrefix = "snmp ";
  while (std::getline(in, text)) {
    if (!text.starts_with(kSnmpPrefix)) continue;
    auto snmp = PortNumber(std::string_view(text).substr(kSnmpPrefix.size()));
    if (snmp) ports.snmp = *snmp;
  }
  if (ports.snmp == 0) {
    bad = true;
    return std::nullopt;
  }
  return ports;
}

// The ports in the ready file, once the file is there. The simulator
// renames the file into the folder whole; the folder's change or the
// simulator's end wakes the wait, which never polls.
std::optional<ReadyPorts> WaitForReadyPorts(const std::filesystem::path& file, const ChildProgram& devsim) {
  platform::UniqueFd changes(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (!changes || ::inotify_add_watch(changes.get(), file.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + kReadyLimit;
  for (;;) {
    bool bad = false;
    if (auto ports = ReadReadyPorts(file, bad)) return ports;
    if (bad || !devsim.Running()) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd watch[2] = {{changes.get(), POLLIN, 0}, {devsim.ExitFd(), POLLIN, 0}};
    if (::poll(watch, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return std::nullopt;
    // The events only say that something changed; the file says what.
    alignas(inotify_event) char events[4096];
    while (::read(changes.get(), events, sizeof events) > 0) {
    }
  }
}

// What the simulated device says of itself over SNMP: the model the
// driver's discovery compares with Vantor.ini's model list.
bool WriteDeviceFixture(const std::filesystem::path& file, std::string& error) {
  std::ofstream out(file);
  out << "[device]\nsys_descr = " << kSimulatorDescription << "\n";
  out.flush();
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

// The job folders' names sort by number ("job-0001" ... wider past 9999).
std::optional<std::filesystem::path> NewestJobFolder(const std::filesystem::path& jobs) {
  std::optional<std::filesystem::path> newest;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(jobs, error)) {
    auto name = entry.path().filename().string();
    if (!name.starts_with("job-") || !entry.is_directory()) continue;
    if (!newest || name.size() > newest->filename().string().size() ||
        (name.size() == newest->filename().string().size() && name > newest->filename().string())) {
      newest = entry.path();
    }
  }
  return newest;
}

bool EnsurePortAndQueue(std::u16string_view queue, std::uint16_t device_port, std::string& error) {
  const std::u16string port = SimulatorPortName(device_port);
  if (!platform::AddStandardTcpIpPort(port, u"127.0.0.1", device_port) && GetLastError() != ERROR_ALREADY_EXISTS) {
    error = "the port " + platform::Utf16ToUtf8(port) + " was not added (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  auto current = driver_setup::QueuePort(queue);
  if (!current) return driver_setup::AddFaxQueue(queue, port, error);
  if (*current == port) return true;
  if (!driver_setup::SetQueuePort(queue, port, error)) return false;
  // The simulator port of an earlier run is of no more use; one still in use
  // by another queue stays (ERROR_BUSY).
  if (current->starts_with(kPortPrefix)) platform::DeletePortByName(*current);
  return true;
}

}  // namespace

std::u16string SimulatorPortName(std::uint16_t port) {
  return kPortPrefix + platform::Utf8ToUtf16(std::to_string(port));
}

BuildPaths FindBuildPaths() {
  BuildPaths paths;
#ifdef FAXPRINT_DRIVER_FOLDER
  paths.driver_folder = FAXPRINT_DRIVER_FOLDER;
#endif
#ifdef FAXPRINT_DEVSIM_PROGRAM
  paths.devsim_program = FAXPRINT_DEVSIM_PROGRAM;
#endif
  std::error_code error;
  // A package folder of the caller's own (tests that stand in parts of the
  // driver, such as its send-dialog program) comes first when it holds the
  // driver; the machine root it installs into is the caller's too.
  if (const char* package = std::getenv(kDriverPackageVariable); package != nullptr && package[0] != '\0') {
    if (std::filesystem::is_regular_file(std::filesystem::path(package) / "Caddow.so", error)) {
      paths.driver_folder = package;
    }
  }
  if (paths.driver_folder.empty() || !std::filesystem::is_regular_file(paths.driver_folder / "Caddow.so", error)) {
    paths.driver_folder = ProgramFolder();
  }
  if (paths.devsim_program.empty() || !std::filesystem::is_regular_file(paths.devsim_program, error)) {
    paths.devsim_program = ProgramFolder() / "devsim";
  }
  return paths;
}

std::optional<DefaultDevice> DefaultDevice::SetUp(const BuildPaths& paths, std::string& error) {
  // One job at a time on the default device, from its driver's install to
  // its delivery.
  auto lock = LockDefaultDevice(platform::MachineRoot(), error);
  if (!lock) return std::nullopt;
  if (!driver_setup::IsDriverInstalled(paths.driver_folder)) {
    auto installed = driver_setup::InstallDriver(paths.driver_folder);
    if (!installed.ok) {
      error = installed.error;
      return std::nullopt;
    }
  }
  auto scratch = PrivateFolder::Create(error);
  if (!scratch) return std::nullopt;
  const auto jobs = platform::MachineRoot() / "devsim";
  const auto ready_file = scratch->path() / "devsim.ready";
  const auto fixture = scratch->path() / "device.ini";
  std::optional<std::filesystem::path> newest_before = NewestJobFolder(jobs);
  if (!WriteDeviceFixture(fixture, error)) return std::nullopt;

  // The simulator's log is kept, to tell a failure in its own words.
  const auto log_file = scratch->path() / "devsim.log";
  auto log = OpenDeviceLog(log_file, error);
  if (!log) return std::nullopt;
  ChildProgram devsim;
  if (!devsim.Start({paths.devsim_program.string(), "--once", "--end-with-parent", "--port", "0", "--snmp-port", "0", "--fixture",
                     fixture.string(), "--ready-file", ready_file.string(), "--out", jobs.string()},
                    {}, false, error, -1, log.get())) {
    return std::nullopt;
  }
  auto ports = WaitForReadyPorts(ready_file, devsim);
  if (!ports) {
    error = std::string(kSimulatorName) + " did not start";
    return std::nullopt;
  }
  // The platform sends SNMP to the device at machine.ini's SnmpPort: a new
  // queue's model discovery then asks this simulator.
  if (!SetMachineSetting("SnmpPort", std::to_string(ports->snmp), error)) return std::nullopt;
  DefaultDevice device(std::move(*scratch), std::move(devsim));
  device.device_port_ = ports->job;
  device.snmp_port_ = ports->snmp;
  device.jobs_folder_ = jobs;
  device.newest_before_ = newest_before;
  device.log_file_ = log_file;
  device.lock_ = std::move(lock);
  if (!EnsurePortAndQueue(device.queue_, ports->job, error)) return std::nullopt;
  return device;
}

DeviceWatch DefaultDevice::Watch() const {
  return {kSimulatorName, devsim_.ExitFd(), [this] { return devsim_.End(); },
          [this] { return ReadDeviceReport(log_file_); }};
}

std::optional<std::filesystem::path> DefaultDevice::WaitForJob(std::string& error) {
  auto ending = devsim_.WaitForEnd(kJobLimit);
  auto fail = [&](std::string what) {
    const std::string report = ReadDeviceReport(log_file_);
    error = report.empty() ? what : what + ": " + report;
    return std::nullopt;
  };
  if (!ending) return fail(std::string(kSimulatorName) + " did not end");
  if (!ending->exited || ending->code != 0) return fail(std::string(kSimulatorName) + " " + ending->Describe());
  auto newest = NewestJobFolder(jobs_folder_);
  if (!newest || newest == newest_before_) return fail(std::string(kSimulatorName) + " stored no job");
  return newest;
}

}  // namespace faxprint
