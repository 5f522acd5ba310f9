#include "device_test_fixture.h"

#include <cstdio>
#include <fstream>

namespace dorvisk::testing {

namespace fs = std::filesystem;

void DeviceTest::WriteFixture(std::string_view fixture) {
  // Written aside and renamed over, so that a request never reads half a file.
  const fs::path next = scratch_.path() / "fixture.ini.new";
  std::ofstream(next, std::ios::binary) << fixture;
  fs::rename(next, scratch_.path() / "fixture.ini");
}

void DeviceTest::StartDevice(std::string_view fixture) {
  WriteFixture(fixture);
  std::string error;
  ASSERT_TRUE(devsim_.Start(DEVSIM_PROGRAM, scratch_.path() / "jobs",
                            {"--http-port", "0", "--fixture", (scratch_.path() / "fixture.ini").string(),
                             "--requests", (scratch_.path() / "requests").string()},
                            error))
      << error;
}

fs::path DeviceTest::Request(int number) const {
  char name[32];
  std::snprintf(name, sizeof name, "request-%04d", number);
  return scratch_.path() / "requests" / name;
}

std::string DeviceTest::RequestText(int number) const {
  return devsim::testing::ReadText(Request(number) / "request.http");
}

std::string DeviceTest::Reading(int number) const { return devsim::testing::ReadText(Request(number) / "reading.txt"); }

int DeviceTest::Requests() const {
  int count = 0;
  while (fs::exists(Request(count + 1))) ++count;
  return count;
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
