// Where a named pipe lives on disk, and the instances found there.
//
// A pipe's folder is pipe/<file name of the upper-case pipe name> (the
// escaping of named objects, sync_object.h). Sockets are bound and reached
// through /proc/self/fd/<folder descriptor>/<k>.<account>, which keeps the
// address short however deep the machine root lies.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/base/unique_fd.h"

namespace platform::internal {

// The NAME of "\\.\pipe\NAME" or "\\<this computer>\pipe\NAME". nullopt with
// the last error set: ERROR_BAD_NETPATH for another computer,
// ERROR_INVALID_NAME for a text that is no pipe name (or, with
// `server_form`, one that does not begin "\\.\").
std::optional<std::u16string> PipeNameOf(std::u16string_view path, bool server_form);

// True when `path` has the shape of a pipe name ("\\X\pipe\..."), whatever X is.
bool LooksLikePipeName(std::u16string_view path);

// The pipe's folder, opened (O_DIRECTORY); with `create` made when missing.
// An invalid descriptor with the last error set (ERROR_FILE_NOT_FOUND when
// it does not exist and `create` is false).
UniqueFd OpenPipeFolder(std::u16string_view name, bool create);

// flock(LOCK_EX) on the folder's .lock while instances are added or looked
// at, so an instance number is never handed out twice.
class PipeFolderLock {
 public:
  explicit PipeFolderLock(int folder_fd);
  ~PipeFolderLock();
  bool locked() const { return fd_.get() >= 0; }

 private:
  UniqueFd fd_;
};

struct PipeInstanceEntry {
  int number = 0;
  bool listening = false;     // its socket is present
  bool server_system = false; // the socket says the server runs as the system account
};

// The live instances of the folder (their .lock is held by someone); files
// of dead instances are removed on the way.
std::vector<PipeInstanceEntry> LiveInstances(int folder_fd);

// The socket file name of an instance: "<k>.system" or "<k>.user".
std::string InstanceSocketName(int number, bool server_system);
std::string InstanceLockName(int number);
// "/proc/self/fd/<folder>/<file>" for bind and connect.
std::string SocketAddressPath(int folder_fd, const std::string& file);

// The pipe's settings written by its first live instance.
struct PipeSettings {
  DWORD max_instances = PIPE_UNLIMITED_INSTANCES_VALUE;
  DWORD default_timeout_ms = 50;
  static constexpr DWORD PIPE_UNLIMITED_INSTANCES_VALUE = 255;
};
void WritePipeSettings(int folder_fd, const PipeSettings& settings);
PipeSettings ReadPipeSettings(int folder_fd);

}  // namespace platform::internal
