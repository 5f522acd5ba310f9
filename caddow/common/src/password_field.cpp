#include "driver_common/password_field.h"

#include <string.h>

#include <algorithm>

#include "driver_common/scoped_library.h"
#include "fennor/fennor.h"

namespace driver_common {
namespace {

constexpr char16_t kCodecName[] = u"Fennor.dll";

std::u16string_view FieldText(std::span<const WCHAR> field) {
  std::u16string_view text(field.data(), field.size());
  std::size_t end = text.find(u'\0');
  return end == std::u16string_view::npos ? std::u16string_view() : text.substr(0, end);
}

// Runs one of the codec's string ciphers and hands its output to `take`,
// freeing the codec's buffer on every path.
template <typename Take>
bool RunCipher(const char* entry, std::u16string_view text, std::u16string_view key, Take take) {
  ScopedLibrary codec(kCodecName);
  auto cipher = codec.Bind<QelPasswordEncryptWithStringWProc>(entry);
  auto release = codec.Bind<QelCodecFreeProc>("QelCodecFree");
  if (cipher == nullptr || release == nullptr) return false;
  WCHAR* out = nullptr;
  int out_length = 0;
  int status = cipher(text.data(), static_cast<int>(text.size()), key.data(), static_cast<int>(key.size()), &out,
                      &out_length);
  bool ok = status == FENNOR_SUCCESS && out != nullptr && out_length >= 0;
  if (ok) ok = take(std::u16string_view(out, static_cast<std::size_t>(out_length)));
  if (out != nullptr) {
    WipeText(std::span<WCHAR>(out, static_cast<std::size_t>(std::max(out_length, 0))));
    release(out);
  }
  return ok;
}

}  // namespace

void WipeText(std::span<WCHAR> text) { explicit_bzero(text.data(), text.size_bytes()); }

void WipeText(std::u16string& text) {
  WipeText(std::span<WCHAR>(text.data(), text.size()));
  text.clear();
}

BOOL SealPasswordField(std::u16string_view user_name, std::u16string_view clear, std::span<WCHAR> field) {
  std::fill(field.begin(), field.end(), u'\0');
  if (clear.empty() || field.empty()) return FALSE;
  bool sealed = RunCipher("QelPasswordEncryptWithStringW", clear, user_name, [&](std::u16string_view sealed_text) {
    if (sealed_text.empty() || sealed_text.size() >= field.size()) return false;  // keep the terminator
    std::copy(sealed_text.begin(), sealed_text.end(), field.begin());
    return true;
  });
  return sealed ? TRUE : FALSE;
}

std::optional<std::u16string> OpenPasswordField(std::u16string_view user_name, std::span<const WCHAR> field) {
  std::u16string_view sealed = FieldText(field);
  if (sealed.empty()) return std::u16string();
  std::u16string clear;
  bool opened = RunCipher("QelPasswordDecryptWithStringW", sealed, user_name, [&](std::u16string_view text) {
    clear.assign(text);
    return true;
  });
  if (!opened) {
    WipeText(clear);
    return std::nullopt;
  }
  return clear;
}

}  // namespace driver_common
