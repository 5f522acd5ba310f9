// Spool files: one private file per job in <root>/spool/, named for the job.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "platform/base/unique_fd.h"

namespace platform::internal::spooler {

// Makes the spool file of job `job_id` ("00042.SPL"), mode 0600, exclusively
// and never through a link, and opens it for reading and writing. A file of
// that name left behind by an earlier database is removed first. Returns a
// Win32 code.
DWORD CreateSpoolFile(DWORD job_id, UniqueFd* file, std::u16string* path);

// Removes a spool file; a missing one is no error.
void RemoveSpoolFile(std::u16string_view path);

}  // namespace platform::internal::spooler
