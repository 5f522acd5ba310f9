// The user-list exports and their release, in ANSI and wide forms.
#include "classlib/win_app.h"
#include "export_call.h"
#include "text_convert.h"
#include "user_list.h"

namespace pellamy {
namespace {

PUSERINFOW GuardedFromPrinter(std::u16string_view printer_name, WORD port, BOOL ssl, DWORD& count) {
  return Guarded(__LINE__, u"GetUserInfoListFromPrinterName", static_cast<PUSERINFOW>(nullptr),
                 [&] { return UserListFromPrinterName(printer_name, port, ssl, count); });
}

PUSERINFOW GuardedFromAddress(std::u16string_view address, WORD port, BOOL ssl, DWORD& count) {
  return Guarded(__LINE__, u"GetUserInfoListFromIPAddress", static_cast<PUSERINFOW>(nullptr),
                 [&] { return UserListFromAddress(address, port, ssl, count); });
}

// The ANSI array of a wide one, field by field; the wide array is freed.
PUSERINFOA ToAnsiList(PUSERINFOW wide, DWORD count) {
  if (wide == nullptr) return nullptr;
  PUSERINFOA ansi = Guarded(__LINE__, u"GetUserInfoList", static_cast<PUSERINFOA>(nullptr), [&] {
    PUSERINFOA list = AllocateAnsiList(count);
    for (DWORD i = 0; i < count; ++i) list[i] = AnsiUserInfo(wide[i]);
    return list;
  });
  FreeWideList(wide);
  return ansi;
}

}  // namespace
}  // namespace pellamy

using pellamy::ExportCall;

extern "C" {

PUSERINFOW GetUserInfoListFromPrinterNameW(LPCWSTR pPrinterName, WORD wPort, BOOL bSSL, LPDWORD pdwCount) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"GetUserInfoListFromPrinterNameW");
  if (pPrinterName == nullptr || pdwCount == nullptr) {
    call.ParameterError(__LINE__);
    return nullptr;
  }
  DWORD count = 0;
  PUSERINFOW list = pellamy::GuardedFromPrinter(pPrinterName, wPort, bSSL, count);
  if (list != nullptr) *pdwCount = count;
  call.End();
  return list;
}

PUSERINFOA GetUserInfoListFromPrinterNameA(LPCSTR pPrinterName, WORD wPort, BOOL bSSL, LPDWORD pdwCount) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"GetUserInfoListFromPrinterNameA");
  const auto name = pellamy::WideFromAnsi(pPrinterName);
  if (!name || pdwCount == nullptr) {
    call.ParameterError(__LINE__);
    return nullptr;
  }
  DWORD count = 0;
  // The count is known only once the wide work has run.
  PUSERINFOW wide = pellamy::GuardedFromPrinter(*name, wPort, bSSL, count);
  PUSERINFOA list = pellamy::ToAnsiList(wide, count);
  if (list != nullptr) *pdwCount = count;
  call.End();
  return list;
}

PUSERINFOW GetUserInfoListFromIPAddressW(LPCWSTR pAddress, WORD wPort, BOOL bSSL, LPDWORD pdwCount) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"GetUserInfoListFromIPAddressW");
  if (pAddress == nullptr || pdwCount == nullptr) {
    call.ParameterError(__LINE__);
    return nullptr;
  }
  DWORD count = 0;
  PUSERINFOW list = pellamy::GuardedFromAddress(pAddress, wPort, bSSL, count);
  if (list != nullptr) *pdwCount = count;
  call.End();
  return list;
}

PUSERINFOA GetUserInfoListFromIPAddressA(LPCSTR pAddress, WORD wPort, BOOL bSSL, LPDWORD pdwCount) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"GetUserInfoListFromIPAddressA");
  const auto address = pellamy::WideFromAnsi(pAddress);
  if (!address || pdwCount == nullptr) {
    call.ParameterError(__LINE__);
    return nullptr;
  }
  DWORD count = 0;
  // The count is known only once the wide work has run.
  PUSERINFOW wide = pellamy::GuardedFromAddress(*address, wPort, bSSL, count);
  PUSERINFOA list = pellamy::ToAnsiList(wide, count);
  if (list != nullptr) *pdwCount = count;
  call.End();
  return list;
}

void ReleaseUserInfoListW(PUSERINFOW pList) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"ReleaseUserInfoListW");
  if (pList == nullptr) {
    pellamy::LogErrorAt(__LINE__, u"ReleaseUserInfoList pUserInfo == NULL");
  } else {
    pellamy::FreeWideList(pList);
  }
  call.End();
}

void ReleaseUserInfoListA(PUSERINFOA pList) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"ReleaseUserInfoListA");
  if (pList == nullptr) {
    pellamy::LogErrorAt(__LINE__, u"ReleaseUserInfoList pUserInfo == NULL");
  } else {
    pellamy::FreeAnsiList(pList);
  }
  call.End();
}

}  // extern "C"
