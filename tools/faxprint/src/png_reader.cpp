// PNG images through libpng's simplified reader: every colour type and bit
// depth comes out as 8-bit blue, green, red, with transparency laid on white.
#include <png.h>

#include "image_pages.h"

namespace faxprint {

ImagePages ReadPngImage(std::span<const std::uint8_t> bytes) {
  ImagePages result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    result.error = std::string("the PNG image is bad: ") + image.message;
    png_image_free(&image);
    return result;
  }
  if (image.width == 0 || image.height == 0 || image.width > kLargestImageSide || image.height > kLargestImageSide ||
      static_cast<std::uint64_t>(image.width) * image.height > kLargestImagePixels) {
    result.error = "the PNG image is too large";
    png_image_free(&image);
    return result;
  }
  image.format = PNG_FORMAT_BGR;
  auto bitmap = platform::gdi::Bitmap::Blank(BMF_24BPP, static_cast<LONG>(image.width),
                                             static_cast<LONG>(image.height));
  const png_color white{255, 255, 255};
  // The bitmap's rows are padded to 4 bytes: the stride says so.
  if (!png_image_finish_read(&image, &white, bitmap.bits.data(), static_cast<png_int_32>(bitmap.row_bytes()),
                             nullptr)) {
    result.error = std::string("the PNG image is bad: ") + image.message;
    png_image_free(&image);
    return result;
  }
  result.pages.push_back(std::move(bitmap));
  return result;
}

}  // namespace faxprint
