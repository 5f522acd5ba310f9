#include "crypto.h"

#include <climits>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

namespace fennor {
namespace {

const unsigned char* Bytes(std::string_view data) { return reinterpret_cast<const unsigned char*>(data.data()); }
unsigned char* Bytes(std::string& data) { return reinterpret_cast<unsigned char*>(data.data()); }

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

struct KeyContextFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

bool FitsInt(std::string_view data) { return data.size() <= static_cast<std::size_t>(INT_MAX); }

}  // namespace

std::optional<std::string> Sha256(std::string_view data) {
  std::string digest(EVP_MAX_MD_SIZE, '\0');
  unsigned int length = 0;
  if (!EVP_Digest(data.data(), data.size(), Bytes(digest), &length, EVP_sha256(), nullptr)) return std::nullopt;
  digest.resize(length);
  return digest;
}

std::optional<std::string> HmacSha256(std::string_view key, std::string_view data) {
  if (!FitsInt(key)) return std::nullopt;
  std::string mac(EVP_MAX_MD_SIZE, '\0');
  unsigned int length = 0;
  // HMAC with an empty key needs a non-null pointer.
  static const unsigned char kNoKey = 0;
  const unsigned char* key_bytes = key.empty() ? &kNoKey : Bytes(key);
  if (!HMAC(EVP_sha256(), key_bytes, static_cast<int>(key.size()), Bytes(data), data.size(), Bytes(mac), &length))
    return std::nullopt;
  mac.resize(length);
  return mac;
}

std::optional<std::string> HkdfSha256(std::string_view secret, std::string_view salt, std::string_view info,
                                      std::size_t length) {
  if (!FitsInt(secret) || !FitsInt(salt) || !FitsInt(info)) return std::nullopt;
  std::unique_ptr<EVP_PKEY_CTX, KeyContextFree> context(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  if (!context) return std::nullopt;
  std::string key(length, '\0');
  std::size_t written = length;
  if (EVP_PKEY_derive_init(context.get()) <= 0 || EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_salt(context.get(), Bytes(salt), static_cast<int>(salt.size())) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_key(context.get(), Bytes(secret), static_cast<int>(secret.size())) <= 0 ||
      EVP_PKEY_CTX_add1_hkdf_info(context.get(), Bytes(info), static_cast<int>(info.size())) <= 0 ||
      EVP_PKEY_derive(context.get(), Bytes(key), &written) <= 0 || written != length) {
    OPENSSL_cleanse(key.data(), key.size());
    return std::nullopt;
  }
  return key;
}

std::optional<std::string> RandomBytes(std::size_t length) {
  if (length > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  std::string bytes(length, '\0');
  if (RAND_bytes(Bytes(bytes), static_cast<int>(length)) != 1) return std::nullopt;
  return bytes;
}

std::optional<std::string> AesGcmSeal(std::string_view key, std::string_view nonce, std::string_view aad,
                                      std::string_view plaintext) {
  if (key.size() != kKeyBytes || nonce.size() != kGcmNonceBytes || !FitsInt(aad) || !FitsInt(plaintext))
    return std::nullopt;
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) return std::nullopt;
  std::string sealed(plaintext.size() + kGcmTagBytes, '\0');
  int length = 0;
  int final_length = 0;
  if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) != 1 ||
      EVP_EncryptUpdate(context.get(), nullptr, &length, Bytes(aad), static_cast<int>(aad.size())) != 1 ||
      EVP_EncryptUpdate(context.get(), Bytes(sealed), &length, Bytes(plaintext),
                        static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), Bytes(sealed) + length, &final_length) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagBytes),
                          Bytes(sealed) + plaintext.size()) != 1) {
    return std::nullopt;
  }
  return sealed;
}

std::optional<std::string> AesGcmOpen(std::string_view key, std::string_view nonce, std::string_view aad,
                                      std::string_view sealed) {
  if (key.size() != kKeyBytes || nonce.size() != kGcmNonceBytes || sealed.size() < kGcmTagBytes || !FitsInt(aad) ||
      !FitsInt(sealed))
    return std::nullopt;
  const std::string_view ciphertext = sealed.substr(0, sealed.size() - kGcmTagBytes);
  std::string tag(sealed.substr(ciphertext.size()));
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) return std::nullopt;
  std::string plaintext(ciphertext.size(), '\0');
  int length = 0;
  int final_length = 0;
  const bool opened =
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) == 1 &&
      EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(aad), static_cast<int>(aad.size())) == 1 &&
      EVP_DecryptUpdate(context.get(), Bytes(plaintext), &length, Bytes(ciphertext),
                        static_cast<int>(ciphertext.size())) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagBytes), Bytes(tag)) == 1 &&
      EVP_DecryptFinal_ex(context.get(), Bytes(plaintext) + length, &final_length) == 1;
  if (!opened) {
    // What was decrypted before the tag check failed is not to be trusted or kept.
    OPENSSL_cleanse(plaintext.data(), plaintext.size());
    return std::nullopt;
  }
  return plaintext;
}

std::optional<std::string> AesCtr(std::string_view key, std::string_view iv, std::string_view data) {
  if (key.size() != kKeyBytes || iv.size() != kCtrIvBytes || !FitsInt(data)) return std::nullopt;
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) return std::nullopt;
  std::string out(data.size(), '\0');
  int length = 0;
  int final_length = 0;
  if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_ctr(), nullptr, Bytes(key), Bytes(iv)) != 1 ||
      EVP_EncryptUpdate(context.get(), Bytes(out), &length, Bytes(data), static_cast<int>(data.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), Bytes(out) + length, &final_length) != 1) {
    return std::nullopt;
  }
  return out;
}

bool SameBytes(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string LowerHex(std::string_view bytes) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0x0F]);
  }
  return text;
}

}  // namespace fennor
