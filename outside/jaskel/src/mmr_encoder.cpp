// The MMR encoder: FaxEncodeInit, FaxEncodeOut, FaxEncodeFree.
//
// The page is the same G4 strip as a TIFF page, coded by libtiff into a TIFF
// held in memory. Free copies only the strip's bytes out, at the caller's
// current file position: raw T.6 rows ending with EOFB, no TIFF structure.
// Nothing reaches the caller's file before Free, so a page that fails while
// it is coded leaves nothing of itself in the job.
#include <memory>

#include "export_boundary.h"
#include "g4_page_writer.h"
#include "jaskel/jaskel.h"
#include "page_encoder.h"
#include "t6_end_of_block.h"

namespace jaskel {

namespace {

struct MmrEncoder {
  using Context = JaskelMmrContext;
  static constexpr std::uint32_t kMagic = kMmrContextMagic;

  MmrEncoder(const CallerFile& file, const PageGeometry& geometry)
      : output(file), page(memory, geometry, ERROR_NOT_ENOUGH_MEMORY) {}

  Status PutOutPage();

  CallerFile output;
  MemoryTiffStream memory;  // before the page: libtiff is closed before its stream goes
  G4PageWriter page;
};

// The read and seek callbacks are not needed (the page is written once, in
// order); they are accepted as passed.
Status StartMmrPage(JaskelMmrContext* context, LONG width, LONG height, LONG coding, LONG resolution_dpi,
                    JaskelWriteProc write, JaskelReadProc read, JaskelSeekProc seek, HANDLE file) {
  if (context == nullptr || write == nullptr) return ERROR_INVALID_PARAMETER;
  const auto geometry = PageGeometryOf(width, height, coding, resolution_dpi);
  if (!geometry) return ERROR_INVALID_PARAMETER;
  return StartEncoderPage(*context, std::make_unique<MmrEncoder>(CallerFile(write, read, seek, file), *geometry), "w");
}

// Copies the finished strip to the caller, with EOFB appended should the
// coder not have ended the strip with it.
Status MmrEncoder::PutOutPage() {
  const auto extent = page.FinishedStrip();
  if (!extent) return page.Close();
  const std::vector<std::uint8_t>& bytes = memory.bytes();
  if (extent->offset > bytes.size() || extent->size > bytes.size() - extent->offset) return ERROR_INTERNAL_ERROR;
  const auto strip = std::span(bytes).subspan(static_cast<std::size_t>(extent->offset),
                                              static_cast<std::size_t>(extent->size));
  if (!output.WriteAll(strip)) return ERROR_WRITE_FAULT;
  if (!EndsWithEndOfBlock(strip) && !output.WriteAll(kEndOfBlockBytes)) return ERROR_WRITE_FAULT;
  return ERROR_SUCCESS;
}

}  // namespace

}  // namespace jaskel

extern "C" {

JASKEL_EXPORT BOOL FaxEncodeInit(JaskelMmrContext* context, LONG width, LONG height, LONG /*quality*/, LONG coding,
                                 LONG resolution_dpi, JaskelWriteProc write, JaskelReadProc read,
                                 JaskelSeekProc seek, HANDLE file) {
  return jaskel::RunExport([&] {
    return jaskel::StartMmrPage(context, width, height, coding, resolution_dpi, write, read, seek, file);
  });
}

JASKEL_EXPORT BOOL FaxEncodeOut(JaskelMmrContext* context, const BYTE* rows, LONG row_count) {
  return jaskel::RunExport([&] { return jaskel::EncodeEncoderRows<jaskel::MmrEncoder>(context, rows, row_count); });
}

JASKEL_EXPORT BOOL FaxEncodeFree(JaskelMmrContext* context) {
  return jaskel::RunExport([&] { return jaskel::FinishEncoderPage<jaskel::MmrEncoder>(context); });
}

}  // extern "C"
