// XcvDataW: the channel to a port monitor. The standard TCP/IP port monitor
// answers "IPAddress" for its ports; nothing else is asked of the monitors.
#include <cstring>
#include <string_view>

#include "errno_map.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/spooler/spooler.h"
#include "spooler_calls.h"
#include "spooler_handles.h"

namespace platform::internal::spooler {
namespace {

// The monitor's answer to a command: its status, and the bytes it returns.
struct XcvAnswer {
  DWORD status = ERROR_SUCCESS;
  std::u16string text;  // returned with its terminator
};

XcvAnswer AskIpAddress(const PrinterHandle& handle) {
  if (handle.kind != NameKind::kXcvPort) return {ERROR_INVALID_PARAMETER, {}};
  PortRow port;
  DWORD code = WithStore(Access::kRead, [&](Store& store) { return store.FindPort(handle.target, &port); });
  if (code != ERROR_SUCCESS) return {code, {}};
  if (port.kind != PortKind::kTcp) return {ERROR_INVALID_PARAMETER, {}};
  return {ERROR_SUCCESS, port.host};
}

struct XcvCommand {
  std::u16string_view name;
  XcvAnswer (*run)(const PrinterHandle& handle);
};
constexpr XcvCommand kCommands[] = {
    {u"IPAddress", &AskIpAddress},
};

}  // namespace
}  // namespace platform::internal::spooler

using namespace platform::internal::spooler;

extern "C" BOOL WINAPI XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData,
                                PBYTE pOutputData, DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
  (void)pInputData;
  (void)cbInputData;
  return platform::internal::GuardExport(FALSE, [&]() -> BOOL {
    auto handle = LookupPrinterHandle(hXcv);
    if (!handle) return FALSE;
    if (handle->kind != NameKind::kXcvPort && handle->kind != NameKind::kXcvMonitor) {
      return FailWith(ERROR_INVALID_HANDLE);
    }
    if (!pszDataName || !pcbOutputNeeded || !pdwStatus) return FailWith(ERROR_INVALID_PARAMETER);

    std::u16string_view command = platform::WideView(pszDataName);
    const XcvCommand* found = nullptr;
    for (const XcvCommand& known : kCommands) {
      if (platform::EqualsIgnoreAsciiCase(command, known.name)) found = &known;
    }
    *pcbOutputNeeded = 0;
    if (!found) {
      *pdwStatus = ERROR_INVALID_FUNCTION;
      return TRUE;
    }
    XcvAnswer answer = found->run(*handle);
    if (answer.status != ERROR_SUCCESS) {
      *pdwStatus = answer.status;
      return TRUE;
    }
    DWORD needed = static_cast<DWORD>((answer.text.size() + 1) * sizeof(WCHAR));
    *pcbOutputNeeded = needed;
    if (!pOutputData || cbOutputData < needed) {
      *pdwStatus = ERROR_INSUFFICIENT_BUFFER;
      return TRUE;
    }
    std::memcpy(pOutputData, answer.text.c_str(), needed);
    *pdwStatus = ERROR_SUCCESS;
    return TRUE;
  });
}
