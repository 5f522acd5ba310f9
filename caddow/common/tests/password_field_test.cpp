#include "driver_common/password_field.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "driver_common/driver_config.h"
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
      {std::u16string(32, u'Z'), true},                   // the longest device password
      {u"パスワード", true},                                 // 15 UTF-8 bytes
      {std::u16string(40, u'Z'), false},                  // longer than the field can hold sealed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.password));
    WCHAR field[kPasswordFieldUnits];
    std::fill(std::begin(field), std::end(field), u'#');
    EXPECT_EQ(SealPasswordField(u"alice", c.password, field), c.fits ? TRUE : FALSE);
    std::u16string_view sealed(field, std::char_traits<char16_t>::length(field));
    EXPECT_LT(sealed.size(), kPasswordFieldUnits) << "always terminated";
    if (!c.fits) {
      EXPECT_TRUE(sealed.empty()) << "a seal that does not fit leaves the field empty";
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
  EXPECT_FALSE(SealPasswordField(u"alice", u"", field));
  field[0] = u'x';  // a clear text planted in the field is not a seal
  EXPECT_EQ(OpenPasswordField(u"alice", field), std::nullopt);
}

TEST_F(PasswordFieldTest, WithoutTheCodecNothingIsSealed) {
  std::filesystem::remove(folder_.path() / "Fennor.so");
  WCHAR field[kPasswordFieldUnits];
  std::fill(std::begin(field), std::end(field), u'#');
  EXPECT_FALSE(SealPasswordField(u"alice", u"secret", field));
  EXPECT_EQ(field[0], u'\0');
}

}  // namespace
}  // namespace driver_common
