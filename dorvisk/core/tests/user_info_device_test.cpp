// The user, password and device address read through the authentication
// library itself: Pellamy.so loaded by Brimlet's loader from the build's
// output folder, as the program loads it from the driver folder, over a
// fresh machine root whose spooler holds the queue and whose registry holds
// the login the library stored; and the login carried on to the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "device_test_fixture.h"
#include "dorvisk/device_data.h"
#include "log_reader.h"
#include "platform/user/message_box.h"
#include "stored_login.h"

namespace dorvisk::testing {
namespace {

constexpr char16_t kQueue[] = u"Fax";
constexpr char16_t kGuid[] = u"{3E1A6F20-58B4-4C7D-A1F2-6D0B9E83C514}";

// The device knows the stored user with the stored password.
constexpr const char* kDevice = kStoredLoginWithOneEntry;

class UserInfoFetch : public DeviceTest {
 protected:
  void AddFaxQueue(std::u16string_view host) {
    ASSERT_NO_FATAL_FAILURE(pellamy::testing::AddTcpPort(u"Device", host));
    ASSERT_NO_FATAL_FAILURE(pellamy::testing::AddQueue(kQueue, u"Device", kGuid));
  }
  void StoreLogin() {
    ASSERT_NO_FATAL_FAILURE(pellamy::testing::StoreUser(DORVISK_TEST_CODEC, pellamy::testing::UserKeyOf(kGuid)));
  }

  DeviceData data_;
};

TEST_F(UserInfoFetch, TheStoredLoginAndTheQueuesAddressReadBack) {
  ASSERT_NO_FATAL_FAILURE(AddFaxQueue(u"127.0.0.1"));
  ASSERT_NO_FATAL_FAILURE(StoreLogin());
  LoggedProgram program;
  data_.m_strPrinterName = kQueue;
  ASSERT_TRUE(data_.GetUserInfoAndPriIPAddress());
  EXPECT_EQ(std::u16string(data_.m_strUserName.GetString()), pellamy::testing::kStoredUser);
  EXPECT_EQ(std::u16string(data_.m_strPassword.GetString()), pellamy::testing::kStoredPassword);
  EXPECT_EQ(std::u16string(data_.m_strIPAddress.GetString()), u"127.0.0.1");
  const std::vector<std::u16string> entries = program.Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const std::u16string& entry) {
    return entry.find(u"UserName=alice,Password=********,Printer IP Address127.0.0.1") != std::u16string::npos;
  }));
  for (const std::u16string& entry : entries) {
    EXPECT_EQ(entry.find(pellamy::testing::kStoredPassword), std::u16string::npos) << "the password is logged";
  }
}

TEST_F(UserInfoFetch, AQueueWithoutAStoredUserGivesNoLogin) {
  ASSERT_NO_FATAL_FAILURE(AddFaxQueue(u"127.0.0.1"));
  data_.m_strPrinterName = kQueue;
  data_.m_strUserName = u"left over";
  data_.m_strPassword = u"left over";
  data_.m_strIPAddress = u"left over";
  EXPECT_FALSE(data_.GetUserInfoAndPriIPAddress());
  EXPECT_TRUE(data_.m_strUserName.IsEmpty());
  EXPECT_TRUE(data_.m_strPassword.IsEmpty());
  EXPECT_TRUE(data_.m_strIPAddress.IsEmpty());
}

TEST_F(UserInfoFetch, APrinterTheSpoolerDoesNotKnowGivesNoLogin) {
  ASSERT_NO_FATAL_FAILURE(AddFaxQueue(u"127.0.0.1"));
  ASSERT_NO_FATAL_FAILURE(StoreLogin());
  data_.m_strPrinterName = u"No Such Fax";
  EXPECT_FALSE(data_.GetUserInfoAndPriIPAddress());
  EXPECT_TRUE(data_.m_strPassword.IsEmpty());
  EXPECT_TRUE(data_.m_strIPAddress.IsEmpty());
}

// No error box may come up on this road.
class NoBoxExpected final : public platform::user::MessageBoxProvider {
 public:
  std::optional<int> Show(const platform::user::MessageBoxRequest&) override {
    ADD_FAILURE() << "an error box";
    return IDOK;
  }
};

TEST_F(UserInfoFetch, TheStoredLoginOpensThePersonalBookAtTheQueuesDevice) {
  ASSERT_NO_FATAL_FAILURE(StartDevice(kDevice));
  ASSERT_NO_FATAL_FAILURE(AddFaxQueue(u"127.0.0.1"));
  ASSERT_NO_FATAL_FAILURE(StoreLogin());
  NoBoxExpected boxes;
  platform::user::ScopedMessageBoxProvider in_force(boxes);
  data_.m_strPrinterName = kQueue;
  data_.m_wPort = port();
  ASSERT_TRUE(data_.GetUserInfoAndPriIPAddress());
  EXPECT_TRUE(data_.RecvAddressInfo(nullptr));
  ASSERT_EQ(data_.m_AddrList[0].GetCount(), 1);
  EXPECT_NE(Reading(1).find("password: matches"), std::string::npos) << Reading(1);
}

}  // namespace
}  // namespace dorvisk::testing
