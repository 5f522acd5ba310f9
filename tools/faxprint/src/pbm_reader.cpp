// PBM images (netpbm's P1 and P4): a header of magic, width and height, then
// the pixels, 1 black and 0 white. P1 writes each pixel as a '0' or '1'
// character (white space between them optional); P4 packs each row into
// (width + 7) / 8 bytes, the leftmost pixel in the top bit, after exactly one
// white-space character. A file may hold several images one after another.
#include <cstring>
#include <optional>

#include "image_pages.h"

namespace faxprint {
namespace {

using platform::gdi::Bitmap;

constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kBlack = 0x00000000;

bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A bounded cursor over the file's bytes.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool at_end() const { return position_ >= bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - position_; }
  std::uint8_t peek() const { return bytes_[position_]; }
  std::uint8_t next() { return bytes_[position_++]; }
  std::span<const std::uint8_t> take(std::size_t count) {
    auto part = bytes_.subspan(position_, count);
    position_ += count;
    return part;
  }

  // White space and '#' comments (to the end of their line).
  void SkipSpaceAndComments() {
    while (!at_end()) {
      if (peek() == '#') {
        while (!at_end() && peek() != '\n') ++position_;
      } else if (IsSpace(peek())) {
        ++position_;
      } else {
        return;
      }
    }
  }

  // A header number: decimal digits, 1..kLargestImageSide.
  std::optional<std::uint32_t> ReadSize() {
    SkipSpaceAndComments();
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (!at_end() && peek() >= '0' && peek() <= '9') {
      value = value * 10 + (next() - '0');
      if (value > kLargestImageSide) return std::nullopt;
      ++digits;
    }
    if (digits == 0 || value == 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

void SetPixel(Bitmap& image, std::uint32_t x, std::uint32_t y) {
  image.bits[y * image.row_bytes() + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
}

bool ReadPlainPixels(Cursor& cursor, Bitmap& image) {
  for (LONG y = 0; y < image.height; ++y) {
    for (LONG x = 0; x < image.width; ++x) {
      cursor.SkipSpaceAndComments();
      if (cursor.at_end()) return false;
      std::uint8_t c = cursor.next();
      if (c == '1') {
        SetPixel(image, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      } else if (c != '0') {
        return false;
      }
    }
  }
  return true;
}

bool ReadRawPixels(Cursor& cursor, Bitmap& image) {
  const std::size_t packed = (static_cast<std::size_t>(image.width) + 7) / 8;
  if (cursor.remaining() / packed < static_cast<std::size_t>(image.height)) return false;
  // The bits past the width in a row's last byte are not pixels: cleared.
  const unsigned tail_bits = static_cast<unsigned>(image.width) % 8;
  const std::uint8_t tail_mask = tail_bits == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF00u >> tail_bits);
  for (LONG y = 0; y < image.height; ++y) {
    auto row = cursor.take(packed);
    std::uint8_t* target = image.bits.data() + static_cast<std::size_t>(y) * image.row_bytes();
    std::memcpy(target, row.data(), packed);
    target[packed - 1] &= tail_mask;
  }
  return true;
}

}  // namespace

ImagePages ReadPbmImages(std::span<const std::uint8_t> bytes) {
  ImagePages result;
  Cursor cursor(bytes);
  do {
    const std::string which = "image " + std::to_string(result.pages.size() + 1);
    if (cursor.remaining() < 2 || cursor.next() != 'P') {
      result.error = which + " is not a PBM image";
      return result;
    }
    const std::uint8_t kind = cursor.next();
    if (kind != '1' && kind != '4') {
      result.error = which + " is not a PBM image (P1 or P4)";
      return result;
    }
    auto width = cursor.ReadSize();
    auto height = cursor.ReadSize();
    if (!width || !height) {
      result.error = which + " has a bad size in its header";
      return result;
    }
    if (static_cast<std::uint64_t>(*width) * *height > kLargestImagePixels) {
      result.error = which + " is too large";
      return result;
    }
    // A P1 pixel takes at least one byte of the file: a size the file cannot
    // hold is refused before its bitmap is allocated.
    if (kind == '1' && static_cast<std::uint64_t>(*width) * *height > cursor.remaining()) {
      result.error = which + " is truncated";
      return result;
    }
    if (cursor.at_end() || !IsSpace(cursor.next())) {
      result.error = which + " has a bad header";
      return result;
    }
    Bitmap image = Bitmap::Blank(BMF_1BPP, static_cast<LONG>(*width), static_cast<LONG>(*height), {kWhite, kBlack});
    if (!(kind == '1' ? ReadPlainPixels(cursor, image) : ReadRawPixels(cursor, image))) {
      result.error = which + " is truncated or holds a bad pixel";
      return result;
    }
    result.pages.push_back(std::move(image));
    cursor.SkipSpaceAndComments();
  } while (!cursor.at_end());
  return result;
}

}  // namespace faxprint
