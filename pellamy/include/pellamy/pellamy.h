// The user-authentication library's exported surface: the records that cross
// its boundary, its error codes and its 30 exports (ANSI and wide pairs).
//
// Nothing links the library by name: the driver plug-ins load Pellamy.so from
// their own folder for each use and bind the exports they need by name; the
// send-dialog program binds a whole character set at once through
// GetAuthenticateAPIA/W. The typedefs below are the types those callers bind.
#pragma once

#include "platform/base/record.h"
#include "platform/base/types.h"

// The user as the library hands it out. It holds no password: callers that
// keep one place a password field right behind the wide record.
struct USERINFOW {
  WCHAR DisplayName[68];
  WCHAR UserName[68];
  WCHAR UserGroup[32];
};
NORVANE_RECORD_SIZE(USERINFOW, 336);
NORVANE_RECORD_OFFSET(USERINFOW, DisplayName, 0);
NORVANE_RECORD_OFFSET(USERINFOW, UserName, 136);
NORVANE_RECORD_OFFSET(USERINFOW, UserGroup, 272);

struct USERINFOA {
  CHAR DisplayName[72];
  CHAR UserName[72];
  CHAR UserGroup[32];
};
NORVANE_RECORD_SIZE(USERINFOA, 176);
NORVANE_RECORD_OFFSET(USERINFOA, DisplayName, 0);
NORVANE_RECORD_OFFSET(USERINFOA, UserName, 72);
NORVANE_RECORD_OFFSET(USERINFOA, UserGroup, 144);

using USERINFO = USERINFOW;
using PUSERINFOW = USERINFOW*;
using PUSERINFOA = USERINFOA*;

// Accepted kinds of device address (wAddressKinds).
inline constexpr WORD ADDRKIND_TCPIP_PORT = 1;
inline constexpr WORD ADDRKIND_HTTP_URL = 2;
inline constexpr WORD ADDRKIND_UNC_SHARE = 4;

// dwFlags of AUTHENTICATE_EX. Bit 0 has no effect in the library; the
// callers of this system set it with the other two (7).
inline constexpr DWORD AUTHEX_CHECK_ADDRESS_KIND = 2;
inline constexpr DWORD AUTHEX_SSL_SETTING = 4;

// The extended request of the Ex exports. pPrinterName is UTF-16 for the W
// exports and ANSI for the A exports.
struct AUTHENTICATE_EX {
  DWORD dwFlags;
  DWORD reserved1;
  const void* pPrinterName;
  WORD wAddressKinds;
  WORD wSSLDisabled;
  DWORD reserved2;
};
NORVANE_RECORD_SIZE(AUTHENTICATE_EX, 24);
NORVANE_RECORD_OFFSET(AUTHENTICATE_EX, dwFlags, 0);
NORVANE_RECORD_OFFSET(AUTHENTICATE_EX, pPrinterName, 8);
NORVANE_RECORD_OFFSET(AUTHENTICATE_EX, wAddressKinds, 16);
NORVANE_RECORD_OFFSET(AUTHENTICATE_EX, wSSLDisabled, 18);
using PAUTHENTICATE_EX = AUTHENTICATE_EX*;

// Error codes, left in the thread's last error when an export fails.
inline constexpr DWORD AUTHERR_CANCELLED = 0x20000000;
inline constexpr DWORD AUTHERR_DEVICE_REFUSED = 0x20000001;
inline constexpr DWORD AUTHERR_COMMUNICATION = 0x20000002;
inline constexpr DWORD AUTHERR_PARAMETER = 0x20000003;

