#include "sync_object.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <mutex>
#include <new>
#include <unordered_map>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unique_fd.h"

namespace platform::internal {

// The start of every object file. Only processes running this same layer
// read it, but it is still a record in a file: its layout is fixed here, and
// kLayoutVersion changes whenever it or a body layout does.
struct SyncObjectHeader {
  std::uint32_t magic;
  std::uint32_t layout_version;
  std::uint32_t kind;         // SyncObjectKind
  std::uint32_t name_length;  // UTF-16 units in `name`
  char16_t name[MAX_PATH];
};
static_assert(offsetof(SyncObjectHeader, magic) == 0);
static_assert(offsetof(SyncObjectHeader, layout_version) == 4);
static_assert(offsetof(SyncObjectHeader, kind) == 8);
static_assert(offsetof(SyncObjectHeader, name_length) == 12);
static_assert(offsetof(SyncObjectHeader, name) == 16);
static_assert(sizeof(SyncObjectHeader) == 16 + 2 * MAX_PATH);

namespace {

constexpr std::uint32_t kMagic = 0x4F53564E;  // "NVSO"
constexpr std::uint32_t kLayoutVersion = 1;
constexpr std::size_t kBodyOffset = 576;  // the header, rounded up to a cache line
constexpr std::size_t kFileSize = 4096;
static_assert(sizeof(SyncObjectHeader) <= kBodyOffset && kBodyOffset % 64 == 0);
static_assert(kBodyOffset + kSyncBodyCapacity <= kFileSize);

constexpr char kCreationLockName[] = ".lock";
// Escaped names up to this length are used as they are; longer ones are cut
// to kHashedPrefix characters and a hash (NAME_MAX is 255).
constexpr std::size_t kMaxEscapedName = 200;
constexpr std::size_t kHashedPrefix = 100;

// The objects folder, opened without following a link and checked to be this
// user's own: the files in it decide who owns a mutex.
UniqueFd OpenObjectsFolder(const std::filesystem::path& folder) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) {
    SetLastErrorFromErrno();
    return dir;
  }
  struct stat st {};
  if (::fstat(dir.get(), &st) != 0 || st.st_uid != ::geteuid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return UniqueFd();
  }
  return dir;
}

