// The machine secret behind the string cipher: 32 random bytes in
// <machine root>/fennor/secret, made on first use.
#pragma once

#include <optional>
#include <string>

namespace fennor {

inline constexpr std::size_t kMachineSecretBytes = 32;

// The secret, made when missing; nullopt when the folder or the file cannot be
// made, or the file found is not one this codec would have written.
std::optional<std::string> LoadMachineSecret();

}  // namespace fennor
