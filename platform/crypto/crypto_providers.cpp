// The base and enhanced RSA providers: their names, RC4 key lengths, and
// CryptDeriveKey's rule for RC4 keys.
#include "crypto_providers.h"

#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/wide_string.h"
#include "platform/crypto.h"

namespace platform::internal::crypto {
namespace {

// The base provider's RC4 keys are the 40 bits of the export rules (56 at
// most); the enhanced provider goes to 128.
constexpr ProviderInfo kProviders[] = {
    {MS_DEF_PROV_W, PROV_RSA_FULL, 40, 40, 56, 8},
    {MS_ENHANCED_PROV_W, PROV_RSA_FULL, 128, 40, 128, 8},
};

// CryptDeriveKey's flags for a session key, after the length is taken out.
constexpr DWORD kDeriveFlags = CRYPT_EXPORTABLE | CRYPT_NO_SALT;

// A 40-bit key gets eleven zero bytes of salt unless CRYPT_NO_SALT is given:
// CryptoAPI keys RC4 with key ++ salt, 16 bytes in all.
constexpr DWORD kSaltedKeyBits = 40;
constexpr std::size_t kDefaultSaltBytes = 11;

}  // namespace

const ProviderInfo* FindProviderInfo(std::u16string_view name) {
  for (const ProviderInfo& provider : kProviders) {
    if (CompareIgnoreAsciiCase(provider.name, name) == 0) return &provider;
  }
  return nullptr;
}

const ProviderInfo& DefaultProviderInfo() { return kProviders[0]; }

DerivedKey DeriveRc4Key(const ProviderInfo& provider, std::span<const std::uint8_t> hash_value, DWORD flags) {
  DerivedKey key;
  DWORD bits = HIWORD(flags);
  DWORD options = LOWORD(flags);
  if (bits == 0) bits = provider.rc4_default_bits;
  if ((options & ~kDeriveFlags) != 0 || bits < provider.rc4_min_bits || bits > provider.rc4_max_bits ||
      bits % provider.rc4_step_bits != 0) {
    key.error = NTE_BAD_FLAGS;
    return key;
  }
  // Every length allowed above fits in an MD5 or SHA-1 value, so the key is a
  // prefix of the hash; CryptoAPI's longer derivation (for keys longer than
  // the hash) never applies.
  std::size_t key_bytes = bits / 8;
  if (hash_value.size() < key_bytes) {
    key.error = NTE_BAD_FLAGS;
    return key;
  }
  key.bits = bits;
  key.bytes.assign(hash_value.begin(), hash_value.begin() + static_cast<std::ptrdiff_t>(key_bytes));
  if (bits == kSaltedKeyBits && !(options & CRYPT_NO_SALT)) key.bytes.resize(key_bytes + kDefaultSaltBytes, 0);
  return key;
}

}  // namespace platform::internal::crypto
