// MD5 and SHA-1 digests on the layer's library context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <openssl/types.h>

namespace platform::internal::crypto {

enum class DigestKind { kMd5, kSha1 };

// The size of a digest value in bytes: 16 for MD5, 20 for SHA-1.
std::size_t DigestSize(DigestKind kind);

// Whether the library context offers `kind`.
bool DigestAvailable(DigestKind kind);

// One running digest. The constructor throws std::bad_alloc when libcrypto
// cannot allocate and std::runtime_error when the algorithm is not available;
// Update and Finish throw std::runtime_error on a libcrypto failure.
class Digest {
 public:
  explicit Digest(DigestKind kind);

  void Update(std::span<const std::uint8_t> data);
  // The value; the digest takes no more data afterwards.
  std::vector<std::uint8_t> Finish();

 private:
  struct FreeContext {
    void operator()(EVP_MD_CTX* context) const;
  };
  std::unique_ptr<EVP_MD_CTX, FreeContext> context_;
  DigestKind kind_;
};

}  // namespace platform::internal::crypto
