#include "platform/kernel/account.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/base/machine_root.h"

namespace platform {
namespace {

enum : int { kUnset = -1, kUser = 0, kSystem = 1 };
std::atomic<int> g_account{kUnset};
thread_local ThreadAccount t_account = ThreadAccount::kProcess;

bool IsProcessLocalSystem() {
  int account = g_account.load();
  if (account == kUnset) {
    const char* env = std::getenv(kAccountEnvironment);
    account = (env && std::strcmp(env, "SYSTEM") == 0) ? kSystem : kUser;
    g_account = account;
  }
  return account == kSystem;
}

}  // namespace

void SetLocalSystemAccount(bool is_system) { g_account = is_system ? kSystem : kUser; }

bool IsLocalSystemAccount() {
  switch (t_account) {
    case ThreadAccount::kLocalSystem: return true;
    case ThreadAccount::kPosixUser: return false;
    case ThreadAccount::kProcess: break;
  }
  return IsProcessLocalSystem();
}

ThreadAccount SetThreadAccount(ThreadAccount account) { return std::exchange(t_account, account); }

ThreadAccount GetThreadAccount() { return t_account; }

std::u16string CurrentAccountName() { return IsLocalSystemAccount() ? kLocalSystemName : PosixUserName(); }

std::u16string CurrentUserHiveName() { return IsLocalSystemAccount() ? kLocalSystemSid : PosixUserName(); }

}  // namespace platform
