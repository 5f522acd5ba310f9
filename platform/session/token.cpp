// The token calls: the process's token, the thread's impersonation of it,
// and duplicates.
#include "platform/session/token.h"

#include <memory>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/kernel/process.h"
#include "token_object.h"

namespace platform {
namespace {

using internal::AccountIdentity;
using internal::GuardExport;

// GetCurrentThread()'s value, as on Windows.
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// The calling thread's impersonation: the account and level of ImpersonateSelf.
struct Impersonation {
  std::shared_ptr<const AccountIdentity> identity;
  SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
};
thread_local Impersonation t_impersonation;

bool IsLevel(SECURITY_IMPERSONATION_LEVEL level) { return level >= SecurityAnonymous && level <= SecurityDelegation; }
bool IsTokenType(TOKEN_TYPE type) { return type == TokenPrimary || type == TokenImpersonation; }

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace
}  // namespace platform

extern "C" BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) {
  using namespace platform;
  if (!TokenHandle) return Fail(ERROR_INVALID_PARAMETER);
  *TokenHandle = nullptr;
  if (ProcessHandle != GetCurrentProcess()) return Fail(ERROR_ACCESS_DENIED);
  return GuardExport(FALSE, [&] {
    *TokenHandle = internal::InsertToken(internal::ProcessIdentity(), TokenPrimary, SecurityAnonymous,
                                         internal::MapTokenAccess(DesiredAccess));
    return TRUE;
  });
}

extern "C" BOOL WINAPI OpenThreadToken(HANDLE ThreadHandle, DWORD DesiredAccess, BOOL, PHANDLE TokenHandle) {
  using namespace platform;
  if (!TokenHandle) return Fail(ERROR_INVALID_PARAMETER);
  *TokenHandle = nullptr;
  if (ThreadHandle != kCurrentThread) return Fail(ERROR_ACCESS_DENIED);
  if (!t_impersonation.identity) return Fail(ERROR_NO_TOKEN);
  return GuardExport(FALSE, [&] {
    *TokenHandle = internal::InsertToken(t_impersonation.identity, TokenImpersonation, t_impersonation.level,
                                         internal::MapTokenAccess(DesiredAccess));
    return TRUE;
  });
}

extern "C" BOOL WINAPI ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL ImpersonationLevel) {
  using namespace platform;
  if (!IsLevel(ImpersonationLevel)) return Fail(ERROR_INVALID_PARAMETER);
  return GuardExport(FALSE, [&] {
    t_impersonation = Impersonation{internal::ProcessIdentity(), ImpersonationLevel};
    return TRUE;
  });
}

extern "C" BOOL WINAPI RevertToSelf() {
  platform::t_impersonation = {};
  return TRUE;
}

extern "C" BOOL WINAPI DuplicateTokenEx(HANDLE hExistingToken, DWORD dwDesiredAccess, LPSECURITY_ATTRIBUTES,
                                        SECURITY_IMPERSONATION_LEVEL ImpersonationLevel, TOKEN_TYPE TokenType,
                                        PHANDLE phNewToken) {
  using namespace platform;
  if (!phNewToken) return Fail(ERROR_INVALID_PARAMETER);
  *phNewToken = nullptr;
  if (!IsLevel(ImpersonationLevel) || !IsTokenType(TokenType)) return Fail(ERROR_INVALID_PARAMETER);
  auto source = internal::LookupToken(hExistingToken, TOKEN_DUPLICATE);
  if (!source) return FALSE;
  DWORD access = dwDesiredAccess == 0 ? source->access() : internal::MapTokenAccess(dwDesiredAccess);
  // A primary token has no impersonation level of its own.
  SECURITY_IMPERSONATION_LEVEL level = TokenType == TokenPrimary ? SecurityAnonymous : ImpersonationLevel;
  return GuardExport(FALSE, [&] {
    *phNewToken = internal::InsertToken(source->identity(), TokenType, level, access);
    return TRUE;
  });
}

extern "C" HANDLE WINAPI GetCurrentThread() { return platform::kCurrentThread; }
