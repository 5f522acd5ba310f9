// Job streams for the tests, framed byte for byte as the driver frames them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pjldump/page_image.h"
#include "test_images.h"

namespace pjldump::testing {

inline constexpr std::string_view kUel = "\x1B%-12345X";

class JobStreamBuilder {
 public:
  // The universal exit sequence and the first line "@PJL ".
  JobStreamBuilder& Begin();
  // One line: `text` and CR LF.
  JobStreamBuilder& Line(std::string_view text);
  // "@PJL SET GDILENGTH = n", then `marker` ("TIFDATA[" or "PICDATA["), the data, "]\r\n".
  JobStreamBuilder& Page(std::string_view marker, std::span<const std::uint8_t> data);
  // Bytes as they are.
  JobStreamBuilder& Raw(std::string_view bytes);
  JobStreamBuilder& Raw(std::span<const std::uint8_t> bytes);
  // "@PJL EOJ" and the universal exit sequence.
  JobStreamBuilder& End();

  const Bytes& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  Bytes bytes_;
};

// A two-page fax job: a TIFDATA page and a PICDATA page of other sizes and
// resolutions, with the header lines the driver writes (blanks as it writes them).
struct SampleJob {
  Bytes stream;
  std::vector<std::string> lines;  // every line, in order, without CR LF
  Bitmap tif_page;                 // 203 x 97 at 200 dpi
  Bytes tif_bytes;
  Bitmap pic_page;                 // 130 x 61 at 400 dpi
  Bytes mmr_bytes;
};
SampleJob MakeSampleJob();

}  // namespace pjldump::testing
