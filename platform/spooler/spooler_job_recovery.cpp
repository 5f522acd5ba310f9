#include "spooler_job_recovery.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/spooler/spooler.h"
#include "spooler_spool_files.h"

namespace platform::internal::spooler {
namespace {

// The databases this process has recovered, by device and inode: a
// machine root reached by another path is the same database.
std::mutex g_recovered_lock;
std::set<std::pair<dev_t, ino_t>> g_recovered;

bool FirstOpenOf(const std::filesystem::path& database) {
  struct stat st {};
  if (::stat(database.c_str(), &st) != 0) return false;
  std::lock_guard guard(g_recovered_lock);
  return g_recovered.emplace(st.st_dev, st.st_ino).second;
}

constexpr DWORD kUnfinished = JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING | JOB_STATUS_DELETING;

// Under the write lock, so that no writer makes a job or its file while the
// jobs and files are compared (a writer makes both in one transaction).
DWORD Recover(Store& store, std::vector<std::u16string>* remove) {
  Transaction transaction(store);
  if (DWORD code = transaction.BeginWrite(); code != ERROR_SUCCESS) return code;
  std::vector<JobRow> jobs;
  if (DWORD code = store.ListAllJobs(&jobs); code != ERROR_SUCCESS) return code;
  for (const JobRow& job : jobs) {
    if (job.status & JOB_STATUS_ERROR) {
      // A failed job is history without its spool file; a database of the
      // first version kept the whole file beside the record.
      if (job.spool_file.empty() || SpoolFileHasWriter(job.spool_file)) continue;
      remove->push_back(job.spool_file);
      if (DWORD code = store.SetJobFailed(job.id, job.status, job.reason); code != ERROR_SUCCESS) return code;
      continue;
    }
    if (!(job.status & kUnfinished)) continue;
    if (SpoolFileHasWriter(job.spool_file)) continue;
    remove->push_back(job.spool_file);
    DWORD code = ERROR_SUCCESS;
    if ((job.status & JOB_STATUS_PRINTING) && !(job.status & JOB_STATUS_DELETING)) {
      // Its delivery was cut off: whether the device kept any of it is not
      // known, so the job's history says it failed and why.
      DWORD status = (job.status & ~kUnfinished) | JOB_STATUS_ERROR;
      code = store.SetJobFailed(job.id, status, ERROR_PROCESS_ABORTED);
    } else {
      code = store.DeleteJob(job.id);
    }
    if (code != ERROR_SUCCESS) return code;
  }
  for (const std::u16string& file : ListSpoolFiles()) {
    bool named = std::any_of(jobs.begin(), jobs.end(), [&](const JobRow& job) { return job.spool_file == file; });
    if (!named && !SpoolFileHasWriter(file)) remove->push_back(file);
  }
  return transaction.Commit();
}

}  // namespace

void RecoverJobsOnFirstOpen(Store& store, const std::filesystem::path& database) {
  if (!FirstOpenOf(database)) return;
  std::vector<std::u16string> remove;
  if (Recover(store, &remove) != ERROR_SUCCESS) return;
  for (const std::u16string& file : remove) RemoveSpoolFile(file);
}

}  // namespace platform::internal::spooler
