// Spool files: one private file per job in <root>/spool/, named for the job.
// The job's writer holds an exclusive flock on its spool file from its
// making to the end of the delivery, so any process can tell a job whose
// writer died: the lock is free. The descriptor is close-on-exec, so no
// program the writer starts holds it after the writer is gone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/base/unique_fd.h"

namespace platform::internal::spooler {

// Makes the spool file of job `job_id` ("00042.SPL"), mode 0600, exclusively
// and never through a link, opens it for reading and writing and takes the
// writer's lock on it. A file of
// that name left behind by an earlier database is removed first. Returns a
// Win32 code.
DWORD CreateSpoolFile(DWORD job_id, UniqueFd* file, std::u16string* path);

// Removes a spool file; a missing one is no error.
void RemoveSpoolFile(std::u16string_view path);

// Whether a live writer holds the spool file at `path` (a missing file has none).
bool SpoolFileHasWriter(std::u16string_view path);

// The spool files in <root>/spool/ (the names CreateSpoolFile makes).
std::vector<std::u16string> ListSpoolFiles();

}  // namespace platform::internal::spooler
