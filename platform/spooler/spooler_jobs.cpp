// Writing a job: StartDocPrinterW, StartPagePrinter, EndPagePrinter,
// WritePrinter, EndDocPrinter (with the delivery) and AbortPrinter.
//
// A job's life, as its status shows it:
//
//   StartDocPrinterW -> SPOOLING --EndDocPrinter--> PRINTING --delivered--> (removed)
//                          |                           |
//                          |                           +--failed--> ERROR (kept with its reason, as the
//                          |                                        queue's history; its spool file removed)
//                          +--SetJobW cancel--> SPOOLING|DELETING --next call--> (removed)
//
// A job whose writer died on the way is recovered by the next process that
// opens the spooler (spooler_job_recovery.h).
// The writer (the handle that started the job) is the only one that removes
// a job it is still writing or delivering; a cancel only marks it, and the
// writer sees the mark at its next call or between delivery chunks.
#include <unistd.h>

#include <string>

#include "errno_map.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/account.h"
#include "platform/kernel/clock.h"
#include "platform/spooler/spooler.h"
#include "spooler_calls.h"
#include "spooler_delivery.h"
#include "spooler_handles.h"
#include "spooler_jobs.h"
#include "spooler_names.h"
#include "spooler_spool_files.h"
#include "spooler_write_failure.h"

