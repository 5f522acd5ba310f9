/*
 * Turns the connection's time-out settings into the watchdog's inactivity time-out for each phase
 * and into the HTTP layer's overall deadline and answer cap; the deadline reuses the connect
 * phase's time-out so that retries count the same way in both.
 */
#include "request_limits.h"

#include <algorithm>

#include "platform/inet/wininet_constants.h"
#include "qel_net.h"

namespace trennic {

ULONGLONG TimeoutForStatus(int status, const NetTimeouts& timeouts) {
  switch (status) {
    case static_cast<int>(INTERNET_STATUS_CONNECTING_TO_SERVER):
      return (ULONGLONG{timeouts.connect_retries} + 1) * timeouts.connect_ms;
    case static_cast<int>(INTERNET_STATUS_SENDING_REQUEST):
      return timeouts.send_ms;
    default:
      return timeouts.receive_ms;
  }
}

RequestLimits LimitsFor(int method, DWORD body_bytes, const NetTimeouts& timeouts) {
  const DWORD cap = method == CQelNet::kMethodGet ? kMaxFileAnswerBytes : kMaxXmlAnswerBytes;
  const ULONGLONG phases = TimeoutForStatus(static_cast<int>(INTERNET_STATUS_CONNECTING_TO_SERVER), timeouts) +
                           timeouts.send_ms + timeouts.receive_ms;
  const ULONGLONG transfer = (ULONGLONG{body_bytes} + cap) * 1000 / kSlowestTransferBytesPerSecond;
  constexpr ULONGLONG kLongest = 0xFFFFFFFEu;
  // Example: a GET with no body, the default time-outs and no retries gives 130000 + 128000 =
  // 258000 ms, kept below 0xFFFFFFFF.
  return {static_cast<DWORD>(std::min(phases + transfer, kLongest)), cap};
}

}  // namespace trennic
