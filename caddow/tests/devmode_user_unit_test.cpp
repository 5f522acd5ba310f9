#include "devmode_user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "driver_common/default_settings.h"
#include "driver_common/devmode_build.h"
#include "driver_common/driver_config.h"
#include "driver_common/password_field.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "temp_folder.h"
#include "temp_machine_root.h"
#include "test_printer.h"

namespace caddow {
namespace {

// A queue on FILE: whose plug-in folder holds the authentication library
// stand-in and the real password codec.
class DevModeUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(REAL_FENNOR, folder_.path() / "Fennor.so");
    driver_common::testing::SetModuleDirForTesting(platform::FromPath(folder_.path()));
    driver_common::DevModeFromSettings(devmode_, nullptr);
  }
  void TearDown() override {
    driver_common::testing::SetModuleDirForTesting(u"");
    for (const char* name : {"FAKE_PELLAMY_SUPPORTED", "FAKE_PELLAMY_USER", "FAKE_PELLAMY_PASSWORD"}) unsetenv(name);
  }
  void UseAuthLibrary() { std::filesystem::copy_file(FAKE_PELLAMY_COMPLETE, folder_.path() / "Pellamy.so"); }
  void SetDevModeUser(std::u16string_view name, std::u16string_view password) {
    DRVUSERINFO& block = devmode_.Blocks.UserInfo;
    std::memset(&block, 0, sizeof(block));
    std::copy(name.begin(), name.end(), block.User.UserName);
    driver_common::SealPasswordField(name, password, block.Password);
  }
  // One RegistUserInfo record for the queue's port.
  void RegisterUser(std::u16string_view port, std::u16string_view name, std::u16string_view password) {
    std::vector<BYTE> value(16 + 988, 0);
    DWORD header[4] = {0, 16, 988, 1};
    std::memcpy(value.data(), header, sizeof(header));
    DWORD size = 988;
    std::memcpy(value.data() + 16, &size, 4);
    std::memcpy(value.data() + 16 + 4, port.data(), port.size() * 2);
    std::memcpy(value.data() + 16 + 524, password.data(), password.size() * 2);
    std::memcpy(value.data() + 16 + 652 + 136, name.data(), name.size() * 2);
    ASSERT_TRUE(printer_.SetBinary(u"RegistUserInfo", value));
  }
  std::u16string UserName() const { return std::u16string(platform::WideView(devmode_.Blocks.UserInfo.User.UserName)); }

  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder folder_;
  driver_common::test::TestPrinter printer_{u"Fax", u"FILE:"};
  DRVDEVMODE devmode_{};
};

TEST_F(DevModeUserTest, AQueueWithoutAuthenticationKeepsNoUser) {
  EXPECT_FALSE(RefreshDevModeUser(u"Fax", devmode_)) << "no user, nothing to clear";
  SetDevModeUser(u"alice", u"pw");
  devmode_.Blocks.UserInfo.SecurePrint = 1;
  EXPECT_TRUE(RefreshDevModeUser(u"Fax", devmode_));
  EXPECT_EQ(UserName(), u"");
  EXPECT_EQ(devmode_.Blocks.UserInfo.Password[0], u'\0');
  EXPECT_EQ(devmode_.Blocks.UserInfo.SecurePrint, 0);
}

TEST_F(DevModeUserTest, TheRegisteredUserOfThePortIsTakenOnce) {
  UseAuthLibrary();
  setenv("FAKE_PELLAMY_SUPPORTED", "1", 1);
  RegisterUser(u"FILE:", u"registered", u"reg-pw");
  SetDevModeUser(u"alice", u"pw");
  EXPECT_TRUE(RefreshDevModeUser(u"Fax", devmode_));
  EXPECT_EQ(UserName(), u"registered");
  EXPECT_EQ(driver_common::OpenPasswordField(u"registered", devmode_.Blocks.UserInfo.Password),
            std::optional<std::u16string>(u"reg-pw"))
      << "the registered password is kept sealed";
  EXPECT_FALSE(RefreshDevModeUser(u"Fax", devmode_)) << "the same user and password: no change";
}

