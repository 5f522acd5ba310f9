// RevertToPrinterSelf and ImpersonatePrinterClient: a spooler thread steps
// out of its client's identity into the local system account and back.
//
// The token is a kernel object that remembers the identity the thread had
// (account.h's thread override); giving it back restores exactly that, so
// the pair nests as Windows' tokens do.
#include <memory>

#include "errno_map.h"
#include "platform/kernel/account.h"
#include "platform/kernel/handle.h"
#include "platform/spooler/spooler.h"

namespace platform::internal::spooler {
namespace {

class PrinterClientToken final : public KernelObject {
 public:
  explicit PrinterClientToken(ThreadAccount previous) : previous_(previous) {}
  ThreadAccount previous() const { return previous_; }

 private:
  ThreadAccount previous_;
};

}  // namespace
}  // namespace platform::internal::spooler

using namespace platform::internal::spooler;

extern "C" {

HANDLE WINAPI RevertToPrinterSelf() {
  return platform::internal::GuardExport(HANDLE{nullptr}, [&]() -> HANDLE {
    auto token = std::make_shared<PrinterClientToken>(platform::GetThreadAccount());
    HANDLE handle = platform::InsertHandle(std::move(token));
    platform::SetThreadAccount(platform::ThreadAccount::kLocalSystem);
    return handle;
  });
}

BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken) {
  return platform::internal::GuardExport(FALSE, [&]() -> BOOL {
    auto token = platform::LookupHandleAs<PrinterClientToken>(hToken);
    if (!token) return FALSE;
    platform::SetThreadAccount(token->previous());
    return CloseHandle(hToken);
  });
}

}  // extern "C"
