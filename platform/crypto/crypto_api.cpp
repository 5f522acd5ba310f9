// The exported CryptoAPI calls: argument checks, handle resolution and the
// buffer protocols, over the layer's digests, RC4 streams and key containers.
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>

#include "crypto_containers.h"
#include "crypto_digest.h"
#include "crypto_objects.h"
#include "crypto_providers.h"
#include "crypto_rc4.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/crypto.h"
#include "platform/kernel/account.h"

namespace platform::internal::crypto {
namespace {

// Runs the body of an exported call, which returns ERROR_SUCCESS or the code
// to fail with: FALSE and the last error on failure, the last error left alone
// on success. No exception leaves.
template <typename Body>
BOOL Export(Body&& body) {
  DWORD error = ERROR_SUCCESS;
  try {
    error = body();
  } catch (const std::bad_alloc&) {
    error = NTE_NO_MEMORY;
  } catch (...) {
    error = NTE_FAIL;
  }
  if (error == ERROR_SUCCESS) return TRUE;
  SetLastError(error);
  return FALSE;
}

constexpr DWORD kAcquireFlags = CRYPT_VERIFYCONTEXT | CRYPT_NEWKEYSET | CRYPT_MACHINE_KEYSET;
// Provider types are numbered 1 to 999; the layer defines PROV_RSA_FULL only.
constexpr DWORD kMaxProviderType = 999;

struct HashAlgorithm {
  ALG_ID algid;
  DigestKind kind;
};
constexpr HashAlgorithm kHashAlgorithms[] = {
    {CALG_MD5, DigestKind::kMd5},
    {CALG_SHA1, DigestKind::kSha1},
};

// Whether the library context offers everything a provider does.
bool LibraryComplete() {
  return DigestAvailable(DigestKind::kMd5) && DigestAvailable(DigestKind::kSha1) && Rc4Available();
}

// The hash or key behind a handle for a call on it. A handle that is not live
// is NTE_BAD_HASH / NTE_BAD_KEY; one whose context has been released, NTE_BAD_UID.
template <typename T>
DWORD Use(ULONG_PTR handle, DWORD bad_handle, std::shared_ptr<T>& object) {
  object = FindObject<T>(handle);
  if (!object) return bad_handle;
  return object->provider->released ? NTE_BAD_UID : ERROR_SUCCESS;
}

// Destroys a hash or key handle; the object goes even when its context has
// been released, though the call then reports NTE_BAD_UID.
template <typename T>
DWORD Destroy(ULONG_PTR handle, DWORD bad_handle) {
  std::shared_ptr<T> object = TakeObject<T>(handle);
  if (!object) return bad_handle;
  return object->provider->released ? NTE_BAD_UID : ERROR_SUCCESS;
}

// ---- Contexts ----

DWORD AcquireContext(HCRYPTPROV* out, LPCWSTR container, LPCWSTR provider_name, DWORD type, DWORD flags) {
  if (!out) return ERROR_INVALID_PARAMETER;
  DWORD verify = flags & CRYPT_VERIFYCONTEXT;
  if ((flags & ~kAcquireFlags) != 0 || (verify != 0 && verify != CRYPT_VERIFYCONTEXT)) return NTE_BAD_FLAGS;
  if (type == 0 || type > kMaxProviderType) return NTE_BAD_PROV_TYPE;

  // The provider: by name, else the type's default.
  const ProviderInfo* provider = nullptr;
  if (std::u16string_view name = WideView(provider_name); !name.empty()) {
    provider = FindProviderInfo(name);
    if (!provider) return NTE_KEYSET_NOT_DEF;
    if (provider->type != type) return NTE_PROV_TYPE_NO_MATCH;
  } else {
    if (type != PROV_RSA_FULL) return NTE_PROV_TYPE_NOT_DEF;
    provider = &DefaultProviderInfo();
  }

  // The container: none for a verify-only context, which may not name one
  // nor create one.
  std::u16string_view container_name = WideView(container);
  if (container_name.size() > MAX_PATH) return NTE_BAD_KEYSET_PARAM;
  if (verify && (!container_name.empty() || (flags & CRYPT_NEWKEYSET))) return NTE_BAD_FLAGS;
  if (!LibraryComplete()) return NTE_PROVIDER_DLL_FAIL;
  if (!verify) {
    std::u16string name = container_name.empty() ? CurrentAccountName() : std::u16string(container_name);
    ContainerStore store = (flags & CRYPT_MACHINE_KEYSET) ? ContainerStore::kMachine : ContainerStore::kAccount;
    DWORD error = (flags & CRYPT_NEWKEYSET) ? CreateKeyContainer(store, name) : OpenKeyContainer(store, name);
    if (error != ERROR_SUCCESS) return error;
  }

  *out = InsertObject(std::make_shared<ProviderObject>(*provider));
  return ERROR_SUCCESS;
}

DWORD ReleaseContext(HCRYPTPROV handle, DWORD flags) {
  std::shared_ptr<ProviderObject> provider = TakeObject<ProviderObject>(handle);
  if (!provider) return ERROR_INVALID_HANDLE;
  provider->released = true;
  // Windows releases the context whatever the flags, then reports them.
  return flags != 0 ? NTE_BAD_FLAGS : ERROR_SUCCESS;
}

// ---- Hashes ----

DWORD CreateHash(HCRYPTPROV provider_handle, ALG_ID algid, HCRYPTKEY key, DWORD flags, HCRYPTHASH* out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<ProviderObject> provider = FindObject<ProviderObject>(provider_handle);
  if (!provider) return ERROR_INVALID_HANDLE;
  const HashAlgorithm* algorithm = nullptr;
  for (const HashAlgorithm& known : kHashAlgorithms) {
    if (known.algid == algid) algorithm = &known;
  }
  if (!algorithm) return NTE_BAD_ALGID;
  if (key != 0) return NTE_BAD_KEY;  // MD5 and SHA-1 take no key
  if (flags != 0) return NTE_BAD_FLAGS;
  *out = InsertObject(std::make_shared<HashObject>(std::move(provider), algid, algorithm->kind));
  return ERROR_SUCCESS;
}

DWORD HashData(HCRYPTHASH handle, const BYTE* data, DWORD length, DWORD flags) {
  std::shared_ptr<HashObject> hash;
  if (DWORD error = Use(handle, NTE_BAD_HASH, hash); error != ERROR_SUCCESS) return error;
  if (!data && length != 0) return ERROR_INVALID_PARAMETER;
  if (flags != 0) return NTE_BAD_FLAGS;
  std::lock_guard guard(hash->lock);
  if (hash->value) return NTE_BAD_HASH_STATE;
  if (length != 0) hash->digest.Update({data, length});
  return ERROR_SUCCESS;
}

DWORD GetHashParam(HCRYPTHASH handle, DWORD param, BYTE* data, DWORD* length, DWORD flags) {
  if (!length) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<HashObject> hash;
  if (DWORD error = Use(handle, NTE_BAD_HASH, hash); error != ERROR_SUCCESS) return error;
  if (flags != 0) return NTE_BAD_FLAGS;

  DWORD size = 0;
  switch (param) {
    case HP_ALGID:
    case HP_HASHSIZE: size = sizeof(DWORD); break;
    case HP_HASHVAL: size = static_cast<DWORD>(DigestSize(hash->kind)); break;
    default: return NTE_BAD_TYPE;
  }
  // The size protocol: a query, or a buffer too small, learns the size
  // without ending the hash.
  if (!data) {
    *length = size;
    return ERROR_SUCCESS;
  }
  if (*length < size) {
    *length = size;
    return ERROR_MORE_DATA;
  }
  if (param == HP_HASHVAL) {
    std::lock_guard guard(hash->lock);
    std::memcpy(data, hash->Value().data(), size);
  } else {
    DWORD number = param == HP_ALGID ? hash->algid : static_cast<DWORD>(DigestSize(hash->kind));
    std::memcpy(data, &number, sizeof(number));  // little-endian, as on Windows
  }
  *length = size;
  return ERROR_SUCCESS;
}

// ---- Keys ----

DWORD DeriveKey(HCRYPTPROV provider_handle, ALG_ID algid, HCRYPTHASH hash_handle, DWORD flags, HCRYPTKEY* out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<ProviderObject> provider = FindObject<ProviderObject>(provider_handle);
  if (!provider) return ERROR_INVALID_HANDLE;
  if (algid != CALG_RC4) return NTE_BAD_ALGID;
  std::shared_ptr<HashObject> hash;
  if (DWORD error = Use(hash_handle, NTE_BAD_HASH, hash); error != ERROR_SUCCESS) return error;
  if (hash->provider != provider) return NTE_BAD_HASH;

  DerivedKey key;
  {
    std::lock_guard guard(hash->lock);
    key = DeriveRc4Key(provider->info, hash->Value(), flags);
  }
  if (key.error != ERROR_SUCCESS) return key.error;
  *out = InsertObject(std::make_shared<KeyObject>(std::move(provider), key.bytes, key.bits, LOWORD(flags)));
  return ERROR_SUCCESS;
}

// Runs `length` bytes of `data` through the key's stream; Final restarts it
// for the next message.
void RunStream(KeyObject& key, BYTE* data, DWORD length, BOOL final) {
  std::lock_guard guard(key.lock);
  if (length != 0) key.stream.Apply({data, length});
  if (final) key.stream.Restart();
}

DWORD Encrypt(HCRYPTKEY handle, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* length,
              DWORD buffer_length) {
  if (!length) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<KeyObject> key;
  if (DWORD error = Use(handle, NTE_BAD_KEY, key); error != ERROR_SUCCESS) return error;
  if (hash != 0) return NTE_BAD_HASH;
  if (flags != 0) return NTE_BAD_FLAGS;
  // A stream cipher's output is as long as its input, so *length already
  // holds the size a query asks for or a short buffer needs.
  if (!data) return ERROR_SUCCESS;
  if (buffer_length < *length) return ERROR_MORE_DATA;
  RunStream(*key, data, *length, final);
  return ERROR_SUCCESS;
}

DWORD Decrypt(HCRYPTKEY handle, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* length) {
  if (!length) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<KeyObject> key;
  if (DWORD error = Use(handle, NTE_BAD_KEY, key); error != ERROR_SUCCESS) return error;
  if (hash != 0) return NTE_BAD_HASH;
  if (flags != 0) return NTE_BAD_FLAGS;
  if (!data && *length != 0) return ERROR_INVALID_PARAMETER;
  RunStream(*key, data, *length, final);
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace platform::internal::crypto

namespace crypto = platform::internal::crypto;

extern "C" {

BOOL WINAPI CryptAcquireContextW(HCRYPTPROV* phProv, LPCWSTR szContainer, LPCWSTR szProvider, DWORD dwProvType,
                                 DWORD dwFlags) {
  return crypto::Export([&] { return crypto::AcquireContext(phProv, szContainer, szProvider, dwProvType, dwFlags); });
}

BOOL WINAPI CryptReleaseContext(HCRYPTPROV hProv, DWORD dwFlags) {
  return crypto::Export([&] { return crypto::ReleaseContext(hProv, dwFlags); });
}

BOOL WINAPI CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey, DWORD dwFlags, HCRYPTHASH* phHash) {
  return crypto::Export([&] { return crypto::CreateHash(hProv, Algid, hKey, dwFlags, phHash); });
}

BOOL WINAPI CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen, DWORD dwFlags) {
  return crypto::Export([&] { return crypto::HashData(hHash, pbData, dwDataLen, dwFlags); });
}

BOOL WINAPI CryptGetHashParam(HCRYPTHASH hHash, DWORD dwParam, BYTE* pbData, DWORD* pdwDataLen, DWORD dwFlags) {
  return crypto::Export([&] { return crypto::GetHashParam(hHash, dwParam, pbData, pdwDataLen, dwFlags); });
}

BOOL WINAPI CryptDestroyHash(HCRYPTHASH hHash) {
  return crypto::Export([&] { return crypto::Destroy<crypto::HashObject>(hHash, NTE_BAD_HASH); });
}

BOOL WINAPI CryptDeriveKey(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTHASH hBaseData, DWORD dwFlags, HCRYPTKEY* phKey) {
  return crypto::Export([&] { return crypto::DeriveKey(hProv, Algid, hBaseData, dwFlags, phKey); });
}

BOOL WINAPI CryptEncrypt(HCRYPTKEY hKey, HCRYPTHASH hHash, BOOL Final, DWORD dwFlags, BYTE* pbData, DWORD* pdwDataLen,
                         DWORD dwBufLen) {
  return crypto::Export([&] { return crypto::Encrypt(hKey, hHash, Final, dwFlags, pbData, pdwDataLen, dwBufLen); });
}

BOOL WINAPI CryptDecrypt(HCRYPTKEY hKey, HCRYPTHASH hHash, BOOL Final, DWORD dwFlags, BYTE* pbData, DWORD* pdwDataLen) {
  return crypto::Export([&] { return crypto::Decrypt(hKey, hHash, Final, dwFlags, pbData, pdwDataLen); });
}

BOOL WINAPI CryptDestroyKey(HCRYPTKEY hKey) {
  return crypto::Export([&] { return crypto::Destroy<crypto::KeyObject>(hKey, NTE_BAD_KEY); });
}

}  // extern "C"
