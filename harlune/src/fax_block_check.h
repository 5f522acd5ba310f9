// The check a fax parameter block from the send dialog passes before the
// page-image library takes it into the job's PJL header.
#pragma once

#include <span>

#include "platform/base/types.h"

namespace harlune {

// True when `block` is one or more PJL lines: each begins with "@PJL ", ends
// with "\r\n", is valid UTF-8 and holds no other control character (no ESC
// that could end the PJL job, no lone CR or LF that could start a line the
// dialog did not write).
bool IsAcceptableFaxBlock(std::span<const BYTE> block);

}  // namespace harlune
