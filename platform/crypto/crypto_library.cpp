#include "crypto_library.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

namespace platform::internal::crypto {
namespace {

// Builds the context. A provider that does not load leaves its algorithms
// null, so MD5 and SHA-1 keep working where only the legacy module is missing.
Library* MakeLibrary() {
  OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
  if (!context) return nullptr;
  auto* library = new Library;
  library->context = context;
  if (OSSL_PROVIDER_load(context, "default")) {
    library->md5 = EVP_MD_fetch(context, "MD5", nullptr);
    library->sha1 = EVP_MD_fetch(context, "SHA1", nullptr);
  }
  if (OSSL_PROVIDER_load(context, "legacy")) {
    library->rc4 = EVP_CIPHER_fetch(context, "RC4", nullptr);
  }
  return library;
}

}  // namespace

const Library* GetLibrary() {
  // Deliberately never freed: hash and key objects of other modules may be
  // destroyed by static destructors after this file's would have run.
  static const Library* library = MakeLibrary();
  return library;
}

}  // namespace platform::internal::crypto
