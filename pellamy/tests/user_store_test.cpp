// The per-printer user store read back through the exports: the user in
// both character sets, the password's buffer rules, the deletion of the
// values, the flags and the recent transfer, and a queue without its GUID.
#include <cstring>
#include <string>

#include "pellamy_fixture.h"
#include "stored_login.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/registry.h"

namespace pellamy::testing {
namespace {

constexpr char16_t kGuid[] = u"{6B29FC40-CA47-1067-B31D-00DD010662DA}";
constexpr char16_t kKey[] = u"Software\\Norvane\\Printers\\{6B29FC40-CA47-1067-B31D-00DD010662DA}";

class UserStoreTest : public PellamyTest {
 protected:
  void SetUp() override {
    AddTcpPort(u"Device", u"127.0.0.1");
    AddQueue(u"Fax", u"Device", kGuid);
  }
  void WriteField(const char16_t* name, std::u16string_view text, std::size_t field_units) {
    WriteUserField(kKey, name, text, field_units);
  }
  void StorePassword(std::u16string_view password, std::u16string_view user_name) {
    pellamy::testing::StorePassword(DriverFolder() / "Fennor.so", kKey, password, user_name);
  }
  void StoreUser() { pellamy::testing::StoreUser(DriverFolder() / "Fennor.so", kKey); }
};

TEST_F(UserStoreTest, TheStoredUserReadsBackInBothCharacterSets) {
  LoadPellamy();
  StoreUser();
  USERINFOW wide{};
  ASSERT_TRUE(Export<PFN_GetAuthenticationUserInfoW>("GetAuthenticationUserInfoW")(u"Fax", &wide));
  EXPECT_EQ(std::u16string(wide.UserName), u"alice");
  EXPECT_EQ(std::u16string(wide.DisplayName), u"Alice Liddell");
  EXPECT_EQ(std::u16string(wide.UserGroup), u"Sales");
  USERINFOA ansi{};
  ASSERT_TRUE(Export<PFN_GetAuthenticationUserInfoA>("GetAuthenticationUserInfoA")("Fax", &ansi));
  EXPECT_STREQ(ansi.DisplayName, "Alice Liddell");
  DWORD flags = 0;
  EXPECT_TRUE(Export<PFN_GetAuthenticationUserOptionFlagsW>("GetAuthenticationUserOptionFlagsW")(u"Fax", &flags));
  EXPECT_EQ(flags, 1u);
  DWORD recent = 0;
  EXPECT_TRUE(Export<PFN_GetRecentTransferSettingA>("GetRecentTransferSettingA")("Fax", &recent));
  EXPECT_EQ(recent, (443u << 16) | 1u);
  EXPECT_FALSE(Export<PFN_GetRecentTransferSettingA>("GetRecentTransferSettingA")("", &recent));
}

TEST_F(UserStoreTest, AnAnsiFieldIsCutAfterAWholeCharacterAndNeverPastItsEnd) {
  LoadPellamy();
  StoreUser();
  WriteField(u"DisplayName", std::u16string(67, u'\u3042'), 68);  // 134 bytes in code page 932
  USERINFOA ansi{};
  std::memset(&ansi, 0x7E, sizeof(ansi));
  ASSERT_TRUE(Export<PFN_GetAuthenticationUserInfoA>("GetAuthenticationUserInfoA")("Fax", &ansi));
  EXPECT_EQ(std::strlen(ansi.DisplayName), 70u) << "35 double-byte characters; a 36th would split at byte 71";
  EXPECT_STREQ(ansi.UserName, "alice") << "the next field is its own";
}

struct PasswordCase {
  bool ansi;
  bool with_buffer;
  DWORD size;
  BOOL result;
  DWORD needed;
  DWORD last_error;
};
// "s3cret": 6 characters, 12 bytes wide.
constexpr PasswordCase kPasswordCases[] = {
    {false, false, 0, FALSE, 12, ERROR_INSUFFICIENT_BUFFER},
    {false, true, 11, FALSE, 12, ERROR_INSUFFICIENT_BUFFER},
    {false, true, 12, TRUE, 12, ERROR_SUCCESS},
    {false, false, 12, FALSE, 0, AUTHERR_PARAMETER},
    {true, true, 6, FALSE, 6, ERROR_INSUFFICIENT_BUFFER},
    {true, true, 7, TRUE, 6, ERROR_SUCCESS},
};

TEST_F(UserStoreTest, APasswordAnsweredTrueIsAlwaysTheWholePasswordCopied) {
  LoadPellamy();
  StoreUser();
  for (const PasswordCase& c : kPasswordCases) {
    SCOPED_TRACE(std::string(c.ansi ? "A" : "W") + " size " + std::to_string(c.size));
    BYTE buffer[64];
    std::memset(buffer, 0, sizeof(buffer));
    buffer[c.size] = 0x7E;
    DWORD needed = 0;
    SetLastError(ERROR_SUCCESS);
    BYTE* given = c.with_buffer ? buffer : nullptr;
    const BOOL result =
        c.ansi ? Export<PFN_GetUserPasswordA>("GetUserPasswordA")("Fax", "alice", reinterpret_cast<LPSTR>(given),
                                                                  c.size, &needed)
               : Export<PFN_GetUserPasswordW>("GetUserPasswordW")(u"Fax", u"alice", reinterpret_cast<LPWSTR>(given),
                                                                  c.size, &needed);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(needed, c.needed);
    if (!result) {
      EXPECT_EQ(GetLastError(), c.last_error);
    }
    if (result) {
      if (c.ansi) {
        EXPECT_STREQ(reinterpret_cast<char*>(buffer), "s3cret");
      } else {
        // No terminator is written: callers pass a zero-filled buffer.
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buffer), 6), u"s3cret");
      }
    } else if (c.with_buffer) {
      EXPECT_EQ(buffer[0], 0) << "nothing is copied";
    }
    EXPECT_EQ(buffer[c.size], 0x7E) << "nothing past the size";
  }
}

