// The library against the device simulator: devsim started on 127.0.0.1
// with HTTP and HTTPS (a server certificate of the test CA, which the
// machine's settings trust), answering from a fixture the test writes; the
// library loaded from the driver folder with the device-command library,
// the codec and both logs; a fax queue on a standard TCP/IP port of
// 127.0.0.1.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "pellamy_fixture.h"
#include "simulated_device.h"
#include "support/test_certificates.h"

namespace pellamy::testing {

inline constexpr char16_t kDeviceQueue[] = u"Fax";
inline constexpr char16_t kDeviceQueueGuid[] = u"{0F3C1B52-7D3A-4E5B-9C11-2B8D7A6E4F10}";
inline constexpr char16_t kDeviceQueueKey[] =
    u"Software\\Norvane\\Printers\\{0F3C1B52-7D3A-4E5B-9C11-2B8D7A6E4F10}";

struct Transport {
  const char* name;
  BOOL ssl;
};
inline constexpr Transport kTransports[] = {{"HTTP", FALSE}, {"HTTPS", TRUE}};

class DeviceTest : public PellamyTest {
 protected:
  // Starts devsim on `fixture`, adds the queue and loads the library.
  void StartDevice(std::string_view fixture);
  // The same without loading the library.
  void StartSimulator(std::string_view fixture);
  // Replaces the fixture; the next request reads the new one.
  void WriteFixture(std::string_view fixture) { devsim_.WriteFixture(fixture); }

  WORD PortOf(const Transport& transport) const {
    return transport.ssl ? devsim_.https_port() : devsim_.http_port();
  }
  // The folder devsim keeps request `number` in (1 for the first).
  std::filesystem::path Request(int number) const { return devsim_.Request(number); }
  std::string RequestText(int number) const { return devsim_.RequestText(number); }  // as it came
  std::string Reading(int number) const { return devsim_.Reading(number); }          // what devsim read
  // The number of requests devsim has received.
  int Requests() const { return devsim_.Requests(); }

  platform::inet::testing::TestCertificates certificates_;
  devsim::testing::SimulatedDevice devsim_;
};

}  // namespace pellamy::testing
