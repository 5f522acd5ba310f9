// DRVJOBSTATE: the one process-wide record of the print job. A job's pages
// may be drawn through several PDEVs (ResetDC in the middle of a job), and
// the page-image library keeps its own job per process, so the job lives
// here rather than in a PDEV. One job at a time per process.
#pragma once

#include <atomic>

#include "caddow/settings_records.h"
#include "platform/base/types.h"

namespace harlune {

// The job's first page, as later PDEVs and sheets of the job follow it.
struct FirstPageSnapshot {
  bool landscape = false;
  bool rotate_flag = false;
  SHORT dm_paper_size = 0;
  SHORT dm_orientation = 0;
  LONG output_paper_code = 0;
  LONG zoom = 1000;
  LONG document_paper_code = 0;
};

// The last sheet handed over.
struct PreviousSheetSnapshot {
  SHORT dm_orientation = 0;
  SHORT dm_paper_size = 0;
  LONG binding_edge = 0;
  LONG width_px = 0;
  LONG height_px = 0;
  LONG stride_bytes = 0;
  // The 640-byte PageInfo and PageHeader of that sheet, which a blank page
  // in front of a back side repeats.
  bool has_record = false;
  BYTE record[640] = {};
};

struct DRVJOBSTATE {
  bool handshake_done = false;
  bool start_doc_done = false;
  bool sheet_sent = false;
  int job_page_count = 0;
  bool keep_page_buffer = false;
  FirstPageSnapshot first_page;
  LONG first_page_binding_edge = 0;
  PreviousSheetSnapshot previous_sheet;
  WCHAR client_id[16] = {};
  std::atomic<int> watch_thread_count{0};
  HANDLE driver_mutex = nullptr;
  // Set by the spool callback when WritePrinter failed: the job is failed
  // from then on and DrvEndDoc reports it.
  bool spool_failed = false;
  // Set when a sheet was refused and the job was cancelled at the spooler:
  // the later hooks of the job fail, and DrvEndDoc reports it.
  bool job_cancelled = false;
  // Set when the job's send-dialog exchange reached a watch thread that has
  // not yet been told "THREAD EXIT": DrvEndDoc tells it. A job that asked
  // for no dialog, or found no watch thread, has none to end, and its
  // DrvEndDoc does not wait for one.
  bool watch_thread_to_end = false;
  // The job's first DEVMODE (DrvEnablePDEV of the job's first PDEV); a PDEV
  // made during the job that changes the N-up choice takes its private
  // blocks back. Overwritten by the next job's first PDEV.
  DRVDEVMODE first_devmode{};
  bool has_first_devmode = false;
};

// JobState is the process's record.
DRVJOBSTATE& JobState();

// ResetJobForNextJob clears what ends with a job (flags, page count,
// previous sheet, first-page edge, spool failure, cancellation); the mutex, the client
// id, the watch-thread count and the first-page snapshot stay.
void ResetJobForNextJob();

// ResetJobStateForDriver clears the same when the driver is enabled or
// disabled; the caller owns the mutex handle.
void ResetJobStateForDriver();

}  // namespace harlune
