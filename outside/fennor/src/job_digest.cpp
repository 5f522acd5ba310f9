// The job digest: a slow, salted one-way derivation of the job password
// (see fennor.h). The key travels in the job stream beside the digest, so
// whoever reads a stored job has both: only the cost of each guess protects
// the password, and it is made as high as a login's.
#include <string>

#include "crypto.h"
#include "entry_points.h"
#include "export_boundary.h"

namespace fennor {
namespace {

// The digest goes into a 64-byte buffer with its terminator.
constexpr std::size_t kDigestCharacters = 63;
// PBKDF2-HMAC-SHA-256 at the work factor recommended for stored passwords.
constexpr int kDigestIterations = 600'000;
constexpr std::size_t kDerivedBytes = 32;

}  // namespace
}  // namespace fennor

extern "C" int QelPasswordEncryptWithStringA(const char* password, int password_length, const char* key,
                                             int key_length, char** out, int* out_length) {
  return fennor::RunCodec(out, out_length, [&](std::string& result) {
    const auto password_bytes = fennor::InputView(password, password_length);
    const auto key_bytes = fennor::InputView(key, key_length);
    if (!password_bytes || !key_bytes) return FENNOR_ERROR;
    const auto derived =
        fennor::Pbkdf2Sha256(*password_bytes, *key_bytes, fennor::kDigestIterations, fennor::kDerivedBytes);
    if (!derived) return FENNOR_ERROR;
    result = fennor::LowerHex(*derived);
    result.resize(fennor::kDigestCharacters);
    return FENNOR_SUCCESS;
  });
}
