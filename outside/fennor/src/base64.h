// RFC 4648 Base64, standard alphabet, padded: the encoder behind
// QelBase64Encode and the armour of the date cipher's output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fennor {

std::string Base64Encode(std::string_view bytes);

// Strict: only the standard alphabet, a length that is a multiple of four,
// padding only at the end and with zero bits under it. nullopt otherwise.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace fennor
