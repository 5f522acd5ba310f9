// The spool callback of the page-image library.
#include "spool_write.h"

#include <algorithm>

#include "job_state.h"
#include "platform/spooler/spooler.h"

namespace harlune {

void SpoolWrite(HANDLE printer, LPVOID data, DWORD size) {
  if (data == nullptr || size == 0) return;
  // Once a write has failed the job is lost; writing later flushes would
  // deliver a stream with a hole in it.
  if (JobState().spool_failed) return;
  auto* bytes = static_cast<BYTE*>(data);
  DWORD done = 0;
  while (done < size) {
    const DWORD piece = std::min(size - done, kSpoolPieceBytes);
    DWORD piece_done = 0;
    while (piece_done < piece) {
      DWORD written = 0;
      if (!WritePrinter(printer, bytes + done + piece_done, piece - piece_done, &written) || written == 0) {
        JobState().spool_failed = true;
        return;
      }
      piece_done += std::min(written, piece - piece_done);
    }
    done += piece;
  }
}

}  // namespace harlune
