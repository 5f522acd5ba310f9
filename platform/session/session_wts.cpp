// The console session: its id, and the token of its user.
#include <unistd.h>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "platform/session/session.h"
#include "token_object.h"

extern "C" DWORD WINAPI WTSGetActiveConsoleSessionId() {
  return platform::internal::GuardExport(WTS_NO_CONSOLE_SESSION, [] {
    return platform::ReadMachineSettings().console_user.empty() ? WTS_NO_CONSOLE_SESSION : WTS_CONSOLE_SESSION_ID;
  });
}

extern "C" BOOL WINAPI WTSQueryUserToken(ULONG SessionId, PHANDLE phToken) {
  using namespace platform;
  auto fail = [](DWORD error) {
    SetLastError(error);
    return FALSE;
  };
  if (!phToken) return fail(ERROR_INVALID_PARAMETER);
  *phToken = nullptr;
  // Only a service may take another user's token, as only LocalSystem holds
  // the right to on Windows.
  if (!IsLocalSystemAccount()) return fail(ERROR_PRIVILEGE_NOT_HELD);
  return internal::GuardExport(FALSE, [&]() -> BOOL {
    if (SessionId != WTSGetActiveConsoleSessionId() || SessionId == WTS_NO_CONSOLE_SESSION) {
      return fail(ERROR_NO_TOKEN);
    }
    auto name = Utf16ToUtf8Strict(ReadMachineSettings().console_user);
    auto identity = name ? internal::SessionUserIdentity(*name) : nullptr;
    if (!identity) return fail(ERROR_NO_TOKEN);
    // A token that no program could be started with is none: without root
    // this process cannot become another user.
    if (identity->uid != ::geteuid() && ::geteuid() != 0) return fail(ERROR_PRIVILEGE_NOT_HELD);
    *phToken = internal::InsertToken(std::move(identity), TokenPrimary, SecurityAnonymous, TOKEN_ALL_ACCESS);
    return TRUE;
  });
}
