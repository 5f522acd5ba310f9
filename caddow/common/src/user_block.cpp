#include "driver_common/user_block.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/base/wide_string.h"

namespace driver_common {
namespace {

// A fixed text field up to its terminator, or whole when it has none.
template <std::size_t N>
std::u16string_view FieldText(const WCHAR (&field)[N]) {
  return {field, static_cast<std::size_t>(std::find(field, field + N, u'\0') - field)};
}

template <std::size_t N>
void SetField(WCHAR (&field)[N], std::u16string_view text) {
  std::memset(field, 0, sizeof field);
  platform::CopyTruncated(std::span<WCHAR>(field), text);
}

}  // namespace

void ClearUserInfo(DRVUSERINFO& block) {
  std::memset(&block.User, 0, sizeof block.User);
  std::memset(block.Password, 0, sizeof block.Password);
  block.SecurePrint = 0;
}

void SetUserInfo(DRVUSERINFO& block, const USERINFOW& user, std::u16string_view password) {
  SetField(block.User.DisplayName, FieldText(user.DisplayName));
  SetField(block.User.UserName, FieldText(user.UserName));
  SetField(block.User.UserGroup, FieldText(user.UserGroup));
  SetField(block.Password, password);
}

bool SameUserInfo(const DRVUSERINFO& block, const USERINFOW& user, std::u16string_view password) {
  return FieldText(block.User.UserName) == FieldText(user.UserName) && FieldText(block.Password) == password;
}

}  // namespace driver_common
