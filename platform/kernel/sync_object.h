// The memory of a mutex or event and, for a named one, the machine-wide
// lookup that finds or creates it.
//
//   objects/            (0700, in the machine root)
//     .lock             flock(LOCK_EX) while a process looks a name up or
//                       removes a stale file, so those steps never interleave
//     <file name>       one file per named object: a header and the body,
//                       mapped MAP_SHARED by every process that has it open
//
// An object exists while some process has it open. Each process that has it
// open keeps one descriptor of its file with flock(LOCK_SH); the kernel drops
// that lock when the process closes it or dies. So a file on which LOCK_EX
// can be taken (under .lock) is stale: nobody has the object open, and the
// lookup treats it as missing, removes it, and creates a new file (a new
// inode, never re-initialised in place, so no stale mapping can see a reset).
//
// The file name is derived from the object name, never taken from it: names
// may hold '\\', '/', '.' and anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/last_error.h"
#include "platform/base/types.h"
#include "platform/base/unicode.h"
#include "platform/kernel/handle.h"

namespace platform::internal {

enum class SyncObjectKind : std::uint32_t { kMutex = 1, kEvent = 2 };

// The room every kind has for its shared state.
inline constexpr std::size_t kSyncBodyCapacity = 256;

// One mapping of an object's memory: for a named object its file, whose
// descriptor holds LOCK_SH for as long as the mapping lives; for an unnamed
// one, anonymous memory of this process.
class SyncObjectMemory {
 public:
  ~SyncObjectMemory();
  SyncObjectMemory(const SyncObjectMemory&) = delete;
  SyncObjectMemory& operator=(const SyncObjectMemory&) = delete;

  // Anonymous memory for an unnamed object; null with the last error set.
  static std::unique_ptr<SyncObjectMemory> Anonymous();

  void* body() const { return static_cast<unsigned char*>(base_) + body_offset_; }

 private:
  friend class SyncObjectFiles;
  SyncObjectMemory(void* base, std::size_t size, std::size_t body_offset) : base_(base), size_(size), body_offset_(body_offset) {}

  void* base_;
  std::size_t size_;
  std::size_t body_offset_;
  // Named objects only: the descriptor holding LOCK_SH, and where the file is
  // so the last process to close it can remove it.
  int fd_ = -1;
  std::filesystem::path folder_;
  std::string file_name_;
};

// The in-process side of one mutex or event. A process has at most one per
// named object (every handle it opens to the name shares it), because a
// mutex's owner bookkeeping must be the same whichever handle is used.
class SyncObject : public std::enable_shared_from_this<SyncObject> {
 public:
  virtual ~SyncObject() = default;
  virtual SyncObjectKind kind() const = 0;
  // Fills the body of a new object. Runs before any other thread or process
  // can reach the object; must not fail.
  virtual void InitialiseBody(void* body) noexcept = 0;

  void Attach(std::unique_ptr<SyncObjectMemory> memory) { memory_ = std::move(memory); }
  void* body() const { return memory_->body(); }

 private:
  std::unique_ptr<SyncObjectMemory> memory_;
};

struct SyncObjectLookup {
  std::shared_ptr<SyncObject> object;
  bool existed = false;
};

// Finds the object called `name`: the one this process already has open, else
// the machine's, which `fresh` (a new, unattached object of the wanted kind)
// then stands for in this process. When there is none and `create` is set,
// `fresh` becomes a new object with a new file and an initialised body.
// nullopt with the last error set: ERROR_FILE_NOT_FOUND (no such object and
// not `create`), ERROR_INVALID_HANDLE (the name belongs to another kind),
// ERROR_FILENAME_EXCED_RANGE (longer than MAX_PATH), ERROR_ACCESS_DENIED
// (the objects folder or file is not this user's own), or a file error.
std::optional<SyncObjectLookup> FindOrCreateSyncObject(std::u16string_view name, std::shared_ptr<SyncObject> fresh,
                                                       bool create);

// Makes `fresh` an unnamed object on anonymous memory and initialises it.
// FALSE with the last error set.
BOOL CreateUnnamedSyncObject(SyncObject& fresh);

// Creates (or, with `create` false, opens) the object `name` of kind State,
// `fresh` standing for it when it is new, and returns a new handle of kind
// Handle to it; null with the last error set. A create that finds the object
// existing succeeds with ERROR_ALREADY_EXISTS, as CreateMutexW and CreateEventW do.
template <class State, class Handle>
HANDLE OpenSyncHandle(LPCWSTR name, bool create, std::shared_ptr<State> fresh, DWORD access) noexcept {
  try {
    std::shared_ptr<State> state;
    bool existed = false;
    if (!name || !*name) {
      if (!CreateUnnamedSyncObject(*fresh)) return nullptr;
      state = std::move(fresh);
    } else {
      auto found = FindOrCreateSyncObject(WideView(name), fresh, create);
      if (!found) return nullptr;
      state = std::static_pointer_cast<State>(found->object);
      existed = found->existed;
    }
    HANDLE handle = InsertHandle(std::make_shared<Handle>(std::move(state), access));
    SetLastError(existed && create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

// The file name under objects/ that stands for `name`. Short names are
// escaped one UTF-16 unit at a time (letters, digits, '_' and '-' stay, all
// else becomes %XXXX), which never yields "." or ".." or a separator; long
// ones are a prefix of that and a hash of the whole name, told apart from
// another name with the same hash by the name kept in the file's header.
std::string SyncObjectFileName(std::u16string_view name);

}  // namespace platform::internal
