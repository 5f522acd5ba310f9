// How long a request may take and how much it may bring.
//
// Inactivity. The watchdog gives a session the time-out of the phase its
// last notification names: connecting ((retries + 1) x connect time-out,
// since the layer may try that often), sending (send time-out), and anything
// else, the wait for and the reading of the answer (receive time-out).
//
// In all. A device that keeps sending a byte now and then is never inactive,
// so each request also gets an overall deadline and an answer cap from the
// HTTP layer (INTERNET_OPTION_NORVANE_REQUEST_DEADLINE and
// INTERNET_OPTION_NORVANE_MAX_ANSWER_BYTES):
//   deadline = (retries + 1) x connect + send + receive
//              + (body bytes + answer cap) / kSlowestTransferBytesPerSecond
// that is, every phase its whole time-out once, and the bytes that may move
// at the pace of a slow link; past that the device is dripping, not slow.
// The cap: the answers of POST requests are XML documents (address books of
// a few thousand entries, user lists) parsed into memory, for which
// kMaxXmlAnswerBytes is ample; GET requests bring files to disk (documents,
// images), for which kMaxFileAnswerBytes leaves room for a large scanned
// document while still bounding the disk a device can fill.
#pragma once

#include "platform/base/types.h"

namespace trennic {

struct NetTimeouts {
  DWORD connect_ms;
  DWORD connect_retries;
  DWORD send_ms;
  DWORD receive_ms;
};

inline constexpr DWORD kMaxXmlAnswerBytes = 8u * 1024 * 1024;
inline constexpr DWORD kMaxFileAnswerBytes = 128u * 1024 * 1024;
inline constexpr ULONGLONG kSlowestTransferBytesPerSecond = 1024 * 1024;

// The inactivity time-out of a session whose last notification was `status`.
ULONGLONG TimeoutForStatus(int status, const NetTimeouts& timeouts);

struct RequestLimits {
  DWORD deadline_ms;
  DWORD max_answer_bytes;
};

// The limits of a request of `method` (CQelNet::kMethodGet or kMethodPost)
// with a body of `body_bytes`. The deadline stays below 0xFFFFFFFF, which the
// layer reads as "no limit".
RequestLimits LimitsFor(int method, DWORD body_bytes, const NetTimeouts& timeouts);

}  // namespace trennic
