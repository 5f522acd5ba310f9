// The layer's own OpenSSL library context, and the algorithms fetched from it.
//
// RC4 lives in OpenSSL 3's legacy provider, which the process-wide default
// context does not load; loading it there would change what every other user
// of libcrypto in the process (libcurl, the modules) may fetch. So the layer
// keeps a context of its own with the "default" and "legacy" providers, made
// once on first use and kept until the process ends.
#pragma once

#include <openssl/types.h>

namespace platform::internal::crypto {

struct Library {
  OSSL_LIB_CTX* context = nullptr;
  // Each is null when its provider could not be loaded.
  EVP_MD* md5 = nullptr;
  EVP_MD* sha1 = nullptr;
  EVP_CIPHER* rc4 = nullptr;
};

// The context, or null when libcrypto cannot make one at all. Safe to call
// from any thread; the first call loads the providers.
const Library* GetLibrary();

}  // namespace platform::internal::crypto
