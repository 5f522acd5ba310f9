// The device password: round trip, dependence on the password and the date
// key alone, changed text, and the date key's form.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base64.h"
#include "codec_call.h"
#include "temp_machine_root.h"

namespace fennor::testing {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kDate = "20260315093000";

CodecResult<char> Encrypt(std::string_view password, std::string_view date) {
  return RunKeyedCodec<char>(QelPasswordEncryptWithDateA, password, date);
}
CodecResult<char> Decrypt(std::string_view text, std::string_view date) {
  return RunKeyedCodec<char>(QelPasswordDecryptWithDateA, text, date);
}

TEST(FennorDateCipher, RoundTripsAsZeroFreeAscii) {
  platform::testing::TempMachineRoot root;
  static constexpr std::string_view kPasswords[] = {"", "p", "device password", "\xe3\x81\x82\x82\xa0",
                                                    "a\0b"sv};
  for (std::string_view password : kPasswords) {
    SCOPED_TRACE(std::string(password));
    const auto sealed = Encrypt(password, kDate);
    ASSERT_EQ(sealed.status, FENNOR_SUCCESS);
    EXPECT_TRUE(sealed.terminated);
    EXPECT_TRUE(Base64Decode(sealed.text).has_value()) << sealed.text;
    for (char c : sealed.text) EXPECT_TRUE(c > 0 && c < 0x7F);
    const auto opened = Decrypt(sealed.text, kDate);
    ASSERT_EQ(opened.status, FENNOR_SUCCESS);
    EXPECT_EQ(opened.text, password);
    EXPECT_TRUE(opened.terminated);
  }
}

TEST(FennorDateCipher, DependsOnlyOnPasswordAndDateKey) {
  const auto in_first_root = [] {
    platform::testing::TempMachineRoot root;
    return Encrypt("password", kDate).text;
  }();
  platform::testing::TempMachineRoot root;
  const auto again = Encrypt("password", kDate);
  ASSERT_EQ(again.status, FENNOR_SUCCESS);
  // Same inputs, another machine: the same text, which the device can open.
  EXPECT_EQ(again.text, in_first_root);
  EXPECT_NE(Encrypt("password", "20260315093001").text, again.text);
  EXPECT_NE(Encrypt("passwore", kDate).text, again.text);
  // Two passwords under one date key share no keystream: equal first bytes of
  // plaintext do not give equal ciphertext bytes.
  const auto a = Base64Decode(Encrypt("aaaaaaaaaaaaaaaa", kDate).text).value();
  const auto b = Base64Decode(Encrypt("aaaaaaaaaaaaaaab", kDate).text).value();
  EXPECT_NE(a.substr(16, 15), b.substr(16, 15));
}

TEST(FennorDateCipher, WrongDateKeyOrChangedTextFails) {
  platform::testing::TempMachineRoot root;
  const auto sealed = Encrypt("password", kDate);
  ASSERT_EQ(sealed.status, FENNOR_SUCCESS);
  EXPECT_EQ(Decrypt(sealed.text, "20260315093001").status, FENNOR_ERROR_INVALID_PASSWORD);
  for (std::size_t at = 0; at < sealed.text.size(); ++at) {
    std::string changed = sealed.text;
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    SCOPED_TRACE(at);
    EXPECT_EQ(Decrypt(changed, kDate).status, FENNOR_ERROR_INVALID_PASSWORD);
  }
  static const std::string kMangled[] = {"", "AAAA", "not base64!", sealed.text.substr(0, sealed.text.size() - 4),
                                         sealed.text + "AAAA"};
  for (const std::string& changed : kMangled) {
    SCOPED_TRACE(changed);
    EXPECT_EQ(Decrypt(changed, kDate).status, FENNOR_ERROR_INVALID_PASSWORD);
  }
}

TEST(FennorDateCipher, DateKeyMustBeFourteenDigits) {
  platform::testing::TempMachineRoot root;
  static constexpr std::string_view kBadDates[] = {"",
                                                   "2026031509300",
                                                   "202603150930000",
                                                   "2026031509300a",
                                                   "2026-03-150930",
                                                   " 2026031509300",
                                                   "2026031509300\0"sv};
  const auto sealed = Encrypt("password", kDate);
  for (std::string_view date : kBadDates) {
    SCOPED_TRACE(std::string(date));
    const auto encrypted = Encrypt("password", date);
    EXPECT_EQ(encrypted.status, FENNOR_ERROR);
    EXPECT_TRUE(encrypted.out_was_null);
    EXPECT_EQ(Decrypt(sealed.text, date).status, FENNOR_ERROR);
  }
}

TEST(FennorDateCipher, BadArgumentsFail) {
  platform::testing::TempMachineRoot root;
  char* out = nullptr;
  int out_length = 0;
  static constexpr KeyedCodec<char> kCiphers[] = {QelPasswordEncryptWithDateA, QelPasswordDecryptWithDateA};
  for (KeyedCodec<char> cipher : kCiphers) {
    EXPECT_EQ(cipher(nullptr, 0, kDate.data(), 14, &out, &out_length), FENNOR_ERROR);
    EXPECT_EQ(cipher("p", 1, nullptr, 14, &out, &out_length), FENNOR_ERROR);
    EXPECT_EQ(cipher("p", -1, kDate.data(), 14, &out, &out_length), FENNOR_ERROR);
    EXPECT_EQ(cipher("p", 1, kDate.data(), -14, &out, &out_length), FENNOR_ERROR);
    EXPECT_EQ(cipher("p", 1, kDate.data(), 14, nullptr, &out_length), FENNOR_ERROR);
    EXPECT_EQ(cipher("p", 1, kDate.data(), 14, &out, nullptr), FENNOR_ERROR);
    EXPECT_EQ(out, nullptr);
  }
}

}  // namespace
}  // namespace fennor::testing
