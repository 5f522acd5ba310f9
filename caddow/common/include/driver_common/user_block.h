// The user block of the settings records: the user as the authentication
// library hands it out, and the user's password field. The password field
// holds the codec's encrypted text, never the clear password: these helpers
// only copy and bound it.
#pragma once

#include <string_view>

#include "caddow/settings_records.h"

namespace driver_common {

// ClearUserInfo empties the 336 user bytes and the 72 password bytes and
// turns secure print off; the remote-session flag stays.
void ClearUserInfo(DRVUSERINFO& block);

// SetUserInfo puts `user` and the encrypted `password` text into the block,
// each text cut to its field with a terminator (the fields of `user` are read
// no further than their own size, terminated or not).
void SetUserInfo(DRVUSERINFO& block, const USERINFOW& user, std::u16string_view password);

// True when the block's user and password texts equal `user` and `password`.
bool SameUserInfo(const DRVUSERINFO& block, const USERINFOW& user, std::u16string_view password);

}  // namespace driver_common
