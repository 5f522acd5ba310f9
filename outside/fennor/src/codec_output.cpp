// Output buffers: each carries its size in a header in front of the bytes the
// caller sees, so that QelCodecFree can wipe a password before releasing it.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <openssl/crypto.h>

#include "entry_points.h"
#include "export_boundary.h"

namespace fennor {
namespace {

struct alignas(std::max_align_t) OutputHeader {
  std::size_t size;  // bytes after the header, terminator included
};

}  // namespace

void Wipe(void* data, std::size_t bytes) {
  if (data && bytes) OPENSSL_cleanse(data, bytes);
}

void* AllocateOutput(const void* data, std::size_t bytes, std::size_t terminator_bytes) {
  const std::size_t size = bytes + terminator_bytes;
  auto* header = static_cast<OutputHeader*>(std::malloc(sizeof(OutputHeader) + size));
  if (!header) return nullptr;
  header->size = size;
  auto* body = reinterpret_cast<unsigned char*>(header + 1);
  if (bytes) std::memcpy(body, data, bytes);
  std::memset(body + bytes, 0, terminator_bytes);
  return body;
}

}  // namespace fennor

extern "C" int QelCodecFree(void* buffer) {
  if (!buffer) return FENNOR_ERROR;
  auto* header = reinterpret_cast<fennor::OutputHeader*>(buffer) - 1;
  fennor::Wipe(buffer, header->size);
  std::free(header);
  return FENNOR_SUCCESS;
}