// The exports, one type per export shape; the W and A forms differ in their
// text and record types only.
extern "C" {
using PFN_GetAuthenticateAPI = BOOL (*)(void* pTable, DWORD cbTable);
using PFN_GetAuthenticationUserInfoW = BOOL (*)(LPCWSTR pPrinterName, PUSERINFOW pUserInfo);
using PFN_GetAuthenticationUserInfoA = BOOL (*)(LPCSTR pPrinterName, PUSERINFOA pUserInfo);
using PFN_SetAuthenticationUserInfoW = BOOL (*)(LPCWSTR pPrinterName, WORD wPort, BOOL bSSL,
                                                const USERINFOW* pUserInfo, LPCWSTR pPassword);
using PFN_SetAuthenticationUserInfoA = BOOL (*)(LPCSTR pPrinterName, WORD wPort, BOOL bSSL,
                                                const USERINFOA* pUserInfo, LPCSTR pPassword);
using PFN_GetUserInfoListFromPrinterNameW = PUSERINFOW (*)(LPCWSTR pPrinterName, WORD wPort, BOOL bSSL,
                                                           LPDWORD pdwCount);
using PFN_GetUserInfoListFromPrinterNameA = PUSERINFOA (*)(LPCSTR pPrinterName, WORD wPort, BOOL bSSL,
                                                           LPDWORD pdwCount);
using PFN_GetUserInfoListFromIPAddressW = PUSERINFOW (*)(LPCWSTR pAddress, WORD wPort, BOOL bSSL, LPDWORD pdwCount);
using PFN_GetUserInfoListFromIPAddressA = PUSERINFOA (*)(LPCSTR pAddress, WORD wPort, BOOL bSSL, LPDWORD pdwCount);
using PFN_ReleaseUserInfoListW = void (*)(PUSERINFOW pList);
using PFN_ReleaseUserInfoListA = void (*)(PUSERINFOA pList);
using PFN_OpenAuthenticationDialogW = BOOL (*)(LPCWSTR pPrinterName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry,
                                               BOOL bSave, PUSERINFOW pUserInfo);
using PFN_OpenAuthenticationDialogA = BOOL (*)(LPCSTR pPrinterName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry,
                                               BOOL bSave, PUSERINFOA pUserInfo);
using PFN_GetUserPasswordW = BOOL (*)(LPCWSTR pPrinterName, LPCWSTR pUserName, LPWSTR pBuffer, DWORD cbBuffer,
                                      LPDWORD pcbNeeded);
using PFN_GetUserPasswordA = BOOL (*)(LPCSTR pPrinterName, LPCSTR pUserName, LPSTR pBuffer, DWORD cbBuffer,
                                      LPDWORD pcbNeeded);
using PFN_IsSupportedPrinterW = BOOL (*)(LPCWSTR pPrinterName);
using PFN_IsSupportedPrinterA = BOOL (*)(LPCSTR pPrinterName);
using PFN_GetPrinterAddressW = BOOL (*)(LPCWSTR pPrinterName, LPWSTR pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded);
using PFN_GetPrinterAddressA = BOOL (*)(LPCSTR pPrinterName, LPSTR pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded);
using PFN_DeleteAuthenticationUserInfoW = void (*)(LPCWSTR pPrinterName);
using PFN_DeleteAuthenticationUserInfoA = void (*)(LPCSTR pPrinterName);
using PFN_GetAuthenticationUserOptionFlagsW = BOOL (*)(LPCWSTR pPrinterName, LPDWORD pdwFlags);
using PFN_GetAuthenticationUserOptionFlagsA = BOOL (*)(LPCSTR pPrinterName, LPDWORD pdwFlags);
using PFN_IsSupportedPrinterEx = BOOL (*)(const AUTHENTICATE_EX* pRequest);
using PFN_OpenAuthenticationDialogEx = BOOL (*)(const AUTHENTICATE_EX* pRequest, HWND hWnd, WORD wPort, BOOL bSSL,
                                                BOOL bRetry, BOOL bSave, void* pUserInfo);
using PFN_GetRecentTransferSettingW = BOOL (*)(LPCWSTR pPrinterName, LPDWORD pdwSetting);
using PFN_GetRecentTransferSettingA = BOOL (*)(LPCSTR pPrinterName, LPDWORD pdwSetting);
}

// The table GetAuthenticateAPIA/W fill: 12 pointers of one character set, in
// this slot order. The Ex exports have no slot.
template <typename Text, typename UserInfo>
struct AuthenticateApiTable {
  BOOL (*GetAuthenticationUserInfo)(const Text*, UserInfo*);
  BOOL (*SetAuthenticationUserInfo)(const Text*, WORD, BOOL, const UserInfo*, const Text*);
  UserInfo* (*GetUserInfoListFromPrinterName)(const Text*, WORD, BOOL, LPDWORD);
  UserInfo* (*GetUserInfoListFromIPAddress)(const Text*, WORD, BOOL, LPDWORD);
  void (*ReleaseUserInfoList)(UserInfo*);
  BOOL (*OpenAuthenticationDialog)(const Text*, HWND, WORD, BOOL, BOOL, BOOL, UserInfo*);
  BOOL (*GetUserPassword)(const Text*, const Text*, Text*, DWORD, LPDWORD);
  BOOL (*IsSupportedPrinter)(const Text*);
  BOOL (*GetPrinterAddress)(const Text*, Text*, DWORD, LPDWORD);
  void (*DeleteAuthenticationUserInfo)(const Text*);
  BOOL (*GetAuthenticationUserOptionFlags)(const Text*, LPDWORD);
  BOOL (*GetRecentTransferSetting)(const Text*, LPDWORD);
};
using AUTHENTICATEAPIW = AuthenticateApiTable<WCHAR, USERINFOW>;
using AUTHENTICATEAPIA = AuthenticateApiTable<CHAR, USERINFOA>;
using AUTHENTICATEAPI = AUTHENTICATEAPIW;
NORVANE_RECORD_SIZE(AUTHENTICATEAPIW, 96);
NORVANE_RECORD_SIZE(AUTHENTICATEAPIA, 96);
NORVANE_RECORD_OFFSET(AUTHENTICATEAPIW, GetUserPassword, 48);
NORVANE_RECORD_OFFSET(AUTHENTICATEAPIW, GetPrinterAddress, 64);
NORVANE_RECORD_OFFSET(AUTHENTICATEAPIW, GetRecentTransferSetting, 88);

