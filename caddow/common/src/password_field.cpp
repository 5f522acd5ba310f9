#include "driver_common/password_field.h"


#include <algorithm>

#include "driver_common/scoped_library.h"
#include "fennor/fennor.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"

namespace driver_common {
namespace {

constexpr char16_t kCodecName[] = u"Fennor.dll";

std::u16string_view FieldText(std::span<const WCHAR> field) {
  std::u16string_view text(field.data(), field.size());
  std::size_t end = text.find(u'\0');
  return end == std::u16string_view::npos ? std::u16string_view() : text.substr(0, end);
}

// Runs one of the codec's string ciphers and hands its output to `take`,
// freeing the codec's buffer on every path. ERROR_SUCCESS, the reason the
// codec could not run, or what `take` answered.
template <typename Take>
DWORD RunCipher(const char* entry, std::u16string_view text, std::u16string_view key, Take take) {
  ScopedLibrary codec(kCodecName);
  if (!codec.loaded()) return ERROR_MOD_NOT_FOUND;
  auto cipher = codec.Bind<QelPasswordEncryptWithStringWProc>(entry);
  auto release = codec.Bind<QelCodecFreeProc>("QelCodecFree");
  if (cipher == nullptr || release == nullptr) return ERROR_PROC_NOT_FOUND;
  WCHAR* out = nullptr;
  int out_length = 0;
  int status = cipher(text.data(), static_cast<int>(text.size()), key.data(), static_cast<int>(key.size()), &out,
                      &out_length);
  DWORD result = status == FENNOR_SUCCESS && out != nullptr && out_length >= 0 ? ERROR_SUCCESS : ERROR_INVALID_DATA;
  if (result == ERROR_SUCCESS) result = take(std::u16string_view(out, static_cast<std::size_t>(out_length)));
  if (out != nullptr) {
    WipeText(std::span<WCHAR>(out, static_cast<std::size_t>(std::max(out_length, 0))));
    release(out);
  }
  return result;
}

}  // namespace

void WipeText(std::span<WCHAR> text) { SecureZeroMemory(text.data(), text.size_bytes()); }

void WipeText(std::u16string& text) {
  WipeText(std::span<WCHAR>(text.data(), text.size()));
  text.clear();
}

BOOL SealPasswordField(std::u16string_view user_name, std::u16string_view clear, std::span<WCHAR> field) {
  std::fill(field.begin(), field.end(), u'\0');
  if (clear.empty()) return TRUE;
  if (field.empty() || clear.size() > kClearPasswordMaxUnits) {
    SetLastError(kErrorPasswordTooLong);
    return FALSE;
  }
  DWORD error = RunCipher("QelPasswordEncryptWithStringW", clear, user_name, [&](std::u16string_view sealed) {
    if (sealed.empty()) return ERROR_INVALID_DATA;
    if (sealed.size() >= field.size()) return kErrorPasswordTooLong;  // the terminator must fit as well
    std::copy(sealed.begin(), sealed.end(), field.begin());
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

std::optional<std::u16string> OpenPasswordField(std::u16string_view user_name, std::span<const WCHAR> field) {
  std::u16string_view sealed = FieldText(field);
  if (sealed.empty()) return std::u16string();
  std::u16string clear;
  DWORD error = RunCipher("QelPasswordDecryptWithStringW", sealed, user_name, [&](std::u16string_view text) {
    clear.assign(text);
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) {
    WipeText(clear);
    return std::nullopt;
  }
  return clear;
}

}  // namespace driver_common
