// The cryptographic providers the layer knows, and the rule by which each
// derives an RC4 key from a hash value.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/types.h"

namespace platform::internal::crypto {

struct ProviderInfo {
  std::u16string_view name;
  DWORD type;
  // RC4 key lengths in bits: default, range, step.
  DWORD rc4_default_bits;
  DWORD rc4_min_bits;
  DWORD rc4_max_bits;
  DWORD rc4_step_bits;
};

// The provider of that name (A-Z case ignored, as Windows' provider names are
// registry key names), or null.
const ProviderInfo* FindProviderInfo(std::u16string_view name);

// The provider a null name stands for: the base provider.
const ProviderInfo& DefaultProviderInfo();

// The bytes that key the RC4 cipher for a key derived by `provider` from
// `hash_value` with CryptDeriveKey's `flags`, or, in `error`, why not
// (NTE_BAD_FLAGS for a length the provider does not allow or an unknown flag).
struct DerivedKey {
  DWORD error = ERROR_SUCCESS;
  DWORD bits = 0;
  std::vector<std::uint8_t> bytes;
};
DerivedKey DeriveRc4Key(const ProviderInfo& provider, std::span<const std::uint8_t> hash_value, DWORD flags);

}  // namespace platform::internal::crypto
