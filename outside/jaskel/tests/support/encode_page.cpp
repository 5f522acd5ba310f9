#include "encode_page.h"

#include <algorithm>

#include "platform/base/last_error.h"

namespace jaskel::testing {

namespace {

template <typename Context>
EncodeResult Drive(BOOL (*init)(Context*, LONG, LONG, LONG, LONG, LONG, JaskelWriteProc, JaskelReadProc,
                                JaskelSeekProc, HANDLE),
                   BOOL (*out)(Context*, const BYTE*, LONG), BOOL (*free)(Context*), PosixFile& file,
                   const BilevelPage& page, const EncodeOptions& options) {
  Context context{};
  if (!init(&context, static_cast<LONG>(page.width()), static_cast<LONG>(page.height()), 255, kJaskelCodingMmr,
            options.dpi, PosixFile::Write, PosixFile::Read, PosixFile::Seek, file.handle())) {
    return {"Init", GetLastError()};
  }
  const std::uint32_t rows = options.rows_to_send.value_or(page.height());
  for (std::uint32_t y = 0; y < rows;) {
    const auto count = std::min<std::uint32_t>(static_cast<std::uint32_t>(options.rows_per_call), rows - y);
    if (!out(&context, page.row(y), static_cast<LONG>(count))) {
      const DWORD error = GetLastError();
      free(&context);
      return {"Out", error};
    }
    y += count;
  }
  if (!free(&context)) return {"Free", GetLastError()};
  return {};
}

}  // namespace

EncodeResult EncodePage(Encoder encoder, PosixFile& file, const BilevelPage& page, const EncodeOptions& options) {
  if (encoder == Encoder::kTiff) return Drive(TiffEncodeInit, TiffEncodeOut, TiffEncodeFree, file, page, options);
  return Drive(FaxEncodeInit, FaxEncodeOut, FaxEncodeFree, file, page, options);
}

}  // namespace jaskel::testing
