// GetVolumeInformationW: the file system that holds a path, as the security
// code's callers ask before they set a file's ACL (they look for "NTFS").
// The answer comes from statfs; no file system here is NTFS, so those callers
// learn that files carry no ACLs instead of trying to set one.
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/security/security.h"

namespace {

// statfs's f_type and the name the file system goes by (as mount lists it).
struct FileSystemName {
  unsigned long magic;
  std::u16string_view name;
};
constexpr FileSystemName kFileSystemNames[] = {
    {EXT4_SUPER_MAGIC, u"ext4"},  // ext2 and ext3 share the magic; ext4 mounts them all
    {TMPFS_MAGIC, u"tmpfs"},
    {BTRFS_SUPER_MAGIC, u"btrfs"},
    {XFS_SUPER_MAGIC, u"xfs"},
    {OVERLAYFS_SUPER_MAGIC, u"overlay"},
    {0x2FC12FC1, u"zfs"},
    {F2FS_SUPER_MAGIC, u"f2fs"},
    {NFS_SUPER_MAGIC, u"nfs"},
    {MSDOS_SUPER_MAGIC, u"vfat"},
    {0x2011BAB0, u"exfat"},
    {0x65735546, u"fuse"},
    {SQUASHFS_MAGIC, u"squashfs"},
    {RAMFS_MAGIC, u"ramfs"},
    {PROC_SUPER_MAGIC, u"proc"},
    {SYSFS_MAGIC, u"sysfs"},
    {0x01021997, u"9p"},
    {0xCA451A4E, u"bcachefs"},
};

std::u16string_view NameOfFileSystem(unsigned long magic) {
  for (const FileSystemName& known : kFileSystemNames) {
    if (known.magic == magic) return known.name;
  }
  return u"unknown";
}

// Copies `text` with its terminator into a caller's buffer of `size`
// characters; false when it does not fit.
bool CopyText(std::u16string_view text, LPWSTR buffer, DWORD size) {
  if (!buffer) return true;
  if (size < text.size() + 1) return false;
  std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
  buffer[text.size()] = u'\0';
  return true;
}

}  // namespace

extern "C" BOOL WINAPI GetVolumeInformationW(LPCWSTR lpRootPathName, LPWSTR lpVolumeNameBuffer,
                                             DWORD nVolumeNameSize, LPDWORD lpVolumeSerialNumber,
                                             LPDWORD lpMaximumComponentLength, LPDWORD lpFileSystemFlags,
                                             LPWSTR lpFileSystemNameBuffer, DWORD nFileSystemNameSize) {
  return platform::internal::GuardExport(FALSE, [&]() -> BOOL {
    std::filesystem::path path = lpRootPathName ? platform::ToPath(lpRootPathName) : std::filesystem::path(".");
    if (path.empty()) path = ".";
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) {
      // Windows names a missing root a missing path, whatever is missing.
      if (errno == ENOENT || errno == ENOTDIR) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
      }
      return platform::internal::SetLastErrorFromErrno();
    }
    struct statvfs vfs {};
    bool read_only = ::statvfs(path.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);

    if (!CopyText(u"", lpVolumeNameBuffer, nVolumeNameSize) ||
        !CopyText(NameOfFileSystem(static_cast<unsigned long>(fs.f_type)), lpFileSystemNameBuffer,
                  nFileSystemNameSize)) {
      SetLastError(ERROR_BAD_LENGTH);
      return FALSE;
    }
    if (lpVolumeSerialNumber) {
      int words[2];
      std::memcpy(words, &fs.f_fsid, sizeof(words));
      *lpVolumeSerialNumber = static_cast<DWORD>(words[0]) ^ static_cast<DWORD>(words[1]);
    }
    if (lpMaximumComponentLength) *lpMaximumComponentLength = static_cast<DWORD>(fs.f_namelen);
    if (lpFileSystemFlags) {
      *lpFileSystemFlags = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK |
                           (read_only ? FILE_READ_ONLY_VOLUME : 0);
    }
    return TRUE;
  });
}