TEST_F(UserStoreTest, APasswordIsGivenOnlyForItsOwnUserAndWithTheCodec) {
  LoadPellamy();
  StoreUser();
  WCHAR buffer[36] = {};
  DWORD needed = 0;
  auto get_password = Export<PFN_GetUserPasswordW>("GetUserPasswordW");
  EXPECT_FALSE(get_password(u"Fax", u"bob", buffer, sizeof(buffer), &needed));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER) << "the other key does not decrypt";
  WriteField(u"Password", u"", 1);
  EXPECT_FALSE(get_password(u"Fax", u"alice", buffer, sizeof(buffer), &needed)) << "an empty value";
  StorePassword(u"s3cret", u"alice");
  UnloadPellamy();
  std::filesystem::remove(DriverFolder() / "Fennor.so");
  LoadPellamy(kNothing);
  get_password = Export<PFN_GetUserPasswordW>("GetUserPasswordW");
  EXPECT_FALSE(get_password(u"Fax", u"alice", buffer, sizeof(buffer), &needed)) << "no codec beside the library";
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(UserStoreTest, DeletionEmptiesTheKeyAndKeepsIt) {
  LoadPellamy(kCodec | kLog);
  StoreUser();
  auto forget = Export<PFN_DeleteAuthenticationUserInfoW>("DeleteAuthenticationUserInfoW");
  forget(u"Fax");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS) << "the key stays";
  DWORD values = 99;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  EXPECT_EQ(values, 0u);
  std::filesystem::resize_file(LogPath(), 0);
  forget(u"Fax");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  const std::string log = LogText();
  for (const char* shown : {"USERNAME", "DISPLAYNAME", "USERGROUP", "PASSWORD", "Recent Transfer", "OptionFlag"}) {
    EXPECT_NE(log.find(std::string("RegKey = [") + shown + "] ErrorCode = [2]\r\n"), std::string::npos) << shown;
  }
}

TEST_F(UserStoreTest, AQueueWithoutItsGuidAnswersTheSpoolersError) {
  AddQueue(u"Bare", u"Device");
  LoadPellamy();
  USERINFOW user{};
  EXPECT_FALSE(Export<PFN_GetAuthenticationUserInfoW>("GetAuthenticationUserInfoW")(u"Bare", &user));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  DWORD flags = 0;
  EXPECT_FALSE(Export<PFN_GetAuthenticationUserOptionFlagsW>("GetAuthenticationUserOptionFlagsW")(u"Bare", &flags));
  EXPECT_EQ(GetLastError(), AUTHERR_PARAMETER);
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Norvane\\Printers", 0, KEY_READ, &key), ERROR_SUCCESS)
      << "nothing is written";
}

}  // namespace
}  // namespace pellamy::testing
