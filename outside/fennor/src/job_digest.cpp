// The job digest: a one-way keyed hash of the job password (see fennor.h).
#include <string>

#include "crypto.h"
#include "entry_points.h"
#include "export_boundary.h"

namespace fennor {
namespace {

// The digest goes into a 64-byte buffer with its terminator.
constexpr std::size_t kDigestCharacters = 63;

}  // namespace
}  // namespace fennor

extern "C" int QelPasswordEncryptWithStringA(const char* password, int password_length, const char* key,
                                             int key_length, char** out, int* out_length) {
  return fennor::RunCodec(out, out_length, [&](std::string& result) {
    const auto password_bytes = fennor::InputView(password, password_length);
    const auto key_bytes = fennor::InputView(key, key_length);
    if (!password_bytes || !key_bytes) return FENNOR_ERROR;
    const auto mac = fennor::HmacSha256(*key_bytes, *password_bytes);
    if (!mac) return FENNOR_ERROR;
    result = fennor::LowerHex(*mac);
    result.resize(fennor::kDigestCharacters);
    return FENNOR_SUCCESS;
  });
}
