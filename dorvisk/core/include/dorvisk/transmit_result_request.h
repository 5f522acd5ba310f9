// TransmitResultRequest: what the result mode asks the device about one
// transmission.
#pragma once

#include <optional>
#include <string>

#include "platform/base/types.h"

struct TransmitResultRequest {
  std::string lpszServiceNo;                // ANSI: the job's service number
  std::optional<std::string> lpszSendErip;  // ANSI: the sender's IPv4 address; none: this PC's
  std::string lpszSendFaxItem;              // ANSI: a keyword of FaxItemTable
  WORD wPort = 0;                           // 0: the command's default, 80
  std::u16string strAddress;                // the device
};

// The states ReadTransmitResult reports.
enum TransmitState : int {
  kTransmitUnknown = 0,  // no answer to go by, or refused
  kTransmitSuccess = 1,
  kTransmitWait = 2,
};
