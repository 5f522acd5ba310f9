// WinInetErrorFromCurl: the one place where libcurl's results become WinInet
// error codes.
#pragma once

#include <curl/curl.h>

#include "platform/base/types.h"

namespace platform::inet {

// The WinInet code for a transfer that ended with `result`. `verify_result`
// is the certificate check's verdict (OpenSSL's X509_V_* code, from
// CURLINFO_SSL_VERIFYRESULT): it tells the certificate faults apart, and a
// failed verification whose verdict is X509_V_OK is libcurl's own check of
// the name.
DWORD WinInetErrorFromCurl(CURLcode result, long verify_result);

}  // namespace platform::inet
