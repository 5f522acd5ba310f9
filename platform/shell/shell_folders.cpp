#include "platform/shell/shell_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/registry.h"
#include "platform/shell/system_info.h"

namespace platform {
namespace {

using internal::GuardExport;
using internal::SetLastErrorFromErrno;

enum class Base { kRoot, kDrivers, kAccount };

// The layout drawn in shell_folders.h, as data: where each folder hangs, and
// whether its mode is kept exactly 0700 (the profile and temp/ are; the
// others are made 0700 and left as their owner sets them).
struct FolderLayout {
  SpecialFolder folder;
  Base base;
  const char* relative;
  bool exactly_private;
};
constexpr FolderLayout kLayout[] = {
    {SpecialFolder::kWindows, Base::kRoot, "", false},
    {SpecialFolder::kSystem, Base::kDrivers, "", false},
    {SpecialFolder::kCommonAppData, Base::kRoot, "ProgramData", false},
    {SpecialFolder::kProfile, Base::kAccount, "", true},
    {SpecialFolder::kLocalAppData, Base::kAccount, "AppData/Local", false},
    {SpecialFolder::kRoamingAppData, Base::kAccount, "AppData/Roaming", false},
    {SpecialFolder::kDocuments, Base::kAccount, "Documents", false},
    {SpecialFolder::kTemp, Base::kAccount, "temp", true},
};

struct CsidlEntry {
  int csidl;
  SpecialFolder folder;
};
constexpr CsidlEntry kCsidls[] = {
    {CSIDL_PERSONAL, SpecialFolder::kDocuments},     {CSIDL_APPDATA, SpecialFolder::kRoamingAppData},
    {CSIDL_LOCAL_APPDATA, SpecialFolder::kLocalAppData}, {CSIDL_COMMON_APPDATA, SpecialFolder::kCommonAppData},
    {CSIDL_WINDOWS, SpecialFolder::kWindows},        {CSIDL_SYSTEM, SpecialFolder::kSystem},
    {CSIDL_PROFILE, SpecialFolder::kProfile},
};

const FolderLayout& LayoutOf(SpecialFolder folder) {
  for (const auto& entry : kLayout) {
    if (entry.folder == folder) return entry;
  }
  return kLayout[0];  // unreachable: every folder has a row
}

// The account's folder name, or nullopt (ERROR_INVALID_NAME) for a name that
// would leave users/ or name no folder.
std::optional<std::string> AccountFolderName() {
  std::string name = Utf16ToUtf8(CurrentAccountName());
  if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  return name;
}

// Makes `path` (whose parent exists) a folder of this user, 0700 when it is
// new or `exactly_private`. A link, a file or another user's folder in its
// place is refused with ERROR_ACCESS_DENIED: whatever is written into the
// folder would otherwise go where someone else chose.
BOOL EnsurePrivateFolder(const std::filesystem::path& path, bool exactly_private, bool* made = nullptr) {
  bool created = ::mkdir(path.c_str(), 0700) == 0;
  if (made) *made = created;
  if (!created && errno != EEXIST) return SetLastErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR) SetLastError(ERROR_ACCESS_DENIED);
    else SetLastErrorFromErrno();
    return FALSE;
  }
  struct stat st {};
  BOOL ok = TRUE;
  if (::fstat(fd, &st) != 0) {
    ok = SetLastErrorFromErrno();
  } else if (st.st_uid != ::geteuid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    ok = FALSE;
  } else if ((created || exactly_private) && (st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
    ok = SetLastErrorFromErrno();
  }
  ::close(fd);
  return ok;
}

// The profile list, where Windows records each account's profile folder:
// ProfileList\<hive name>\ProfileImagePath, the hive name being the one
// HKEY_CURRENT_USER stands for (CurrentUserHiveName()).
constexpr char16_t kProfileListKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
constexpr char16_t kProfileImagePath[] = u"ProfileImagePath";

// Closes a registry key when it goes.
struct KeyCloser {
  HKEY key = nullptr;
  ~KeyCloser() {
    if (key) RegCloseKey(key);
  }
};

// Records `profile` as the current account's profile folder, unless the
// entry already says so. Windows writes the path as REG_EXPAND_SZ (it holds
// %SystemDrive%); a path that holds a '%' itself is written as REG_SZ, so
// that no expansion can change it. The registry's Win32 code.
LSTATUS RecordProfile(const std::filesystem::path& profile) {
  const std::u16string hive = CurrentUserHiveName();
  // The hive name is one key name; a backslash would make it a path.
  if (hive.empty() || hive.find(u'\\') != std::u16string::npos) return ERROR_INVALID_NAME;
  KeyCloser entry;
  const std::u16string key_path = kProfileListKey + hive;
  LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &entry.key, nullptr);
  if (status != ERROR_SUCCESS) return status;

