#include "temp_machine_root.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>

namespace platform::testing {

TempMachineRoot::TempMachineRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "norvane-root-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  if (!made) {
    ADD_FAILURE() << "cannot make a temporary machine root";
    return;
  }
  path_ = made;
  if (const char* old = std::getenv("NORVANE_ROOT")) {
    previous_ = old;
    had_previous_ = true;
  }
  ::setenv("NORVANE_ROOT", path_.c_str(), 1);
}

TempMachineRoot::~TempMachineRoot() {
  if (had_previous_) {
    ::setenv("NORVANE_ROOT", previous_.c_str(), 1);
  } else {
    ::unsetenv("NORVANE_ROOT");
  }
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void TempMachineRoot::WriteMachineIni(const std::string& machine_lines) const {
  std::ofstream out(path_ / "machine.ini", std::ios::binary | std::ios::trunc);
  out << "[Machine]\n" << machine_lines;
}

}  // namespace platform::testing
