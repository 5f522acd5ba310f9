// The TLS checks, on OpenSSL's X509_STORE and X509_VERIFY_PARAM of the
// connection's SSL_CTX.
#include "tls_checks.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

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

bool ExpectPeerName(void* ssl_ctx, const std::string& host) {
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(static_cast<SSL_CTX*>(ssl_ctx));
  if (!param) return false;
  unsigned char address[16];
  const bool is_address =
      inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
  const int set = is_address ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                             : X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
  if (set != 1) ERR_clear_error();
  return set == 1;
}

}  // namespace platform::inet
