// DecryptDevicePassword: the PASSWORD of a request, opened with the password
// codec's date-keyed cipher, the same code the client encrypted it with
// (Fennor's QelPasswordDecryptWithDateA).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devsim {

// nullopt when the text was not made by the codec under `date_key`.
std::optional<std::string> DecryptDevicePassword(std::string_view text, std::string_view date_key);

}  // namespace devsim
