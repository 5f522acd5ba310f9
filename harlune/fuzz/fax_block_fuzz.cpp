// libFuzzer target: the check of a fax parameter block from the job pipe.
// A block it accepts goes into the job's PJL header, so an accepted block
// must be fax setting lines and nothing else: each starts with one of the
// block's line starts, ends with CR LF, and holds no other control character
// (an ESC would end the job, a lone CR or LF would start a line of the
// sender's choosing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "fax_block_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!harlune::IsAcceptableFaxBlock(std::span<const BYTE>(data, size))) return 0;
  const std::string_view block(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  while (at < block.size()) {
    const std::size_t end = block.find("\r\n", at);
    if (end == std::string_view::npos) std::abort();
    const std::string_view line = block.substr(at, end - at);
    bool known = false;
    for (std::string_view start : harlune::kFaxBlockLineStarts) known = known || line.starts_with(start);
    if (!known) std::abort();
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) std::abort();
    }
    at = end + 2;
  }
  if (size == 0) std::abort();
  return 0;
}