namespace platform::internal::spooler {
namespace {

std::int64_t TicksNow() {
  FILETIME now = FileTimeFromTimePoint(CurrentClock().Now());
  return static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
}

bool MayUse(const PrinterHandle& handle) {
  return (handle.granted & (PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER)) != 0;
}

// The job as its writer sees it in the store: gone or marked for deletion
// both mean cancelled.
DWORD CheckNotCancelled(Store& store, DWORD id, JobRow* row) {
  DWORD code = store.GetJob(id, row);
  if (code == ERROR_INVALID_PARAMETER) return ERROR_PRINT_CANCELLED;
  if (code != ERROR_SUCCESS) return code;
  return (row->status & JOB_STATUS_DELETING) ? ERROR_PRINT_CANCELLED : ERROR_SUCCESS;
}

DWORD StartJob(PrinterHandle& handle, const DOC_INFO_1W& doc, DWORD* id) {
  JobRow job;
  OpenJob open;
  DWORD code = WithStore(Access::kWrite, [&](Store& store) {
    PrinterRow printer;
    if (DWORD found = store.GetPrinter(handle.printer_id, &printer); found != ERROR_SUCCESS) return found;
    job.printer = printer.id;
    job.document = WideView(doc.pDocName);
    job.output_file = WideView(doc.pOutputFile);
    if (job.output_file.empty() && EqualsIgnoreCase(printer.port, kFilePortName)) return DWORD{ERROR_INVALID_PARAMETER};
    job.datatype = WideView(doc.pDatatype);
    if (job.datatype.empty()) job.datatype = !handle.datatype.empty() ? handle.datatype : printer.datatype;
    job.user = CurrentAccountName();
    job.machine = ThisComputerUncName();
    job.status = JOB_STATUS_SPOOLING;
    job.submitted = TicksNow();
    job.devmode = !handle.devmode.empty() ? handle.devmode : printer.devmode;
    if (DWORD inserted = store.InsertJob(&job); inserted != ERROR_SUCCESS) return inserted;
    if (DWORD made = CreateSpoolFile(job.id, &open.spool, &open.spool_path); made != ERROR_SUCCESS) return made;
    return store.SetJobSpoolFile(job.id, open.spool_path);
  });
  if (code != ERROR_SUCCESS) {
    if (open.spool) RemoveSpoolFile(open.spool_path);
    return code;
  }
  open.id = job.id;
  handle.job = std::move(open);
  *id = job.id;
  return ERROR_SUCCESS;
}

DWORD WriteToJob(OpenJob& job, const BYTE* data, DWORD size) {
  if (DWORD failure = CheckWriteFailure(size); failure != ERROR_SUCCESS) return failure;
  std::uint64_t new_size = job.size + size;
  DWORD code = WithStore(Access::kWrite, [&](Store& store) {
    JobRow row;
    if (DWORD checked = CheckNotCancelled(store, job.id, &row); checked != ERROR_SUCCESS) return checked;
    for (DWORD done = 0; done < size;) {
      ssize_t written = ::pwrite(job.spool.get(), data + done, size - done, static_cast<off_t>(job.size + done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return written < 0 ? Win32ErrorFromErrno(errno) : DWORD{ERROR_WRITE_FAULT};
      done += static_cast<DWORD>(written);
    }
    return store.SetJobProgress(job.id, new_size, job.pages);
  });
  if (code != ERROR_SUCCESS) {
    // The store keeps the old size, and so does the file. Should the cut
    // fail, the longer file is harmless: delivery sends only job.size bytes.
    int cut = ::ftruncate(job.spool.get(), static_cast<off_t>(job.size));
    (void)cut;
    return code;
  }
  job.size = new_size;
  return ERROR_SUCCESS;
}

DWORD CountPage(OpenJob& job) {
  DWORD code = WithStore(Access::kWrite, [&](Store& store) {
    JobRow row;
    if (DWORD checked = CheckNotCancelled(store, job.id, &row); checked != ERROR_SUCCESS) return checked;
    return store.SetJobProgress(job.id, job.size, job.pages + 1);
  });
  if (code == ERROR_SUCCESS) ++job.pages;
  return code;
}

DWORD CheckJobOpen(OpenJob& job) {
  return WithStore(Access::kRead, [&](Store& store) {
    JobRow row;
    return CheckNotCancelled(store, job.id, &row);
  });
}

// Where the job goes: the document's output file when it names one, else
// the printer's port.
DWORD ResolveTarget(Store& store, const PrinterRow& printer, const JobRow& job, DeliveryTarget* target) {
  if (!job.output_file.empty()) {
    target->kind = DeliveryTarget::Kind::kFile;
    target->path = job.output_file;
    return ERROR_SUCCESS;
  }
  // A connection's port is on its server, which this machine cannot reach.
  if (!printer.server.empty()) return ERROR_NOT_SUPPORTED;
  PortRow port;
  if (DWORD code = store.FindPort(printer.port, &port); code != ERROR_SUCCESS) return code;
  if (port.kind == PortKind::kTcp) {
    target->kind = DeliveryTarget::Kind::kTcp;
    target->host = port.host;
    target->port = port.port_number;
    return ERROR_SUCCESS;
  }
  if (port.name.starts_with(u'/')) {
    target->kind = DeliveryTarget::Kind::kFile;
    target->path = port.name;
    return ERROR_SUCCESS;
  }
  return ERROR_INVALID_PARAMETER;  // "FILE:" without an output file
}

// Ends the writing, marks the job PRINTING and finds its target. A job
// cancelled meanwhile is removed here (ERROR_PRINT_CANCELLED).
DWORD BeginDelivery(const OpenJob& job, std::int64_t printer_id, DeliveryTarget* target, DWORD* resolve_error,
                    bool* remove) {
  return WithStore(Access::kWrite, [&](Store& store) {
    JobRow row;
    DWORD checked = CheckNotCancelled(store, job.id, &row);
    if (checked == ERROR_PRINT_CANCELLED) {
      *remove = true;
      if (DWORD deleted = store.DeleteJob(job.id); deleted != ERROR_SUCCESS && deleted != ERROR_INVALID_PARAMETER) {
        return deleted;
      }
      return DWORD{ERROR_SUCCESS};
    }
    if (checked != ERROR_SUCCESS) return checked;
    PrinterRow printer;
    if (DWORD found = store.GetPrinter(printer_id, &printer); found != ERROR_SUCCESS) return found;
    *resolve_error = ResolveTarget(store, printer, row, target);
    DWORD status = (row.status & ~JOB_STATUS_SPOOLING) | JOB_STATUS_PRINTING;
    return store.SetJobStatus(job.id, status);
  });
}

// After the delivery: a delivered or cancelled job goes; a failed one stays
// as history with JOB_STATUS_ERROR and the outcome as its reason. Nothing
// delivers a job again, so its spool file goes in every case.
DWORD FinishDelivery(const OpenJob& job, DWORD outcome) {
  return WithStore(Access::kWrite, [&](Store& store) {
    JobRow row;
    DWORD found = store.GetJob(job.id, &row);
    if (found == ERROR_INVALID_PARAMETER) return DWORD{ERROR_SUCCESS};
    if (found != ERROR_SUCCESS) return found;
    if (outcome == ERROR_SUCCESS || outcome == ERROR_PRINT_CANCELLED || (row.status & JOB_STATUS_DELETING)) {
      return store.DeleteJob(job.id);
    }
    DWORD status = (row.status & ~(JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING)) | JOB_STATUS_ERROR;
    return store.SetJobFailed(job.id, status, outcome);
  });
}

DWORD EndJob(PrinterHandle& handle) {
  OpenJob job = std::move(*handle.job);
  handle.job.reset();

  DeliveryTarget target;
  DWORD resolve_error = ERROR_SUCCESS;
  bool cancelled_early = false;
  if (DWORD code = BeginDelivery(job, handle.printer_id, &target, &resolve_error, &cancelled_early);
      code != ERROR_SUCCESS) {
    return code;
  }
  if (cancelled_early) {
    RemoveSpoolFile(job.spool_path);
    return ERROR_PRINT_CANCELLED;
  }

  DWORD outcome = resolve_error;
  if (outcome == ERROR_SUCCESS) {
    auto cancelled = [&] {
      JobRow row;
      DWORD code = WithStore(Access::kRead, [&](Store& store) { return CheckNotCancelled(store, job.id, &row); });
      return code == ERROR_PRINT_CANCELLED;
    };
    outcome = Deliver(target, job.spool.get(), job.size, cancelled);
  }

  // The outcome decides the result: a delivered job was delivered even if
  // the store cannot drop it now (it then stays PRINTING, and the next
  // spooler start keeps it as failed).
  FinishDelivery(job, outcome);
  RemoveSpoolFile(job.spool_path);
  return outcome;
}

// The handle's job, locked for one call: null with the code when the handle
// is not a printer handle or has no job.
struct LockedJob {
  std::shared_ptr<PrinterHandle> handle;
  std::unique_lock<std::mutex> guard;
  DWORD error = ERROR_SUCCESS;
};
LockedJob LockJob(HANDLE printer) {
  LockedJob locked;
  locked.handle = LookupQueueHandle(printer);
  if (!locked.handle) {
    locked.error = ERROR_INVALID_HANDLE;
    return locked;
  }
  locked.guard = std::unique_lock(locked.handle->lock);
  if (!locked.handle->job) locked.error = ERROR_SPL_NO_STARTDOC;
  return locked;
}

}  // namespace

void AbandonJob(PrinterHandle& handle) {
  if (!handle.job) return;
  DWORD id = handle.job->id;
  WithStore(Access::kWrite, [&](Store& store) {
    DWORD code = store.DeleteJob(id);
    return code == ERROR_INVALID_PARAMETER ? DWORD{ERROR_SUCCESS} : code;
  });
  RemoveSpoolFile(handle.job->spool_path);
  handle.job.reset();
}

}  // namespace platform::internal::spooler

using platform::internal::GuardExport;
using namespace platform::internal::spooler;

extern "C" {

DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  return GuardExport(DWORD{0}, [&]() -> DWORD {
    auto handle = LookupQueueHandle(hPrinter);
    if (!handle) return 0;
    if (Level != 1) return FailWith(ERROR_INVALID_LEVEL);
    if (!pDocInfo) return FailWith(ERROR_INVALID_PARAMETER);
    if (!MayUse(*handle)) return FailWith(ERROR_ACCESS_DENIED);
    std::lock_guard guard(handle->lock);
    if (handle->job) return FailWith(ERROR_INVALID_PRINTER_STATE);
    DWORD id = 0;
    if (DWORD code = StartJob(*handle, *reinterpret_cast<const DOC_INFO_1W*>(pDocInfo), &id); code != ERROR_SUCCESS) {
      return FailWith(code);
    }
    return id;
  });
}

BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
  return GuardExport(FALSE, [&]() -> BOOL {
    LockedJob locked = LockJob(hPrinter);
    if (locked.error != ERROR_SUCCESS) return FailWith(locked.error);
    return ResultOf(CountPage(*locked.handle->job));
  });
}

BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
  return GuardExport(FALSE, [&]() -> BOOL {
    LockedJob locked = LockJob(hPrinter);
    if (locked.error != ERROR_SUCCESS) return FailWith(locked.error);
    return ResultOf(CheckJobOpen(*locked.handle->job));
  });
}

BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  if (!pcWritten || (!pBuf && cbBuf != 0)) return FailWith(ERROR_INVALID_PARAMETER);
  *pcWritten = 0;
  return GuardExport(FALSE, [&]() -> BOOL {
    LockedJob locked = LockJob(hPrinter);
    if (locked.error != ERROR_SUCCESS) return FailWith(locked.error);
    if (DWORD code = WriteToJob(*locked.handle->job, static_cast<const BYTE*>(pBuf), cbBuf); code != ERROR_SUCCESS) {
      return FailWith(code);
    }
    *pcWritten = cbBuf;
    return TRUE;
  });
}

BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
  return GuardExport(FALSE, [&]() -> BOOL {
    LockedJob locked = LockJob(hPrinter);
    if (locked.error != ERROR_SUCCESS) return FailWith(locked.error);
    return ResultOf(EndJob(*locked.handle));
  });
}

BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
  return GuardExport(FALSE, [&]() -> BOOL {
    LockedJob locked = LockJob(hPrinter);
    if (locked.error != ERROR_SUCCESS) return FailWith(locked.error);
    AbandonJob(*locked.handle);
    return TRUE;
  });
}

}  // extern "C"
