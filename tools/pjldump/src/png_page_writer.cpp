// EncodePagePng: a page as a 1-bit greyscale PNG in memory.
//
// PNG's 1-bit grey has 0 = black, the bitmap 1 = black, so libpng inverts
// the rows as it writes them (png_set_invert_mono); the bit order, most
// significant first, is the same.
//
// NB: libpng reports errors by longjmp. The function that calls setjmp holds
// only plain values that do not change after it, and no C++ object lives
// across a libpng call inside it, so the jump skips no destructor.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <string>

#include "pjldump/page_image.h"

namespace pjldump {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct PngSink {
  Bytes* bytes;
  char message[160];  // libpng's message, cut to fit
};

void OnPngError(png_structp png, png_const_charp text) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof(sink->message), "%s", text ? text : "libpng error");
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  bool grown = false;
  try {
    sink->bytes->insert(sink->bytes->end(), data, data + length);
    grown = true;
  } catch (const std::bad_alloc&) {
  }
  // png_error jumps away: called outside the try block, so no handler is skipped.
  if (!grown) png_error(png, "out of memory");
}

void OnPngFlush(png_structp) {}

// Writes the whole PNG into sink->bytes; false with sink->message on failure.
bool WritePng(const Bitmap& page, PngSink* sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, page.width_px, page.height_px, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The pages are files to look at, written while a job's sender waits:
  // deflate's fastest level makes them about twice the default's size in
  // half its time.
  png_set_compression_level(png, Z_BEST_SPEED);
  png_write_info(png, info);
  png_set_invert_mono(png);
  for (std::uint32_t y = 0; y < page.height_px; ++y) {
    png_write_row(png, page.rows.data() + static_cast<std::size_t>(y) * page.stride);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<Bytes> EncodePagePng(const Bitmap& page) {
  if (page.width_px == 0 || page.height_px == 0 || page.width_px > kMaxPageSidePx ||
      page.height_px > kMaxPageSidePx || page.stride != (page.width_px + 7u) / 8u ||
      page.rows.size() != page.stride * page.height_px) {
    return Result<Bytes>::Failure("bitmap size out of range");
  }
  try {
    Bytes bytes;
    PngSink sink{&bytes, "cannot make the PNG writer"};
    if (!WritePng(page, &sink)) return Result<Bytes>::Failure(std::string("PNG: ") + sink.message);
    return Result<Bytes>::Success(std::move(bytes));
  } catch (const std::bad_alloc&) {
    return Result<Bytes>::Failure("out of memory");
  }
}

}  // namespace pjldump
