#include "device_fixture.h"

namespace pellamy::testing {

void DeviceTest::StartDevice(std::string_view fixture) {
  // A fatal failure in the simulator's start ends here, so the library is never loaded against a
  // device that is not running.
  ASSERT_NO_FATAL_FAILURE(StartSimulator(fixture));
  LoadPellamy(kCodec | kTrennic | kLog);
}

void DeviceTest::StartSimulator(std::string_view fixture) {
  ASSERT_TRUE(certificates_.ok()) << certificates_.error();
  root_.WriteMachineIni("ExtraCAFile=" + certificates_.ca_file().string() + "\n");
  const devsim::testing::TlsFiles tls{certificates_.good().certificate, certificates_.good().key};
  std::string error;
  ASSERT_TRUE(devsim_.Start(DEVSIM_PROGRAM, fixture, error, &tls)) << error;
  AddTcpPort(u"Device", u"127.0.0.1");
  AddQueue(kDeviceQueue, u"Device", kDeviceQueueGuid);
}

}  // namespace pellamy::testing
