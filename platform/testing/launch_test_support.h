// Helpers for the tests of programs started in the console user's session
// and of the desktop's associations (tokens, sessions, Brimlet's launches
// and browser helpers).
//
// The identity probe: a program that reports who it runs as. It is this same test binary, started with
//
//   argv[1] = "--identity-probe=<report path>"   argv[2...] anything
//
// which, before GoogleTest starts, writes its uid, gid, groups, working
// folder, arguments and environment to <report path> (through a temporary
// name, so a report that exists is complete) and exits with
// kIdentityProbeExitCode. With "--probe-wait" among its arguments it first
// waits for the file <report path>.go, so a test can tell a launch that
// returned at once from one that waited for the end. Every wait has a
// time-out, so a probe nobody releases ends by itself.
//
// Also here: a POSIX user made for one test (root only), the step that makes
// a process an unprivileged user, for the cases that need "not root", scopes
// for the system account and for environment variables, and a fake desktop
// (an xdg-mime of the test's own and its desktop entries).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/account.h"
#include "run_program.h"
#include "sync_test_child.h"
#include "temp_folder.h"

extern char** environ;

namespace platform::testing {

inline constexpr char kIdentityProbeFlag[] = "--identity-probe=";
inline constexpr char kIdentityProbeWait[] = "--probe-wait";
inline constexpr int kIdentityProbeExitCode = 42;

// ---- The probe itself ----

inline void WriteIdentityReport(const std::string& report, const std::vector<std::string>& argv) {
  std::ostringstream text;
  text << "uid=" << ::getuid() << "\n" << "gid=" << ::getgid() << "\n";
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  text << "groups=";
  for (int i = 0; i < count; ++i) text << (i ? "," : "") << groups[static_cast<std::size_t>(i)];
  text << "\n";
  std::error_code ec;
  text << "cwd=" << std::filesystem::current_path(ec).string() << "\n";
  for (const std::string& argument : argv) text << "arg=" << argument << "\n";
  for (char** entry = environ; entry && *entry; ++entry) text << "env=" << *entry << "\n";
  std::string part = report + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text.str();
  }
  std::rename(part.c_str(), report.c_str());
}

