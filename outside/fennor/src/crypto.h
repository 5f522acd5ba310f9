// The OpenSSL primitives the ciphers and the digest are built from, on byte
// strings. Each returns nullopt (or false) when OpenSSL fails.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fennor {

inline constexpr std::size_t kKeyBytes = 32;
inline constexpr std::size_t kGcmNonceBytes = 12;
inline constexpr std::size_t kGcmTagBytes = 16;
inline constexpr std::size_t kCtrIvBytes = 16;

std::optional<std::string> Sha256(std::string_view data);
std::optional<std::string> HmacSha256(std::string_view key, std::string_view data);
std::optional<std::string> HkdfSha256(std::string_view secret, std::string_view salt, std::string_view info,
                                      std::size_t length);
// PBKDF2 (RFC 8018) with HMAC-SHA-256, `length` bytes.
std::optional<std::string> Pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations,
                                        std::size_t length);
std::optional<std::string> RandomBytes(std::size_t length);

// Ciphertext followed by the tag.
std::optional<std::string> AesGcmSeal(std::string_view key, std::string_view nonce, std::string_view aad,
                                      std::string_view plaintext);
// nullopt when the tag does not match (wrong key, changed text) as well.
std::optional<std::string> AesGcmOpen(std::string_view key, std::string_view nonce, std::string_view aad,
                                      std::string_view sealed);

// AES-256-CTR: the same call encrypts and decrypts.
std::optional<std::string> AesCtr(std::string_view key, std::string_view iv, std::string_view data);

// Equality that takes the same time wherever the strings differ.
bool SameBytes(std::string_view a, std::string_view b);

std::string LowerHex(std::string_view bytes);

}  // namespace fennor
