// PBKDF2 (RFC 8018, 5.2) with HMAC-SHA-256 (RFC 2104), on OpenSSL's SHA-256
// block function.
//
// The job digest runs 600000 iterations, each two HMAC hashes of one block.
// OpenSSL's own PKCS5_PBKDF2_HMAC copies three provider contexts per
// iteration (an allocation, a copy and a cleanse each), which costs as much
// as the hashing itself. Here the HMAC key's inner and outer states are
// hashed once; every later iteration is two calls of the block function on
// a block padded once. The bytes are PBKDF2's: the tests hold them against
// PKCS5_PBKDF2_HMAC.
//
// NB: OpenSSL 3 marks the SHA256_* calls deprecated in favour of EVP, whose
// contexts are what makes the iteration slow; they stay supported.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

#include "crypto.h"

namespace fennor {
namespace {

constexpr std::size_t kBlockBytes = SHA256_CBLOCK;      // 64
constexpr std::size_t kHashBytes = SHA256_DIGEST_LENGTH;  // 32
static_assert(kBlockBytes == 64 && kHashBytes == 32);

using Hash = std::array<unsigned char, kHashBytes>;

// The hash value of a state that has taken whole blocks: its eight words,
// big-endian (FIPS 180-4, 6.2.2, step 4).
void StateBytes(const SHA256_CTX& state, unsigned char* out) {
  for (std::size_t i = 0; i < 8; ++i) {
    const std::uint32_t word = state.h[i];
    out[4 * i] = static_cast<unsigned char>(word >> 24);
    out[4 * i + 1] = static_cast<unsigned char>(word >> 16);
    out[4 * i + 2] = static_cast<unsigned char>(word >> 8);
    out[4 * i + 3] = static_cast<unsigned char>(word);
  }
}

// HMAC-SHA-256 keyed once: the states after the key's inner and outer pads.
class KeyedHmac {
 public:
  explicit KeyedHmac(std::string_view key) {
    std::array<unsigned char, kBlockBytes> block{};
    // A key longer than a block is its hash (RFC 2104, 2).
    if (key.size() > kBlockBytes) {
      SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), block.data());
    } else {
      std::copy(key.begin(), key.end(), block.begin());
    }
    for (auto& byte : block) byte ^= 0x36;
    SHA256_Init(&inner_);
    SHA256_Update(&inner_, block.data(), block.size());
    for (auto& byte : block) byte ^= 0x36 ^ 0x5c;
    SHA256_Init(&outer_);
    SHA256_Update(&outer_, block.data(), block.size());
    OPENSSL_cleanse(block.data(), block.size());
    // The one message every iteration hashes after a pad: a 32-byte hash,
    // then the padding of a 96-byte message (FIPS 180-4, 5.1.1).
    message_[kHashBytes] = 0x80;
    constexpr std::uint64_t kMessageBits = (kBlockBytes + kHashBytes) * 8;
    message_[kBlockBytes - 2] = static_cast<unsigned char>(kMessageBits >> 8);
    message_[kBlockBytes - 1] = static_cast<unsigned char>(kMessageBits & 0xff);
  }
  ~KeyedHmac() {
    OPENSSL_cleanse(&inner_, sizeof inner_);
    OPENSSL_cleanse(&outer_, sizeof outer_);
    OPENSSL_cleanse(&work_, sizeof work_);
    OPENSSL_cleanse(message_.data(), message_.size());
  }
  KeyedHmac(const KeyedHmac&) = delete;
  KeyedHmac& operator=(const KeyedHmac&) = delete;

  // HMAC of any message given in two parts (the salt and the block index).
  void Mac(std::string_view first, std::string_view second, Hash& out) {
    SHA256_CTX state = inner_;
    SHA256_Update(&state, first.data(), first.size());
    SHA256_Update(&state, second.data(), second.size());
    SHA256_Final(out.data(), &state);
    state = outer_;
    SHA256_Update(&state, out.data(), out.size());
    SHA256_Final(out.data(), &state);
    OPENSSL_cleanse(&state, sizeof state);
  }

  // HMAC of a previous HMAC, in place: one block each for inner and outer.
  void MacOfHash(Hash& value) {
    std::memcpy(message_.data(), value.data(), kHashBytes);
    work_ = inner_;
    SHA256_Transform(&work_, message_.data());
    StateBytes(work_, message_.data());
    work_ = outer_;
    SHA256_Transform(&work_, message_.data());
    StateBytes(work_, value.data());
  }

 private:
  SHA256_CTX inner_;
  SHA256_CTX outer_;
  SHA256_CTX work_;
  std::array<unsigned char, kBlockBytes> message_{};
};

}  // namespace

std::optional<std::string> Pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations,
                                        std::size_t length) {
  if (iterations < 1 || length > static_cast<std::size_t>(INT_MAX) || password.size() > INT_MAX ||
      salt.size() > INT_MAX) {
    return std::nullopt;
  }
  KeyedHmac hmac(password);
  std::string key(length, '\0');
  Hash u{};
  Hash t{};
  // T_i = U_1 ^ U_2 ^ ... ^ U_c, U_1 = PRF(P, S || INT(i)), U_j = PRF(P, U_j-1).
  for (std::size_t done = 0, index = 1; done < length; ++index) {
    const char big_endian_index[4] = {static_cast<char>(index >> 24), static_cast<char>(index >> 16),
                                      static_cast<char>(index >> 8), static_cast<char>(index)};
    hmac.Mac(salt, std::string_view(big_endian_index, 4), u);
    t = u;
    for (int round = 1; round < iterations; ++round) {
      hmac.MacOfHash(u);
      for (std::size_t i = 0; i < kHashBytes; ++i) t[i] ^= u[i];
    }
    const std::size_t take = std::min(kHashBytes, length - done);
    std::memcpy(key.data() + done, t.data(), take);
    done += take;
  }
  OPENSSL_cleanse(u.data(), u.size());
  OPENSSL_cleanse(t.data(), t.size());
  return key;
}

}  // namespace fennor
