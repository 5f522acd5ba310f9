// The device password: a deterministic cipher keyed by the 14-digit date key
// alone, with a synthetic IV (see fennor.h for the construction). The date key
// is known to the device, so this only hides the password from a casual
// reader; the synthetic IV keeps two passwords under one date key from
// sharing a keystream and makes any change to the text detectable.
#include <algorithm>
#include <string>
#include <string_view>

#include "base64.h"
#include "crypto.h"
#include "entry_points.h"
#include "export_boundary.h"

namespace fennor {
namespace {

constexpr std::size_t kDateKeyDigits = 14;
constexpr std::string_view kEncryptionLabel = "Fennor date cipher enc";
constexpr std::string_view kMacLabel = "Fennor date cipher mac";

struct DateKeys {
  std::string encryption;
  std::string mac;
  ~DateKeys() {
    Wipe(encryption.data(), encryption.size());
    Wipe(mac.data(), mac.size());
  }
};

bool ValidDateKey(std::string_view date_key) {
  return date_key.size() == kDateKeyDigits &&
         std::all_of(date_key.begin(), date_key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool MakeKeys(std::string_view date_key, DateKeys& keys) {
  auto encryption = Sha256(std::string(kEncryptionLabel) + std::string(date_key));
  auto mac = Sha256(std::string(kMacLabel) + std::string(date_key));
  if (!encryption || !mac) return false;
  keys.encryption = std::move(*encryption);
  keys.mac = std::move(*mac);
  return true;
}

std::optional<std::string> SyntheticIv(const DateKeys& keys, std::string_view password) {
  auto mac = HmacSha256(keys.mac, password);
  if (!mac) return std::nullopt;
  mac->resize(kCtrIvBytes);
  return mac;
}

int Encrypt(std::string_view password, std::string_view date_key, std::string& result) {
  if (!ValidDateKey(date_key)) return FENNOR_ERROR;
  DateKeys keys;
  if (!MakeKeys(date_key, keys)) return FENNOR_ERROR;
  const auto iv = SyntheticIv(keys, password);
  if (!iv) return FENNOR_ERROR;
  const auto ciphertext = AesCtr(keys.encryption, *iv, password);
  if (!ciphertext) return FENNOR_ERROR;
  result = Base64Encode(*iv + *ciphertext);
  return FENNOR_SUCCESS;
}

int Decrypt(std::string_view text, std::string_view date_key, std::string& result) {
  if (!ValidDateKey(date_key)) return FENNOR_ERROR;
  DateKeys keys;
  if (!MakeKeys(date_key, keys)) return FENNOR_ERROR;
  const auto raw = Base64Decode(text);
  if (!raw || raw->size() < kCtrIvBytes) return FENNOR_ERROR_INVALID_PASSWORD;
  const std::string_view iv = std::string_view(*raw).substr(0, kCtrIvBytes);
  auto password = AesCtr(keys.encryption, iv, std::string_view(*raw).substr(kCtrIvBytes));
  if (!password) return FENNOR_ERROR;
  const auto expected = SyntheticIv(keys, *password);
  if (!expected || !SameBytes(*expected, iv)) {
    Wipe(password->data(), password->size());
    return FENNOR_ERROR_INVALID_PASSWORD;
  }
  result = std::move(*password);
  return FENNOR_SUCCESS;
}

template <typename Operation>
int RunDateCipher(const char* in, int in_length, const char* date_key, int date_key_length, char** out,
                  int* out_length, Operation operation) noexcept {
  return RunCodec(out, out_length, [&](std::string& result) {
    const auto input = InputView(in, in_length);
    const auto key = InputView(date_key, date_key_length);
    if (!input || !key) return FENNOR_ERROR;
    return operation(*input, *key, result);
  });
}

}  // namespace
}  // namespace fennor

extern "C" int QelPasswordEncryptWithDateA(const char* password, int password_length, const char* date_key,
                                           int date_key_length, char** out, int* out_length) {
  return fennor::RunDateCipher(password, password_length, date_key, date_key_length, out, out_length,
                               fennor::Encrypt);
}

extern "C" int QelPasswordDecryptWithDateA(const char* text, int text_length, const char* date_key,
                                           int date_key_length, char** out, int* out_length) {
  return fennor::RunDateCipher(text, text_length, date_key, date_key_length, out, out_length, fennor::Decrypt);
}
