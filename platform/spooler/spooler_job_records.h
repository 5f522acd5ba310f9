// JOB_INFO_1W and JOB_INFO_2W of a stored job, packed for the two-call
// protocol (spooler_packing.h).
#pragma once

#include <cstddef>

#include "platform/spooler/spooler.h"
#include "spooler_packing.h"
#include "spooler_store.h"

namespace platform::internal::spooler {

struct JobView {
  const JobRow* job;
  const PrinterRow* printer;
  DWORD position;  // 1 for the first job of the queue
};

// The record size of a level GetJobW and EnumJobsW answer; 0 for another level.
std::size_t JobInfoSize(DWORD level);
// Packs one record of `level` (1 or 2).
void PackJobInfo(RecordPacker& packer, DWORD level, std::size_t index, const JobView& view);

}  // namespace platform::internal::spooler
