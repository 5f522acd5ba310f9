// The device commands against devsim: devsim started on 127.0.0.1 with its
// web side on a port of its own, answering from a fixture the test writes
// and keeping every request; a fresh machine root; the program's libraries
// (Trennic, Pellamy, the codec) beside Brimlet, where its loader finds them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "devsim_process.h"
#include "platform/base/types.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace dorvisk::testing {

// The device's user whose books the fixtures hold.
inline constexpr char kUser[] = "alice";
inline constexpr char kPassword[] = "secret";

class DeviceTest : public ::testing::Test {
 protected:
  void StartDevice(std::string_view fixture);
  // Replaces the fixture; the next request reads the new one.
  void WriteFixture(std::string_view fixture);

  WORD port() const { return devsim_.http_port(); }
  std::filesystem::path Request(int number) const;  // 1 for the first
  std::string RequestText(int number) const;        // request.http as it came
  std::string Reading(int number) const;            // what devsim read from it
  int Requests() const;

  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder scratch_;
  devsim::testing::DevsimProcess devsim_;
};

// A fixture whose [cgi] section of `path` answers `body` (status 200).
std::string AnswerOverride(std::string_view path, std::string_view body);

}  // namespace dorvisk::testing
