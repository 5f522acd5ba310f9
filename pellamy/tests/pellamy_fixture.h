// What the library's tests share: a fresh machine root whose driver folder
// holds Pellamy.so and, as a test asks, the password codec, the device-command
// library and the log file; the library
// loaded from there as the plug-ins load it; fax queues on the platform's
// spooler (stored_login.h); and the library's log file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "pellamy/pellamy.h"
#include "platform/kernel/module.h"
#include "stored_login.h"
#include "temp_machine_root.h"

namespace pellamy::testing {

class PellamyTest : public ::testing::Test {
 protected:
  enum Beside : unsigned { kNothing = 0, kCodec = 1, kLog = 2, kTrennic = 4 };

  void TearDown() override;

  // Puts Pellamy.so (and what `beside` asks) into the driver folder and
  // loads it.
  void LoadPellamy(unsigned beside = kCodec);
  void UnloadPellamy();

  template <typename Proc>
  Proc Export(const char* name) const {
    return reinterpret_cast<Proc>(GetProcAddress(module_, name));
  }

  std::filesystem::path DriverFolder() const { return root_.path() / "drivers"; }
  std::filesystem::path LogPath() const { return DriverFolder() / "Pellamy.log"; }
  std::string LogText() const;
  // The device-command library's log beside it (on when the file exists).
  std::filesystem::path TrennicLogPath() const { return DriverFolder() / "Trennic.log"; }
  std::string TrennicLogText() const;

  platform::testing::TempMachineRoot root_;
  HMODULE module_ = nullptr;
};

}  // namespace pellamy::testing
