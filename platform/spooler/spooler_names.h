// Names the spooler matches: printer, port and driver names (case-insensitive,
// as Windows matches them), and the forms OpenPrinterW takes apart.
//
//   (empty or null)           the local server
//   \\<this computer>         the local server
//   name                      a local printer
//   \\<this computer>\name    the same local printer
//   \\server\name             a printer connection to another server
//   ,XcvPort <port>           the port's monitor (an XCV handle)
//   ,XcvMonitor <monitor>     the monitor itself (an XCV handle)
//
// The XCV forms may carry the \\<this computer>\ prefix too. A trailing
// ",LocalOnly" or ",LocalsplOnly" (which Windows' router adds) is dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace platform::internal::spooler {

// The name folded for matching: Unicode simple case folding, code point by
// code point, so that names differing only in case share one key.
std::u16string FoldName(std::u16string_view name);

// "\\" + this computer's name.
std::u16string ThisComputerUncName();

// The full name of a queue: its name, or \\server\name for a connection.
std::u16string FullPrinterName(std::u16string_view server, std::u16string_view name);

enum class NameKind { kServer, kPrinter, kXcvPort, kXcvMonitor };

struct ParsedName {
  NameKind kind = NameKind::kServer;
  // The printer's full name (kPrinter), the port or monitor (XCV kinds).
  std::u16string target;
};

// Takes an OpenPrinterW name apart; nullopt for a name that cannot name
// anything here (another server's server or XCV handle, an empty printer
// name, a malformed form).
std::optional<ParsedName> ParsePrinterName(std::u16string_view name);

// A queue name AddPrinterW accepts: not empty, at most 220 characters, and
// free of the separators a full name uses (',' and '\').
bool IsValidQueueName(std::u16string_view name);

}  // namespace platform::internal::spooler
