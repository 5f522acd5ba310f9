// The statuses of the session's operations: HRESULTs, which the exports turn
// into NULL or FALSE.
#pragma once

#include "platform/base/last_error.h"
#include "platform/base/types.h"

namespace sorvald {

constexpr HRESULT HresultFromWin32(DWORD error) {
  return error == 0 ? S_OK : static_cast<HRESULT>((error & 0xFFFF) | 0x80070000u);
}

inline constexpr HRESULT kNotNtAboveFour = HresultFromWin32(ERROR_BAD_ENVIRONMENT);  // 0x8007000A
inline constexpr HRESULT kSessionBusy = HresultFromWin32(ERROR_BUSY);                // 0x800700AA
inline constexpr HRESULT kUnexpected = static_cast<HRESULT>(0x8000FFFFu);            // E_UNEXPECTED

}  // namespace sorvald
