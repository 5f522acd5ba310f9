#include "driver_common/auth_bridges.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver_common/devmode_build.h"
#include "driver_common/devmode_validate.h"
#include "driver_common/driver_config.h"
#include "driver_common/password_field.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "temp_folder.h"
#include "temp_machine_root.h"
#include "test_printer.h"

namespace driver_common {
namespace {

enum class Library { kMissing, kComplete, kWithoutEx };

// A plug-in folder holding the chosen authentication library and, unless
// asked otherwise, the real password codec; the library's calls land in a log.
class AuthBridgeTest : public ::testing::Test {
 protected:
  void UseFolder(Library library, bool with_codec = true) {
    namespace fs = std::filesystem;
    if (library == Library::kComplete) fs::copy_file(FAKE_PELLAMY_COMPLETE, folder_.path() / "Pellamy.so");
    if (library == Library::kWithoutEx) fs::copy_file(FAKE_PELLAMY_WITHOUT_EX, folder_.path() / "Pellamy.so");
    if (with_codec) fs::copy_file(REAL_FENNOR, folder_.path() / "Fennor.so");
    testing::SetModuleDirForTesting(platform::FromPath(folder_.path()));
    log_ = folder_.path() / "calls.log";
    setenv("FAKE_PELLAMY_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    testing::SetModuleDirForTesting(u"");
    for (const char* name : {"FAKE_PELLAMY_LOG", "FAKE_PELLAMY_USER", "FAKE_PELLAMY_PASSWORD", "FAKE_PELLAMY_SUPPORTED",
                             "FAKE_PELLAMY_ADDRESS", "FAKE_PELLAMY_FLAGS"}) {
      unsetenv(name);
    }
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    std::ifstream file(log_);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  void WriteVantorIni(const std::string& text) const { std::ofstream(folder_.path() / "Vantor.ini") << text; }

  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder folder_;
  std::filesystem::path log_;
};

TEST_F(AuthBridgeTest, AMissingLibrarySwitchesTheFeatureOff) {
  UseFolder(Library::kMissing);
  setenv("FAKE_PELLAMY_USER", "Display|alice|Staff", 1);
  DRVUSERINFO user{};
  user.User.UserName[0] = u'x';
  EXPECT_FALSE(GetAuthUserInfo(u"Fax", &user));
  EXPECT_EQ(user.User.UserName[0], u'x') << "nothing is written";
  EXPECT_FALSE(IsAuthSupportedPrinter(u"Fax"));
  EXPECT_FALSE(OpenAuthDialog(nullptr, u"Fax", &user));
  EXPECT_FALSE(DeleteAuthUser(u"Fax"));
  DWORD flags = 0;
  EXPECT_FALSE(GetAuthUserOptionFlags(u"Fax", &flags));
  WCHAR address[128] = {};
  EXPECT_FALSE(QueryPrinterAddress(u"Fax", address, sizeof(address)));
}

TEST_F(AuthBridgeTest, TheUsersPasswordIsSealedForTheUser) {
  UseFolder(Library::kComplete);
  setenv("FAKE_PELLAMY_USER", "Alice A.|alice|Staff", 1);
  setenv("FAKE_PELLAMY_PASSWORD", "s3cret-Pass", 1);
  DRVUSERINFO user{};
  ASSERT_TRUE(GetAuthUserInfo(u"Fax", &user));
  EXPECT_EQ(platform::WideView(user.User.UserName), u"alice");
  EXPECT_EQ(platform::WideView(user.User.UserGroup), u"Staff");
  std::u16string_view stored = platform::WideView(user.Password);
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find(u"s3cret"), std::u16string_view::npos) << "never the clear password";
  EXPECT_EQ(OpenPasswordField(u"alice", user.Password), std::optional<std::u16string>(u"s3cret-Pass"));
  EXPECT_EQ(OpenPasswordField(u"mallory", user.Password), std::nullopt) << "sealed for this user only";
  auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "GetAuthenticationUserInfoW|Fax");
  EXPECT_EQ(calls[1], "GetUserPasswordW|Fax|user=alice|size=72");
}

TEST_F(AuthBridgeTest, WithoutTheCodecNoUserIsTaken) {
  UseFolder(Library::kComplete, /*with_codec=*/false);
  setenv("FAKE_PELLAMY_USER", "Alice|alice|Staff", 1);
  setenv("FAKE_PELLAMY_PASSWORD", "s3cret", 1);
  DRVUSERINFO user{};
  EXPECT_FALSE(GetAuthUserInfo(u"Fax", &user)) << "a password that cannot be kept is no success";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(user.User.UserName[0], u'\0') << "nothing is taken";
}

TEST_F(AuthBridgeTest, AUserWithoutAStoredPasswordIsTakenWithoutOne) {
  UseFolder(Library::kComplete);
  setenv("FAKE_PELLAMY_USER", "Alice|alice|Staff", 1);
  DRVUSERINFO user{};
  EXPECT_FALSE(GetAuthUserInfo(u"Fax", &user)) << "the password call's result";
  EXPECT_EQ(platform::WideView(user.User.UserName), u"alice");
  EXPECT_EQ(user.Password[0], u'\0');
  EXPECT_FALSE(OpenAuthDialog(nullptr, u"Fax", &user)) << "a login without its password is no login";
}

// The passwords a user may have, up to the longest the user block keeps,
// come back whole after the block has been through a DEVMODE's validation.
TEST_F(AuthBridgeTest, APasswordSurvivesTheDevModeUpToTheFieldsCapacity) {
  UseFolder(Library::kComplete);
  setenv("FAKE_PELLAMY_USER", "Alice A.|alice|Staff", 1);
  const std::u16string passwords[] = {
      std::u16string(32, u'p'),  // the device's longest: its seal takes 33 units
      std::u16string(35, u'p'),  // the longest the block keeps
      std::u16string(11, u'パ'),
      std::u16string(12, u'パ'),  // 36 UTF-8 bytes, a seal of 35 units
  };
  for (const std::u16string& password : passwords) {
    SCOPED_TRACE(platform::Utf16ToUtf8(password));
    setenv("FAKE_PELLAMY_PASSWORD", platform::Utf16ToUtf8(password).c_str(), 1);
    for (bool dialog : {false, true}) {
      SCOPED_TRACE(dialog ? "login dialog" : "stored user");
      auto devmode = std::make_unique<DRVDEVMODE>();
      DevModeFromSettings(*devmode, nullptr);
      DRVUSERINFO& block = devmode->Blocks.UserInfo;
      ASSERT_TRUE(dialog ? OpenAuthDialog(nullptr, u"Fax", &block) : GetAuthUserInfo(u"Fax", &block));
      ASSERT_TRUE(ValidateDevMode(*devmode));
      EXPECT_EQ(platform::WideView(block.User.UserName), u"alice");
      EXPECT_EQ(OpenPasswordField(u"alice", block.Password), std::optional<std::u16string>(password));
    }
  }
}

// A password whose seal does not fit the block is refused by the bridge it
// comes through: FALSE with the reason, and the caller's block untouched.
TEST_F(AuthBridgeTest, APasswordThatCannotBeKeptIsRefusedWhereItEnters) {
  UseFolder(Library::kComplete);
  setenv("FAKE_PELLAMY_USER", "Bob|bob|Sales", 1);
  const std::u16string passwords[] = {
      std::u16string(13, u'パ'),                                // 39 UTF-8 bytes
      std::u16string(19, u'p') + std::u16string(6, u'ﾍ'),       // 37 UTF-8 bytes
  };
  for (const std::u16string& password : passwords) {
    SCOPED_TRACE(platform::Utf16ToUtf8(password));
    setenv("FAKE_PELLAMY_PASSWORD", platform::Utf16ToUtf8(password).c_str(), 1);
    for (bool dialog : {false, true}) {
      SCOPED_TRACE(dialog ? "login dialog" : "stored user");
      DRVUSERINFO block{};
      std::u16string_view before = u"earlier";
      std::copy(before.begin(), before.end(), block.User.UserName);
      block.Password[0] = u'#';
      const DRVUSERINFO kept = block;
      SetLastError(ERROR_SUCCESS);
      EXPECT_FALSE(dialog ? OpenAuthDialog(nullptr, u"Fax", &block) : GetAuthUserInfo(u"Fax", &block));
      EXPECT_EQ(GetLastError(), kErrorPasswordTooLong);
      EXPECT_EQ(std::memcmp(&block, &kept, sizeof block), 0) << "nothing of the user is stored";
    }
  }
}

TEST_F(AuthBridgeTest, AFailedUserCallSkipsThePassword) {
  UseFolder(Library::kComplete);
  setenv("FAKE_PELLAMY_PASSWORD", "s3cret", 1);
  DRVUSERINFO user{};
  EXPECT_FALSE(GetAuthUserInfo(u"Fax", &user));
  EXPECT_EQ(Calls(), std::vector<std::string>{"GetAuthenticationUserInfoW|Fax"});
}

// Without a queue that opens (or without a profile), both library builds
// answer through their plain exports; the dialog gets port 0, the default
// SSL, retry and save.
TEST_F(AuthBridgeTest, WithoutAProfileThePlainExportsAnswer) {
  for (Library library : {Library::kComplete, Library::kWithoutEx}) {
    SCOPED_TRACE(library == Library::kComplete ? "complete" : "without Ex");
    std::filesystem::remove(folder_.path() / "Pellamy.so");
    std::filesystem::remove(folder_.path() / "Fennor.so");
    std::filesystem::remove(folder_.path() / "calls.log");
    UseFolder(library);
    setenv("FAKE_PELLAMY_SUPPORTED", "1", 1);
    setenv("FAKE_PELLAMY_USER", "Bob|bob|Sales", 1);
    setenv("FAKE_PELLAMY_PASSWORD", "pw", 1);
    EXPECT_TRUE(IsAuthSupportedPrinter(u"No Such Queue"));
    DRVUSERINFO user{};
    EXPECT_TRUE(OpenAuthDialog(nullptr, u"No Such Queue", &user));
    EXPECT_EQ(platform::WideView(user.User.UserName), u"bob");
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "IsSupportedPrinterW|No Such Queue");
    EXPECT_EQ(calls[1], "OpenAuthenticationDialogW|No Such Queue|port=0|ssl=1|retry=1|save=1");
    EXPECT_EQ(calls[2], "GetUserPasswordW|No Such Queue|user=bob|size=72");
  }
}

// A queue with a device profile sends the Ex request built from the
// profile's [Function] keys, when the library has the Ex exports.
TEST_F(AuthBridgeTest, AQueueWithAProfileSendsTheExtendedRequest) {
  struct Case {
    Library library;
    const char* expected_supported;
  };
  const Case cases[] = {
      {Library::kComplete, "IsSupportedPrinterExW|Fax|flags=7|kinds=3|ssl=1"},
      {Library::kWithoutEx, "IsSupportedPrinterW|Fax"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected_supported);
    platform::testing::TempMachineRoot case_root;  // a queue of its own for each case
    std::filesystem::remove_all(folder_.path());
    std::filesystem::create_directories(folder_.path());
    UseFolder(c.library);
    WriteVantorIni("[MultiDevice]\nCount=1\nProfile1=Profile1.ini\n");
    std::ofstream(folder_.path() / "Profile1.ini") << "[Function]\nProtocol=3\nSSL=1\n";
    test::TestPrinter printer(u"Fax");
    ASSERT_TRUE(printer.SetDword(u"ProfileIndex", 0));
    setenv("FAKE_PELLAMY_SUPPORTED", "1", 1);
    EXPECT_TRUE(IsAuthSupportedPrinter(u"Fax"));
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], c.expected_supported);
  }
}

TEST_F(AuthBridgeTest, TheSmallBridgesPassTheirAnswersOn) {
  UseFolder(Library::kComplete);
  setenv("FAKE_PELLAMY_ADDRESS", "192.0.2.7", 1);
  setenv("FAKE_PELLAMY_FLAGS", "1", 1);
  WCHAR address[128] = {};
  ASSERT_TRUE(QueryPrinterAddress(u"Fax", address, sizeof(address)));
  EXPECT_EQ(platform::WideView(address), u"192.0.2.7");
  DWORD flags = 0;
  ASSERT_TRUE(GetAuthUserOptionFlags(u"Fax", &flags));
  EXPECT_EQ(flags, 1u);
  EXPECT_TRUE(DeleteAuthUser(u"Fax"));
  EXPECT_EQ(Calls().back(), "DeleteAuthenticationUserInfoW|Fax");
}

}  // namespace
}  // namespace driver_common
