#include "spooler_printer_records.h"

#include "spooler_names.h"

namespace platform::internal::spooler {
namespace {

// A connection reads back its server as \\server; a local queue has none.
LPWSTR PackServerName(RecordPacker& packer, const PrinterRow& row) {
  if (row.server.empty()) return nullptr;
  return packer.String(u"\\\\" + row.server);
}

}  // namespace

void PackPrinterInfo2(RecordPacker& packer, std::size_t index, const PrinterView& printer) {
  const PrinterRow& row = *printer.row;
  PRINTER_INFO_2W info{};
  info.pServerName = PackServerName(packer, row);
  info.pPrinterName = packer.String(FullPrinterName(row.server, row.name));
  info.pShareName = packer.String(row.share);
  info.pPortName = packer.String(row.port);
  info.pDriverName = packer.String(row.driver);
  info.pComment = packer.String(row.comment);
  info.pLocation = packer.String(row.location);
  info.pDevMode = static_cast<LPDEVMODEW>(packer.Bytes(row.devmode));
  info.pSepFile = packer.String(row.sep_file);
  info.pPrintProcessor = packer.String(row.print_processor);
  info.pDatatype = packer.String(row.datatype);
  info.pParameters = packer.String(row.parameters);
  info.pSecurityDescriptor = printer.with_security ? packer.Bytes(row.security) : nullptr;
  info.Attributes = row.attributes;
  info.Priority = row.priority;
  info.DefaultPriority = row.default_priority;
  info.StartTime = row.start_time;
  info.UntilTime = row.until_time;
  info.Status = row.status;
  info.cJobs = printer.jobs;
  info.AveragePPM = 0;
  packer.Put(index, info);
}

void PackPrinterInfo4(RecordPacker& packer, std::size_t index, const PrinterView& printer) {
  const PrinterRow& row = *printer.row;
  PRINTER_INFO_4W info{};
  info.pPrinterName = packer.String(FullPrinterName(row.server, row.name));
  info.pServerName = PackServerName(packer, row);
  info.Attributes = row.attributes;
  packer.Put(index, info);
}

std::size_t PrinterInfoSize(DWORD level) {
  switch (level) {
    case 2: return sizeof(PRINTER_INFO_2W);
    case 4: return sizeof(PRINTER_INFO_4W);
    default: return 0;
  }
}

void PackPrinterInfo(RecordPacker& packer, DWORD level, std::size_t index, const PrinterView& printer) {
  if (level == 2) {
    PackPrinterInfo2(packer, index, printer);
  } else {
    PackPrinterInfo4(packer, index, printer);
  }
}

}  // namespace platform::internal::spooler
