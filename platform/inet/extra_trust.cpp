// AddExtraTrust on OpenSSL's X509_STORE of the connection's SSL_CTX.
#include "extra_trust.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"

namespace platform::inet {

std::string ExtraCaFilePath() { return Utf16ToUtf8(ReadMachineSettings().extra_ca_file); }

bool AddExtraTrust(void* ssl_ctx, const std::string& path) {
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  const bool loaded = store != nullptr && X509_STORE_load_file(store, path.c_str()) == 1;
  // A file that did not load leaves its reasons on the thread's error
  // queue, where the handshake would take them for its own.
  if (!loaded) ERR_clear_error();
  return loaded;
}

}  // namespace platform::inet
