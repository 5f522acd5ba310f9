#include "platform/shell/system_info.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/account.h"
#include "platform/shell/shell_folders.h"

extern char** environ;

namespace platform {
namespace {

using internal::GuardExport;

std::mutex& EnvironmentLock() {
  static std::mutex lock;
  return lock;
}

// A variable of the process environment: the name it is stored under (the
// case its setter chose) and its value.
struct PosixVariable {
  std::string name;
  std::string value;
};

// The process variable that `name` means: the one spelt exactly so, else the
// first whose name differs only in the case of A-Z. Call with the lock held.
std::optional<PosixVariable> FindPosixVariable(std::u16string_view name) {
  std::string exact = Utf16ToUtf8(name);
  if (const char* value = ::getenv(exact.c_str())) return PosixVariable{exact, value};
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    if (EqualsIgnoreAsciiCase(Utf8ToUtf16(text.substr(0, eq)), name)) {
      return PosixVariable{std::string(text.substr(0, eq)), std::string(text.substr(eq + 1))};
    }
  }
  return std::nullopt;
}

bool IsValidName(std::u16string_view name) { return !name.empty() && name.find(u'=') == std::u16string_view::npos; }

// The variables every Windows session has, as data (see system_info.h).
enum class DefaultSource { kFolder, kUserName, kComputerName };
struct DefaultVariable {
  std::u16string_view name;
  DefaultSource source;
  SpecialFolder folder = SpecialFolder::kProfile;  // for kFolder
};
constexpr DefaultVariable kDefaults[] = {
    {u"LOCALAPPDATA", DefaultSource::kFolder, SpecialFolder::kLocalAppData},
    {u"APPDATA", DefaultSource::kFolder, SpecialFolder::kRoamingAppData},
    {u"USERPROFILE", DefaultSource::kFolder, SpecialFolder::kProfile},
    {u"TEMP", DefaultSource::kFolder, SpecialFolder::kTemp},
    {u"TMP", DefaultSource::kFolder, SpecialFolder::kTemp},
    {u"USERNAME", DefaultSource::kUserName},
    {u"COMPUTERNAME", DefaultSource::kComputerName},
};

std::optional<std::u16string> DefaultValue(std::u16string_view name) {
  for (const auto& variable : kDefaults) {
    if (!EqualsIgnoreAsciiCase(variable.name, name)) continue;
    switch (variable.source) {
      case DefaultSource::kUserName: return CurrentAccountName();
      case DefaultSource::kComputerName: return ReadMachineSettings().computer_name;
      case DefaultSource::kFolder:
        // A session's folders exist whenever its environment names them.
        if (auto folder = EnsureSpecialFolder(variable.folder)) return FromPath(*folder);
        return std::nullopt;
    }
  }
  return std::nullopt;
}

// Copies a name into a caller's buffer under GetComputerNameW's and
// GetUserNameW's protocol: *size in, the length (plus the terminator when
// `size_counts_terminator`) out; a short buffer fails with `short_error` and
// the size needed including the terminator.
BOOL CopyName(std::u16string_view name, LPWSTR buffer, LPDWORD size, DWORD short_error,
              bool size_counts_terminator) {
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (*size < needed) {
    *size = needed;
    SetLastError(short_error);
    return FALSE;
  }
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  name.copy(buffer, name.size());
  buffer[name.size()] = 0;
  *size = size_counts_terminator ? needed : needed - 1;
  return TRUE;
}

}  // namespace

std::optional<std::u16string> GetEnvironmentValue(std::u16string_view name) {
  if (!IsValidName(name)) return std::nullopt;
  {
    std::lock_guard guard(EnvironmentLock());
    if (auto variable = FindPosixVariable(name)) return Utf8ToUtf16(variable->value);
  }
  return DefaultValue(name);
}

DWORD CopyWideResult(std::u16string_view text, LPWSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

}  // namespace platform

using namespace platform;

extern "C" {

BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  if (!nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return GuardExport(FALSE, [&] {
    return CopyName(ReadMachineSettings().computer_name, lpBuffer, nSize, ERROR_BUFFER_OVERFLOW, false);
  });
}

BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  if (!pcbBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return GuardExport(FALSE, [&] {
    return CopyName(CurrentAccountName(), lpBuffer, pcbBuffer, ERROR_INSUFFICIENT_BUFFER, true);
  });
}

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  if (!lpName || (!lpBuffer && nSize != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return GuardExport(DWORD{0}, [&]() -> DWORD {
    auto value = GetEnvironmentValue(WideView(lpName));
    if (!value) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
    // An empty value answers 0 too; the last error tells it from a missing one.
    if (value->empty()) SetLastError(ERROR_SUCCESS);
    return CopyWideResult(*value, lpBuffer, nSize);
  });
}

BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
  if (!lpName || !IsValidName(WideView(lpName))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return GuardExport(FALSE, [&] {
    std::lock_guard guard(EnvironmentLock());
    // One variable per name without regard to case, as Windows keeps them: a
    // set or a removal goes to the spelling already there.
    auto existing = FindPosixVariable(WideView(lpName));
    std::string name = existing ? existing->name : Utf16ToUtf8(WideView(lpName));
    int result = lpValue ? ::setenv(name.c_str(), Utf16ToUtf8(WideView(lpValue)).c_str(), 1) : ::unsetenv(name.c_str());
    return result == 0 ? TRUE : internal::SetLastErrorFromErrno();
  });
}

DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) {
  if (!lpSrc || (!lpDst && nSize != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return GuardExport(DWORD{0}, [&]() -> DWORD {
    std::u16string_view text = WideView(lpSrc);
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] != u'%') {
        out.push_back(text[i++]);
        continue;
      }
      std::size_t close = text.find(u'%', i + 1);
      if (close == std::u16string_view::npos) {
        out.append(text.substr(i));
        break;
      }
      std::u16string_view name = text.substr(i + 1, close - i - 1);
      if (auto value = GetEnvironmentValue(name)) {
        out.append(*value);
        i = close + 1;
      } else {
        // Not a variable: the '%' is text, and the closing one may open the next name.
        out.push_back(u'%');
        ++i;
      }
    }
    const DWORD needed = static_cast<DWORD>(out.size() + 1);
    if (nSize >= needed) {
      out.copy(lpDst, out.size());
      lpDst[out.size()] = 0;
    }
    return needed;
  });
}

}  // extern "C"
