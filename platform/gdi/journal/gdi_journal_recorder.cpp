// The application side of the journal: a device context that records.
#include "errno_map.h"
#include "gdi_journal_file.h"
#include "gdi_journal_printer.h"
#include "platform/base/last_error.h"
#include "platform/gdi/journal.h"

namespace platform::gdi {

struct JournalRecorder::Impl {
  std::optional<internal::PrinterHandle> printer;
  std::unique_ptr<DriverHost> host;
  std::optional<internal::JournalFileWriter> journal;
  bool in_page = false;
};

namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

JournalRecorder::JournalRecorder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<JournalRecorder> JournalRecorder::Open(std::u16string_view printer_name,
                                                       std::span<const BYTE> devmode) {
  return platform::internal::GuardExport<std::unique_ptr<JournalRecorder>>(
      nullptr, [&]() -> std::unique_ptr<JournalRecorder> {
        auto impl = std::make_unique<Impl>();
        impl->printer = internal::PrinterHandle::Open(printer_name, {});
        if (!impl->printer) return nullptr;
        auto driver = impl->printer->DriverPath();
        if (!driver) return nullptr;
        std::vector<BYTE> chosen(devmode.begin(), devmode.end());
        if (chosen.empty()) {
          // Like CreateDC without a DEVMODE: the printer's default one.
          auto fallback = impl->printer->DefaultDevmode();
          if (!fallback) return nullptr;
          chosen = std::move(*fallback);
        }
        impl->host = DriverHost::Load(*driver);
        if (!impl->host) return nullptr;
        // The application's device context names the printer.
        if (!impl->host->EnablePdev(chosen, printer_name, printer_name, impl->printer->get())) return nullptr;
        return std::unique_ptr<JournalRecorder>(new JournalRecorder(std::move(impl)));
      });
}

JournalRecorder::~JournalRecorder() {
  impl_->journal.reset();
  impl_->host.reset();
}

const GDIINFO& JournalRecorder::gdi_info() const { return impl_->host->gdi_info(); }

BOOL JournalRecorder::BeginDocument(std::u16string_view journal_path, std::u16string_view document_name) {
  if (impl_->journal) return Fail(ERROR_INVALID_FUNCTION);
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    auto journal = internal::JournalFileWriter::Create(journal_path);
    if (!journal) return FALSE;
    internal::JournalRecord document;
    document.type = internal::RecordType::kDocument;
    document.document_name = document_name;
    auto devmode = impl_->host->devmode();
    document.devmode.assign(devmode.begin(), devmode.end());
    if (!journal->Append(document)) return FALSE;
    impl_->journal = std::move(journal);
    impl_->in_page = false;
    return TRUE;
  });
}

BOOL JournalRecorder::BeginPage() {
  if (!impl_->journal || impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    // The page the application draws on, for the spooler side to fit.
    internal::JournalRecord page;
    page.type = internal::RecordType::kPage;
    const GDIINFO& device = impl_->host->gdi_info();
    page.page_size = {static_cast<LONG>(device.ulHorzRes), static_cast<LONG>(device.ulVertRes)};
    if (!impl_->journal->Append(page)) return FALSE;
    impl_->in_page = true;
    return TRUE;
  });
}

BOOL JournalRecorder::DrawBitmap(const BitmapDraw& draw) {
  if (!impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  if (!draw.IsValid()) return Fail(ERROR_INVALID_PARAMETER);
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    return impl_->journal->AppendBitmap(draw);
  });
}

BOOL JournalRecorder::DrawText(const TextDraw& text) {
  if (!impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  if (!text.IsValid()) return Fail(ERROR_INVALID_PARAMETER);
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    internal::JournalRecord record;
    record.type = internal::RecordType::kText;
    record.text = text;
    return impl_->journal->Append(record);
  });
}

BOOL JournalRecorder::DrawPath(const PathDraw& path) {
  if (!impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  if (!path.IsValid()) return Fail(ERROR_INVALID_PARAMETER);
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    internal::JournalRecord record;
    record.type = internal::RecordType::kPath;
    record.path = path;
    return impl_->journal->Append(record);
  });
}

BOOL JournalRecorder::EndPage() {
  if (!impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    if (!impl_->journal->Append({internal::RecordType::kEndPage, {}, {}, {}, {}, {}})) return FALSE;
    impl_->in_page = false;
    return TRUE;
  });
}

BOOL JournalRecorder::ResetDevice(std::span<const BYTE> devmode) {
  if (impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  if (!internal::DevmodeIsWhole(devmode)) return Fail(ERROR_INVALID_PARAMETER);
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    if (!impl_->host->ResetDevice(devmode)) return FALSE;
    if (!impl_->journal) return TRUE;
    internal::JournalRecord reset;
    reset.type = internal::RecordType::kReset;
    reset.devmode.assign(devmode.begin(), devmode.end());
    return impl_->journal->Append(reset);
  });
}

BOOL JournalRecorder::EndDocument() {
  if (!impl_->journal || impl_->in_page) return Fail(ERROR_INVALID_FUNCTION);
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    BOOL done = impl_->journal->Append({internal::RecordType::kEnd, {}, {}, {}, {}, {}}) && impl_->journal->Commit();
    impl_->journal.reset();
    return done;
  });
}

void JournalRecorder::AbortDocument() {
  impl_->journal.reset();
  impl_->in_page = false;
}

}  // namespace platform::gdi
