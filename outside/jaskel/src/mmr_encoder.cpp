// The MMR encoder: FaxEncodeInit, FaxEncodeOut, FaxEncodeFree.
//
// The page is the same G4 strip as a TIFF page, coded by libtiff into a TIFF
// held in memory. Free copies only the strip's bytes out, at the caller's
// current file position: raw T.6 rows ending with EOFB, no TIFF structure.
// Nothing reaches the caller's file before Free, so a page that fails while
// it is coded leaves nothing of itself in the job.
#include <memory>

#include "context_slot.h"
#include "export_boundary.h"
#include "g4_page_writer.h"
#include "jaskel/jaskel.h"
#include "t6_end_of_block.h"

namespace jaskel {

namespace {

struct MmrEncoder {
  MmrEncoder(const CallerFile& file, const PageGeometry& geometry)
      : output(file), page(memory, geometry, ERROR_NOT_ENOUGH_MEMORY) {}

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
  auto encoder = std::make_unique<MmrEncoder>(CallerFile(write, read, seek, file), *geometry);
  if (Status status = encoder->page.Start("w"); status != ERROR_SUCCESS) return status;
  StoreContextState(*context, kMmrContextMagic, encoder.release());
  return ERROR_SUCCESS;
}

MmrEncoder* MmrEncoderOf(const JaskelMmrContext* context) {
  return context == nullptr ? nullptr : LoadContextState<MmrEncoder>(*context, kMmrContextMagic);
}

// Copies the finished strip to the caller, with EOFB appended should the
// coder not have ended the strip with it.
Status SendStrip(MmrEncoder& encoder) {
  const auto extent = encoder.page.FinishedStrip();
  if (!extent) return encoder.page.Close();
  const std::vector<std::uint8_t>& bytes = encoder.memory.bytes();
  if (extent->offset > bytes.size() || extent->size > bytes.size() - extent->offset) return ERROR_INTERNAL_ERROR;
  const auto strip = std::span(bytes).subspan(static_cast<std::size_t>(extent->offset),
                                              static_cast<std::size_t>(extent->size));
  if (!encoder.output.WriteAll(strip)) return ERROR_WRITE_FAULT;
  if (!EndsWithEndOfBlock(strip) && !encoder.output.WriteAll(kEndOfBlockBytes)) return ERROR_WRITE_FAULT;
  return ERROR_SUCCESS;
}

Status FinishMmrPage(JaskelMmrContext* context) {
  std::unique_ptr<MmrEncoder> encoder(MmrEncoderOf(context));
  if (!encoder) return ERROR_INVALID_PARAMETER;
  ClearContextState(*context);
  Status status = encoder->page.FinishRows();
  if (status == ERROR_SUCCESS) status = SendStrip(*encoder);
  const Status closed = encoder->page.Close();
  return status != ERROR_SUCCESS ? status : closed;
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
  return jaskel::RunExport([&]() -> jaskel::Status {
    jaskel::MmrEncoder* encoder = jaskel::MmrEncoderOf(context);
    if (encoder == nullptr) return ERROR_INVALID_PARAMETER;
    return jaskel::EncodeCallerRows(encoder->page, rows, row_count);
  });
}

JASKEL_EXPORT BOOL FaxEncodeFree(JaskelMmrContext* context) {
  return jaskel::RunExport([&] { return jaskel::FinishMmrPage(context); });
}

}  // extern "C"