// In a probe: reports and exits. Anywhere else: returns false at once.
inline bool RunIdentityProbeIfAsked() {
  std::vector<std::string> argv = OwnArgv();
  if (argv.size() < 2 || !argv[1].starts_with(kIdentityProbeFlag)) return false;
  std::string report = argv[1].substr(sizeof(kIdentityProbeFlag) - 1);
  if (std::find(argv.begin(), argv.end(), kIdentityProbeWait) != argv.end()) {
    std::string gate = report + ".go";
    for (int waited_ms = 0; waited_ms < kChildTimeoutMs && ::access(gate.c_str(), F_OK) != 0; waited_ms += 10) {
      ::usleep(10'000);
    }
  }
  WriteIdentityReport(report, argv);
  ::_exit(kIdentityProbeExitCode);
}

// Runs before GoogleTest in every binary that includes this header.
inline const bool kIdentityProbeHook = RunIdentityProbeIfAsked();

// ---- The test's side ----

struct IdentityReport {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
  std::string cwd;
  std::vector<std::string> argv;
  std::map<std::string, std::string> env;

  std::optional<std::string> Env(const std::string& name) const {
    auto it = env.find(name);
    return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
};

inline std::optional<IdentityReport> ReadIdentityReport(const std::filesystem::path& report) {
  std::ifstream in(report, std::ios::binary);
  if (!in) return std::nullopt;
  IdentityReport result;
  std::string line;
  while (std::getline(in, line)) {
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "uid") result.uid = static_cast<uid_t>(std::stoul(value));
    if (key == "gid") result.gid = static_cast<gid_t>(std::stoul(value));
    if (key == "cwd") result.cwd = value;
    if (key == "arg") result.argv.push_back(value);
    if (key == "groups") {
      std::istringstream list(value);
      for (std::string group; std::getline(list, group, ',');) result.groups.push_back(static_cast<gid_t>(std::stoul(group)));
    }
    if (key == "env") {
      std::size_t name_end = value.find('=');
      if (name_end != std::string::npos) result.env[value.substr(0, name_end)] = value.substr(name_end + 1);
    }
  }
  return result;
}

// Waits (generously) for a probe's report; nullopt when none came.
inline std::optional<IdentityReport> WaitForIdentityReport(const std::filesystem::path& report) {
  for (int waited_ms = 0; waited_ms < kChildTimeoutMs; waited_ms += 10) {
    if (std::filesystem::exists(report)) return ReadIdentityReport(report);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// Releases a probe started with kIdentityProbeWait.
inline void ReleaseIdentityProbe(const std::filesystem::path& report) {
  std::ofstream(report.string() + ".go") << "go";
}

// A folder any user's probe can write its report into: the private test
// folder opened for passing through (0711), and a shared folder in it.
class ProbeFolder {
 public:
  ProbeFolder() {
    std::filesystem::permissions(temp_.path(), std::filesystem::perms(0711));
    std::filesystem::create_directory(path_ = temp_.path() / "probe");
    std::filesystem::permissions(path_, std::filesystem::perms(0777));
  }
  std::filesystem::path Report(const std::string& name) const { return path_ / name; }

 private:
  TempFolder temp_;
  std::filesystem::path path_;
};

// The probe's first argument for a report at `report`.
inline std::string IdentityProbeArgument(const std::filesystem::path& report) {
  return std::string(kIdentityProbeFlag) + report.string();
}

// ---- Scopes ----

// An environment variable set for one scope (null value: unset).
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ScopedEnvironmentVariable(const char* name, const std::string& value) : ScopedEnvironmentVariable(name, value.c_str()) {}
  ~ScopedEnvironmentVariable() { previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_); }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// Makes this process the local system account (or not) for one scope.
class ScopedSystemAccount {
 public:
  explicit ScopedSystemAccount(bool is_system = true) : previous_(IsLocalSystemAccount()) {
    SetLocalSystemAccount(is_system);
  }
  ~ScopedSystemAccount() { SetLocalSystemAccount(previous_); }
  ScopedSystemAccount(const ScopedSystemAccount&) = delete;
  ScopedSystemAccount& operator=(const ScopedSystemAccount&) = delete;

 private:
  bool previous_;
};

struct PasswdEntry {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name, home, shell;
};

inline std::optional<PasswdEntry> FindPasswdEntry(const std::string& name) {
  const passwd* entry = ::getpwnam(name.c_str());
  if (!entry) return std::nullopt;
  return PasswdEntry{entry->pw_uid, entry->pw_gid, entry->pw_name, entry->pw_dir, entry->pw_shell};
}

// ---- Users ----

// A POSIX user that exists while the object lives (useradd, then userdel).
// Only root can make one; `made()` tells whether it exists. Tests running at
// once may hold the passwd lock, so both steps retry for a while.
class TemporaryUser {
 public:
  TemporaryUser() {
    if (::geteuid() != 0) return;
    for (int attempt = 0; attempt < 50 && !entry_; ++attempt) {
      name_ = "nvl" + std::to_string(::getpid()) + "x" + std::to_string(attempt);
      ProgramResult result = RunProgram({"useradd", "--no-create-home", "--shell", "/bin/sh", name_});
      if (result.exit_code == 0) entry_ = FindPasswdEntry(name_);
      if (!entry_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~TemporaryUser() {
    if (!entry_) return;
    for (int attempt = 0; attempt < 50 && FindPasswdEntry(name_); ++attempt) {
      if (RunProgram({"userdel", name_}).exit_code != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  TemporaryUser(const TemporaryUser&) = delete;
  TemporaryUser& operator=(const TemporaryUser&) = delete;

  bool made() const { return entry_.has_value(); }
  const PasswdEntry& entry() const { return *entry_; }

 private:
  std::string name_;
  std::optional<PasswdEntry> entry_;
};

// Whether useradd can be run here at all.
inline bool CanAddUsers() {
  return ::geteuid() == 0 && (::access("/usr/sbin/useradd", X_OK) == 0 || ::access("/sbin/useradd", X_OK) == 0);
}

// Makes this process the user "nobody" for good (root only); false when it
// could not. For a child role: the test process itself stays root.
inline bool BecomeUnprivileged() {
  auto nobody = FindPasswdEntry("nobody");
  if (!nobody || nobody->uid == 0) return false;
  return ::setgroups(0, nullptr) == 0 && ::setgid(nobody->gid) == 0 && ::setuid(nobody->uid) == 0;
}

// ---- A fake desktop ----

// An xdg-mime of the test's own, first on PATH while the object lives, and
// the desktop's data folders (XDG_DATA_HOME, XDG_DATA_DIRS) in a temporary
// folder. The fake answers "query default <type>" from the table it is
// given; an answer "hang" makes it sleep instead (the caller's time-out
// must end it), and a type it does not know makes it fail.
class FakeDesktop {
 public:
  struct Answer {
    std::string mime_type;
    std::string desktop_id;
  };
  explicit FakeDesktop(std::initializer_list<Answer> answers)
      : path_("PATH", (temp_.path() / "bin").string() + ":" + OriginalPath()),
        data_home_("XDG_DATA_HOME", (temp_.path() / "home").string()),
        data_dirs_("XDG_DATA_DIRS", (temp_.path() / "dirs").string()) {
    std::filesystem::create_directories(temp_.path() / "bin");
    std::filesystem::create_directories(temp_.path() / "home" / "applications");
    std::filesystem::create_directories(temp_.path() / "dirs" / "applications");
    std::string script = "#!/bin/sh\n[ \"$1 $2\" = \"query default\" ] || exit 2\ncase \"$3\" in\n";
    for (const Answer& answer : answers) {
      script += "  '" + answer.mime_type + "') " +
                (answer.desktop_id == "hang" ? "exec sleep 30" : "echo '" + answer.desktop_id + "'") + " ;;\n";
    }
    script += "  *) exit 1 ;;\nesac\n";
    WriteProgram("xdg-mime", script);
  }

  // A desktop entry in the user's data folder (home) or the system's (dirs).
  void AddEntry(bool in_home, const std::string& id, const std::string& text) const {
    std::ofstream(temp_.path() / (in_home ? "home" : "dirs") / "applications" / id, std::ios::binary) << text;
  }
  // An executable in the fake's bin folder, which is on PATH.
  std::filesystem::path WriteProgram(const std::string& name, const std::string& text) const {
    std::filesystem::path program = temp_.path() / "bin" / name;
    std::ofstream(program, std::ios::binary) << text;
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    return program;
  }

 private:
  static std::string OriginalPath() {
    const char* path = std::getenv("PATH");
    return path ? path : "/usr/bin:/bin";
  }
  TempFolder temp_;
  ScopedEnvironmentVariable path_, data_home_, data_dirs_;
};

}  // namespace platform::testing
