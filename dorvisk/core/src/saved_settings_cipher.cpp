// The saved settings' encryption: one RC4 stream keyed from the pass phrase,
// through CryptoAPI's enhanced provider.
#include <string>

#include "brimlet/utilities.h"
#include "dorvisk/saved_settings.h"
#include "platform/base/path.h"
#include "platform/base/profile.h"
#include "platform/crypto.h"

namespace dorvisk {
namespace {

// 128 bits in the upper half of the flags, no salt.
constexpr DWORD kRc4Key128Bits = 0x00800000u;
constexpr DWORD kPassPhraseChars = 257;

}  // namespace

std::u16string SettingsPassPhrase() {
  WCHAR folder[MAX_PATH] = {};
  if (GetCurrentFolderAndModuleName(folder, nullptr, nullptr) != 0) return kDefaultSettingsPassPhrase;
  const std::u16string ini = platform::AppendPath(folder, u"Vantor.ini");
  std::u16string value(kPassPhraseChars, u'\0');
  const DWORD n = GetPrivateProfileStringW(u"SendDialog", u"SettingsPassPhrase", kDefaultSettingsPassPhrase,
                                           value.data(), kPassPhraseChars, ini.c_str());
  value.resize(n);
  // An empty value would key every user's file alike with nothing.
  if (value.empty()) return kDefaultSettingsPassPhrase;
  return value;
}

BOOL CryptSettings(std::span<BYTE> data, std::u16string_view pass_phrase) {
  platform::CryptoHandles scope;
  if (!CryptAcquireContextW(&scope.provider, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, 0) &&
      !CryptAcquireContextW(&scope.provider, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_NEWKEYSET)) {
    return FALSE;
  }
  // The hashed bytes are as many as the phrase has characters: the first
  // half of its UTF-16LE form, so the files keep the key they have always had.
  std::u16string phrase(pass_phrase);
  std::basic_string<BYTE> encoded;
  for (char16_t c : phrase) {
    encoded.push_back(static_cast<BYTE>(c & 0xFF));
    encoded.push_back(static_cast<BYTE>(c >> 8));
  }
  encoded.resize(phrase.size());
  DWORD length = static_cast<DWORD>(data.size());
  if (!CryptCreateHash(scope.provider, CALG_SHA1, 0, 0, &scope.hash) ||
      !CryptHashData(scope.hash, encoded.data(), static_cast<DWORD>(encoded.size()), 0) ||
      !CryptDeriveKey(scope.provider, CALG_RC4, scope.hash, kRc4Key128Bits, &scope.key)) {
    return FALSE;
  }
  if (length == 0) return TRUE;
  return CryptEncrypt(scope.key, 0, TRUE, 0, data.data(), &length, length);
}

}  // namespace dorvisk
