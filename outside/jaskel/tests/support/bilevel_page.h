// Test pages in the encoder's row layout: ((width + 15) / 16) * 2 bytes a
// row, MSB first, 1 = white, 0 = black.
//
// The test page is asymmetric under every flip, turn and inversion: an "F"
// near the top left, a diagonal from the top left corner, a black border on
// the left edge only, and scattered dots, so that a mirrored, turned,
// shifted or negative result never equals it by accident.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jaskel::testing {

class BilevelPage {
 public:
  // A white page; the padding bits past the width are set to 1 (white) as
  // well, unless `junk_padding` fills them with a pattern the encoders must ignore.
  BilevelPage(std::uint32_t width_px, std::uint32_t height_px, bool junk_padding = false);

  std::uint32_t width() const { return width_px_; }
  std::uint32_t height() const { return height_px_; }
  std::size_t row_bytes() const { return row_bytes_; }

  bool IsBlack(std::uint32_t x, std::uint32_t y) const;
  void SetBlack(std::uint32_t x, std::uint32_t y, bool black = true);
  void FillRect(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h);

  const std::uint8_t* row(std::uint32_t y) const { return bytes_.data() + y * row_bytes_; }
  std::uint8_t* row(std::uint32_t y) { return bytes_.data() + y * row_bytes_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  // Pixels equal; padding is not compared.
  bool SamePixels(const BilevelPage& other) const;
  // The first differing pixel, for a failure message ("" when equal).
  std::string FirstDifference(const BilevelPage& other) const;
  // True when every padding bit is 0 (the rule for rows handed out).
  bool PaddingIsZero() const;
  void ClearPadding();

 private:
  std::uint32_t width_px_;
  std::uint32_t height_px_;
  std::size_t row_bytes_;
  std::vector<std::uint8_t> bytes_;
};

// The asymmetric test page described above; `seed` varies the dots.
BilevelPage MakeTestPage(std::uint32_t width_px, std::uint32_t height_px, std::uint32_t seed = 1,
                         bool junk_padding = true);

// Independent pixel-by-pixel quarter turns, the model the rotation is checked
// against; their padding is 0, as the rotation's output rows have it.
BilevelPage TurnRightByPixels(const BilevelPage& source);
BilevelPage TurnLeftByPixels(const BilevelPage& source);

}  // namespace jaskel::testing
