// Builds page records (the sheets a renderer hands to XChgImage) for tests:
// a 1-bit bitmap with a pattern that tells every flip and turn apart, and
// the 702-byte prefix around it, filled as the rendering plug-in fills it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brimlet/page_record.h"

namespace brimlet::testing {

// A 1-bit page in memory, one byte a pixel for easy comparison: true = black.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<bool> black;  // row-major

  bool At(int x, int y) const { return black[static_cast<std::size_t>(y) * width + x]; }
  void Set(int x, int y, bool value) { black[static_cast<std::size_t>(y) * width + x] = value; }
  bool operator==(const Bitmap&) const = default;
};

Bitmap BlankBitmap(int width, int height);
// A pattern without symmetry: a black frame thicker at the top and the left,
// an "F" near the top-left corner, a diagonal from the top-left, and a black
// block near the bottom-right. Any flip or quarter turn changes it.
Bitmap AsymmetricBitmap(int width, int height);
// The page turned a quarter turn clockwise (right) or counter-clockwise (left).
Bitmap TurnedRight(const Bitmap& page);
Bitmap TurnedLeft(const Bitmap& page);

// A page record as the renderer writes it: DevId, the page settings below,
// the BMP header and the rows (1 = white, 32-bit padded).
class PageRecordBuilder {
 public:
  explicit PageRecordBuilder(const Bitmap& page);

  PageRecordBuilder& DevId(LONG dev_id);
  PageRecordBuilder& Rotate(SHORT bmp_rotate);
  PageRecordBuilder& Resolution(SHORT dpi);
  PageRecordBuilder& Paper(SHORT paper);
  PageRecordBuilder& UserName(const std::u16string& name);
  PageRecordBuilder& Password(const std::u16string& password);
  // Direct access to the header for the settings without a setter.
  PageHeader& Header() { return prefix_.Header; }
  PageInfo& Info() { return prefix_.Info; }

  std::vector<BYTE> Build() const;

 private:
  Bitmap page_;
  PageRecordPrefix prefix_{};
};

// The rows of a page record, back as a bitmap (for checks of the builder itself).
Bitmap BitmapOfRecord(const std::vector<BYTE>& record);

}  // namespace brimlet::testing
