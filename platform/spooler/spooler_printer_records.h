// PRINTER_INFO_2W and PRINTER_INFO_4W of a stored printer, packed for the
// two-call protocol (spooler_packing.h).
#pragma once

#include <cstddef>

#include "platform/spooler/spooler.h"
#include "spooler_packing.h"
#include "spooler_store.h"

namespace platform::internal::spooler {

struct PrinterView {
  const PrinterRow* row;
  DWORD jobs;
  bool with_security;  // the reader holds READ_CONTROL
};

void PackPrinterInfo2(RecordPacker& packer, std::size_t index, const PrinterView& printer);
void PackPrinterInfo4(RecordPacker& packer, std::size_t index, const PrinterView& printer);

// The record size of a level GetPrinterW and EnumPrintersW answer; 0 for
// another level.
std::size_t PrinterInfoSize(DWORD level);
// Packs one record of `level` (2 or 4).
void PackPrinterInfo(RecordPacker& packer, DWORD level, std::size_t index, const PrinterView& printer);

}  // namespace platform::internal::spooler
