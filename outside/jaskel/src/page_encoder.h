// The steps the TIFF and the MMR encoder share on the caller's context:
// Init stores a started page in it, Out hands the caller's rows to the page,
// Free finishes the rows, puts the page out and closes it.
//
// An encoder is a struct that names its context type and magic and holds
// the page:
//   using Context = JaskelTiffContext;
//   static constexpr std::uint32_t kMagic = kTiffContextMagic;
//   G4PageWriter page;
//   Status PutOutPage();   // after the rows are finished: the page to the caller
// The encoders differ only in where their page goes (a TIFF directory in the
// caller's file, or the raw strip copied out of memory).
#pragma once

#include <memory>

#include "context_slot.h"
#include "export_boundary.h"
#include "g4_page_writer.h"

namespace jaskel {

// The encoder a live context of this kind names, or nullptr.
template <typename Encoder>
Encoder* EncoderOf(const typename Encoder::Context* context) {
  return context == nullptr ? nullptr : LoadContextState<Encoder>(*context, Encoder::kMagic);
}

// Init's last step: the page is started (libtiff opened in `mode`) and the
// context names it. A page that does not start is freed, and the context is
// left as it was.
template <typename Encoder>
Status StartEncoderPage(typename Encoder::Context& context, std::unique_ptr<Encoder> encoder, const char* mode) {
  if (Status status = encoder->page.Start(mode); status != ERROR_SUCCESS) return status;
  StoreContextState(context, Encoder::kMagic, encoder.release());
  return ERROR_SUCCESS;
}

// Out: the rows go to the page the context names.
template <typename Encoder>
Status EncodeEncoderRows(const typename Encoder::Context* context, const BYTE* rows, LONG row_count) {
  Encoder* encoder = EncoderOf<Encoder>(context);
  if (encoder == nullptr) return ERROR_INVALID_PARAMETER;
  return EncodeCallerRows(encoder->page, rows, row_count);
}

// Free always releases the page; its result is whether the page is whole
// where the caller gets it. The context is cleared first, so no path leaves
// it naming freed state.
template <typename Encoder>
Status FinishEncoderPage(typename Encoder::Context* context) {
  std::unique_ptr<Encoder> encoder(EncoderOf<Encoder>(context));
  if (!encoder) return ERROR_INVALID_PARAMETER;
  ClearContextState(*context);
  Status status = encoder->page.FinishRows();
  if (status == ERROR_SUCCESS) status = encoder->PutOutPage();
  const Status closed = encoder->page.Close();
  return status != ERROR_SUCCESS ? status : closed;
}

}  // namespace jaskel
