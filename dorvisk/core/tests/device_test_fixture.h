// The device commands against devsim: devsim started on 127.0.0.1 with its
// web side on a port of its own, answering from a fixture the test writes
// and keeping every request; a fresh machine root; the program's libraries
// (Trennic, Pellamy, the codec) beside Brimlet, where its loader finds them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "simulated_device.h"
#include "temp_machine_root.h"

namespace dorvisk::testing {

// The device's user whose books the fixtures hold.
inline constexpr char kUser[] = "alice";
inline constexpr char kPassword[] = "secret";

// Pieces of fixture texts that several tests' devices share.
// The device's record of the login the tests store (stored_login.h), whose
// password it checks.
inline constexpr char kStoredLoginUser[] = "[user]\nname = alice\npassword = s3cret\n";
// The stored login's device with one personal entry.
inline constexpr char kStoredLoginWithOneEntry[] =
    "[user]\nname = alice\npassword = s3cret\n"
    "[address]\nbook = personal\nowner = alice\nid = 3\nname = Stored Login\nfax = 0311112222\n";
// Two shared cover pages: Plain (5) and Urgent (6).
inline constexpr char kTwoSharedCoverPages[] =
    "[coverpage]\nbook = shared\nid = 5\nname = Plain\n"
    "[coverpage]\nbook = shared\nid = 6\nname = Urgent\n";

class DeviceTest : public ::testing::Test {
 protected:
  void StartDevice(std::string_view fixture);
  // Replaces the fixture; the next request reads the new one.
  void WriteFixture(std::string_view fixture) { devsim_.WriteFixture(fixture); }

  WORD port() const { return devsim_.http_port(); }
  std::filesystem::path Request(int number) const { return devsim_.Request(number); }  // 1 for the first
  std::string RequestText(int number) const { return devsim_.RequestText(number); }   // as it came
  std::string Reading(int number) const { return devsim_.Reading(number); }           // what devsim read
  int Requests() const { return devsim_.Requests(); }

  platform::testing::TempMachineRoot root_;
  devsim::testing::SimulatedDevice devsim_;
};

// A fixture whose [cgi] section of `path` answers `body` (status 200).
std::string AnswerOverride(std::string_view path, std::string_view body);

}  // namespace dorvisk::testing
