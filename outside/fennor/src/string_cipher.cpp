// The stored password: AES-256-GCM under a key drawn from the caller's key
// string and the machine secret, framed with its length and packed fifteen
// bits a unit (see fennor.h for the construction).
//
// The two failures mean different things to the caller:
//   FENNOR_ERROR                  the call cannot be made here: bad arguments,
//                                 a key string or (to encrypt) a text that is
//                                 not well-formed UTF-16, a text too long for
//                                 the length byte, an unusable machine secret;
//   FENNOR_ERROR_INVALID_PASSWORD the text given to decrypt is not one this
//                                 codec made under this key and this secret,
//                                 malformed or not: a reader cannot tell a
//                                 damaged text from a forged one, and needs
//                                 only to ask the user again.
#include <cstdint>
#include <string>
#include <string_view>

#include "crypto.h"
#include "entry_points.h"
#include "export_boundary.h"
#include "fifteen_bit_text.h"
#include "machine_secret.h"
#include "platform/base/unicode.h"

namespace fennor {
namespace {

// The GCM additional data is this version tag and the length byte, so a text
// cannot be passed off as another version's, nor its length changed.
constexpr std::string_view kVersion = "FN2";
constexpr std::string_view kSalt = "Fennor string cipher";
constexpr std::string_view kInfoLabel{"v1\0", 3};

// The length byte counts the nonce, the ciphertext and the tag.
constexpr std::size_t kFramingBytes = kGcmNonceBytes + kGcmTagBytes;
constexpr std::size_t kMaxPlaintextBytes = 0xFF - kFramingBytes;

// A byte string wiped when it goes. Taking one copies and then wipes the
// source, since a moved-from short string keeps its bytes in place.
struct SecretBytes {
  std::string bytes;
  SecretBytes() = default;
  explicit SecretBytes(std::string& source) : bytes(source) { Wipe(source.data(), source.size()); }
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() { Wipe(bytes.data(), bytes.size()); }
};

std::string AdditionalData(std::uint8_t length) { return std::string(kVersion) + static_cast<char>(length); }

// The AES key for the key string, or the failure to report.
int DeriveKey(std::u16string_view key_text, SecretBytes& key) {
  auto key_utf8 = platform::Utf16ToUtf8Strict(key_text);
  if (!key_utf8) return FENNOR_ERROR;
  auto loaded = LoadMachineSecret();
  if (!loaded) return FENNOR_ERROR;
  const SecretBytes secret(*loaded);
  const SecretBytes key_bytes(*key_utf8);
  std::string info_text = std::string(kInfoLabel) + key_bytes.bytes;
  const SecretBytes info(info_text);
  auto derived = HkdfSha256(secret.bytes, kSalt, info.bytes, kKeyBytes);
  if (!derived) return FENNOR_ERROR;
  key.bytes = *derived;
  Wipe(derived->data(), derived->size());
  return FENNOR_SUCCESS;
}

int Encrypt(std::u16string_view text, std::u16string_view key_text, std::u16string& result) {
  auto utf8 = platform::Utf16ToUtf8Strict(text);
  if (!utf8) return FENNOR_ERROR;
  const SecretBytes plaintext(*utf8);
  if (plaintext.bytes.size() > kMaxPlaintextBytes) return FENNOR_ERROR;
  SecretBytes key;
  if (int status = DeriveKey(key_text, key); status != FENNOR_SUCCESS) return status;
  const auto nonce = RandomBytes(kGcmNonceBytes);
  if (!nonce) return FENNOR_ERROR;
  const auto length = static_cast<std::uint8_t>(kFramingBytes + plaintext.bytes.size());
  const auto sealed = AesGcmSeal(key.bytes, *nonce, AdditionalData(length), plaintext.bytes);
  if (!sealed) return FENNOR_ERROR;
  result = PackFifteenBitText(static_cast<char>(length) + *nonce + *sealed);
  return FENNOR_SUCCESS;
}

// The length byte is read first: it fixes how many units the text must have,
// so a cut or lengthened text is refused before any decryption.
int Decrypt(std::u16string_view text, std::u16string_view key_text, std::u16string& result) {
  SecretBytes key;
  if (int status = DeriveKey(key_text, key); status != FENNOR_SUCCESS) return status;
  const auto length = FifteenBitLeadingByte(text);
  if (!length || *length < kFramingBytes) return FENNOR_ERROR_INVALID_PASSWORD;
  const auto framed = UnpackFifteenBitText(text, std::size_t{*length} + 1);
  if (!framed) return FENNOR_ERROR_INVALID_PASSWORD;
  const std::string_view nonce = std::string_view(*framed).substr(1, kGcmNonceBytes);
  const std::string_view sealed = std::string_view(*framed).substr(1 + kGcmNonceBytes);
  auto opened = AesGcmOpen(key.bytes, nonce, AdditionalData(*length), sealed);
  if (!opened) return FENNOR_ERROR_INVALID_PASSWORD;
  const SecretBytes plaintext(*opened);
  // Only well-formed UTF-8 is ever sealed; anything else was not sealed here.
  auto wide = platform::Utf8ToUtf16Strict(plaintext.bytes);
  if (!wide) return FENNOR_ERROR_INVALID_PASSWORD;
  result = *wide;
  Wipe(wide->data(), wide->size() * sizeof(char16_t));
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
