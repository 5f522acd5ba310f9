// The per-printer user key as the login writes it, after the device has
// accepted the user: every value at its size and type, the encrypted
// password, a write that fails half-way, two accounts of one machine and
// the port and scheme the key remembers.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/registry.h"

namespace pellamy::testing {
namespace {

constexpr char kFixture[] = R"([user]
name = alice
password = wonder
display_name = Alice Liddell
group = Sales
[user]
name = bob
password = builder
display_name = Bob Dobbs
group = Support
[user]
name = ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNO
password = long
)";

USERINFOW User(std::u16string_view user_name, std::u16string_view display_name, std::u16string_view group) {
  USERINFOW user{};
  std::copy(user_name.begin(), user_name.end(), user.UserName);
  std::copy(display_name.begin(), display_name.end(), user.DisplayName);
  std::copy(group.begin(), group.end(), user.UserGroup);
  return user;
}

struct StoredValue {
  bool present = false;
  DWORD type = 0;
  std::vector<BYTE> data;
};

class LoginStoreDeviceTest : public DeviceTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDevice(kFixture)); }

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
  USERINFOW StoredUser() {
    USERINFOW user{};
    EXPECT_TRUE(Export<PFN_GetAuthenticationUserInfoW>("GetAuthenticationUserInfoW")(kDeviceQueue, &user));
    return user;
  }
  StoredValue Value(const char16_t* name) {
    StoredValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kDeviceQueueKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
      value.data.resize(size);
      value.present =
          RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return value;
  }
  void WriteRecentTransfer(DWORD setting) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kDeviceQueueKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"Recent Transfer", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&setting), sizeof setting);
    RegCloseKey(key);
  }
};

TEST_F(LoginStoreDeviceTest, EveryValueIsStoredWholeAndThePasswordOnlyEncrypted) {
  // The longest names the fields hold: 67, 67 and 31 characters.
  const std::u16string long_name(u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNO");
  const std::u16string long_display(67, u'D');
  const std::u16string long_group(31, u'G');
  ASSERT_TRUE(Login(devsim_.http_port(), FALSE, User(long_name, long_display, long_group), u"long")) << GetLastError();

  struct Expected {
    const char16_t* name;
    DWORD type;
    std::size_t bytes;
  };
  const Expected kValues[] = {
      {u"UserName", REG_SZ, 136}, {u"DisplayName", REG_SZ, 136},    {u"UserGroup", REG_SZ, 64},
      {u"OptionFlags", REG_DWORD, 4}, {u"Recent Transfer", REG_DWORD, 4},
  };
  for (const Expected& expected : kValues) {
    SCOPED_TRACE(platform::Utf16ToUtf8(expected.name));
    const StoredValue value = Value(expected.name);
    ASSERT_TRUE(value.present);
    EXPECT_EQ(value.type, expected.type);
    EXPECT_EQ(value.data.size(), expected.bytes);
  }
  const USERINFOW stored = StoredUser();
  EXPECT_EQ(std::u16string(stored.UserName), long_name);
  EXPECT_EQ(std::u16string(stored.DisplayName), long_display);
  EXPECT_EQ(std::u16string(stored.UserGroup), long_group);

  // The password: a text with its terminator that holds the codec's
  // encryption, never the password itself.
  const StoredValue password = Value(u"Password");
  ASSERT_TRUE(password.present);
  EXPECT_EQ(password.type, static_cast<DWORD>(REG_SZ));
  ASSERT_GE(password.data.size(), 4u);
  EXPECT_EQ(password.data.size() % 2, 0u);
  EXPECT_EQ(password.data[password.data.size() - 1], 0);
  EXPECT_EQ(password.data[password.data.size() - 2], 0);
  const std::u16string sealed(reinterpret_cast<const char16_t*>(password.data.data()), password.data.size() / 2 - 1);
  EXPECT_EQ(sealed.find(u"long"), std::u16string::npos);
  EXPECT_EQ(StoredPassword(long_name.c_str()), u"long");
}

TEST_F(LoginStoreDeviceTest, AWriteThatFailsHalfWayLeavesNoPasswordOfTheUserBefore) {
  ASSERT_TRUE(Login(devsim_.http_port(), FALSE, User(u"bob", u"Bob Dobbs", u"Support"), u"builder"))
      << GetLastError();
  ASSERT_EQ(StoredPassword(u"bob"), u"builder");

  // The codec now refuses its machine secret, so the password cannot be
  // encrypted; the device's own cipher does not need it.
  const std::filesystem::path secret = root_.path() / "fennor" / "secret";
  ASSERT_TRUE(std::filesystem::exists(secret));
  ASSERT_EQ(chmod(secret.c_str(), 0644), 0);
  SetLastError(0);
  EXPECT_FALSE(Login(devsim_.https_port(), TRUE, User(u"alice", u"Alice Liddell", u"Sales"), u"wonder"));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);
  EXPECT_NE(Reading(Requests()).find("password: matches\n"), std::string::npos) << Reading(Requests());
  EXPECT_NE(LogText().find("SetAuthenticationUserInfo RegCreateKeyEx() Error\r\n"), std::string::npos) << LogText();

  // What came before the password is the new user's; the password of the
  // user before is gone with the value, and what comes after was not written.
  const USERINFOW stored = StoredUser();
  EXPECT_EQ(std::u16string(stored.UserName), u"alice");
  EXPECT_EQ(std::u16string(stored.DisplayName), u"Alice Liddell");
  EXPECT_EQ(std::u16string(stored.UserGroup), u"Sales");
  EXPECT_FALSE(Value(u"Password").present);
  EXPECT_TRUE(Value(u"OptionFlags").present);
  DWORD setting = 0;
  ASSERT_TRUE(Export<PFN_GetRecentTransferSettingW>("GetRecentTransferSettingW")(kDeviceQueue, &setting));
  EXPECT_EQ(setting, (static_cast<DWORD>(devsim_.https_port()) << 16) | 1u);

  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  EXPECT_EQ(StoredPassword(u"alice"), u"(none)");
  EXPECT_EQ(StoredPassword(u"bob"), u"(none)");
}