// RegistUserInfo holds passwords of up to 64 characters; the block keeps
// those it can seal and refuses the others, keeping the user it had.
TEST_F(DevModeUserTest, ARegisteredPasswordTheBlockCannotKeepChangesNothing) {
  UseAuthLibrary();
  setenv("FAKE_PELLAMY_SUPPORTED", "1", 1);
  struct Case {
    std::u16string password;
    bool kept;
  };
  const Case cases[] = {
      {std::u16string(35, u'r'), true},
      {std::u16string(12, u'カ'), true},
      {std::u16string(36, u'r'), false},
      {std::u16string(13, u'カ'), false},
      {std::u16string(64, u'r'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.password));
    RegisterUser(u"FILE:", u"registered", c.password);
    SetDevModeUser(u"alice", u"pw");
    const DRVUSERINFO before = devmode_.Blocks.UserInfo;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(RefreshDevModeUser(u"Fax", devmode_), c.kept ? TRUE : FALSE);
    if (c.kept) {
      EXPECT_EQ(UserName(), u"registered");
      EXPECT_EQ(driver_common::OpenPasswordField(u"registered", devmode_.Blocks.UserInfo.Password),
                std::optional<std::u16string>(c.password));
      continue;
    }
    EXPECT_EQ(GetLastError(), driver_common::kErrorPasswordTooLong);
    EXPECT_EQ(std::memcmp(&devmode_.Blocks.UserInfo, &before, sizeof before), 0) << "the block is as it was";
  }
}

TEST_F(DevModeUserTest, WithoutARecordTheLibrarysUserIsTaken) {
  UseAuthLibrary();
  setenv("FAKE_PELLAMY_SUPPORTED", "1", 1);
  setenv("FAKE_PELLAMY_USER", "Bob B.|bob|Sales", 1);
  setenv("FAKE_PELLAMY_PASSWORD", "bob-pw", 1);
  RegisterUser(u"LPT1:", u"elsewhere", u"x");
  EXPECT_FALSE(RefreshDevModeUser(u"Fax", devmode_));
  EXPECT_EQ(UserName(), u"bob");
  EXPECT_EQ(driver_common::OpenPasswordField(u"bob", devmode_.Blocks.UserInfo.Password),
            std::optional<std::u16string>(u"bob-pw"));
}

TEST_F(DevModeUserTest, DeviceOptionsAndTheHttpPortComeFromTheQueue) {
  DRVSETTINGS queue;
  driver_common::SetDefaultSettings(queue);
  queue.Blocks.Copies = 5;
  queue.Blocks.OptDuplexUnit = 1;
  queue.Blocks.UseHttpPort = 1;
  queue.Blocks.HttpPort = 8080;
  ASSERT_TRUE(printer_.SetBinary(u"PrinterData", std::span(reinterpret_cast<const BYTE*>(&queue), sizeof(queue))));
  ASSERT_TRUE(printer_.SetDword(u"PrinterDataSize", sizeof(queue)));

  DRVSETTINGS given;
  driver_common::SetDefaultSettings(given);
  given.Blocks.Copies = 2;
  SyncSettingsWithPrinter(given, u"Fax", printer_.handle(), 1);
  EXPECT_EQ(given.Blocks.Copies, 2) << "opening the document sheet takes only the printer's parts";
  EXPECT_EQ(given.Blocks.OptDuplexUnit, 1);
  EXPECT_EQ(given.Blocks.HttpPort, 8080);

  DRVSETTINGS applied;
  driver_common::SetDefaultSettings(applied);
  applied.Blocks.OptFinisher = 1;
  SyncSettingsWithPrinter(applied, u"Fax", printer_.handle(), 0);
  EXPECT_EQ(applied.Blocks.Copies, 5) << "applying the device sheet takes the queue's settings";
  EXPECT_EQ(applied.Blocks.OptFinisher, 1) << "but keeps its own device options";
  EXPECT_EQ(applied.Blocks.OptDuplexUnit, 0);
  EXPECT_EQ(applied.Blocks.HttpPort, 80);
}

}  // namespace
}  // namespace caddow
