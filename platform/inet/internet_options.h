// The time limits and the answer limit of one handle, inherited by the
// handles made from it (see wininet.h).
#pragma once

#include <chrono>
#include <optional>

#include "platform/inet/wininet_constants.h"

namespace platform::inet {

struct InternetOptions {
  DWORD connect_timeout_ms = kInternetDefaultConnectTimeoutMs;
  DWORD connect_retries = kInternetDefaultConnectRetries;
  DWORD send_timeout_ms = kInternetDefaultSendTimeoutMs;
  DWORD receive_timeout_ms = kInternetDefaultReceiveTimeoutMs;
  DWORD data_send_timeout_ms = kInternetDefaultSendTimeoutMs;
  DWORD data_receive_timeout_ms = kInternetDefaultReceiveTimeoutMs;
  DWORD max_answer_bytes = kInternetDefaultMaxAnswerBytes;
  DWORD request_deadline_ms = kInternetDefaultRequestDeadlineMs;
};

// The DWORD field an option number names; null for any other option.
DWORD* OptionField(InternetOptions& options, DWORD option);

// A time-out value as a limit: 0 and 0xFFFFFFFF mean none.
std::optional<std::chrono::milliseconds> TimeLimit(DWORD value_ms);

}  // namespace platform::inet
