#include "named_pipe_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "sync_object.h"

namespace platform::internal {

namespace {

constexpr std::u16string_view kPipeSegment = u"pipe\\";
constexpr std::size_t kMaxPipeNameChars = 256;
constexpr char kSettingsFile[] = "settings";

// Splits "\\SERVER\pipe\NAME" into SERVER and NAME.
bool SplitPipePath(std::u16string_view path, std::u16string_view& server, std::u16string_view& name) {
  if (path.size() < 2 || path[0] != u'\\' || path[1] != u'\\') return false;
  std::u16string_view rest = path.substr(2);
  std::size_t slash = rest.find(u'\\');
  if (slash == std::u16string_view::npos || slash == 0) return false;
  server = rest.substr(0, slash);
  rest = rest.substr(slash + 1);
  if (rest.size() < kPipeSegment.size() || !EqualsIgnoreAsciiCase(rest.substr(0, kPipeSegment.size()), kPipeSegment)) {
    return false;
  }
  name = rest.substr(kPipeSegment.size());
  return true;
}

}  // namespace

bool LooksLikePipeName(std::u16string_view path) {
  std::u16string_view server, name;
  return SplitPipePath(path, server, name);
}

std::optional<std::u16string> PipeNameOf(std::u16string_view path, bool server_form) {
  std::u16string_view server, name;
  if (!SplitPipePath(path, server, name) || name.empty() || name.size() > kMaxPipeNameChars) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  if (server != u".") {
    if (server_form) {
      SetLastError(ERROR_INVALID_NAME);
      return std::nullopt;
    }
    if (!IsThisComputer(server)) {
      SetLastError(ERROR_BAD_NETPATH);
      return std::nullopt;
    }
  }
  return ToUpper(name);
}

UniqueFd OpenPipeFolder(std::u16string_view name, bool create) {
  auto root = GetMachineFolder(MachineFolder::kPipe);
  if (!root) return UniqueFd();
  std::filesystem::path folder = *root / SyncObjectFileName(name);
  if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    SetLastErrorFromErrno();
    return UniqueFd();
  }
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : Win32ErrorFromErrno(errno));
  return fd;
}

PipeFolderLock::PipeFolderLock(int folder_fd)
    : fd_(::openat(folder_fd, ".lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
  if (!fd_) return;
  while (::flock(fd_.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      fd_.Reset();
      return;
    }
  }
}

PipeFolderLock::~PipeFolderLock() = default;  // closing the descriptor drops the lock

std::string InstanceSocketName(int number, bool server_system) {
  return std::to_string(number) + (server_system ? ".system" : ".user");
}

std::string InstanceLockName(int number) { return std::to_string(number) + ".lock"; }

std::string SocketAddressPath(int folder_fd, const std::string& file) {
  return "/proc/self/fd/" + std::to_string(folder_fd) + "/" + file;
}

std::vector<PipeInstanceEntry> LiveInstances(int folder_fd) {
  std::vector<PipeInstanceEntry> live;
  std::vector<std::pair<int, std::string>> sockets;
  std::vector<int> locks;
  int listing_fd = ::dup(folder_fd);
  if (listing_fd < 0) return live;
  DIR* dir = ::fdopendir(listing_fd);
  if (!dir) {
    ::close(listing_fd);
    return live;
  }
  ::rewinddir(dir);
  while (dirent* entry = ::readdir(dir)) {
    std::string_view file = entry->d_name;
    std::size_t dot = file.find('.');
    if (dot == 0 || dot == std::string_view::npos) continue;
    int number = 0;
    auto [end, error] = std::from_chars(file.data(), file.data() + dot, number);
    if (error != std::errc() || end != file.data() + dot) continue;
    std::string_view kind = file.substr(dot + 1);
    if (kind == "lock") {
      locks.push_back(number);
    } else if (kind == "system" || kind == "user") {
      sockets.emplace_back(number, std::string(file));
    }
  }
  ::closedir(dir);

  for (int number : locks) {
    UniqueFd probe(::openat(folder_fd, InstanceLockName(number).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!probe) continue;
    if (::flock(probe.get(), LOCK_EX | LOCK_NB) == 0) {
      // Nobody holds it: the instance's process ended without closing it.
      ::unlinkat(folder_fd, InstanceLockName(number).c_str(), 0);
      for (const auto& [socket_number, name] : sockets) {
        if (socket_number == number) ::unlinkat(folder_fd, name.c_str(), 0);
      }
      continue;
    }
    PipeInstanceEntry instance{number, false, false};
    for (const auto& [socket_number, name] : sockets) {
      if (socket_number != number) continue;
      instance.listening = true;
      instance.server_system = name.ends_with(".system");
    }
    live.push_back(instance);
  }
  return live;
}

void WritePipeSettings(int folder_fd, const PipeSettings& settings) {
  char text[48];
  int length = std::snprintf(text, sizeof text, "%u %u\n", settings.max_instances, settings.default_timeout_ms);
  UniqueFd fd(::openat(folder_fd, kSettingsFile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd && length > 0) (void)!::write(fd.get(), text, static_cast<std::size_t>(length));
}

PipeSettings ReadPipeSettings(int folder_fd) {
  PipeSettings settings;
  UniqueFd fd(::openat(folder_fd, kSettingsFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return settings;
  char text[48] = {};
  ssize_t length = ::read(fd.get(), text, sizeof text - 1);
  if (length <= 0) return settings;
  unsigned max_instances = 0, timeout = 0;
  if (std::sscanf(text, "%u %u", &max_instances, &timeout) == 2 && max_instances >= 1 && max_instances <= 255) {
    settings.max_instances = max_instances;
    settings.default_timeout_ms = timeout;
  }
  return settings;
}

}  // namespace platform::internal
