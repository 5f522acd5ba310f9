// The checks of a TLS connection beyond libcurl's defaults: machine.ini's
// ExtraCAFile trusted beside the system's certificates, and the peer's name
// checked by OpenSSL's own verification, so that a wrong name is reported
// with its own verdict (X509_V_ERR_HOSTNAME_MISMATCH, _IP_ADDRESS_MISMATCH)
// like every other certificate fault.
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

// ExpectPeerName makes the verification of `ssl_ctx` require a certificate
// for `host`: an IP address (IPv4 or IPv6) or a DNS name. False when
// OpenSSL refuses the name.
bool ExpectPeerName(void* ssl_ctx, const std::string& host);

}  // namespace platform::inet
