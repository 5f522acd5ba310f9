#include "device_fixture.h"

#include <cstdio>
#include <fstream>

namespace pellamy::testing {

namespace fs = std::filesystem;

void DeviceTest::WriteFixture(std::string_view fixture) {
  // Written aside and renamed over, so that a request never reads half a file.
  const fs::path next = scratch_.path() / "fixture.ini.new";
  std::ofstream(next, std::ios::binary) << fixture;
  fs::rename(next, scratch_.path() / "fixture.ini");
}

void DeviceTest::StartDevice(std::string_view fixture) {
  ASSERT_NO_FATAL_FAILURE(StartSimulator(fixture));
  LoadPellamy(kCodec | kTrennic | kLog);
}

void DeviceTest::StartSimulator(std::string_view fixture) {
  ASSERT_TRUE(certificates_.ok()) << certificates_.error();
  root_.WriteMachineIni("ExtraCAFile=" + certificates_.ca_file().string() + "\n");
  WriteFixture(fixture);
  std::string error;
  ASSERT_TRUE(devsim_.Start(DEVSIM_PROGRAM, scratch_.path() / "jobs",
                            {"--http-port", "0", "--https-port", "0", "--tls-cert",
                             certificates_.good().certificate.string(), "--tls-key", certificates_.good().key.string(),
                             "--fixture", (scratch_.path() / "fixture.ini").string(), "--requests",
                             (scratch_.path() / "requests").string()},
                            error))
      << error;
  AddTcpPort(u"Device", u"127.0.0.1");
  AddQueue(kDeviceQueue, u"Device", kDeviceQueueGuid);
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

}  // namespace pellamy::testing
