// RC4 through EVP, for the CryptoAPI keys and for the platform::Rc4 helper.
#include "crypto_rc4.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "crypto_library.h"
#include "platform/crypto.h"

namespace platform::internal::crypto {
namespace {

const EVP_CIPHER* Algorithm() {
  const Library* library = GetLibrary();
  return library ? library->rc4 : nullptr;
}

// EVP_EncryptUpdate counts in int; larger spans go through in pieces.
constexpr std::size_t kApplyPiece = std::size_t{1} << 30;

}  // namespace

bool Rc4Available() { return Algorithm() != nullptr; }

void Rc4Stream::FreeContext::operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }

Rc4Stream::Rc4Stream(std::span<const std::uint8_t> key) : key_{{key.begin(), key.end()}} {
  if (key.size() < kRc4MinKeyBytes || key.size() > kRc4MaxKeyBytes) throw std::invalid_argument("RC4 key length");
  if (!Algorithm()) throw std::runtime_error("RC4 not available");
  context_.reset(EVP_CIPHER_CTX_new());
  if (!context_) throw std::bad_alloc();
  // RC4's key length is variable and EVP's default is 16 bytes: the cipher is
  // chosen first, then the length, and only then does the key schedule run.
  if (EVP_EncryptInit_ex2(context_.get(), Algorithm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_key_length(context_.get(), static_cast<int>(key_.bytes.size())) != 1) {
    throw std::runtime_error("RC4 setup failed");
  }
  Restart();
}

Rc4Stream::WipedBytes::~WipedBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }

void Rc4Stream::Restart() {
  if (EVP_EncryptInit_ex2(context_.get(), nullptr, key_.bytes.data(), nullptr, nullptr) != 1) {
    throw std::runtime_error("RC4 init failed");
  }
}

void Rc4Stream::Apply(std::span<std::uint8_t> data) {
  while (!data.empty()) {
    std::size_t piece = std::min(data.size(), kApplyPiece);
    int written = 0;
    // In place: a stream cipher may write over its input.
    if (EVP_EncryptUpdate(context_.get(), data.data(), &written, data.data(), static_cast<int>(piece)) != 1 ||
        static_cast<std::size_t>(written) != piece) {
      throw std::runtime_error("RC4 update failed");
    }
    data = data.subspan(piece);
  }
}

}  // namespace platform::internal::crypto

namespace platform {

std::vector<std::uint8_t> Rc4(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  internal::crypto::Rc4Stream stream(key);
  std::vector<std::uint8_t> result(data.begin(), data.end());
  stream.Apply(result);
  return result;
}

}  // namespace platform
