// A stand-in for the authentication library, built as Pellamy.so in folders
// of its own: complete, or (FAKE_PELLAMY_WITHOUT_EX) without the Ex exports.
//
// Each call appends one line to the file named by FAKE_PELLAMY_LOG:
//   <export>|<printer>[|flags=<n>|kinds=<n>|ssl=<n>][|port=<n>|ssl=<n>|retry=<n>|save=<n>][|user=<name>]
// Answers come from the environment:
//   FAKE_PELLAMY_USER      "display|user|group"; unset: the user calls fail
//   FAKE_PELLAMY_PASSWORD  the stored password; unset: the password call fails
//   FAKE_PELLAMY_SUPPORTED "1": the printer is supported
//   FAKE_PELLAMY_ADDRESS   the device address text
//   FAKE_PELLAMY_FLAGS     the user option flags (decimal)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "pellamy/pellamy.h"
#include "platform/base/unicode.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string Narrow(const WCHAR* text) {
  return text == nullptr ? std::string("(null)") : platform::Utf16ToUtf8(platform::WideView(text));
}

void Record(const std::string& line) {
  const char* path = std::getenv("FAKE_PELLAMY_LOG");
  if (path == nullptr) return;
  if (FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

std::string DialogText(WORD port, BOOL ssl, BOOL retry, BOOL save) {
  return "|port=" + std::to_string(port) + "|ssl=" + std::to_string(ssl) + "|retry=" + std::to_string(retry) +
         "|save=" + std::to_string(save);
}

void CopyField(std::u16string_view text, WCHAR* field, std::size_t units) {
  std::size_t n = std::min(text.size(), units - 1);
  std::memcpy(field, text.data(), n * sizeof(WCHAR));
  field[n] = u'\0';
}

BOOL FillUser(USERINFOW* user) {
  const char* user_text = std::getenv("FAKE_PELLAMY_USER");
  if (user_text == nullptr || user == nullptr) return FALSE;
  std::u16string text = platform::Utf8ToUtf16(user_text);
  std::size_t first = text.find(u'|');
  std::size_t second = first == std::u16string::npos ? first : text.find(u'|', first + 1);
  if (second == std::u16string::npos) return FALSE;
  std::memset(user, 0, sizeof(*user));
  CopyField(std::u16string_view(text).substr(0, first), user->DisplayName, 68);
  CopyField(std::u16string_view(text).substr(first + 1, second - first - 1), user->UserName, 68);
  CopyField(std::u16string_view(text).substr(second + 1), user->UserGroup, 32);
  return TRUE;
}

}  // namespace

FAKE_EXPORT BOOL GetAuthenticationUserInfoW(LPCWSTR printer, PUSERINFOW user) {
  Record("GetAuthenticationUserInfoW|" + Narrow(printer));
  return FillUser(user);
}

FAKE_EXPORT BOOL GetUserPasswordW(LPCWSTR printer, LPCWSTR user_name, LPWSTR buffer, DWORD size, LPDWORD needed) {
  Record("GetUserPasswordW|" + Narrow(printer) + "|user=" + Narrow(user_name) + "|size=" + std::to_string(size));
  const char* password = std::getenv("FAKE_PELLAMY_PASSWORD");
  if (password == nullptr) return FALSE;
  std::u16string text = platform::Utf8ToUtf16(password);
  DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  if (needed != nullptr) *needed = bytes;
  if (buffer == nullptr || size < bytes) return FALSE;
  std::memcpy(buffer, text.c_str(), bytes);
  return TRUE;
}

FAKE_EXPORT BOOL IsSupportedPrinterW(LPCWSTR printer) {
  Record("IsSupportedPrinterW|" + Narrow(printer));
  const char* supported = std::getenv("FAKE_PELLAMY_SUPPORTED");
  return supported != nullptr && std::string_view(supported) == "1";
}

FAKE_EXPORT BOOL OpenAuthenticationDialogW(LPCWSTR printer, HWND, WORD port, BOOL ssl, BOOL retry, BOOL save,
                                           PUSERINFOW user) {
  Record("OpenAuthenticationDialogW|" + Narrow(printer) + DialogText(port, ssl, retry, save));
  return FillUser(user);
}

FAKE_EXPORT void DeleteAuthenticationUserInfoW(LPCWSTR printer) { Record("DeleteAuthenticationUserInfoW|" + Narrow(printer)); }

FAKE_EXPORT BOOL GetAuthenticationUserOptionFlagsW(LPCWSTR printer, LPDWORD flags) {
  Record("GetAuthenticationUserOptionFlagsW|" + Narrow(printer));
  const char* value = std::getenv("FAKE_PELLAMY_FLAGS");
  if (value == nullptr || flags == nullptr) return FALSE;
  *flags = static_cast<DWORD>(std::strtoul(value, nullptr, 10));
  return TRUE;
}

FAKE_EXPORT BOOL GetPrinterAddressW(LPCWSTR printer, LPWSTR buffer, DWORD size, LPDWORD needed) {
  Record("GetPrinterAddressW|" + Narrow(printer) + "|size=" + std::to_string(size));
  const char* address = std::getenv("FAKE_PELLAMY_ADDRESS");
  if (address == nullptr) return FALSE;
  std::u16string text = platform::Utf8ToUtf16(address);
  DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  if (needed != nullptr) *needed = bytes;
  if (buffer == nullptr || size < bytes) return FALSE;
  std::memcpy(buffer, text.c_str(), bytes);
  return TRUE;
}

#ifndef FAKE_PELLAMY_WITHOUT_EX
namespace {
std::string RequestText(const AUTHENTICATE_EX* request) {
  return Narrow(static_cast<const WCHAR*>(request->pPrinterName)) + "|flags=" + std::to_string(request->dwFlags) +
         "|kinds=" + std::to_string(request->wAddressKinds) + "|ssl=" + std::to_string(request->wSSLDisabled);
}

}  // namespace

FAKE_EXPORT BOOL IsSupportedPrinterExW(const AUTHENTICATE_EX* request) {
  Record("IsSupportedPrinterExW|" + RequestText(request));
  const char* supported = std::getenv("FAKE_PELLAMY_SUPPORTED");
  return supported != nullptr && std::string_view(supported) == "1";
}

FAKE_EXPORT BOOL OpenAuthenticationDialogExW(const AUTHENTICATE_EX* request, HWND, WORD port, BOOL ssl, BOOL retry,
                                             BOOL save, PUSERINFOW user) {
  Record("OpenAuthenticationDialogExW|" + RequestText(request) + DialogText(port, ssl, retry, save));
  return FillUser(user);
}
#endif
