// PBKDF2-HMAC-SHA-256 gives OpenSSL's PKCS5_PBKDF2_HMAC bytes for keys and
// salts on both sides of the hash's block and padding edges, one and many
// iterations, and derived keys of part of a block, one block and several.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "crypto.h"

namespace fennor::testing {
namespace {

// A reproducible byte string of `size` bytes, zeros and high bytes among them.
std::string Bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 151 + seed * 31 + (i >> 3)) & 0xff);
  return bytes;
}

std::string OpensslPbkdf2(std::string_view password, std::string_view salt, int iterations, std::size_t length) {
  static const unsigned char kNothing = 0;
  std::string key(length, '\0');
  const auto* salt_bytes = salt.empty() ? &kNothing : reinterpret_cast<const unsigned char*>(salt.data());
  const char* password_bytes = password.empty() ? reinterpret_cast<const char*>(&kNothing) : password.data();
  const int made = PKCS5_PBKDF2_HMAC(password_bytes, static_cast<int>(password.size()), salt_bytes,
                                     static_cast<int>(salt.size()), iterations, EVP_sha256(),
                                     static_cast<int>(length), reinterpret_cast<unsigned char*>(key.data()));
  EXPECT_EQ(made, 1);
  return key;
}

struct Pbkdf2Case {
  std::size_t password_bytes;
  std::size_t salt_bytes;
  int iterations;
  std::size_t length;
};

TEST(FennorPbkdf2, AgreesWithOpenssl) {
  // 64 is the block: a longer key is hashed first. The salt and the block
  // index end the first message's second block: 55 bytes of message and
  // more need another block for the padding.
  static constexpr Pbkdf2Case kCases[] = {
      {0, 0, 1, 32},     {1, 4, 2, 32},     {8, 4, 600, 32},  {63, 51, 3, 32},  {64, 52, 5, 32},
      {65, 55, 2, 32},   {100, 60, 7, 32},  {200, 64, 2, 32}, {16, 120, 9, 32}, {16, 200, 2, 32},
      {6, 5, 1000, 1},   {6, 5, 1000, 31},  {6, 5, 17, 33},   {6, 5, 17, 64},   {6, 5, 3, 100},
      {40, 12, 4096, 32},
  };
  for (const Pbkdf2Case& test : kCases) {
    SCOPED_TRACE("password " + std::to_string(test.password_bytes) + " salt " + std::to_string(test.salt_bytes) +
                 " iterations " + std::to_string(test.iterations) + " length " + std::to_string(test.length));
    const std::string password = Bytes(test.password_bytes, 1);
    const std::string salt = Bytes(test.salt_bytes, 2);
    const auto derived = Pbkdf2Sha256(password, salt, test.iterations, test.length);
    ASSERT_TRUE(derived.has_value());
    EXPECT_EQ(*derived, OpensslPbkdf2(password, salt, test.iterations, test.length));
  }
}

TEST(FennorPbkdf2, GivesTheKnownVector) {
  // RFC 7914, 11: PBKDF2-HMAC-SHA256 ("passwd", "salt", 1, 64).
  static constexpr unsigned char kExpected[64] = {
      0x55, 0xac, 0x04, 0x6e, 0x56, 0xe3, 0x08, 0x9f, 0xec, 0x16, 0x91, 0xc2, 0x25, 0x44, 0xb6, 0x05,
      0xf9, 0x41, 0x85, 0x21, 0x6d, 0xde, 0x04, 0x65, 0xe6, 0x8b, 0x9d, 0x57, 0xc2, 0x0d, 0xac, 0xbc,
      0x49, 0xca, 0x9c, 0xcc, 0xf1, 0x79, 0xb6, 0x45, 0x99, 0x16, 0x64, 0xb3, 0x9d, 0x77, 0xef, 0x31,
      0x7c, 0x71, 0xb8, 0x45, 0xb1, 0xe3, 0x0b, 0xd5, 0x09, 0x11, 0x20, 0x41, 0xd3, 0xa1, 0x97, 0x83};
  const auto derived = Pbkdf2Sha256("passwd", "salt", 1, 64);
  ASSERT_TRUE(derived.has_value());
  EXPECT_EQ(*derived, std::string(reinterpret_cast<const char*>(kExpected), sizeof kExpected));
}

TEST(FennorPbkdf2, RefusesNoIterations) {
  EXPECT_FALSE(Pbkdf2Sha256("p", "s", 0, 32).has_value());
  EXPECT_FALSE(Pbkdf2Sha256("p", "s", -1, 32).has_value());
  const auto empty = Pbkdf2Sha256("p", "s", 1, 0);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace fennor::testing
