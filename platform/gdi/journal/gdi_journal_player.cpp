// The spooler side of the journal: a job played into the printer's driver.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "errno_map.h"
#include "gdi_journal_file.h"
#include "gdi_journal_page_fit.h"
#include "gdi_journal_printer.h"
#include "platform/base/last_error.h"
#include "platform/base/record.h"
#include "platform/base/unicode.h"
#include "platform/gdi/journal.h"
#include "platform/kernel/account.h"
#include "platform/spooler/spooler.h"

namespace platform::gdi {
namespace {

using internal::JournalRecord;
using internal::RecordType;

// Set by SIGTERM in the spooler-side program: the play ends as cancelled at
// its next record. A lock-free atomic is all a signal handler may touch.
std::atomic<bool> g_stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void RequestStop(int) { g_stop_requested.store(true); }

// Whether the play was told to stop; the last error then says cancelled.
bool StopRequested() {
  if (!g_stop_requested.load()) return false;
  SetLastError(ERROR_PRINT_CANCELLED);
  return true;
}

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
    if (StopRequested()) {
      cancelled_ = true;
      return FALSE;
    }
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


// A stretch of the journal its recorder has committed: the file's records
// up to `end`; `whole` when it is the whole journal, which must then be
// complete.
struct Stretch {
  std::uint64_t end = 0;
  bool whole = false;
};
// The next stretch, or nullopt with the last error when there is none.
using NextStretch = std::function<std::optional<Stretch>()>;

BOOL Invalid() {
  SetLastError(ERROR_INVALID_DATA);
  return FALSE;
}

// Plays a journal a committed stretch at a time. Each stretch is checked
// whole, then read again and played: a page reaches the driver only once
// all its records are known to be good, and should the file change between
// the two reads every record is checked again and the job fails at the first
// bad one. The job starts with the stretch that holds the document.
BOOL PlayStretches(internal::JournalSource& source, std::u16string_view printer_name, DWORD* job_id,
                   const NextStretch& next) {
  internal::JournalGrammar grammar;
  std::optional<internal::PrinterHandle> printer;
  std::optional<JobPlay> play;
  auto fail = [&]() -> BOOL {
    if (play) play->Abandon();
    return FALSE;
  };
  while (!grammar.complete()) {
    if (StopRequested()) return fail();
    auto stretch = next();
    if (!stretch) return fail();
    auto size = source.Size();
    if (!size) return fail();
    const std::uint64_t start = source.position();
    if (stretch->end > *size || stretch->end < start) {
      Invalid();
      return fail();
    }

    internal::JournalGrammar trial = grammar;
    std::optional<std::u16string> document;
    std::vector<BYTE> devmode;
    BOOL good = source.Read(stretch->end, trial, [&](const JournalRecord& record) {
      if (record.type == RecordType::kDocument) {
        document = record.document_name;
        devmode = record.devmode;
      }
      return TRUE;
    });
    if (!good || trial.in_page() || (stretch->whole && !trial.complete())) {
      if (good) Invalid();
      return fail();
    }
    if (!play) {
      if (!document) continue;  // nothing committed yet but the header
      printer = internal::PrinterHandle::Open(printer_name, devmode);
      if (!printer) return FALSE;
      auto driver = printer->DriverPath();
      if (!driver) return FALSE;
      play.emplace(*printer, printer_name);
      if (!play->Start(*driver, *document, devmode, job_id)) return fail();
    }
    source.Rewind(start);
    if (!source.Read(stretch->end, grammar, [&](JournalRecord& record) { return play->Play(record); })) {
      return fail();
    }
  }
  return play->Finish();
}

// The next commit of a streaming journal: a u64 file length from the
// socket. nullopt with ERROR_INVALID_DATA when the recorder closed it (or
// sent part of a length), or the read's error.
std::optional<Stretch> ReadCommit(int commits) {
  BYTE bytes[8];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::read(commits, bytes + got, sizeof bytes - got);
    if (n < 0 && errno == EINTR) {
      if (StopRequested()) return std::nullopt;
      continue;
    }
    if (n < 0) {
      platform::internal::SetLastErrorFromErrno();
      return std::nullopt;
    }
    if (n == 0) {
      Invalid();
      return std::nullopt;
    }
    got += static_cast<std::size_t>(n);
  }
  ByteReader in(bytes, sizeof bytes);
  return Stretch{in.U64(), false};
}

// A descriptor number as the program's argument gives it.
std::optional<int> DescriptorNumber(const std::u16string& text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int number = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    number = number * 10 + (c - u'0');
  }
  return number;
}

}  // namespace

BOOL CheckJournal(std::u16string_view journal_path) {
  return platform::internal::GuardExport<BOOL>(
      FALSE, [&] { return internal::ReadJournal(journal_path, [](const JournalRecord&) { return TRUE; }); });
}

BOOL PlayJournal(std::u16string_view journal_path, std::u16string_view printer_name, DWORD* job_id) {
  if (job_id) *job_id = 0;
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    // The whole journal is one stretch, checked before anything starts: a
    // bad one never reaches the driver or the spooler.
    auto source = internal::JournalSource::Open(journal_path);
    if (!source) return FALSE;
    auto size = source->Size();
    if (!size) return FALSE;
    bool given = false;
    return PlayStretches(*source, printer_name, job_id, [&]() -> std::optional<Stretch> {
      if (given) {
        Invalid();
        return std::nullopt;
      }
      given = true;
      return Stretch{*size, true};
    });
  });
}

BOOL PlayJournalStream(std::u16string_view journal_path, int commits, std::u16string_view printer_name,
                       DWORD* job_id) {
  if (job_id) *job_id = 0;
  return platform::internal::GuardExport<BOOL>(FALSE, [&]() -> BOOL {
    // The file is there once its first commit is: the recorder makes it
    // before it announces anything.
    auto first = ReadCommit(commits);
    if (!first) return FALSE;
    auto source = internal::JournalSource::Open(journal_path);
    if (!source) return FALSE;
    return PlayStretches(*source, printer_name, job_id, [&, pending = first]() mutable -> std::optional<Stretch> {
      if (pending) return std::exchange(pending, std::nullopt);
      return ReadCommit(commits);
    });
  });
}

int JournalPlaybackMain(std::span<const std::u16string> arguments) {
  std::optional<int> commits;
  if (arguments.size() == 4 && arguments[0] == u"--commits") {
    commits = DescriptorNumber(arguments[1]);
    if (commits) arguments = arguments.subspan(2);
  }
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: [--commits FD] <journal file> <printer name>\n");
    return 1;
  }
  SetLocalSystemAccount(true);
  // SIGTERM cancels the job (the program that started this one stops it
  // so when the job has lost its device): nothing is delivered and the
  // spooler job goes, where the default action would leave it spooling.
  // Without SA_RESTART, a wait for the next commit wakes for it too.
  struct sigaction stop {};
  stop.sa_handler = RequestStop;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTERM, &stop, nullptr);
  DWORD job = 0;
  BOOL played = commits ? PlayJournalStream(arguments[0], *commits, arguments[1], &job)
                        : PlayJournal(arguments[0], arguments[1], &job);
  if (!played) {
    DWORD error = GetLastError();
    std::fprintf(stderr, "the journal %s was not printed on %s (job %u): error %u\n",
                 Utf16ToUtf8(arguments[0]).c_str(), Utf16ToUtf8(arguments[1]).c_str(), job, error);
    return 2;
  }
  return 0;
}

}  // namespace platform::gdi
