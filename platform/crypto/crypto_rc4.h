// The RC4 stream cipher from the legacy provider of the layer's library context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <openssl/types.h>

namespace platform::internal::crypto {

// RC4 takes keys of 1 to 256 bytes.
inline constexpr std::size_t kRc4MinKeyBytes = 1;
inline constexpr std::size_t kRc4MaxKeyBytes = 256;

// Whether the library context offers RC4 (its legacy provider loaded).
bool Rc4Available();

// One RC4 stream: a key and the position in its key stream. Since RC4 is a
// plain XOR with the key stream, one operation serves both directions.
//
// The constructor throws std::invalid_argument for a key length outside
// 1..256, std::bad_alloc when libcrypto cannot allocate and std::runtime_error
// when RC4 is not available; Apply and Restart throw std::runtime_error on a
// libcrypto failure. The key bytes are wiped when the stream is destroyed.
class Rc4Stream {
 public:
  explicit Rc4Stream(std::span<const std::uint8_t> key);
  Rc4Stream(const Rc4Stream&) = delete;
  Rc4Stream& operator=(const Rc4Stream&) = delete;

  // XORs `data` in place with the next data.size() bytes of the key stream.
  void Apply(std::span<std::uint8_t> data);
  // Back to the start of the key stream.
  void Restart();

 private:
  struct FreeContext {
    void operator()(EVP_CIPHER_CTX* context) const;
  };
  // Wiped when destroyed, also when the constructor throws after copying it.
  struct WipedBytes {
    std::vector<std::uint8_t> bytes;
    ~WipedBytes();
  };
  WipedBytes key_;
  std::unique_ptr<EVP_CIPHER_CTX, FreeContext> context_;
};

}  // namespace platform::internal::crypto
