// libFuzzer target: any bytes through the job stream parser and the helpers
// a caller runs on what it returns. The parser must answer every input with
// a job or a fault inside the input, never a crash or a read past the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "pjldump/pjl_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> stream(data, size);
  auto job = pjldump::ParseJobStream(stream);
  if (!job.ok()) {
    if (job.error.offset > size) std::abort();
    (void)pjldump::DescribeParseError(job.error);
    return 0;
  }
  for (const auto& line : job.value->Lines()) {
    (void)pjldump::EscapeLineText(line.text);
    (void)pjldump::SetLineValue(line.text, "GDILENGTH");
  }
  for (const auto& page : job.value->Pages()) {
    // Every page must view bytes inside the input, where the parser said.
    if (page.data_offset > size || page.data.size() > size - page.data_offset) std::abort();
    if (!page.data.empty() && page.data.data() != data + page.data_offset) std::abort();
  }
  (void)pjldump::FindSetValues(*job.value, "PAPERWIDTH");
  return 0;
}
