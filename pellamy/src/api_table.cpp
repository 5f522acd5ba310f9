// GetAuthenticateAPIA and GetAuthenticateAPIW: the table of one character
// set's exports, filled slot by slot as far as the caller's size reaches.
#include <cstring>

#include "classlib/win_app.h"
#include "pellamy/pellamy.h"

namespace pellamy {
namespace {

constexpr DWORD kSlotBytes = 8;

template <typename Table>
BOOL FillTable(void* table, DWORD size, const Table& exports) {
  if (table == nullptr || size < kSlotBytes || size % kSlotBytes != 0) return FALSE;
  std::memset(table, 0, size);
  const DWORD slots = std::min<DWORD>(size, sizeof(Table)) / kSlotBytes;
  // Whole slots only: a slot lies inside the caller's table or is not written.
  std::memcpy(table, &exports, static_cast<std::size_t>(slots) * kSlotBytes);
  return TRUE;
}

constexpr AUTHENTICATEAPIW kWideTable = {
    GetAuthenticationUserInfoW, SetAuthenticationUserInfoW,     GetUserInfoListFromPrinterNameW,
    GetUserInfoListFromIPAddressW, ReleaseUserInfoListW,         OpenAuthenticationDialogW,
    GetUserPasswordW,           IsSupportedPrinterW,             GetPrinterAddressW,
    DeleteAuthenticationUserInfoW, GetAuthenticationUserOptionFlagsW, GetRecentTransferSettingW,
};
constexpr AUTHENTICATEAPIA kAnsiTable = {
    GetAuthenticationUserInfoA, SetAuthenticationUserInfoA,     GetUserInfoListFromPrinterNameA,
    GetUserInfoListFromIPAddressA, ReleaseUserInfoListA,         OpenAuthenticationDialogA,
    GetUserPasswordA,           IsSupportedPrinterA,             GetPrinterAddressA,
    DeleteAuthenticationUserInfoA, GetAuthenticationUserOptionFlagsA, GetRecentTransferSettingA,
};

}  // namespace
}  // namespace pellamy

extern "C" {

BOOL GetAuthenticateAPIA(void* pTable, DWORD cbTable) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return pellamy::FillTable(pTable, cbTable, pellamy::kAnsiTable);
}

BOOL GetAuthenticateAPIW(void* pTable, DWORD cbTable) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return pellamy::FillTable(pTable, cbTable, pellamy::kWideTable);
}

}  // extern "C"
