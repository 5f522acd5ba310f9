// The job digest: PBKDF2-HMAC-SHA-256 over 600000 iterations, salted with
// the key, lowercase hex, 63 characters. The expected values are the openssl
// program's (openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt iter:600000 PBKDF2).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "codec_call.h"
#include "temp_machine_root.h"

namespace fennor::testing {
namespace {

struct DigestCase {
  std::string_view password;
  std::string_view key;
  std::string_view full_hex;  // the whole derived key; the digest is its first 63 characters
};

TEST(FennorDigest, IsTheSlowSaltedDerivationCutTo63Characters) {
  platform::testing::TempMachineRoot root;
  static const DigestCase kCases[] = {
      {"Hi There", "4096", "b0230d50b0a4f546c92e9c399a7e4be55b24c0880d29e8e21d7b664a7679c565"},
      {"what do ya want for nothing?", "Jefe", "54d9fcf1c3885d7cb580296e759ac70efc0124e4477b1d326483572d4f4b2d2a"},
  };
  for (const DigestCase& test : kCases) {
    SCOPED_TRACE(std::string(test.password));
    const auto result = RunKeyedCodec<char>(QelPasswordEncryptWithStringA, test.password, test.key);
    ASSERT_EQ(result.status, FENNOR_SUCCESS);
    EXPECT_EQ(result.text, test.full_hex.substr(0, 63));
    EXPECT_TRUE(result.terminated);
  }
}

TEST(FennorDigest, EmptyPasswordAndKeyStillDigest) {
  platform::testing::TempMachineRoot root;
  const auto empty = RunKeyedCodec<char>(QelPasswordEncryptWithStringA, "", "");
  ASSERT_EQ(empty.status, FENNOR_SUCCESS);
  // An empty password with an empty salt.
  EXPECT_EQ(empty.text, std::string_view("3106cb5743a54114a36bb7d3b2afa0242360b58243264728a9ca208548082281").substr(0, 63));
}

TEST(FennorDigest, DependsOnPasswordAndKey) {
  platform::testing::TempMachineRoot root;
  const auto base = RunKeyedCodec<char>(QelPasswordEncryptWithStringA, "secret", "1234");
  const auto other_key = RunKeyedCodec<char>(QelPasswordEncryptWithStringA, "secret", "1235");
  const auto other_password = RunKeyedCodec<char>(QelPasswordEncryptWithStringA, "secreT", "1234");
  const auto again = RunKeyedCodec<char>(QelPasswordEncryptWithStringA, "secret", "1234");
  EXPECT_EQ(base.text, again.text);
  EXPECT_NE(base.text, other_key.text);
  EXPECT_NE(base.text, other_password.text);
}

TEST(FennorDigest, BadArgumentsFail) {
  platform::testing::TempMachineRoot root;
  char* out = nullptr;
  int out_length = 0;
  EXPECT_EQ(QelPasswordEncryptWithStringA(nullptr, 0, "k", 1, &out, &out_length), FENNOR_ERROR);
  EXPECT_EQ(QelPasswordEncryptWithStringA("p", 1, nullptr, 1, &out, &out_length), FENNOR_ERROR);
  EXPECT_EQ(QelPasswordEncryptWithStringA("p", -1, "k", 1, &out, &out_length), FENNOR_ERROR);
  EXPECT_EQ(QelPasswordEncryptWithStringA("p", 1, "k", -2, &out, &out_length), FENNOR_ERROR);
  EXPECT_EQ(QelPasswordEncryptWithStringA("p", 1, "k", 1, nullptr, &out_length), FENNOR_ERROR);
  EXPECT_EQ(QelPasswordEncryptWithStringA("p", 1, "k", 1, &out, nullptr), FENNOR_ERROR);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace fennor::testing
