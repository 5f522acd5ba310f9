// JobStore: the folder received jobs are kept in, one numbered folder per
// job:
//
//   DIR/job-0001/  DIR/job-0002/  ...   (more digits past 9999)
//
// A job is written into a private incoming folder first (DIR/.incoming-XXXXXX,
// mode 0700) and given its job name, still 0700 with files 0600, only when
// all its files are there, so a job-NNNN folder that exists is complete. A
// DIR the store makes is 0700 too, whatever the umask. The simulator that
// writes an incoming folder holds an flock on it, so an incoming folder
// whose lock is free is what a killed simulator left: Open removes those. Numbers go on from the highest one
// already in DIR: a restarted simulator never overwrites an earlier job.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "pjldump/output_folder.h"
#include "platform/base/unique_fd.h"

namespace devsim {

// "job-0001" for job 1.
std::string JobFolderName(std::size_t number);
// "<prefix>0001" for number 1 (more digits past 9999).
std::string NumberedFolderName(std::string_view prefix, std::size_t number);

// One job being written: its incoming folder, removed with what is in it
// unless the job was committed.
class IncomingJob {
 public:
  IncomingJob(std::filesystem::path path, platform::UniqueFd lock) : folder_(std::move(path)), lock_(std::move(lock)) {}
  ~IncomingJob();
  IncomingJob(IncomingJob&& other) noexcept;
  IncomingJob& operator=(IncomingJob&&) = delete;
  IncomingJob(const IncomingJob&) = delete;
  IncomingJob& operator=(const IncomingJob&) = delete;

  const pjldump::OutputFolder& folder() const { return folder_; }

 private:
  friend class JobStore;
  pjldump::OutputFolder folder_;
  platform::UniqueFd lock_;  // the folder, flocked while it is written
  bool committed_ = false;
};

class JobStore {
 public:
  // Open makes DIR when missing, removes the incoming folders no simulator
  // writes any more, and finds the next job number in it.
  // nullopt with `error` set when DIR cannot be made or read. The folders
  // are named `prefix` and the number (the web side keeps its requests in
  // a store of "request-" folders).
  static std::optional<JobStore> Open(const std::filesystem::path& root, std::string& error,
                                      std::string_view prefix = "job-");

  // Begin makes a new incoming folder.
  std::optional<IncomingJob> Begin(std::string& error);

  // Commit gives the job its name, job-NNNN with the next free number, and
  // answers the committed folder's path. A name someone else took in the
  // meantime is skipped, never replaced. Jobs received at once may commit
  // from threads of their own: each gets a number of its own.
  std::optional<std::filesystem::path> Commit(IncomingJob& job, std::string& error);

  std::size_t next_number() const {
    std::lock_guard lock(*numbering_);
    return next_number_;
  }

 private:
  JobStore(std::filesystem::path root, std::string prefix, std::size_t next_number)
      : root_(std::move(root)), prefix_(std::move(prefix)), next_number_(next_number) {}

  std::filesystem::path root_;
  std::string prefix_;
  std::unique_ptr<std::mutex> numbering_ = std::make_unique<std::mutex>();  // next_number_ and the renames
  std::size_t next_number_;
};

}  // namespace devsim
