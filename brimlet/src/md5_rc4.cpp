// GetMD5: RC4 with a key derived from an MD5 hash, through the crypto calls.
#include <cstring>

#include "brimlet/utilities.h"
#include "platform/crypto.h"

namespace {

constexpr DWORD kMaxDataBytes = 32;  // one final block of the caller's buffer

}  // namespace

extern "C" BOOL WINAPI GetMD5(LPCSTR key, LPCSTR data, LPBYTE out) {
  if (!key || !data || !out) return FALSE;
  const DWORD data_length = static_cast<DWORD>(std::strlen(data));
  if (data_length > kMaxDataBytes) return FALSE;
  platform::CryptoHandles scope;
  if (!CryptAcquireContextW(&scope.provider, nullptr, nullptr, PROV_RSA_FULL,
                            CRYPT_MACHINE_KEYSET | CRYPT_VERIFYCONTEXT) &&
      !CryptAcquireContextW(&scope.provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET)) {
    return FALSE;
  }
  BYTE block[kMaxDataBytes] = {};
  std::memcpy(block, data, data_length);
  DWORD length = data_length;
  if (!CryptCreateHash(scope.provider, CALG_MD5, 0, 0, &scope.hash) ||
      !CryptHashData(scope.hash, reinterpret_cast<const BYTE*>(key), static_cast<DWORD>(std::strlen(key)), 0) ||
      !CryptDeriveKey(scope.provider, CALG_RC4, scope.hash, CRYPT_EXPORTABLE, &scope.key) ||
      !CryptEncrypt(scope.key, 0, TRUE, 0, block, &length, kMaxDataBytes)) {
    return FALSE;
  }
  std::memcpy(out, block, length);
  return TRUE;
}
