#include "bilevel_page.h"

#include <algorithm>

namespace jaskel::testing {

BilevelPage::BilevelPage(std::uint32_t width_px, std::uint32_t height_px, bool junk_padding)
    : width_px_(width_px),
      height_px_(height_px),
      row_bytes_(((static_cast<std::size_t>(width_px) + 15) / 16) * 2),
      bytes_(row_bytes_ * height_px, 0xFF) {
  if (!junk_padding) return;
  // Alternating black and white padding, different on every row.
  for (std::uint32_t y = 0; y < height_px_; ++y) {
    for (std::size_t bit = width_px_; bit < row_bytes_ * 8; ++bit) {
      if ((bit + y) % 2 == 0) row(y)[bit / 8] &= static_cast<std::uint8_t>(~(0x80 >> (bit % 8)));
    }
  }
}

bool BilevelPage::IsBlack(std::uint32_t x, std::uint32_t y) const {
  return (row(y)[x / 8] & (0x80 >> (x % 8))) == 0;
}

void BilevelPage::SetBlack(std::uint32_t x, std::uint32_t y, bool black) {
  const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
  if (black) {
    row(y)[x / 8] &= static_cast<std::uint8_t>(~bit);
  } else {
    row(y)[x / 8] |= bit;
  }
}

void BilevelPage::FillRect(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  for (std::uint32_t yy = y; yy < std::min(y + h, height_px_); ++yy) {
    for (std::uint32_t xx = x; xx < std::min(x + w, width_px_); ++xx) SetBlack(xx, yy);
  }
}

bool BilevelPage::SamePixels(const BilevelPage& other) const { return FirstDifference(other).empty(); }

std::string BilevelPage::FirstDifference(const BilevelPage& other) const {
  if (width_px_ != other.width_px_ || height_px_ != other.height_px_) {
    return "size " + std::to_string(width_px_) + "x" + std::to_string(height_px_) + " vs " +
           std::to_string(other.width_px_) + "x" + std::to_string(other.height_px_);
  }
  for (std::uint32_t y = 0; y < height_px_; ++y) {
    for (std::uint32_t x = 0; x < width_px_; ++x) {
      if (IsBlack(x, y) != other.IsBlack(x, y)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               (IsBlack(x, y) ? "black" : "white") + " here";
      }
    }
  }
  return "";
}

bool BilevelPage::PaddingIsZero() const {
  for (std::uint32_t y = 0; y < height_px_; ++y) {
    for (std::size_t bit = width_px_; bit < row_bytes_ * 8; ++bit) {
      if ((row(y)[bit / 8] & (0x80 >> (bit % 8))) != 0) return false;
    }
  }
  return true;
}

void BilevelPage::ClearPadding() {
  for (std::uint32_t y = 0; y < height_px_; ++y) {
    for (std::size_t bit = width_px_; bit < row_bytes_ * 8; ++bit) {
      row(y)[bit / 8] &= static_cast<std::uint8_t>(~(0x80 >> (bit % 8)));
    }
  }
}

BilevelPage MakeTestPage(std::uint32_t width_px, std::uint32_t height_px, std::uint32_t seed, bool junk_padding) {
  BilevelPage page(width_px, height_px, junk_padding);
  // The left border only, two pixels wide (one on a narrow page).
  page.FillRect(0, 0, width_px >= 8 ? 2 : 1, height_px);
  // An "F": its stem on the left, arms to the right, the lower arm shorter.
  const std::uint32_t unit = std::max<std::uint32_t>(1, std::min(width_px, height_px) / 16);
  const std::uint32_t fx = width_px / 8 + 3;
  const std::uint32_t fy = height_px / 8 + 1;
  page.FillRect(fx, fy, unit, unit * 7);
  page.FillRect(fx, fy, unit * 5, unit);
  page.FillRect(fx, fy + unit * 3, unit * 3, unit);
  // The diagonal from the top left corner.
  for (std::uint32_t i = 0; i < std::min(width_px, height_px); ++i) page.SetBlack(i, i);
  // Dots (a fixed linear congruential sequence), some on the last column and row.
  std::uint32_t state = seed * 2654435761u + 1;
  const std::uint32_t dots = width_px * height_px / 50 + 4;
  for (std::uint32_t i = 0; i < dots; ++i) {
    state = state * 1664525u + 1013904223u;
    const std::uint32_t x = (state >> 8) % width_px;
    state = state * 1664525u + 1013904223u;
    const std::uint32_t y = (state >> 8) % height_px;
    page.SetBlack(x, y);
  }
  page.SetBlack(width_px - 1, height_px / 2);
  page.SetBlack(width_px / 3, height_px - 1);
  return page;
}

BilevelPage TurnRightByPixels(const BilevelPage& source) {
  // Clockwise: the source's last row becomes the first column.
  BilevelPage turned(source.height(), source.width());
  for (std::uint32_t r = 0; r < turned.height(); ++r) {
    for (std::uint32_t c = 0; c < turned.width(); ++c) {
      turned.SetBlack(c, r, source.IsBlack(r, source.height() - 1 - c));
    }
  }
  turned.ClearPadding();
  return turned;
}

BilevelPage TurnLeftByPixels(const BilevelPage& source) {
  // Counter-clockwise: the source's last column becomes the first row.
  BilevelPage turned(source.height(), source.width());
  for (std::uint32_t r = 0; r < turned.height(); ++r) {
    for (std::uint32_t c = 0; c < turned.width(); ++c) {
      turned.SetBlack(c, r, source.IsBlack(source.width() - 1 - r, c));
    }
  }
  turned.ClearPadding();
  return turned;
}

}  // namespace jaskel::testing