  const std::u16string path = FromPath(profile);
  const DWORD type = path.find(u'%') == std::u16string::npos ? REG_EXPAND_SZ : REG_SZ;
  const DWORD size = static_cast<DWORD>((path.size() + 1) * sizeof(char16_t));
  // The entry is read first: each process of the account ensures its
  // profile, and only a missing or different entry is worth a write.
  std::u16string current(path.size() + 1, u'\0');
  DWORD current_type = REG_NONE;
  DWORD current_size = size;
  if (RegQueryValueExW(entry.key, kProfileImagePath, nullptr, &current_type, reinterpret_cast<LPBYTE>(current.data()),
                       &current_size) == ERROR_SUCCESS &&
      current_type == type && current_size == size && current == std::u16string_view(path.c_str(), path.size() + 1)) {
    return ERROR_SUCCESS;
  }
  return RegSetValueExW(entry.key, kProfileImagePath, 0, type, reinterpret_cast<const BYTE*>(path.c_str()), size);
}

// Copies a folder path into a MAX_PATH buffer; false when it does not fit.
bool CopyFolderPath(const std::filesystem::path& path, LPWSTR out) {
  std::u16string wide = FromPath(path);
  if (wide.size() >= MAX_PATH) return false;
  wide.copy(out, wide.size());
  out[wide.size()] = 0;
  return true;
}

UINT FolderWithSizeProtocol(SpecialFolder folder, LPWSTR buffer, UINT size) {
  if (!buffer && size != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return GuardExport(UINT{0}, [&]() -> UINT {
    auto path = EnsureSpecialFolder(folder);
    if (!path) return 0;
    return CopyWideResult(FromPath(*path), buffer, size);
  });
}

}  // namespace

std::optional<std::filesystem::path> SpecialFolderPath(SpecialFolder folder) {
  const FolderLayout& layout = LayoutOf(folder);
  std::filesystem::path root = MachineRoot();
  switch (layout.base) {
    case Base::kRoot: return *layout.relative ? root / layout.relative : root;
    case Base::kDrivers: return root / "drivers";
    case Base::kAccount: break;
  }
  auto name = AccountFolderName();
  if (!name) return std::nullopt;
  std::filesystem::path profile = root / "users" / *name;
  return *layout.relative ? profile / layout.relative : profile;
}

std::optional<std::filesystem::path> EnsureSpecialFolder(SpecialFolder folder) {
  const FolderLayout& layout = LayoutOf(folder);
  switch (layout.base) {
    case Base::kRoot: {
      std::filesystem::path path = MachineRoot();
      if (*layout.relative) path /= layout.relative;
      if (!EnsureDirectory(path, 0755)) return std::nullopt;
      return path;
    }
    case Base::kDrivers: return GetMachineFolder(MachineFolder::kDrivers);
    case Base::kAccount: break;
  }
  auto users = GetMachineFolder(MachineFolder::kUsers);
  if (!users) return std::nullopt;
  auto name = AccountFolderName();
  if (!name) return std::nullopt;
  std::filesystem::path path = *users / *name;
  bool made_profile = false;
  if (!EnsurePrivateFolder(path, true, &made_profile)) return std::nullopt;
  // A new profile is entered in the profile list at once. The entry is not
  // worth failing the folder over (the registry may be busy or unwritable);
  // EnsureAccountProfile, which tools call at start-up, makes up for a miss.
  if (made_profile) RecordProfile(path);
  // Each level below the profile is made and checked in turn, so no link on
  // the way is followed.
  std::filesystem::path relative(layout.relative);
  for (auto it = relative.begin(); it != relative.end(); ++it) {
    path /= *it;
    bool last = std::next(it) == relative.end();
    if (!EnsurePrivateFolder(path, last && layout.exactly_private)) return std::nullopt;
  }
  return path;
}

std::optional<std::filesystem::path> EnsureAccountProfile() {
  std::optional<std::filesystem::path> profile = EnsureSpecialFolder(SpecialFolder::kProfile);
  if (!profile) return std::nullopt;
  if (LSTATUS status = RecordProfile(*profile); status != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(status));
    return std::nullopt;
  }
  return profile;
}

}  // namespace platform

using namespace platform;

extern "C" {

HRESULT WINAPI SHGetFolderPathW(HWND, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  pszPath[0] = 0;
  // Only the calling account's folders exist here, so no token names another.
  if (hToken || dwFlags > SHGFP_TYPE_DEFAULT) return E_INVALIDARG;
  const CsidlEntry* entry = nullptr;
  for (const auto& candidate : kCsidls) {
    if (candidate.csidl == (csidl & ~CSIDL_FLAG_MASK)) entry = &candidate;
  }
  if (!entry) return E_INVALIDARG;
  return GuardExport(E_FAIL, [&]() -> HRESULT {
    std::optional<std::filesystem::path> path;
    if (csidl & CSIDL_FLAG_CREATE) {
      path = EnsureSpecialFolder(entry->folder);
    } else {
      path = SpecialFolderPath(entry->folder);
      std::error_code ec;
      if (path && !(csidl & CSIDL_FLAG_DONT_VERIFY) && !std::filesystem::is_directory(*path, ec)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        path.reset();
      }
    }
    if (!path) return E_FAIL;
    if (!CopyFolderPath(*path, pszPath)) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return E_FAIL;
    }
    return S_OK;
  });
}

UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return FolderWithSizeProtocol(SpecialFolder::kSystem, lpBuffer, uSize);
}

UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return FolderWithSizeProtocol(SpecialFolder::kWindows, lpBuffer, uSize);
}

}  // extern "C"
