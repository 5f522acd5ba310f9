#include "devmode_user.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "driver_common/auth_bridges.h"
#include "driver_common/default_settings.h"
#include "driver_common/devmode_private.h"
#include "driver_common/password_field.h"
#include "driver_common/printer_data.h"
#include "driver_common/user_block.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"

namespace caddow {
namespace {

std::u16string_view FieldText(const WCHAR* field, std::size_t units) {
  std::u16string_view text(field, units);
  return text.substr(0, std::min(text.find(u'\0'), text.size()));
}

}  // namespace

BOOL RefreshDevModeUser(LPCWSTR printer_name, DRVDEVMODE& devmode) {
  DRVUSERINFO& block = devmode.Blocks.UserInfo;
  if (!driver_common::IsAuthSupportedPrinter(printer_name)) {
    if (block.User.UserName[0] == u'\0') return FALSE;
    driver_common::ClearUserInfo(block);
    return TRUE;
  }
  USERINFOW registered{};
  WCHAR registered_password[65] = {};
  if (!driver_common::LookupRegistUser(printer_name, &registered, registered_password)) {
    driver_common::GetAuthUserInfo(printer_name, &block);
    return FALSE;
  }
  std::u16string_view user_name = FieldText(block.User.UserName, std::size(block.User.UserName));
  std::u16string_view new_name = FieldText(registered.UserName, std::size(registered.UserName));
  std::u16string_view new_password = FieldText(registered_password, 64);
  // The block keeps its password sealed; it is opened only to compare.
  auto current = driver_common::OpenPasswordField(user_name, block.Password);
  bool same = user_name == new_name && current && *current == new_password;
  if (current) driver_common::WipeText(*current);
  if (same) {
    driver_common::WipeText(registered_password);
    return FALSE;
  }
  // The registered user replaces the block's only with their password
  // sealed: one that cannot be kept leaves the block as it was.
  WCHAR sealed[driver_common::kPasswordFieldUnits];
  BOOL kept = driver_common::SealPasswordField(new_name, new_password, sealed);
  driver_common::WipeText(registered_password);
  if (!kept) return FALSE;
  block.User = registered;
  std::copy(std::begin(sealed), std::end(sealed), std::begin(block.Password));
  return TRUE;
}

void SyncSettingsWithPrinter(DRVSETTINGS& settings, LPCWSTR printer_name, HANDLE printer, int direction) {
  DRVSETTINGS* stored = driver_common::GetPrinterSettings(printer_name, printer);
  DRVSETTINGS defaults;
  if (stored == nullptr) driver_common::SetDefaultSettings(defaults);
  const DRVSETTINGS& queue = stored != nullptr ? *stored : defaults;
  if (direction == 1) {
    driver_common::CopyGroup(settings.Blocks, queue.Blocks, kDeviceOptionGroup);
    driver_common::CopyGroup(settings.Blocks, queue.Blocks, kHttpPortGroup);
  } else {
    DRVSETTINGS kept = settings;
    settings = queue;
    driver_common::CopyGroup(settings.Blocks, kept.Blocks, kDeviceOptionGroup);
    driver_common::CopyGroup(settings.Blocks, kept.Blocks, kHttpPortGroup);
  }
  if (stored != nullptr) GlobalFree(stored);
}

}  // namespace caddow
