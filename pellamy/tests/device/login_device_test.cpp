// The stored login against the device simulator over HTTP and HTTPS: the
// device checks the password it opens with the date key, the key gets the
// user and the encrypted password, and the password never travels, nor
// reaches a log, in the clear; a refusal, an answer that is not XML and a
// device that never answers leave the key as it was.
#include <cstring>
#include <string>

#include "device_fixture.h"
#include "platform/base/last_error.h"
#include "platform/kernel/clock.h"
#include "platform/registry.h"

namespace pellamy::testing {
namespace {

// A password with the characters XML must escape.
constexpr char kFixture[] = R"([user]
name = alice
password = "s3cr&t<pw>"
display_name = Alice Liddell
group = Sales
)";
constexpr char16_t kPassword[] = u"s3cr&t<pw>";
constexpr char kPasswordAnsi[] = "s3cr&t<pw>";

USERINFOW Alice() {
  USERINFOW user{};
  std::memcpy(user.UserName, u"alice", sizeof(u"alice"));
  std::memcpy(user.DisplayName, u"Alice Liddell", sizeof(u"Alice Liddell"));
  std::memcpy(user.UserGroup, u"Sales", sizeof(u"Sales"));
  return user;
}

class LoginDeviceTest : public DeviceTest {
 protected:
  BOOL Login(WORD port, BOOL ssl, const USERINFOW& user, const char16_t* password) {
    return Export<PFN_SetAuthenticationUserInfoW>("SetAuthenticationUserInfoW")(kDeviceQueue, port, ssl, &user,
                                                                                 password);
  }
  std::u16string StoredPassword(const char16_t* user_name) {
    WCHAR buffer[36]{};
    DWORD needed = 0;
    if (!Export<PFN_GetUserPasswordW>("GetUserPasswordW")(kDeviceQueue, user_name, buffer, sizeof buffer, &needed)) {
      return u"(none)";
    }
    return std::u16string(buffer, needed / sizeof(WCHAR));
  }
  // The names of the values of the printer's key; empty when it has none.
  std::u16string ValueNames() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kDeviceQueueKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    std::u16string names;
    for (DWORD index = 0;; ++index) {
      WCHAR name[64]{};
      DWORD length = 64;
      if (RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names += std::u16string(name, length) + u";";
    }
    RegCloseKey(key);
    return names;
  }
  void ExpectNoClearPassword() {
    EXPECT_EQ(LogText().find(kPasswordAnsi), std::string::npos) << LogText();
    EXPECT_EQ(TrennicLogText().find(kPasswordAnsi), std::string::npos) << TrennicLogText();
    EXPECT_EQ(TrennicLogText().find("s3cr"), std::string::npos) << TrennicLogText();
  }
};

TEST_F(LoginDeviceTest, ALoginTheDeviceAcceptsIsStored) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kFixture));
  for (const Transport& transport : kTransports) {
    SCOPED_TRACE(transport.name);
    SetLastError(1);
    ASSERT_TRUE(Login(PortOf(transport), transport.ssl, Alice(), kPassword)) << GetLastError();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    // The device opened the password with the key of the request's Date
    // header and found the fixture's; on the wire it never was in the clear.
    const int request = Requests();
    const std::string reading = Reading(request);
    EXPECT_NE(reading.find("command: AUTHENTICATE\n"), std::string::npos) << reading;
    EXPECT_NE(reading.find("user: alice\n"), std::string::npos) << reading;
    EXPECT_NE(reading.find("password: matches\n"), std::string::npos) << reading;
    const std::string raw = RequestText(request);
    EXPECT_TRUE(raw.starts_with("POST /cgi-bin/Authenticate.cgi HTTP/")) << raw;
    EXPECT_EQ(raw.find("s3cr"), std::string::npos) << raw;
    EXPECT_NE(raw.find("<USER_NAME>alice</USER_NAME>"), std::string::npos) << raw;

    USERINFOW stored{};
    ASSERT_TRUE(Export<PFN_GetAuthenticationUserInfoW>("GetAuthenticationUserInfoW")(kDeviceQueue, &stored));
    EXPECT_EQ(std::u16string(stored.UserName), u"alice");
    EXPECT_EQ(std::u16string(stored.DisplayName), u"Alice Liddell");
    EXPECT_EQ(std::u16string(stored.UserGroup), u"Sales");
    EXPECT_EQ(StoredPassword(u"alice"), kPassword);
    DWORD flags = 99;
    ASSERT_TRUE(Export<PFN_GetAuthenticationUserOptionFlagsW>("GetAuthenticationUserOptionFlagsW")(kDeviceQueue,
                                                                                                    &flags));
    EXPECT_EQ(flags, 0u);
    DWORD setting = 0;
    ASSERT_TRUE(Export<PFN_GetRecentTransferSettingW>("GetRecentTransferSettingW")(kDeviceQueue, &setting));
    EXPECT_EQ(setting, (static_cast<DWORD>(PortOf(transport)) << 16) | static_cast<DWORD>(transport.ssl));
  }
  EXPECT_EQ(ValueNames(), u"Recent Transfer;UserName;DisplayName;UserGroup;Password;OptionFlags;");
  ExpectNoClearPassword();
}