// The exports, declared for the library itself and for tests that link it;
// the library's code is built with hidden symbols, and these are the ones it
// shows.
#define PELLAMY_API __attribute__((visibility("default")))
extern "C" {
PELLAMY_API BOOL GetAuthenticateAPIA(void* pTable, DWORD cbTable);
PELLAMY_API BOOL GetAuthenticateAPIW(void* pTable, DWORD cbTable);
PELLAMY_API BOOL GetAuthenticationUserInfoA(LPCSTR pPrinterName, PUSERINFOA pUserInfo);
PELLAMY_API BOOL GetAuthenticationUserInfoW(LPCWSTR pPrinterName, PUSERINFOW pUserInfo);
PELLAMY_API BOOL SetAuthenticationUserInfoA(LPCSTR pPrinterName, WORD wPort, BOOL bSSL, const USERINFOA* pUserInfo,
                                LPCSTR pPassword);
PELLAMY_API BOOL SetAuthenticationUserInfoW(LPCWSTR pPrinterName, WORD wPort, BOOL bSSL, const USERINFOW* pUserInfo,
                                LPCWSTR pPassword);
PELLAMY_API PUSERINFOA GetUserInfoListFromPrinterNameA(LPCSTR pPrinterName, WORD wPort, BOOL bSSL, LPDWORD pdwCount);
PELLAMY_API PUSERINFOW GetUserInfoListFromPrinterNameW(LPCWSTR pPrinterName, WORD wPort, BOOL bSSL, LPDWORD pdwCount);
PELLAMY_API PUSERINFOA GetUserInfoListFromIPAddressA(LPCSTR pAddress, WORD wPort, BOOL bSSL, LPDWORD pdwCount);
PELLAMY_API PUSERINFOW GetUserInfoListFromIPAddressW(LPCWSTR pAddress, WORD wPort, BOOL bSSL, LPDWORD pdwCount);
PELLAMY_API void ReleaseUserInfoListA(PUSERINFOA pList);
PELLAMY_API void ReleaseUserInfoListW(PUSERINFOW pList);
PELLAMY_API BOOL OpenAuthenticationDialogA(LPCSTR pPrinterName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry, BOOL bSave,
                               PUSERINFOA pUserInfo);
PELLAMY_API BOOL OpenAuthenticationDialogW(LPCWSTR pPrinterName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry, BOOL bSave,
                               PUSERINFOW pUserInfo);
PELLAMY_API BOOL GetUserPasswordA(LPCSTR pPrinterName, LPCSTR pUserName, LPSTR pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded);
PELLAMY_API BOOL GetUserPasswordW(LPCWSTR pPrinterName, LPCWSTR pUserName, LPWSTR pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded);
PELLAMY_API BOOL IsSupportedPrinterA(LPCSTR pPrinterName);
PELLAMY_API BOOL IsSupportedPrinterW(LPCWSTR pPrinterName);
PELLAMY_API BOOL GetPrinterAddressA(LPCSTR pPrinterName, LPSTR pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded);
PELLAMY_API BOOL GetPrinterAddressW(LPCWSTR pPrinterName, LPWSTR pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded);
PELLAMY_API void DeleteAuthenticationUserInfoA(LPCSTR pPrinterName);
PELLAMY_API void DeleteAuthenticationUserInfoW(LPCWSTR pPrinterName);
PELLAMY_API BOOL GetAuthenticationUserOptionFlagsA(LPCSTR pPrinterName, LPDWORD pdwFlags);
PELLAMY_API BOOL GetAuthenticationUserOptionFlagsW(LPCWSTR pPrinterName, LPDWORD pdwFlags);
PELLAMY_API BOOL IsSupportedPrinterExA(const AUTHENTICATE_EX* pRequest);
PELLAMY_API BOOL IsSupportedPrinterExW(const AUTHENTICATE_EX* pRequest);
PELLAMY_API BOOL OpenAuthenticationDialogExA(const AUTHENTICATE_EX* pRequest, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry,
                                 BOOL bSave, PUSERINFOA pUserInfo);
PELLAMY_API BOOL OpenAuthenticationDialogExW(const AUTHENTICATE_EX* pRequest, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry,
                                 BOOL bSave, PUSERINFOW pUserInfo);
PELLAMY_API BOOL GetRecentTransferSettingA(LPCSTR pPrinterName, LPDWORD pdwSetting);
PELLAMY_API BOOL GetRecentTransferSettingW(LPCWSTR pPrinterName, LPDWORD pdwSetting);
}
