// The openssl program agrees with the codec: Base64, the job digest, and the
// stored password, whose key the openssl program derives and whose seal
// OpenSSL's EVP calls open here, through a reader of the text form written for
// the test alone.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec_call.h"
#include "platform/base/unicode.h"
#include "run_program.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace fennor::testing {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using platform::testing::ProgramResult;
using platform::testing::RunProgram;

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0xF]);
  }
  return hex;
}

std::string WriteInput(const platform::testing::TempFolder& folder, std::string_view bytes) {
  const auto path = folder.path() / "input.bin";
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

constexpr std::string_view kInputs[] = {"f", "foobar", "password 123", "\x00\xff\xfe\x80 binary\n"sv,
                                        "\xe3\x81\x82\xe6\xbc\xa2\xe5\xad\x97"};

TEST(FennorPeer, Base64AgreesWithOpensslBase64) {
  platform::testing::TempMachineRoot root;
  platform::testing::TempFolder folder;
  for (std::string_view input : kInputs) {
    SCOPED_TRACE(std::string(input));
    const ProgramResult openssl = RunProgram({"openssl", "base64", "-A", "-in", WriteInput(folder, input)});
    ASSERT_EQ(openssl.exit_code, 0) << openssl.errors;
    const auto codec = RunByteCodec(QelBase64Encode, input);
    ASSERT_EQ(codec.status, FENNOR_SUCCESS);
    EXPECT_EQ(codec.text, TrimEnd(openssl.output));
  }
}

TEST(FennorPeer, DigestAgreesWithOpensslPbkdf2) {
  platform::testing::TempMachineRoot root;
  // Each digest costs what a login does: a text and the binary input.
  for (std::string_view input : {kInputs[2], kInputs[3]}) {
    SCOPED_TRACE(std::string(input));
    const ProgramResult openssl =
        RunProgram({"openssl", "kdf", "-binary", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
                    "hexpass:" + Hex(input), "-kdfopt", "salt:4096", "-kdfopt", "iter:600000", "PBKDF2"});
    ASSERT_EQ(openssl.exit_code, 0) << openssl.errors;
    const std::string hex = Hex(openssl.output);
    ASSERT_EQ(hex.size(), 64u) << openssl.output;
    const auto codec = RunKeyedCodec<char>(QelPasswordEncryptWithStringA, input, "4096");
    ASSERT_EQ(codec.status, FENNOR_SUCCESS);
    EXPECT_EQ(codec.text, hex.substr(0, 63));
  }
}

// The stored password, taken apart step by step as fennor.h describes it.

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The AES key, derived by the openssl program from the machine secret the
// codec left in the machine root.
std::string DeriveKeyWithOpenssl(const platform::testing::TempMachineRoot& root, std::string_view key_string) {
  const std::string secret = ReadFile(root.path() / "fennor" / "secret");
  EXPECT_EQ(secret.size(), 32u);
  const ProgramResult openssl = RunProgram({"openssl", "kdf", "-binary", "-keylen", "32", "-kdfopt", "digest:SHA256",
                                            "-kdfopt", "hexkey:" + Hex(secret), "-kdfopt",
                                            "salt:Fennor string cipher", "-kdfopt",
                                            "hexinfo:" + Hex("v1"s + '\0' + std::string(key_string)), "HKDF"});
  EXPECT_EQ(openssl.exit_code, 0) << openssl.errors;
  EXPECT_EQ(openssl.output.size(), 32u);
  return openssl.output;
}

// The text form read bit by bit: every unit in U+4000..U+BFFF gives 15 bits,
// most significant first. The first 8 bits are L; L + 1 bytes are taken, and
// the bits left (fewer than 15) must be zero.
std::optional<std::string> ReadFrame(std::u16string_view text) {
  std::vector<bool> bits;
  for (char16_t unit : text) {
    if (unit < 0x4000 || unit > 0xBFFF) return std::nullopt;
    for (int bit = 14; bit >= 0; --bit) bits.push_back(((unit - 0x4000) >> bit & 1) != 0);
  }
  const auto byte_at = [&](std::size_t index) {
    int byte = 0;
    for (std::size_t i = 0; i < 8; ++i) byte = byte << 1 | (bits[index * 8 + i] ? 1 : 0);
    return static_cast<char>(byte);
  };
  if (bits.size() < 8) return std::nullopt;
  const std::size_t frame_bits = 8 * (static_cast<unsigned char>(byte_at(0)) + std::size_t{1});
  if (bits.size() < frame_bits || bits.size() - frame_bits >= 15) return std::nullopt;
  for (std::size_t at = frame_bits; at < bits.size(); ++at) {
    if (bits[at]) return std::nullopt;
  }
  std::string bytes;
  for (std::size_t index = 0; index < frame_bits / 8; ++index) bytes.push_back(byte_at(index));
  return bytes;
}

std::u16string WriteUnits(std::string_view bytes) {
  std::vector<bool> bits;
  for (unsigned char byte : bytes) {
    for (int bit = 7; bit >= 0; --bit) bits.push_back((byte >> bit & 1) != 0);
  }
  while (bits.size() % 15 != 0) bits.push_back(false);
  std::u16string text;
  for (std::size_t at = 0; at < bits.size(); at += 15) {
    int group = 0;
    for (std::size_t i = 0; i < 15; ++i) group = group << 1 | (bits[at + i] ? 1 : 0);
    text.push_back(static_cast<char16_t>(0x4000 + group));
  }
  return text;
}

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

const unsigned char* Bytes(std::string_view bytes) { return reinterpret_cast<const unsigned char*>(bytes.data()); }
unsigned char* Bytes(std::string& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }

// AES-256-GCM through EVP; `tag` is read (open) or written (seal).
std::optional<std::string> Gcm(bool seal, std::string_view key, std::string_view nonce, std::string_view aad,
                               std::string_view in, std::string& tag) {
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
  std::string out(in.size(), '\0');
  int length = 0;
  const int encrypt = seal ? 1 : 0;
  if (!context || key.size() != 32 || nonce.size() != 12 ||
      EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce), encrypt) != 1 ||
      EVP_CipherUpdate(context.get(), nullptr, &length, Bytes(aad), static_cast<int>(aad.size())) != 1 ||
      EVP_CipherUpdate(context.get(), Bytes(out), &length, Bytes(in), static_cast<int>(in.size())) != 1) {
    return std::nullopt;
  }
  if (!seal && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) != 1) return std::nullopt;
  if (EVP_CipherFinal_ex(context.get(), Bytes(out) + length, &length) != 1) return std::nullopt;
  if (seal) {
    tag.assign(16, '\0');
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data()) != 1) return std::nullopt;
  }
  return out;
}