TEST_F(LoginDeviceTest, TheAnsiLoginConvertsTheRecordAndThePassword) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kFixture));
  USERINFOA user{};
  std::strcpy(user.UserName, "alice");
  std::strcpy(user.DisplayName, "Alice Liddell");
  std::strcpy(user.UserGroup, "Sales");
  ASSERT_TRUE(Export<PFN_SetAuthenticationUserInfoA>("SetAuthenticationUserInfoA")("Fax", devsim_.http_port(), FALSE,
                                                                                    &user, kPasswordAnsi))
      << GetLastError();
  EXPECT_NE(Reading(Requests()).find("password: matches\n"), std::string::npos) << Reading(Requests());
  EXPECT_EQ(StoredPassword(u"alice"), kPassword);
}

TEST_F(LoginDeviceTest, AKeyThatNeverHeldAUserGetsNoneFromALoginThatFails) {
  struct Failure {
    const char* what;
    const char* fixture_tail;  // appended to the fixture
    const char16_t* password;
    DWORD error;
  };
  static constexpr Failure kFailures[] = {
      {"a wrong password", "", u"wrong", AUTHERR_DEVICE_REFUSED},
      {"an answer that is not XML", "[cgi /cgi-bin/Authenticate.cgi]\nbody = \"<RESPONSE><RESULT>SUC\"\n", kPassword,
       AUTHERR_COMMUNICATION},
      {"an HTTP error", "[cgi /cgi-bin/Authenticate.cgi]\nstatus = 500\n", kPassword, AUTHERR_COMMUNICATION},
      {"a result word in lower case",
       "[cgi /cgi-bin/Authenticate.cgi]\nbody = \"<RESPONSE><RESULT>success</RESULT></RESPONSE>\"\n", kPassword,
       AUTHERR_DEVICE_REFUSED},
  };
  ASSERT_NO_FATAL_FAILURE(StartDevice(kFixture));
  for (const Failure& failure : kFailures) {
    SCOPED_TRACE(failure.what);
    WriteFixture(std::string(kFixture) + failure.fixture_tail);
    SetLastError(0);
    EXPECT_FALSE(Login(devsim_.http_port(), FALSE, Alice(), failure.password));
    EXPECT_EQ(GetLastError(), failure.error);
    EXPECT_EQ(ValueNames(), u"");
  }
}

TEST_F(LoginDeviceTest, ARefusedLoginLeavesTheStoredUserAsItWas) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kFixture));
  ASSERT_TRUE(Login(devsim_.http_port(), FALSE, Alice(), kPassword)) << GetLastError();
  SetLastError(0);
  EXPECT_FALSE(Login(devsim_.https_port(), TRUE, Alice(), u"wrong"));
  EXPECT_EQ(GetLastError(), AUTHERR_DEVICE_REFUSED);
  EXPECT_NE(Reading(Requests()).find("password: does not match\n"), std::string::npos) << Reading(Requests());
  EXPECT_EQ(StoredPassword(u"alice"), kPassword);
  DWORD setting = 0;
  ASSERT_TRUE(Export<PFN_GetRecentTransferSettingW>("GetRecentTransferSettingW")(kDeviceQueue, &setting));
  EXPECT_EQ(setting, static_cast<DWORD>(devsim_.http_port()) << 16);
}

TEST_F(LoginDeviceTest, ADeviceThatNeverAnswersEndsTheLoginAtItsTimeOut) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(std::string(kFixture) + "[cgi /cgi-bin/Authenticate.cgi]\nfault = silent\n"));
  // The request's time-outs run on a clock that moves as soon as the watchdog
  // waits, so the device's silence outlasts them at once.
  platform::FakeClock clock;
  platform::ScopedClockForTesting fake(clock);
  SetLastError(0);
  EXPECT_FALSE(Login(devsim_.http_port(), FALSE, Alice(), kPassword));
  EXPECT_EQ(GetLastError(), AUTHERR_COMMUNICATION);
  // The device-command library closed the session with its time-out error.
  EXPECT_NE(TrennicLogText().find("CloseSession (error=12002)\r\n"), std::string::npos) << TrennicLogText();
  EXPECT_NE(LogText().find("SetAuthenticationUserInfo XMLCMD_Authenticate() Error\r\n"), std::string::npos)
      << LogText();
  EXPECT_EQ(ValueNames(), u"");
  ExpectNoClearPassword();
}

}  // namespace
}  // namespace pellamy::testing
