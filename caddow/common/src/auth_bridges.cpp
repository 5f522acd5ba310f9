#include "driver_common/auth_bridges.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "driver_common/driver_config.h"
#include "driver_common/password_field.h"
#include "driver_common/printer_config.h"
#include "driver_common/printer_handle.h"
#include "driver_common/scoped_library.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"

namespace driver_common {
namespace {

constexpr char16_t kAuthLibrary[] = u"Pellamy.dll";
constexpr DWORD kRequestFlags = 7;
constexpr DWORD kPasswordBytes = 72;  // the user block's password field

std::u16string_view FieldText(std::span<const WCHAR> field) {
  std::u16string_view text(field.data(), field.size());
  return text.substr(0, std::min(text.find(u'\0'), text.size()));
}

// The extended request for a printer that opens and has a device profile;
// false sends the caller to the plain export.
bool BuildProfileRequest(LPCWSTR printer_name, AUTHENTICATE_EX* request) {
  ScopedPrinter printer(printer_name, PRINTER_ACCESS_USE);
  if (!printer.is_open()) return false;
  int profile = GetProfileIndex(printer.get());
  if (profile < 0) return false;
  *request = AUTHENTICATE_EX{};
  request->dwFlags = kRequestFlags;
  request->pPrinterName = printer_name;
  request->wAddressKinds = static_cast<WORD>(GetProfileFunctionInt(profile, u"Protocol", 7));
  request->wSSLDisabled = static_cast<WORD>(GetProfileFunctionInt(profile, u"SSL", 0));
  return true;
}

// How far the password call of a bridge got.
enum class PasswordFetch {
  kStored,      // the password is sealed into the block
  kNoPassword,  // the library gave none: the block's password field is empty
  kNotKept,     // the library gave one that cannot be kept (last error set)
};

// Asks the library for the password of the block's user and seals it into
// the block's field.
PasswordFetch FetchSealedPassword(PFN_GetUserPasswordW get_password, LPCWSTR printer_name, DRVUSERINFO& user) {
  WCHAR clear[kPasswordBytes / sizeof(WCHAR)] = {};
  DWORD needed = 0;
  BOOL got = get_password(printer_name, user.User.UserName, clear, kPasswordBytes, &needed);
  std::fill(std::begin(user.Password), std::end(user.Password), u'\0');
  PasswordFetch fetch = PasswordFetch::kNoPassword;
  if (got) {
    bool sealed = SealPasswordField(FieldText(user.User.UserName), FieldText(clear), user.Password);
    fetch = sealed ? PasswordFetch::kStored : PasswordFetch::kNotKept;
  }
  WipeText(clear);
  return fetch;
}

}  // namespace

// The library fills a copy of the block, and the caller's block takes it only
// when the user can be kept: a password that cannot be sealed leaves the
// caller's block as it was, never a user without the password they gave.
BOOL GetAuthUserInfo(LPCWSTR printer_name, DRVUSERINFO* user) {
  if (user == nullptr) return FALSE;
  ScopedLibrary library(kAuthLibrary);
  auto get_user = library.Bind<PFN_GetAuthenticationUserInfoW>("GetAuthenticationUserInfoW");
  auto get_password = library.Bind<PFN_GetUserPasswordW>("GetUserPasswordW");
  if (get_user == nullptr || get_password == nullptr) return FALSE;
  DRVUSERINFO fetched = *user;
  if (!get_user(printer_name, &fetched.User)) return FALSE;
  PasswordFetch fetch = FetchSealedPassword(get_password, printer_name, fetched);
  if (fetch == PasswordFetch::kNotKept) return FALSE;
  *user = fetched;
  return fetch == PasswordFetch::kStored;
}

BOOL IsAuthSupportedPrinter(LPCWSTR printer_name) {
  ScopedLibrary library(kAuthLibrary);
  auto supported_ex = library.Bind<PFN_IsSupportedPrinterEx>("IsSupportedPrinterExW");
  auto supported = library.Bind<PFN_IsSupportedPrinterW>("IsSupportedPrinterW");
  AUTHENTICATE_EX request;
  if (supported_ex != nullptr && BuildProfileRequest(printer_name, &request)) return supported_ex(&request);
  if (supported == nullptr) return FALSE;
  return supported(printer_name);
}

BOOL OpenAuthDialog(HWND owner, LPCWSTR printer_name, DRVUSERINFO* user) {
  ScopedLibrary library(kAuthLibrary);
  auto get_password = library.Bind<PFN_GetUserPasswordW>("GetUserPasswordW");
  if (get_password == nullptr || user == nullptr) return FALSE;
  auto dialog_ex = library.Bind<PFN_OpenAuthenticationDialogEx>("OpenAuthenticationDialogExW");
  auto dialog = library.Bind<PFN_OpenAuthenticationDialogW>("OpenAuthenticationDialogW");
  BOOL ssl = IsDefaultSSL(printer_name);
  BOOL chosen = FALSE;
  DRVUSERINFO fetched = *user;
  AUTHENTICATE_EX request;
  if (dialog_ex != nullptr && BuildProfileRequest(printer_name, &request)) {
    chosen = dialog_ex(&request, owner, 0, ssl, TRUE, TRUE, &fetched.User);
  } else if (dialog != nullptr) {
    chosen = dialog(printer_name, owner, 0, ssl, TRUE, TRUE, &fetched.User);
  } else {
    return FALSE;
  }
  if (!chosen) return FALSE;
  // The chosen user is the caller's only with the password the library keeps
  // for them: without it the device would refuse every job of the user.
  if (FetchSealedPassword(get_password, printer_name, fetched) != PasswordFetch::kStored) return FALSE;
  *user = fetched;
  return TRUE;
}

BOOL DeleteAuthUser(LPCWSTR printer_name) {
  ScopedLibrary library(kAuthLibrary);
  auto forget = library.Bind<PFN_DeleteAuthenticationUserInfoW>("DeleteAuthenticationUserInfoW");
  if (forget == nullptr) return FALSE;
  forget(printer_name);
  return TRUE;
}

BOOL GetAuthUserOptionFlags(LPCWSTR printer_name, DWORD* flags) {
  ScopedLibrary library(kAuthLibrary);
  auto get_flags = library.Bind<PFN_GetAuthenticationUserOptionFlagsW>("GetAuthenticationUserOptionFlagsW");
  if (get_flags == nullptr) return FALSE;
  return get_flags(printer_name, flags);
}

BOOL QueryPrinterAddress(LPCWSTR printer_name, LPWSTR address, DWORD address_bytes) {
  ScopedLibrary library(kAuthLibrary);
  auto get_address = library.Bind<PFN_GetPrinterAddressW>("GetPrinterAddressW");
  if (get_address == nullptr) return FALSE;
  DWORD needed = 0;
  return get_address(printer_name, address, address_bytes, &needed);
}

}  // namespace driver_common
