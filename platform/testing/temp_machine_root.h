// A fresh machine root for one test: a private folder that NORVANE_ROOT names
// while the object lives, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace platform::testing {

class TempMachineRoot {
 public:
  TempMachineRoot();
  ~TempMachineRoot();
  TempMachineRoot(const TempMachineRoot&) = delete;
  TempMachineRoot& operator=(const TempMachineRoot&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes machine.ini with the given [Machine] lines ("Key=Value\n...").
  void WriteMachineIni(const std::string& machine_lines) const;

 private:
  std::filesystem::path path_;
  std::string previous_;
  bool had_previous_ = false;
};

}  // namespace platform::testing
