// The spooler side of the journal: a job played into the printer's driver.
#include <cstdio>

#include "errno_map.h"
#include "gdi_journal_file.h"
#include "gdi_journal_page_fit.h"
#include "gdi_journal_printer.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/gdi/journal.h"
#include "platform/kernel/account.h"
#include "platform/spooler/spooler.h"

namespace platform::gdi {
namespace {

using internal::JournalRecord;
using internal::RecordType;

// One play: the spooler job and the driver host, ended as one.
class JobPlay {
 public:
  JobPlay(internal::PrinterHandle& printer, std::u16string_view printer_name)
      : printer_(printer), printer_name_(printer_name) {}

  BOOL Start(const std::u16string& driver, const std::u16string& document, std::span<const BYTE> devmode,
             DWORD* job_id) {
    std::u16string name = document;
    std::u16string datatype = u"RAW";
    DOC_INFO_1W info{name.data(), nullptr, datatype.data()};
    job_ = StartDocPrinterW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&info));
    if (job_ == 0) return FALSE;
    if (job_id) *job_id = job_;
    host_ = DriverHost::Load(driver);
    if (!host_) return FALSE;
    // The spooler's device context is made on the printer with its port as
    // the output: the driver is told it prints to the port.
    auto port = printer_.PortName();
    if (!port) return FALSE;
    const std::u16string log_address = *port + std::u16string(kPortLogAddressSuffix);
    if (!host_->EnablePdev(devmode, printer_name_, log_address, printer_.get()) || !host_->EnableSurface()) {
      return FALSE;
    }
    if (!host_->StartDoc(document, job_)) return FALSE;
    in_document_ = true;
    return TRUE;
  }

  BOOL Play(JournalRecord& record) {
    switch (record.type) {
      case RecordType::kDocument: return TRUE;  // started already
      case RecordType::kPage: {
        StartPagePrinter(printer_.get());
        // Each page is fitted into the page of the PDEV it plays on, which
        // a reset between pages may have changed.
        const GDIINFO& device = host_->gdi_info();
        fit_ = internal::PageFit(record.page_size,
                                 {static_cast<LONG>(device.ulHorzRes), static_cast<LONG>(device.ulVertRes)});
        return host_->StartPage();
      }
      case RecordType::kBitmap: {
        auto destination = fit_.FitDestination(record.draw.destination);
        if (!destination) return TRUE;
        record.draw.destination = *destination;
        return host_->Draw(record.draw);
      }
      case RecordType::kText: return host_->DrawText(fit_.Fit(record.text));
      case RecordType::kPath: return host_->DrawPath(fit_.Fit(record.path));
      case RecordType::kEndPage:
        if (!host_->EndPage()) return FALSE;
        // The spooler says here whether the job was cancelled meanwhile.
        if (!EndPagePrinter(printer_.get())) {
          cancelled_ = GetLastError() == ERROR_PRINT_CANCELLED;
          return FALSE;
        }
        return TRUE;
      case RecordType::kReset: return host_->ResetDevice(record.devmode);
      case RecordType::kEnd:
        in_document_ = false;
        return host_->EndDoc(false);
    }
    return FALSE;
  }

  // The job is delivered after the driver's last word; then the device goes.
  BOOL Finish() {
    BOOL delivered = EndDocPrinter(printer_.get());
    DWORD error = GetLastError();
    job_ = 0;
    host_.reset();
    SetLastError(error);
    return delivered;
  }

  // Ends what was started after a failure, and keeps the failure's reason.
  void Abandon() {
    DWORD error = GetLastError();
    // A cancel seen by the spooler shows at its next page call.
    if (!cancelled_ && job_ != 0 && !EndPagePrinter(printer_.get())) {
      cancelled_ = GetLastError() == ERROR_PRINT_CANCELLED;
    }
    if (cancelled_) error = ERROR_PRINT_CANCELLED;
    if (error == ERROR_SUCCESS) error = ERROR_GEN_FAILURE;
    if (host_) {
      if (cancelled_) host_->RequestAbort();
      if (in_document_) host_->EndDoc(true);
      host_.reset();
    }
    if (job_ != 0) AbortPrinter(printer_.get());
    job_ = 0;
    SetLastError(error);
  }

 private:
  internal::PrinterHandle& printer_;
  std::u16string_view printer_name_;
  std::unique_ptr<DriverHost> host_;
  internal::PageFit fit_{{}, {}};
  DWORD job_ = 0;
  bool in_document_ = false;
  bool cancelled_ = false;
};

}  // namespace

BOOL CheckJournal(std::u16string_view journal_path) {
  return platform::internal::GuardExport<BOOL>(
      FALSE, [&] { return internal::ReadJournal(journal_path, [](const JournalRecord&) { return TRUE; }); });
}

BOOL PlayJournal(std::u16string_view journal_path, std::u16string_view printer_name, DWORD* job_id) {
  if (job_id) *job_id = 0;
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    // The whole journal is checked before anything starts: a bad one never
    // reaches the driver or the spooler.
    std::u16string document;
    std::vector<BYTE> devmode;
    BOOL well_formed = internal::ReadJournal(journal_path, [&](const JournalRecord& record) {
      if (record.type == RecordType::kDocument) {
        document = record.document_name;
        devmode = record.devmode;
      }
      return TRUE;
    });
    if (!well_formed) return FALSE;

    auto printer = internal::PrinterHandle::Open(printer_name, devmode);
    if (!printer) return FALSE;
    auto driver = printer->DriverPath();
    if (!driver) return FALSE;
    JobPlay play(*printer, printer_name);
    if (!play.Start(*driver, document, devmode, job_id)) {
      play.Abandon();
      return FALSE;
    }
    // The file is read again as it is played; should it have changed since
    // the check, every record is checked again and the job fails at the
    // first bad one.
    if (!internal::ReadJournal(journal_path, [&](JournalRecord& record) { return play.Play(record); })) {
      play.Abandon();
      return FALSE;
    }
    return play.Finish();
  });
}

int JournalPlaybackMain(std::span<const std::u16string> arguments) {
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: <journal file> <printer name>\n");
    return 1;
  }
  SetLocalSystemAccount(true);
  DWORD job = 0;
  if (!PlayJournal(arguments[0], arguments[1], &job)) {
    DWORD error = GetLastError();
    std::fprintf(stderr, "the journal %s was not printed on %s (job %u): error %u\n",
                 Utf16ToUtf8(arguments[0]).c_str(), Utf16ToUtf8(arguments[1]).c_str(), job, error);
    return 2;
  }
  return 0;
}

}  // namespace platform::gdi