std::string AdditionalData(std::string_view version, unsigned char length) {
  return std::string(version) + static_cast<char>(length);
}

TEST(FennorPeer, OpensslOpensTheStoredPassword) {
  platform::testing::TempMachineRoot root;
  static const std::u16string kTexts[] = {u"", u"password 123", u"Passw0rd!Passw0rd!Passw0rd!Pass#",
                                          u"\u3042\u6f22\u5b57\U0001F600"};
  for (const std::u16string& text : kTexts) {
    SCOPED_TRACE(text.size());
    const auto sealed = RunKeyedCodec<char16_t>(QelPasswordEncryptWithStringW, text, u"device key");
    ASSERT_EQ(sealed.status, FENNOR_SUCCESS);
    const std::string key = DeriveKeyWithOpenssl(root, "device key");
    const auto framed = ReadFrame(sealed.text);
    ASSERT_TRUE(framed.has_value());
    // L || nonce(12) || ciphertext || tag(16), L counting what follows it.
    ASSERT_GE(framed->size(), 29u);
    const auto length = static_cast<unsigned char>(framed->front());
    const std::string nonce = framed->substr(1, 12);
    const std::string ciphertext = framed->substr(13, framed->size() - 29);
    std::string tag = framed->substr(framed->size() - 16);
    const auto opened = Gcm(false, key, nonce, AdditionalData("FN2", length), ciphertext, tag);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, platform::Utf16ToUtf8(text));
  }
}

// The other way round: frames sealed here with EVP, some as the codec seals
// and some not, and what the codec makes of them.
TEST(FennorPeer, CodecOpensOnlyWhatIsSealedAsItSeals) {
  platform::testing::TempMachineRoot root;
  ASSERT_EQ(RunKeyedCodec<char16_t>(QelPasswordEncryptWithStringW, u"x", u"device key").status, FENNOR_SUCCESS);
  const std::string key = DeriveKeyWithOpenssl(root, "device key");
  const std::string nonce = "twelve bytes";
  const struct {
    const char* name;
    std::string_view plaintext;
    std::string_view version;  // of the additional data
    bool with_length;          // in the additional data
    int status;
  } kCases[] = {
      {"as the codec seals", "p\xc3\xa4ss", "FN2", true, FENNOR_SUCCESS},
      {"empty, as the codec seals", "", "FN2", true, FENNOR_SUCCESS},
      {"another version", "p\xc3\xa4ss", "FN3", true, FENNOR_ERROR_INVALID_PASSWORD},
      {"length not bound", "p\xc3\xa4ss", "FN2", false, FENNOR_ERROR_INVALID_PASSWORD},
      {"not UTF-8", "p\xff", "FN2", true, FENNOR_ERROR_INVALID_PASSWORD},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto length = static_cast<unsigned char>(12 + c.plaintext.size() + 16);
    const std::string aad = c.with_length ? AdditionalData(c.version, length) : std::string(c.version);
    std::string tag;
    const auto ciphertext = Gcm(true, key, nonce, aad, c.plaintext, tag);
    ASSERT_TRUE(ciphertext.has_value());
    const std::u16string text = WriteUnits(static_cast<char>(length) + nonce + *ciphertext + tag);
    const auto opened = RunKeyedCodec<char16_t>(QelPasswordDecryptWithStringW, text, u"device key");
    EXPECT_EQ(opened.status, c.status);
    if (c.status == FENNOR_SUCCESS) {
      EXPECT_EQ(platform::Utf16ToUtf8(opened.text), c.plaintext);
    }
  }
}

}  // namespace
}  // namespace fennor::testing
