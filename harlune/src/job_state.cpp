// The process-wide job record and its resets.
#include "job_state.h"

namespace harlune {

DRVJOBSTATE& JobState() {
  static DRVJOBSTATE state;
  return state;
}

void ResetJobForNextJob() {
  DRVJOBSTATE& s = JobState();
  s.handshake_done = false;
  s.start_doc_done = false;
  s.sheet_sent = false;
  s.job_page_count = 0;
  s.keep_page_buffer = false;
  s.first_page_binding_edge = 0;
  s.previous_sheet = {};
  s.spool_failed = false;
  s.job_cancelled = false;
  s.watch_thread_to_end = false;
}

void ResetJobStateForDriver() { ResetJobForNextJob(); }

}  // namespace harlune
