#include "platform/shell/temp_files.h"

#include <sys/random.h>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/path.h"
#include "platform/base/unicode.h"
#include "platform/shell/shell_folders.h"
#include "platform/shell/system_info.h"

namespace platform {
namespace {

using internal::GuardExport;

constexpr UINT kLargestNumber = 0xFFFF;
constexpr std::size_t kPrefixLength = 3;
constexpr std::size_t kLongestFolder = MAX_PATH - 14;

// The prefix as the name uses it; nullopt (ERROR_INVALID_NAME) for one that
// would reach out of the folder.
std::optional<std::u16string_view> NamePrefix(std::u16string_view prefix) {
  prefix = prefix.substr(0, std::min(prefix.size(), kPrefixLength));
  if (prefix.find_first_of(std::u16string_view(u"/\0", 2)) != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  return prefix;
}

std::u16string TempFileName(std::u16string_view folder, std::u16string_view prefix, UINT number) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string digits;
  number &= kLargestNumber;
  do {
    digits.insert(digits.begin(), kHex[number & 0xF]);
    number >>= 4;
  } while (number != 0);
  std::u16string name(prefix);
  name += digits;
  name += u".tmp";
  return AppendPath(folder, name);
}

// A starting number that another process cannot predict. Names are safe
// without it (creation is exclusive); it keeps concurrent searches apart.
UINT RandomFirstNumber() {
  std::uint16_t value = 0;
  if (::getrandom(&value, sizeof(value), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(value))) value = 1;
  return value == 0 ? 1 : value;
}

}  // namespace

namespace internal {

std::optional<PrivateTempFile> CreateUniqueTempFile(std::u16string_view folder, std::u16string_view prefix,
                                                    UINT first, DWORD share_mode, DWORD flags_and_attributes,
                                                    bool keep_open) {
  auto name_prefix = NamePrefix(prefix);
  if (!name_prefix) return std::nullopt;
  first = (first - 1) % kLargestNumber;  // 0 to 0xFFFE, so the numbers run 1 to 0xFFFF
  for (UINT step = 0; step < kLargestNumber; ++step) {
    UINT number = (first + step) % kLargestNumber + 1;
    std::u16string path = TempFileName(folder, *name_prefix, number);
    HANDLE handle = OpenPrivateFile(path, GENERIC_READ | GENERIC_WRITE, share_mode, CREATE_NEW, flags_and_attributes);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return std::nullopt;
    }
    if (!keep_open) {
      CloseHandle(handle);
      handle = INVALID_HANDLE_VALUE;
    }
    return PrivateTempFile{handle, std::move(path), number};
  }
  SetLastError(ERROR_FILE_EXISTS);
  return std::nullopt;
}

}  // namespace internal

std::optional<PrivateTempFile> CreatePrivateTempFile(std::u16string_view prefix, DWORD share_mode,
                                                     DWORD flags_and_attributes) {
  return GuardExport(std::optional<PrivateTempFile>{}, [&]() -> std::optional<PrivateTempFile> {
    auto folder = EnsureSpecialFolder(SpecialFolder::kTemp);
    if (!folder) return std::nullopt;
    return internal::CreateUniqueTempFile(FromPath(*folder), prefix, RandomFirstNumber(), share_mode,
                                          flags_and_attributes, true);
  });
}

}  // namespace platform

using namespace platform;

extern "C" {

DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  if (!lpBuffer && nBufferLength != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return GuardExport(DWORD{0}, [&]() -> DWORD {
    auto folder = EnsureSpecialFolder(SpecialFolder::kTemp);
    if (!folder) return 0;
    return CopyWideResult(FromPath(*folder) + u"/", lpBuffer, nBufferLength);
  });
}

UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return GuardExport(UINT{0}, [&]() -> UINT {
    std::u16string_view folder = WideView(lpPathName);
    if (folder.size() > kLongestFolder) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    std::u16string_view prefix = WideView(lpPrefixString);
    std::u16string path;
    UINT number = uUnique;
    if (uUnique != 0) {
      auto name_prefix = NamePrefix(prefix);
      if (!name_prefix) return 0;
      path = TempFileName(folder, *name_prefix, uUnique);
    } else {
      auto made = internal::CreateUniqueTempFile(folder, prefix, RandomFirstNumber(), FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                 FILE_ATTRIBUTE_NORMAL, false);
      if (!made) {
        // A folder that is not there is "the directory name is invalid" here.
        if (GetLastError() == ERROR_PATH_NOT_FOUND || GetLastError() == ERROR_FILE_NOT_FOUND) {
          SetLastError(ERROR_DIRECTORY);
        }
        return 0;
      }
      path = std::move(made->path);
      number = made->number;
    }
    // The folder's limit leaves room for the name: it always fits MAX_PATH.
    path.copy(lpTempFileName, path.size());
    lpTempFileName[path.size()] = 0;
    return number;
  });
}

}  // extern "C"
