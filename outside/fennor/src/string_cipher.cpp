// The stored password: AES-256-GCM under a key drawn from the caller's key
// string and the machine secret (see fennor.h for the construction).
#include <string>
#include <string_view>

#include "base64.h"
#include "crypto.h"
#include "entry_points.h"
#include "export_boundary.h"
#include "machine_secret.h"
#include "platform/unicode.h"

namespace fennor {
namespace {

// The version prefix; also the GCM additional data, so a text cannot be
// passed off as another version's.
constexpr std::string_view kPrefix = "FN1:";
constexpr std::string_view kSalt = "Fennor string cipher";
constexpr std::string_view kInfoLabel{"v1\0", 3};

// A byte string wiped when it goes.
struct SecretBytes {
  std::string bytes;
  ~SecretBytes() { Wipe(bytes.data(), bytes.size()); }
};

// The AES key for the key string, or the failure to report.
int DeriveKey(std::u16string_view key_text, SecretBytes& key) {
  const auto key_utf8 = platform::Utf16ToUtf8Strict(key_text);
  if (!key_utf8) return FENNOR_ERROR;
  SecretBytes secret;
  auto loaded = LoadMachineSecret();
  if (!loaded) return FENNOR_ERROR;
  secret.bytes = std::move(*loaded);
  SecretBytes info{std::string(kInfoLabel) + *key_utf8};
  auto derived = HkdfSha256(secret.bytes, kSalt, info.bytes, kKeyBytes);
  if (!derived) return FENNOR_ERROR;
  key.bytes = std::move(*derived);
  return FENNOR_SUCCESS;
}

// UTF-16 code units as little-endian bytes and back, so that any text,
// unpaired surrogates included, comes back exactly as it went in.
std::string ToBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::u16string FromBytes(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                         static_cast<unsigned char>(bytes[at + 1]) << 8));
  }
  return text;
}

int Encrypt(std::u16string_view text, std::u16string_view key_text, std::u16string& result) {
  SecretBytes key;
  if (int status = DeriveKey(key_text, key); status != FENNOR_SUCCESS) return status;
  const auto nonce = RandomBytes(kGcmNonceBytes);
  if (!nonce) return FENNOR_ERROR;
  SecretBytes plaintext{ToBytes(text)};
  const auto sealed = AesGcmSeal(key.bytes, *nonce, kPrefix, plaintext.bytes);
  if (!sealed) return FENNOR_ERROR;
  const std::string armoured = std::string(kPrefix) + Base64Encode(*nonce + *sealed);
  result.assign(armoured.begin(), armoured.end());
  return FENNOR_SUCCESS;
}

int Decrypt(std::u16string_view text, std::u16string_view key_text, std::u16string& result) {
  SecretBytes key;
  if (int status = DeriveKey(key_text, key); status != FENNOR_SUCCESS) return status;
  // Whatever is not a text this codec could have made is a password it cannot open.
  std::string armoured;
  armoured.reserve(text.size());
  for (char16_t unit : text) {
    if (unit > 0x7F) return FENNOR_ERROR_INVALID_PASSWORD;
    armoured.push_back(static_cast<char>(unit));
  }
  if (!armoured.starts_with(kPrefix)) return FENNOR_ERROR_INVALID_PASSWORD;
  const auto raw = Base64Decode(std::string_view(armoured).substr(kPrefix.size()));
  if (!raw || raw->size() < kGcmNonceBytes + kGcmTagBytes) return FENNOR_ERROR_INVALID_PASSWORD;
  const std::string_view nonce = std::string_view(*raw).substr(0, kGcmNonceBytes);
  const std::string_view sealed = std::string_view(*raw).substr(kGcmNonceBytes);
  auto opened = AesGcmOpen(key.bytes, nonce, kPrefix, sealed);
  if (!opened) return FENNOR_ERROR_INVALID_PASSWORD;
  SecretBytes plaintext{std::move(*opened)};
  if (plaintext.bytes.size() % 2 != 0) return FENNOR_ERROR_INVALID_PASSWORD;
  result = FromBytes(plaintext.bytes);
  return FENNOR_SUCCESS;
}

template <typename Operation>
int RunStringCipher(const WCHAR* text, int text_length, const WCHAR* key, int key_length, WCHAR** out,
                    int* out_length, Operation operation) noexcept {
  return RunCodec(out, out_length, [&](std::u16string& result) {
    const auto text_view = InputView(text, text_length);
    const auto key_view = InputView(key, key_length);
    if (!text_view || !key_view) return FENNOR_ERROR;
    return operation(*text_view, *key_view, result);
  });
}

}  // namespace
}  // namespace fennor

extern "C" int QelPasswordEncryptWithStringW(const WCHAR* text, int text_length, const WCHAR* key, int key_length,
                                             WCHAR** out, int* out_length) {
  return fennor::RunStringCipher(text, text_length, key, key_length, out, out_length, fennor::Encrypt);
}

extern "C" int QelPasswordDecryptWithStringW(const WCHAR* text, int text_length, const WCHAR* key, int key_length,
                                             WCHAR** out, int* out_length) {
  return fennor::RunStringCipher(text, text_length, key, key_length, out, out_length, fennor::Decrypt);
}
