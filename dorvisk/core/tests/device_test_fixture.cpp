/*
 * Starts devsim with a fixture, failing the test with devsim's error text, and builds [cgi]
 * fixture sections whose body has its quotes and backslashes escaped.
 */
#include "device_test_fixture.h"

namespace dorvisk::testing {

void DeviceTest::StartDevice(std::string_view fixture) {
  std::string error;
  ASSERT_TRUE(devsim_.Start(DEVSIM_PROGRAM, fixture, error)) << error;
}

std::string AnswerOverride(std::string_view path, std::string_view body) {
  std::string quoted;
  for (char c : body) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return "[cgi " + std::string(path) + "]\nbody = \"" + quoted + "\"\n";
}

}  // namespace dorvisk::testing
