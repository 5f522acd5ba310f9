// Drives an encoder through a whole page, the way the page-image library does:
// Init, the rows in calls of a given size, Free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bilevel_page.h"
#include "posix_file.h"

namespace jaskel::testing {

enum class Encoder { kTiff, kMmr };

struct EncodeResult {
  std::string failed_step;  // "Init", "Out" or "Free"; empty when all succeeded
  DWORD error = 0;          // the last error the failed step left
  bool ok() const { return failed_step.empty(); }
};

struct EncodeOptions {
  LONG dpi = 200;
  LONG rows_per_call = 64;
  // Rows handed in before Free (default: the whole page).
  std::optional<std::uint32_t> rows_to_send;
};

EncodeResult EncodePage(Encoder encoder, PosixFile& file, const BilevelPage& page, const EncodeOptions& options = {});

}  // namespace jaskel::testing
