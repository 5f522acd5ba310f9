#include "driver_common/user_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace driver_common {
namespace {

USERINFOW MakeUser(std::u16string_view display, std::u16string_view name, std::u16string_view group) {
  USERINFOW user{};
  std::copy(display.begin(), display.end(), user.DisplayName);
  std::copy(name.begin(), name.end(), user.UserName);
  std::copy(group.begin(), group.end(), user.UserGroup);
  return user;
}

TEST(UserBlock, ClearEmptiesUserAndPasswordAndSecurePrintOnly) {
  DRVUSERINFO block;
  std::memset(&block, 0x41, sizeof block);
  block.SecurePrint = 1;
  block.RemoteSession = 1;
  ClearUserInfo(block);
  const auto* bytes = reinterpret_cast<const BYTE*>(&block);
  for (std::size_t i = 0; i < 408; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(block.SecurePrint, 0);
  EXPECT_EQ(block.RemoteSession, 1);
}

TEST(UserBlock, SetBoundsEveryTextByItsField) {
  struct SetCase {
    std::size_t name_length;
    std::size_t password_length;
    std::size_t name_kept;
    std::size_t password_kept;
  };
  static constexpr SetCase kCases[] = {
      {5, 8, 5, 8},
      {67, 35, 67, 35},  // the whole field but its terminator
      {68, 36, 67, 35},  // an unterminated user name and a long password are cut
      {0, 200, 0, 35},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.name_length << " / " << c.password_length);
    USERINFOW user{};
    for (std::size_t i = 0; i < c.name_length; ++i) user.UserName[i] = u'n';
    const std::u16string password(c.password_length, u'p');
    DRVUSERINFO block;
    std::memset(&block, 0x41, sizeof block);
    SetUserInfo(block, user, password);
    EXPECT_EQ(std::u16string(block.User.UserName), std::u16string(c.name_kept, u'n'));
    EXPECT_EQ(std::u16string(block.Password), std::u16string(c.password_kept, u'p'));
    EXPECT_EQ(block.Password[35], u'\0');
  }
}

TEST(UserBlock, SameComparesUserNameAndPassword) {
  DRVUSERINFO block{};
  SetUserInfo(block, MakeUser(u"Shown", u"alice", u"staff"), u"FN1:abc");
  EXPECT_TRUE(SameUserInfo(block, MakeUser(u"Other", u"alice", u"other"), u"FN1:abc"));
  EXPECT_FALSE(SameUserInfo(block, MakeUser(u"Shown", u"bob", u"staff"), u"FN1:abc"));
  EXPECT_FALSE(SameUserInfo(block, MakeUser(u"Shown", u"alice", u"staff"), u"FN1:abd"));
}

}  // namespace
}  // namespace driver_common
