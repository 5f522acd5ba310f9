// The spooler's start in a process: jobs whose writer died are recovered.
#pragma once

#include <filesystem>

#include "spooler_store.h"

namespace platform::internal::spooler {

// Once per process and spooler.db (the first open of the database by the
// process), before any call uses it:
//   - a job still spooling, or marked for deletion, whose writer is gone
//     (spooler_spool_files.h) is cancelled: its row and spool file removed;
//   - a job being delivered whose writer is gone is kept as failed with
//     ERROR_PROCESS_ABORTED, its spool file removed;
//   - a failed job that still names a spool file no writer holds (as the
//     first version of the database kept them) keeps its record and
//     reason, and the file is removed;
//   - a spool file no job names and no writer holds is removed.
// A failure here leaves the jobs as they were for the next start.
void RecoverJobsOnFirstOpen(Store& store, const std::filesystem::path& database);

}  // namespace platform::internal::spooler