// Holds objects/.lock exclusively while it lives.
class CreationLock {
 public:
  explicit CreationLock(int dir) : fd_(::openat(dir, kCreationLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    if (!fd_) {
      SetLastErrorFromErrno();
      return;
    }
    while (::flock(fd_.get(), LOCK_EX) != 0) {
      if (errno != EINTR) {
        SetLastErrorFromErrno();
        fd_ = UniqueFd();
        return;
      }
    }
  }
  bool held() const { return static_cast<bool>(fd_); }

 private:
  UniqueFd fd_;  // closing it releases the lock
};

struct Registry {
  std::mutex lock;
  std::unordered_map<std::u16string, std::weak_ptr<SyncObject>> objects;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives static destructors of other modules
  return *registry;
}

bool HeaderNames(const SyncObjectHeader& header, std::u16string_view name) {
  return header.name_length == name.size() && std::u16string_view(header.name, header.name_length) == name;
}

std::uint64_t HashName(std::u16string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a, over the UTF-16LE bytes
  for (char16_t unit : name) {
    for (unsigned byte : {unit & 0xFFu, static_cast<unsigned>(unit) >> 8}) {
      hash ^= byte;
      hash *= 0x100000001b3u;
    }
  }
  return hash;
}

void AppendHex(std::string& out, std::uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

// Builds the memories of object files; SyncObjectMemory's fields are its own.
class SyncObjectFiles {
 public:
  struct Opened {
    bool ok = false;                           // false: failed, last error set
    std::unique_ptr<SyncObjectMemory> memory;  // null: missing or stale
  };

  // Opens the live object file `file_name`, holding LOCK_SH on it. A stale
  // file (nobody holds it) is removed and reported as missing.
  static Opened OpenLive(int dir, const std::filesystem::path& folder, const std::string& file_name,
                         std::u16string_view name, SyncObjectKind kind) {
    UniqueFd fd(::openat(dir, file_name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
      if (errno == ENOENT) return {true, nullptr};
      SetLastErrorFromErrno();
      return {};
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return {};
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(dir, file_name.c_str(), 0);
      return {true, nullptr};
    }
    if (errno != EWOULDBLOCK || ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
      SetLastErrorFromErrno();
      return {};
    }
    if (st.st_size < static_cast<off_t>(kFileSize)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return {};
    }
    auto memory = Map(std::move(fd), folder, file_name);
    if (!memory) return {};
    const auto* header = static_cast<const SyncObjectHeader*>(memory->base_);
    // A name with the same hash, another kind, or a file of another layout:
    // the name is taken by something this call cannot open.
    if (header->magic != kMagic || header->layout_version != kLayoutVersion ||
        header->kind != static_cast<std::uint32_t>(kind) || !HeaderNames(*header, name)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return {};
    }
    return {true, std::move(memory)};
  }

  // Creates the file of a new object and writes its header; the caller
  // initialises the body. Null with the last error set.
  static std::unique_ptr<SyncObjectMemory> Create(int dir, const std::filesystem::path& folder,
                                                  const std::string& file_name, std::u16string_view name,
                                                  SyncObjectKind kind) {
    UniqueFd fd(::openat(dir, file_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
      SetLastErrorFromErrno();
      return nullptr;
    }
    std::unique_ptr<SyncObjectMemory> memory;
    if (::ftruncate(fd.get(), kFileSize) == 0 && ::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) {
      memory = Map(std::move(fd), folder, file_name);
    } else {
      SetLastErrorFromErrno();
    }
    if (!memory) {
      ::unlinkat(dir, file_name.c_str(), 0);
      return nullptr;
    }
    auto* header = static_cast<SyncObjectHeader*>(memory->base_);
    header->layout_version = kLayoutVersion;
    header->kind = static_cast<std::uint32_t>(kind);
    header->name_length = static_cast<std::uint32_t>(name.size());
    name.copy(header->name, name.size());
    header->magic = kMagic;
    return memory;
  }

  static std::unique_ptr<SyncObjectMemory> Anonymous() {
    void* base = ::mmap(nullptr, kSyncBodyCapacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
      SetLastErrorFromErrno();
      return nullptr;
    }
    return std::unique_ptr<SyncObjectMemory>(new SyncObjectMemory(base, kSyncBodyCapacity, 0));
  }

  // Called as the last mapping of a named object in this process goes: when
  // no other process has it open either, its file goes too.
  static void RemoveIfLast(const SyncObjectMemory& memory) {
    UniqueFd dir(::open(memory.folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) return;
    CreationLock lock(dir.get());
    if (!lock.held()) return;
    // NB: a failed conversion drops this descriptor's LOCK_SH; it is being
    // closed anyway.
    if (::flock(memory.fd_, LOCK_EX | LOCK_NB) != 0) return;
    struct stat ours {}, named {};
    if (::fstat(memory.fd_, &ours) == 0 &&
        ::fstatat(dir.get(), memory.file_name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        ours.st_dev == named.st_dev && ours.st_ino == named.st_ino) {
      ::unlinkat(dir.get(), memory.file_name_.c_str(), 0);
    }
  }

 private:
  static std::unique_ptr<SyncObjectMemory> Map(UniqueFd fd, const std::filesystem::path& folder,
                                               const std::string& file_name) {
    void* base = ::mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (base == MAP_FAILED) {
      SetLastErrorFromErrno();
      return nullptr;
    }
    std::unique_ptr<SyncObjectMemory> memory(new SyncObjectMemory(base, kFileSize, kBodyOffset));
    memory->fd_ = fd.release();
    memory->folder_ = folder;
    memory->file_name_ = file_name;
    return memory;
  }
};

SyncObjectMemory::~SyncObjectMemory() {
  ::munmap(base_, size_);
  if (fd_ < 0) return;
  try {
    SyncObjectFiles::RemoveIfLast(*this);
  } catch (...) {
    // The file stays behind; the next lookup of the name finds it stale.
  }
  ::close(fd_);
}

std::unique_ptr<SyncObjectMemory> SyncObjectMemory::Anonymous() { return SyncObjectFiles::Anonymous(); }

std::string SyncObjectFileName(std::u16string_view name) {
  std::string escaped;
  for (char16_t unit : name) {
    bool plain = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
                 unit == u'_' || unit == u'-';
    if (plain) {
      escaped += static_cast<char>(unit);
    } else {
      escaped += '%';
      AppendHex(escaped, unit, 4);
    }
  }
  if (escaped.size() <= kMaxEscapedName) return escaped;
  escaped.resize(kHashedPrefix);
  escaped += '~';  // never produced by the escaping, so a hashed name never equals a short one
  AppendHex(escaped, HashName(name), 16);
  return escaped;
}

std::optional<SyncObjectLookup> FindOrCreateSyncObject(std::u16string_view name, std::shared_ptr<SyncObject> fresh,
                                                       bool create) {
  if (name.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  if (name.size() > MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
  }
  const SyncObjectKind kind = fresh->kind();
  try {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    std::erase_if(registry.objects, [](const auto& entry) { return entry.second.expired(); });

    // This process has it open already: every handle shares one object.
    if (auto it = registry.objects.find(std::u16string(name)); it != registry.objects.end()) {
      if (auto live = it->second.lock()) {
        if (live->kind() != kind) {
          SetLastError(ERROR_INVALID_HANDLE);
          return std::nullopt;
        }
        return SyncObjectLookup{std::move(live), true};
      }
    }

    auto folder = GetMachineFolder(MachineFolder::kObjects);
    if (!folder) return std::nullopt;
    UniqueFd dir = OpenObjectsFolder(*folder);
    if (!dir) return std::nullopt;
    // NB: nothing below may drop the last reference to an attached object
    // while `lock` is held: its destructor takes the same lock.
    CreationLock lock(dir.get());
    if (!lock.held()) return std::nullopt;
    const std::string file_name = SyncObjectFileName(name);
    // Made before the file exists, so a failure to allocate leaves nothing behind.
    auto& slot = registry.objects[std::u16string(name)];

    SyncObjectFiles::Opened opened = SyncObjectFiles::OpenLive(dir.get(), *folder, file_name, name, kind);
    if (!opened.ok) {
      registry.objects.erase(std::u16string(name));
      return std::nullopt;
    }
    if (opened.memory) {
      fresh->Attach(std::move(opened.memory));
      slot = fresh;
      return SyncObjectLookup{std::move(fresh), true};
    }
    if (!create) {
      registry.objects.erase(std::u16string(name));
      SetLastError(ERROR_FILE_NOT_FOUND);
      return std::nullopt;
    }
    auto memory = SyncObjectFiles::Create(dir.get(), *folder, file_name, name, kind);
    if (!memory) {
      registry.objects.erase(std::u16string(name));
      return std::nullopt;
    }
    fresh->Attach(std::move(memory));
    fresh->InitialiseBody(fresh->body());
    slot = fresh;
    return SyncObjectLookup{std::move(fresh), false};
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return std::nullopt;
  }
}

BOOL CreateUnnamedSyncObject(SyncObject& fresh) {
  auto memory = SyncObjectMemory::Anonymous();
  if (!memory) return FALSE;
  fresh.Attach(std::move(memory));
  fresh.InitialiseBody(fresh.body());
  return TRUE;
}

}  // namespace platform::internal
