// MD5 and SHA-1 through EVP, for the CryptoAPI hash objects and for the
// platform::Md5 / platform::Sha1 helpers.
#include "crypto_digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "crypto_library.h"
#include "platform/crypto.h"

namespace platform::internal::crypto {
namespace {

const EVP_MD* Algorithm(DigestKind kind) {
  const Library* library = GetLibrary();
  if (!library) return nullptr;
  return kind == DigestKind::kMd5 ? library->md5 : library->sha1;
}

// EVP takes lengths as size_t, but feeding in bounded pieces keeps one call's
// work bounded whatever the caller's span.
constexpr std::size_t kUpdatePiece = std::size_t{1} << 30;

template <std::size_t N>
std::array<std::uint8_t, N> DigestOf(DigestKind kind, std::span<const std::uint8_t> data) {
  Digest digest(kind);
  digest.Update(data);
  std::vector<std::uint8_t> value = digest.Finish();
  std::array<std::uint8_t, N> result{};
  std::copy_n(value.begin(), N, result.begin());
  return result;
}

}  // namespace

std::size_t DigestSize(DigestKind kind) { return kind == DigestKind::kMd5 ? 16 : 20; }

bool DigestAvailable(DigestKind kind) { return Algorithm(kind) != nullptr; }

void Digest::FreeContext::operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }

Digest::Digest(DigestKind kind) : kind_(kind) {
  const EVP_MD* algorithm = Algorithm(kind);
  if (!algorithm) throw std::runtime_error("digest not available");
  context_.reset(EVP_MD_CTX_new());
  if (!context_) throw std::bad_alloc();
  if (EVP_DigestInit_ex2(context_.get(), algorithm, nullptr) != 1) throw std::runtime_error("digest init failed");
}

void Digest::Update(std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    std::size_t piece = std::min(data.size(), kUpdatePiece);
    if (EVP_DigestUpdate(context_.get(), data.data(), piece) != 1) throw std::runtime_error("digest update failed");
    data = data.subspan(piece);
  }
}

std::vector<std::uint8_t> Digest::Finish() {
  std::vector<std::uint8_t> value(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_.get(), value.data(), &length) != 1 || length != DigestSize(kind_)) {
    throw std::runtime_error("digest final failed");
  }
  value.resize(length);
  return value;
}

}  // namespace platform::internal::crypto

namespace platform {

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data) {
  return internal::crypto::DigestOf<16>(internal::crypto::DigestKind::kMd5, data);
}

std::array<std::uint8_t, 20> Sha1(std::span<const std::uint8_t> data) {
  return internal::crypto::DigestOf<20>(internal::crypto::DigestKind::kSha1, data);
}

}  // namespace platform
