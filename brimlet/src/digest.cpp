// The job digest: the job user's password, keyed by the length of the first
// page's encoded data, through the password codec. The DIGEST line before the
// first fax page and the digest TerminateImage returns are the same value.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "brimlet/brimlet.h"
#include "brimlet/utilities.h"
#include "fennor/fennor.h"
#include "pjl_record.h"
#include "platform/base/code_page.h"
#include "platform/base/format.h"
#include "platform/kernel/module.h"
#include "secret_wipe.h"

namespace {

// The codec, loaded for one digest and freed after it.
struct CodecLibrary {
  HMODULE module = LoadLibraryMyF(u"Fennor.dll");
  ~CodecLibrary() {
    if (module) FreeLibrary(module);
  }
};

// The ANSI password of the open job, at most 63 bytes, wiped when it goes.
class JobPasswordAnsi {
 public:
  JobPasswordAnsi() {
    const brimlet::PjlCommandRecord* record = brimlet::CurrentPjlRecord();
    if (!record) return;
    std::u16string_view password(record->cUserPassword, platform::WideLength(record->cUserPassword));
    std::optional<std::string> converted = platform::WideToAnsi(password);
    if (!converted) return;
    text_.assign(*converted, 0, platform::FitAnsiPrefix(*converted, 63));
    brimlet::WipeText(*converted);
  }
  ~JobPasswordAnsi() { brimlet::WipeText(text_); }
  JobPasswordAnsi(const JobPasswordAnsi&) = delete;
  JobPasswordAnsi& operator=(const JobPasswordAnsi&) = delete;

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Up to `size` characters and always the terminator behind them: the
// callers' buffers hold one character more than the size they pass.
void CopyDigest(const std::string& digest, LPSTR out, DWORD size) {
  const DWORD copied = std::min<DWORD>(size, static_cast<DWORD>(digest.size()));
  std::memcpy(out, digest.data(), copied);
  out[copied] = 0;
}

}  // namespace

extern "C" BOOL WINAPI GetDigestA2(LPSTR out, DWORD size, DWORD data_length) {
  using brimlet::BkLog;
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const JobPasswordAnsi job_password;
  const std::string& password = job_password.text();
  std::string key = platform::FormatAnsi("%d", static_cast<LONG>(data_length));
  brimlet::PjlCommandRecord* record = brimlet::CurrentPjlRecord();
  if (record && !record->digest.empty() && record->digest_password == password && record->digest_key == key) {
    CopyDigest(record->digest, out, size);
    return TRUE;
  }

  CodecLibrary codec;
  if (!codec.module) {
    BkLog(u"LoadLibrary\u306b\u5931\u6557\u3057\u305f\n");
    return FALSE;
  }
  auto encrypt = reinterpret_cast<QelPasswordEncryptWithStringAProc>(
      GetProcAddress(codec.module, "QelPasswordEncryptWithStringA"));
  auto release = reinterpret_cast<QelCodecFreeProc>(GetProcAddress(codec.module, "QelCodecFree"));
  if (!encrypt || !release) {
    // A codec without its entry points makes no digest: that is a failure, not a digest.
    BkLog(u"  QelPasswordEncryptWithStringA or QelCodecFree not found\n");
    return FALSE;
  }
  char* text = nullptr;
  int text_length = 0;
  int result = encrypt(password.c_str(), static_cast<int>(password.size()), key.c_str(),
                       static_cast<int>(key.size()), &text, &text_length);
  // Only the length of the password is logged, never the password or the digest.
  BkLog(u"  QelPasswordEncryptWithStringA result=%d (password length=%d)\n", result,
        static_cast<int>(password.size()));
  bool made = result == FENNOR_SUCCESS && text && text_length >= 0;
  if (made) {
    const std::string digest(text, static_cast<std::size_t>(text_length));
    CopyDigest(digest, out, size);
    if (record && !digest.empty()) {
      record->digest_password = password;
      record->digest_key = key;
      record->digest = digest;
    }
  }
  if (text) release(text);
  return made ? TRUE : FALSE;
}

extern "C" BOOL WINAPI GetDigest2(LPWSTR out, DWORD size, DWORD data_length) {
  if (data_length < 2 || !out) return FALSE;
  char digest[65] = {};
  BOOL made = GetDigestA2(digest, 64, data_length);
  std::u16string wide = platform::AnsiToWide(digest).value_or(std::u16string());
  // The same cut as the DIGEST line's: up to `size` characters, then the terminator.
  std::size_t n = wide.copy(out, size);
  out[n] = 0;
  return made;
}
