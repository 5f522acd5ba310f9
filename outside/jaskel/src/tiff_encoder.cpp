// The TIFF encoder: TiffEncodeInit, TiffEncodeOut, TiffEncodeFree.
//
// A page becomes one G4 strip and one directory in the caller's file. The
// file is opened in libtiff's append mode: an empty file gets a TIFF header
// and this page, a file that already holds a TIFF gets this page linked in
// after its last one, so the pages of one job make one multi-page TIFF.
#include <memory>

#include "export_boundary.h"
#include "g4_page_writer.h"
#include "jaskel/jaskel.h"
#include "page_encoder.h"

namespace jaskel {

namespace {

// The smallest TIFF header (classic TIFF: byte order, 42, first directory).
constexpr std::uint32_t kTiffHeaderBytes = 8;

struct TiffEncoder {
  using Context = JaskelTiffContext;
  static constexpr std::uint32_t kMagic = kTiffContextMagic;

  TiffEncoder(const CallerFile& file, const PageGeometry& geometry, Status library_failure)
      : stream(file), page(stream, geometry, library_failure) {}

  // The page's directory, linked in after the file's last page.
  Status PutOutPage() { return page.WriteDirectory(); }

  CallerTiffStream stream;  // before the page: libtiff is closed before its stream goes
  G4PageWriter page;
};

Status StartTiffPage(JaskelTiffContext* context, LONG width, LONG height, LONG coding, LONG resolution_dpi,
                     JaskelWriteProc write, JaskelReadProc read, JaskelSeekProc seek, HANDLE file) {
  if (context == nullptr || write == nullptr || read == nullptr || seek == nullptr) return ERROR_INVALID_PARAMETER;
  const auto geometry = PageGeometryOf(width, height, coding, resolution_dpi);
  if (!geometry) return ERROR_INVALID_PARAMETER;

  // Bytes that cannot even hold a TIFF header are not a TIFF to append to;
  // libtiff would take the short read for an empty file and overwrite them.
  const CallerFile caller_file(write, read, seek, file);
  const auto size = caller_file.Size();
  if (!size) return ERROR_READ_FAULT;
  if (*size > 0 && *size < kTiffHeaderBytes) return ERROR_INVALID_DATA;
  if (!caller_file.Seek(0, kSeekFromBegin)) return ERROR_READ_FAULT;

  // When libtiff fails on its own, a file with pages in it is the likely
  // cause (a header or directory chain it cannot follow); with an empty file
  // only its allocations can fail.
  const Status library_failure = *size > 0 ? ERROR_INVALID_DATA : ERROR_NOT_ENOUGH_MEMORY;
  return StartEncoderPage(*context, std::make_unique<TiffEncoder>(caller_file, *geometry, library_failure), "a");
}

}  // namespace

}  // namespace jaskel

extern "C" {

JASKEL_EXPORT BOOL TiffEncodeInit(JaskelTiffContext* context, LONG width, LONG height, LONG /*quality*/, LONG coding,
                                  LONG resolution_dpi, JaskelWriteProc write, JaskelReadProc read,
                                  JaskelSeekProc seek, HANDLE file) {
  return jaskel::RunExport([&] {
    return jaskel::StartTiffPage(context, width, height, coding, resolution_dpi, write, read, seek, file);
  });
}

JASKEL_EXPORT BOOL TiffEncodeOut(JaskelTiffContext* context, const BYTE* rows, LONG row_count) {
  return jaskel::RunExport([&] { return jaskel::EncodeEncoderRows<jaskel::TiffEncoder>(context, rows, row_count); });
}

JASKEL_EXPORT BOOL TiffEncodeFree(JaskelTiffContext* context) {
  return jaskel::RunExport([&] { return jaskel::FinishEncoderPage<jaskel::TiffEncoder>(context); });
}

}  // extern "C"
