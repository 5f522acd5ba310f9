// AddExtraTrust: machine.ini's ExtraCAFile added to the certificates a TLS
// connection trusts, beside the system's own.
#pragma once

#include <string>

namespace platform::inet {

// The extra CA file as a native path, read afresh from machine.ini; "" when
// none is set.
std::string ExtraCaFilePath();

// AddExtraTrust loads the PEM certificates of `path` into the trust store
// of `ssl_ctx` (an OpenSSL SSL_CTX*). False when the file cannot be read;
// the store then keeps what it had.
bool AddExtraTrust(void* ssl_ctx, const std::string& path);

}  // namespace platform::inet
