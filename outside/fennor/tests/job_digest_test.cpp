// The job digest: HMAC-SHA-256 (RFC 4231 vectors), lowercase hex, 63 characters.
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
  std::string_view full_hex;  // the whole HMAC; the digest is its first 63 characters
};

TEST(FennorDigest, IsTheKeyedHashCutTo63Characters) {
  platform::testing::TempMachineRoot root;
  static const DigestCase kCases[] = {
      {"Hi There", std::string_view("\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x0b", 20),
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"what do ya want for nothing?", "Jefe", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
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
  // HMAC-SHA-256 with an empty key over an empty message.
  EXPECT_EQ(empty.text, std::string_view("b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad").substr(0, 63));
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
