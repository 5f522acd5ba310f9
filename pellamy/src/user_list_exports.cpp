// The user-list exports and their release, in ANSI and wide forms.
#include <optional>
#include <string>
#include <type_traits>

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
  // Each wide record is converted by AnsiUserInfo into a freshly zeroed ANSI array of the same
  // length.
  PUSERINFOA ansi = Guarded(__LINE__, u"GetUserInfoList", static_cast<PUSERINFOA>(nullptr), [&] {
    PUSERINFOA list = AllocateAnsiList(count);
    for (DWORD i = 0; i < count; ++i) list[i] = AnsiUserInfo(wide[i]);
    return list;
  });
  // The wide array is freed whether or not the ANSI conversion produced a list, so the caller gets
  // one array or none.
  FreeWideList(wide);
  return ansi;
}

std::optional<std::u16string> WideArgument(LPCWSTR text) {
  // A null pointer becomes nullopt, which UserListExport reports as a parameter error rather than
  // a lookup of an empty name.
  if (text == nullptr) return std::nullopt;
  return std::u16string(text);
}

// WideFromAnsi's result is passed through as is, so its nullopt cases also end as a parameter
// error.
std::optional<std::u16string> WideArgument(LPCSTR text) { return WideFromAnsi(text); }

using WideFetch = PUSERINFOW (*)(std::u16string_view, WORD, BOOL, DWORD&);

// The four list exports: the name made wide, the wide work, and the list in
// the caller's form. The count is written only with a list, and only once
// the wide work has set it.
template <typename List, typename Char>
List UserListExport(const char16_t* export_name, const Char* name, WORD port, BOOL ssl, LPDWORD count_out,
                    WideFetch fetch, int line) {
  ExportCall call(export_name);
  const std::optional<std::u16string> wide_name = WideArgument(name);
  // The count pointer is checked before any network work, so a missing out-parameter never costs a
  // device round trip.
  if (!wide_name || count_out == nullptr) {
    call.ParameterError(line);
    return nullptr;
  }
  // The count goes into a local and not straight into the caller's DWORD, so a failed fetch or a
  // failed ANSI conversion leaves the caller's value as it was.
  DWORD count = 0;
  PUSERINFOW wide = fetch(*wide_name, port, ssl, count);
  List list;
  if constexpr (std::is_same_v<List, PUSERINFOA>) {
    // ToAnsiList takes over the wide array and frees it, so the wide pointer must not be used
    // after this line.
    list = ToAnsiList(wide, count);
  } else {
    list = wide;
  }
  if (list != nullptr) *count_out = count;
  // End is reached only on the fetch path; the parameter-error path has already closed the call
  // through ParameterError.
  call.End();
  return list;
}

}  // namespace
}  // namespace pellamy

using pellamy::ExportCall;

extern "C" {

PUSERINFOW GetUserInfoListFromPrinterNameW(LPCWSTR pPrinterName, WORD wPort, BOOL bSSL, LPDWORD pdwCount) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The export's own __LINE__ is passed through so a parameter error is logged at the export, not
  // inside the shared template.
  return pellamy::UserListExport<PUSERINFOW>(u"GetUserInfoListFromPrinterNameW", pPrinterName, wPort, bSSL,
                                             pdwCount, pellamy::GuardedFromPrinter, __LINE__);
}

PUSERINFOA GetUserInfoListFromPrinterNameA(LPCSTR pPrinterName, WORD wPort, BOOL bSSL, LPDWORD pdwCount) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return pellamy::UserListExport<PUSERINFOA>(u"GetUserInfoListFromPrinterNameA", pPrinterName, wPort, bSSL,
                                             pdwCount, pellamy::GuardedFromPrinter, __LINE__);
}

PUSERINFOW GetUserInfoListFromIPAddressW(LPCWSTR pAddress, WORD wPort, BOOL bSSL, LPDWORD pdwCount) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return pellamy::UserListExport<PUSERINFOW>(u"GetUserInfoListFromIPAddressW", pAddress, wPort, bSSL, pdwCount,
                                             pellamy::GuardedFromAddress, __LINE__);
}

PUSERINFOA GetUserInfoListFromIPAddressA(LPCSTR pAddress, WORD wPort, BOOL bSSL, LPDWORD pdwCount) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return pellamy::UserListExport<PUSERINFOA>(u"GetUserInfoListFromIPAddressA", pAddress, wPort, bSSL, pdwCount,
                                             pellamy::GuardedFromAddress, __LINE__);
}

// A null list is logged but not treated as an error, and the last error is not changed. A W list
// must be released here and an A list through ReleaseUserInfoListA, because each goes to the
// delete[] of its own record type.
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
