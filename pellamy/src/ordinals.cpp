// The ordinal table: the library's 30 exports by number, in ANSI and wide
// pairs (see platform/kernel/module.h for how callers bind by number).
#include "platform/kernel/module.h"

extern "C" {

// It is declared extern before it is defined so that the const array keeps external linkage in
// C++, and it has default visibility so that it is exported under its own name.
__attribute__((visibility("default"))) extern const NorvaneOrdinalEntry NorvaneOrdinals[];
// Each ANSI export takes the odd number and its wide twin the next even one, so numbers 1 to 30
// form 15 pairs. The closing entry, with number 0 and a null name, marks the end of the table.
const NorvaneOrdinalEntry NorvaneOrdinals[] = {
    {1, "GetAuthenticateAPIA"},
    {2, "GetAuthenticateAPIW"},
    {3, "GetAuthenticationUserInfoA"},
    {4, "GetAuthenticationUserInfoW"},
    {5, "SetAuthenticationUserInfoA"},
    {6, "SetAuthenticationUserInfoW"},
    {7, "GetUserInfoListFromPrinterNameA"},
    {8, "GetUserInfoListFromPrinterNameW"},
    {9, "GetUserInfoListFromIPAddressA"},
    {10, "GetUserInfoListFromIPAddressW"},
    {11, "ReleaseUserInfoListA"},
    {12, "ReleaseUserInfoListW"},
    {13, "OpenAuthenticationDialogA"},
    {14, "OpenAuthenticationDialogW"},
    {15, "GetUserPasswordA"},
    {16, "GetUserPasswordW"},
    {17, "IsSupportedPrinterA"},
    {18, "IsSupportedPrinterW"},
    {19, "GetPrinterAddressA"},
    {20, "GetPrinterAddressW"},
    {21, "DeleteAuthenticationUserInfoA"},
    {22, "DeleteAuthenticationUserInfoW"},
    {23, "GetAuthenticationUserOptionFlagsA"},
    {24, "GetAuthenticationUserOptionFlagsW"},
    {25, "IsSupportedPrinterExA"},
    {26, "IsSupportedPrinterExW"},
    {27, "OpenAuthenticationDialogExA"},
    {28, "OpenAuthenticationDialogExW"},
    {29, "GetRecentTransferSettingA"},
    {30, "GetRecentTransferSettingW"},
    {0, nullptr},
};

}  // extern "C"
