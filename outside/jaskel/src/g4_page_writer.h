// One bilevel page coded by libtiff as a single CCITT T.6 (Group 4) strip.
//
// Phases, as libtiff's own codecs run them:
//   Start        open libtiff on the stream and set the page's tags
//   WriteRows    convert and encode page rows, in order, never past the height
//   FinishRows   encode white rows up to the height and flush the strip,
//                with the end-of-facsimile-block libtiff's G4 coder ends it with
//   then either  WriteDirectory (a TIFF page) or StripExtent (the raw strip)
//
// Page rows are 1 = white; the TIFF is MinIsWhite, where 0 is white, so every
// row is inverted on its way in (else the device prints a negative page).
//
// Failures. Once a step has failed the writer stays failed and every later
// step answers the same code: libtiff's state after a failed strip write is
// not one to go on from.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "page_geometry.h"
#include "tiff_stream.h"

namespace jaskel {

// Where a finished strip lies in the stream.
struct StripExtent {
  std::uint64_t offset;
  std::uint64_t size;
};

class G4PageWriter {
 public:
  // `library_failure` is the code reported when libtiff fails while the
  // stream itself reported nothing (its own allocation, or a file it cannot
  // append to).
  G4PageWriter(TiffStream& stream, const PageGeometry& geometry, Status library_failure);
  // A writer destroyed without Close abandons its page: nothing more is written.
  ~G4PageWriter();
  G4PageWriter(const G4PageWriter&) = delete;
  G4PageWriter& operator=(const G4PageWriter&) = delete;

  Status Start(const char* mode);
  // Encodes `row_count` page rows of PageRowBytes(width) bytes each. The
  // caller has checked that they fit below the height.
  Status WriteRows(const std::uint8_t* rows, std::uint32_t row_count);
  Status FinishRows();
  Status WriteDirectory();
  std::optional<StripExtent> FinishedStrip();
  // Closes libtiff (freeing its buffers) and answers the page's outcome:
  // the first failure of any step or of the stream, else ERROR_SUCCESS.
  Status Close();

  std::uint32_t rows_left() const { return geometry_.height_px - rows_written_; }

 private:
  Status EncodeScanline();
  Status Failed(Status fallback);

  TiffStream& stream_;
  PageGeometry geometry_;
  Status library_failure_;
  Status failure_ = ERROR_SUCCESS;
  std::uint32_t rows_written_ = 0;
  std::vector<std::uint8_t> scanline_;
  TiffHandle tiff_;
};

// An encoder's Out: the caller's row count checked against what is left of
// the page (a call that would pass the height encodes nothing), then the rows.
Status EncodeCallerRows(G4PageWriter& page, const BYTE* rows, LONG row_count);

}  // namespace jaskel
