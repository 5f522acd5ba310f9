#include "driver_common/password_field.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "driver_common/driver_config.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace driver_common {
namespace {

class PasswordFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(REAL_FENNOR, folder_.path() / "Fennor.so");
    testing::SetModuleDirForTesting(platform::FromPath(folder_.path()));
  }
  void TearDown() override { testing::SetModuleDirForTesting(u""); }
  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder folder_;
};

TEST_F(PasswordFieldTest, AFieldHoldsTheSealNeverTheText) {
  struct Case {
    std::u16string password;
    bool fits;
  };
  const Case cases[] = {
      {u"a", true},
      {std::u16string(32, u'Z'), true},
      {u"パスワード", true},                                 // 15 UTF-8 bytes
      {std::u16string(35, u'Z'), true},                   // the longest ASCII password
      {std::u16string(12, u'カ'), true},                  // the longest kana password: 36 UTF-8 bytes
      {std::u16string(12, u'ｶ'), true},                   // half-width kana take three bytes too
      {std::u16string(18, u'Z') + std::u16string(6, u'ﾍ'), true},  // 36 bytes, mixed
      {std::u16string(36, u'Z'), false},                  // its seal fits, but not the clear text's fields
      {std::u16string(13, u'カ'), false},                 // 39 bytes: the seal needs 37 units
      {std::u16string(19, u'Z') + std::u16string(6, u'ﾍ'), false},  // 37 bytes
      {std::u16string(40, u'Z'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.password));
    WCHAR field[kPasswordFieldUnits];
    std::fill(std::begin(field), std::end(field), u'#');
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(SealPasswordField(u"alice", c.password, field), c.fits ? TRUE : FALSE);
    std::u16string_view sealed(field, std::char_traits<char16_t>::length(field));
    EXPECT_LT(sealed.size(), kPasswordFieldUnits) << "always terminated";
    if (!c.fits) {
      EXPECT_TRUE(sealed.empty()) << "a password that cannot be kept leaves the field empty";
      EXPECT_EQ(GetLastError(), kErrorPasswordTooLong);
      continue;
    }
    EXPECT_EQ(sealed.find(c.password), std::u16string_view::npos);
    EXPECT_EQ(OpenPasswordField(u"alice", field), std::optional<std::u16string>(c.password));
    EXPECT_EQ(OpenPasswordField(u"bob", field), std::nullopt);
  }
}

TEST_F(PasswordFieldTest, AnEmptyFieldIsNoPassword) {
  WCHAR field[kPasswordFieldUnits] = {};
  EXPECT_EQ(OpenPasswordField(u"alice", field), std::optional<std::u16string>(u""));
  field[0] = u'#';
  EXPECT_TRUE(SealPasswordField(u"alice", u"", field)) << "no password is kept as an empty field";
  EXPECT_EQ(field[0], u'\0');
  field[0] = u'x';  // a clear text planted in the field is not a seal
  EXPECT_EQ(OpenPasswordField(u"alice", field), std::nullopt);
}

TEST_F(PasswordFieldTest, WithoutTheCodecNothingIsSealed) {
  std::filesystem::remove(folder_.path() / "Fennor.so");
  WCHAR field[kPasswordFieldUnits];
  std::fill(std::begin(field), std::end(field), u'#');
  EXPECT_FALSE(SealPasswordField(u"alice", u"secret", field));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(field[0], u'\0');
}

}  // namespace
}  // namespace driver_common
