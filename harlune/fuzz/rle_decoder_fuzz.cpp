// libFuzzer target: the scaler's RLE decoder over any data, for any of its
// shapes. The input's first four bytes choose the shape (bit 0 of the
// first: RLE4 or RLE8; then the line width, 1 to 1024 pixels, and the line
// count, 1 to 256); the rest is the compressed bitmap. Every line decoded
// must stay inside its buffer (ASan watches the bytes beside it) and hold
// only indexes the depth can give; the decoder must end within the count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "raster/stretch_rle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int bits = (data[0] & 1) ? 4 : 8;
  const LONG width = 1 + ((data[1] | (data[2] << 8)) % 1024);
  const LONG lines = 1 + data[3];
  harlune::raster::RleLineDecoder decoder(std::span<const BYTE>(data + 4, size - 4), bits, width, lines);
  // A buffer of exactly one line, so that a write past it is caught.
  std::vector<BYTE> line(static_cast<std::size_t>(width));
  LONG decoded = 0;
  const bool skip_first = (data[0] & 2) != 0;
  if (skip_first && !decoder.SkipLines(1, line)) return 0;
  while (decoder.NextLine(line)) {
    if (++decoded > lines) std::abort();
    for (BYTE index : line) {
      if (bits == 4 && index > 0x0F) std::abort();
    }
  }
  if (!decoder.ended()) std::abort();
  return 0;
}
