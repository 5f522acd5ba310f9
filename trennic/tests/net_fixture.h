// The fixture of the connection's tests: the library's test fixture, devsim
// started on 127.0.0.1 with a fixture file the test writes, the requests
// devsim recorded, and a connection to devsim.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "codec_fixture.h"
#include "devsim_process.h"
#include "simulated_device.h"
#include "platform/inet/wininet_constants.h"
#include "qel_cmd.h"
#include "qel_net.h"

namespace trennic::testing {

// The tag table of the device's commands and answers in these tests.
enum NetTag { kNetRequest, kNetCommand, kNetParam, kNetUserName, kNetPassword, kNetResponse, kNetResult,
              kNetSecurityPolicy, kNetCount };
inline const char* const kNetTags[] = {"REQUEST",  "COMMAND", "PARAM",          "USER_NAME", "PASSWORD",
                                       "RESPONSE", "RESULT",  "SECURITYPOLICY", nullptr};

// The device's user and the answers of the paths the tests fault.
inline constexpr char kDeviceUser[] = "alice";
inline constexpr char kDevicePassword[] = "s3cret&<";
// Base64 of "alice:s3cret&<", worked out apart from the codec.
inline constexpr char kDeviceCredentials[] = "YWxpY2U6czNjcmV0Jjw=";

class NetTest : public TrennicTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts devsim with the web side on HTTP, and on HTTPS with the given
  // certificate and key when they are given.
  void StartDevsim(const std::filesystem::path& certificate = {}, const std::filesystem::path& key = {});
  // Starts `device` as StartDevsim does.
  void LaunchDevsim(devsim::testing::SimulatedDevice& device, const std::filesystem::path& certificate,
                    const std::filesystem::path& key);
  std::uint16_t http_port() const { return device_.http_port(); }
  std::uint16_t https_port() const { return device_.https_port(); }

  // The files devsim kept of its `number`th request (1, 2, ...).
  std::filesystem::path Request(int number) const { return device_.Request(number); }
  std::string RecordedRequest(int number) const { return device_.RequestText(number); }
  std::string Reading(int number) const { return device_.Reading(number); }
  // The names of the recorded request's header lines, in order.
  std::vector<std::string> HeaderNames(int number) const;
  // The value of the first header of the name; "" when there is none.
  std::string HeaderValue(int number, const std::string& name) const;

  // A document holding <REQUEST><COMMAND>command</COMMAND></REQUEST>.
  void Command(const char* command);
  // The text of the first node of the tag in the document; "<none>" when
  // there is none.
  std::string TextOf(int tag);

  // Waits until the log holds `text`; false at the wait limit.
  bool WaitForLog(const std::string& text) const;

  devsim::testing::SimulatedDevice device_;
  CQelNet* net_ = nullptr;
  CQelCmd* document_ = nullptr;
};

}  // namespace trennic::testing
