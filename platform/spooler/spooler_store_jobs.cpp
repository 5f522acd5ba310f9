// The spooler store: jobs.
#include "spooler_store.h"

namespace platform::internal::spooler {

using sqlite::Statement;

namespace {

#define NORVANE_JOB_COLUMNS                                                                              \
  "id, printer, document, user, machine, datatype, output_file, status, size, pages, submitted, devmode, " \
  "spool_file, reason"

constexpr const char kInsertJob[] =
    "INSERT INTO jobs(printer, document, user, machine, datatype, output_file, status, size, pages, submitted,"
    " devmode, spool_file) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
constexpr const char kSelectJob[] = "SELECT " NORVANE_JOB_COLUMNS " FROM jobs WHERE id = ?1";
constexpr const char kSelectJobs[] = "SELECT " NORVANE_JOB_COLUMNS " FROM jobs WHERE printer = ?1 ORDER BY id";
constexpr const char kSelectAllJobs[] = "SELECT " NORVANE_JOB_COLUMNS " FROM jobs ORDER BY id";

#undef NORVANE_JOB_COLUMNS

constexpr const char kCountJobs[] = "SELECT COUNT(*) FROM jobs WHERE printer = ?1";
constexpr const char kSetSpoolFile[] = "UPDATE jobs SET spool_file = ?2 WHERE id = ?1";
constexpr const char kSetProgress[] = "UPDATE jobs SET size = ?2, pages = ?3 WHERE id = ?1";
constexpr const char kSetStatus[] = "UPDATE jobs SET status = ?2 WHERE id = ?1";
constexpr const char kSetFailed[] = "UPDATE jobs SET status = ?2, reason = ?3, spool_file = ?4 WHERE id = ?1";
constexpr const char kDeleteJob[] = "DELETE FROM jobs WHERE id = ?1";

void ReadJobRow(const Statement& select, JobRow* job) {
  job->id = static_cast<DWORD>(select.Integer(0));
  job->printer = select.Integer(1);
  job->document = select.Text(2);
  job->user = select.Text(3);
  job->machine = select.Text(4);
  job->datatype = select.Text(5);
  job->output_file = select.Text(6);
  job->status = static_cast<DWORD>(select.Integer(7));
  job->size = static_cast<std::uint64_t>(select.Integer(8));
  job->pages = static_cast<DWORD>(select.Integer(9));
  job->submitted = select.Integer(10);
  job->devmode = select.Blob(11);
  job->spool_file = select.Text(12);
  job->reason = static_cast<DWORD>(select.Integer(13));
}

// Runs an UPDATE or DELETE of one job; ERROR_INVALID_PARAMETER when the job
// is gone, as the job calls report an unknown job id.
DWORD ChangeJob(Store& store, Statement& change) {
  if (DWORD code = change.Run(); code != ERROR_SUCCESS) return code;
  return store.Changes() > 0 ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

}  // namespace

DWORD Store::InsertJob(JobRow* job) {
  Statement insert(*this, kInsertJob);
  insert.Bind(1, job->printer);
  insert.BindText(2, job->document);
  insert.BindText(3, job->user);
  insert.BindText(4, job->machine);
  insert.BindText(5, job->datatype);
  insert.BindText(6, job->output_file);
  insert.Bind(7, std::int64_t{job->status});
  insert.Bind(8, static_cast<std::int64_t>(job->size));
  insert.Bind(9, std::int64_t{job->pages});
  insert.Bind(10, job->submitted);
  insert.Bind(11, job->devmode);
  insert.BindText(12, job->spool_file);
  if (DWORD code = insert.Run(); code != ERROR_SUCCESS) return code;
  std::int64_t id = LastInsertRowId();
  // Job ids are DWORDs; a machine that ran out of them cannot take more jobs.
  if (id <= 0 || id > 0xFFFFFFFFll) return ERROR_NOT_ENOUGH_MEMORY;
  job->id = static_cast<DWORD>(id);
  return ERROR_SUCCESS;
}

DWORD Store::GetJob(DWORD id, JobRow* job) {
  Statement select(*this, kSelectJob);
  select.Bind(1, std::int64_t{id});
  if (!select.Step()) return select.NoRow(ERROR_INVALID_PARAMETER);
  ReadJobRow(select, job);
  return ERROR_SUCCESS;
}

DWORD Store::ListJobs(std::int64_t printer, std::vector<JobRow>* jobs) {
  jobs->clear();
  Statement select(*this, kSelectJobs);
  select.Bind(1, printer);
  while (select.Step()) ReadJobRow(select, &jobs->emplace_back());
  return select.status();
}

DWORD Store::ListAllJobs(std::vector<JobRow>* jobs) {
  jobs->clear();
  Statement select(*this, kSelectAllJobs);
  while (select.Step()) ReadJobRow(select, &jobs->emplace_back());
  return select.status();
}

DWORD Store::CountJobs(std::int64_t printer, DWORD* count) {
  Statement select(*this, kCountJobs);
  select.Bind(1, printer);
  if (!select.Step()) return select.NoRow(ERROR_BADDB);
  *count = static_cast<DWORD>(select.Integer(0));
  return ERROR_SUCCESS;
}

DWORD Store::SetJobSpoolFile(DWORD id, std::u16string_view path) {
  Statement update(*this, kSetSpoolFile);
  update.Bind(1, std::int64_t{id});
  update.BindText(2, path);
  return ChangeJob(*this, update);
}

DWORD Store::SetJobProgress(DWORD id, std::uint64_t size, DWORD pages) {
  Statement update(*this, kSetProgress);
  update.Bind(1, std::int64_t{id});
  update.Bind(2, static_cast<std::int64_t>(size));
  update.Bind(3, std::int64_t{pages});
  return ChangeJob(*this, update);
}

DWORD Store::SetJobStatus(DWORD id, DWORD status) {
  Statement update(*this, kSetStatus);
  update.Bind(1, std::int64_t{id});
  update.Bind(2, std::int64_t{status});
  return ChangeJob(*this, update);
}

DWORD Store::SetJobFailed(DWORD id, DWORD status, DWORD reason) {
  Statement update(*this, kSetFailed);
  update.Bind(1, std::int64_t{id});
  update.Bind(2, std::int64_t{status});
  update.Bind(3, std::int64_t{reason});
  update.BindText(4, std::u16string_view());
  return ChangeJob(*this, update);
}

DWORD Store::DeleteJob(DWORD id) {
  Statement remove(*this, kDeleteJob);
  remove.Bind(1, std::int64_t{id});
  return ChangeJob(*this, remove);
}

}  // namespace platform::internal::spooler