TEST_F(LoginStoreDeviceTest, TwoAccountsOfOneMachineKeepALoginEach) {
  ASSERT_TRUE(Login(devsim_.http_port(), FALSE, User(u"alice", u"Alice Liddell", u"Sales"), u"wonder"))
      << GetLastError();
  const platform::ThreadAccount before = platform::SetThreadAccount(platform::ThreadAccount::kLocalSystem);
  ASSERT_TRUE(Login(devsim_.https_port(), TRUE, User(u"bob", u"Bob Dobbs", u"Support"), u"builder"))
      << GetLastError();
  EXPECT_EQ(std::u16string(StoredUser().UserName), u"bob");
  EXPECT_EQ(StoredPassword(u"bob"), u"builder");
  platform::SetThreadAccount(before);

  EXPECT_EQ(std::u16string(StoredUser().UserName), u"alice");
  EXPECT_EQ(StoredPassword(u"alice"), u"wonder");
  DWORD setting = 0;
  ASSERT_TRUE(Export<PFN_GetRecentTransferSettingW>("GetRecentTransferSettingW")(kDeviceQueue, &setting));
  EXPECT_EQ(setting, static_cast<DWORD>(devsim_.http_port()) << 16);

  // Emptying one account's key leaves the other's login.
  Export<PFN_DeleteAuthenticationUserInfoW>("DeleteAuthenticationUserInfoW")(kDeviceQueue);
  EXPECT_FALSE(Value(u"UserName").present);
  platform::SetThreadAccount(platform::ThreadAccount::kLocalSystem);
  EXPECT_EQ(std::u16string(StoredUser().UserName), u"bob");
  platform::SetThreadAccount(before);
}

TEST_F(LoginStoreDeviceTest, TheRecentTransferWordChoosesThePortOfALoginWithoutOne) {
  // Port in the high word, the secure switch in the low word.
  WriteRecentTransfer((static_cast<DWORD>(devsim_.https_port()) << 16) | 1u);
  int before = Requests();
  ASSERT_TRUE(Login(0, FALSE, User(u"alice", u"Alice Liddell", u"Sales"), u"wonder")) << GetLastError();
  ASSERT_EQ(Requests(), before + 1);
  // The word is written back as it was used.
  DWORD setting = 0;
  ASSERT_TRUE(Export<PFN_GetRecentTransferSettingW>("GetRecentTransferSettingW")(kDeviceQueue, &setting));
  EXPECT_EQ(setting, (static_cast<DWORD>(devsim_.https_port()) << 16) | 1u);

  // A port given wins over the word, with the switch given.
  before = Requests();
  ASSERT_TRUE(Login(devsim_.http_port(), FALSE, User(u"alice", u"Alice Liddell", u"Sales"), u"wonder"))
      << GetLastError();
  ASSERT_EQ(Requests(), before + 1);
  ASSERT_TRUE(Export<PFN_GetRecentTransferSettingW>("GetRecentTransferSettingW")(kDeviceQueue, &setting));
  EXPECT_EQ(setting, static_cast<DWORD>(devsim_.http_port()) << 16);

  // And the next login without a port goes where that one went: plain HTTP
  // on the HTTPS port would not be understood.
  before = Requests();
  ASSERT_TRUE(Login(0, TRUE, User(u"alice", u"Alice Liddell", u"Sales"), u"wonder")) << GetLastError();
  ASSERT_EQ(Requests(), before + 1);
}

}  // namespace
}  // namespace pellamy::testing
