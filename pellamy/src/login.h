// SetAuthenticationUserInfo: a user's password checked at the device behind
// the printer, then the user kept in the printer's user store.
#pragma once

#include <string_view>

#include "pellamy/pellamy.h"

namespace pellamy {

// Nothing is written unless the device accepts the password; the last error
// is then the device client's (AUTHERR_DEVICE_REFUSED, AUTHERR_COMMUNICATION).
BOOL SetAuthenticationUserInfo(std::u16string_view printer_name, WORD port, BOOL ssl, const USERINFOW& user,
                               std::u16string_view password);

}  // namespace pellamy
