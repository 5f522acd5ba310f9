// CreateProcessAsUserW: CreateProcessW for the account of a primary token.
#include <unistd.h>

#include <string_view>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/process.h"
#include "platform/session/token.h"
#include "process_object.h"
#include "token_object.h"

namespace platform {
namespace {

// The desktops a program can be started on: the one interactive desktop.
constexpr std::u16string_view kDesktops[] = {u"", u"Winsta0\\Default"};

bool IsKnownDesktop(const STARTUPINFOW* startup) {
  if (!startup) return true;
  std::u16string_view desktop = WideView(startup->lpDesktop);
  for (std::u16string_view known : kDesktops) {
    if (EqualsIgnoreAsciiCase(desktop, known)) return true;
  }
  return false;
}

// The identity a child of `account` takes: none when it is this process's own uid.
std::optional<TargetUser> TargetOf(const internal::AccountIdentity& account) {
  if (account.uid == ::geteuid()) return std::nullopt;
  return TargetUser{account.uid, account.gid, account.groups};
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace
}  // namespace platform

extern "C" BOOL WINAPI CreateProcessAsUserW(HANDLE hToken, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                            LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                                            DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                                            LPSTARTUPINFOW lpStartupInfo,
                                            LPPROCESS_INFORMATION lpProcessInformation) {
  using namespace platform;
  if (!lpProcessInformation || !IsKnownDesktop(lpStartupInfo)) return Fail(ERROR_INVALID_PARAMETER);
  auto token = internal::LookupToken(hToken, TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY);
  if (!token) return FALSE;
  if (token->type() != TokenPrimary) return Fail(ERROR_BAD_TOKEN_TYPE);
  return internal::GuardExport(FALSE, [&] {
    std::optional<TargetUser> user = TargetOf(*token->identity());
    // Checked before the start so the caller reads the token's failure, not the child's.
    if (user && ::geteuid() != 0) return Fail(ERROR_PRIVILEGE_NOT_HELD);
    return internal::CreateProcessAs(user, lpApplicationName, lpCommandLine, dwCreationFlags, lpEnvironment,
                                     lpCurrentDirectory, lpStartupInfo, lpProcessInformation);
  });
}
