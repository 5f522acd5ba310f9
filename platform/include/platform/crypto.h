// CryptoAPI: the calls the system makes to hash text with MD5 or SHA-1, derive
// an RC4 key from the hash and encrypt or decrypt with it, on OpenSSL's libcrypto.
//
// Two providers of type PROV_RSA_FULL are known, and a null provider name means
// the base one:
//
//   provider                 RC4 key lengths      default
//   MS_DEF_PROV_W (base)     40 to 56 bits        40 bits
//   MS_ENHANCED_PROV_W       40 to 128 bits       128 bits
//
// in steps of 8 bits. Both hash with CALG_MD5 and CALG_SHA1 and derive
// CALG_RC4 keys only.
//
// Key derivation (CryptDeriveKey). The key length is the upper 16 bits of the
// flags, 0 meaning the provider's default. The RC4 key is the first key-length
// bytes of the hash value (every allowed length fits in an MD5 or SHA-1 value).
// NB: a key of exactly 40 bits derived without CRYPT_NO_SALT carries eleven
// zero bytes of salt, as CryptoAPI keeps 40-bit keys compatible with the first
// providers, so the RC4 cipher is keyed with 16 bytes:
//
//   key = hash[0..5) ++ 00 00 00 00 00 00 00 00 00 00 00
//
// This is what the base provider's default key is, and what data stored by the
// system's RC4 helper (MD5 of the key text, default length) depend on. With
// CRYPT_NO_SALT a 40-bit key is the five hash bytes alone. The enhanced
// provider's default (128 bits) is hash[0..16) with no salt.
//
// Encryption (CryptEncrypt, CryptDecrypt) is the RC4 stream, in place: the
// output has the input's length. One key holds one stream, shared by both
// directions; a call with Final set ends the message and restarts the stream
// at the key, as CryptoAPI does for stream ciphers, so the next message starts
// afresh.
//
// Key containers. No key pairs are kept, so a container is only a name that
// exists: a record under <root>/crypto/ (folders 0700), machine/ for
// CRYPT_MACHINE_KEYSET and users/<account hive>/ for the calling account.
// Names compare without regard to A-Z case; a null or empty name means the
// default container, named for the calling account (CurrentAccountName()).
// CRYPT_VERIFYCONTEXT opens no container and touches no storage.
//
// Handles are values owned by the layer and never reused while the process
// runs. Failures set the last error:
//   ERROR_INVALID_PARAMETER  a null out-pointer or data pointer
//   ERROR_INVALID_HANDLE     an HCRYPTPROV that is not (or no longer) live
//   NTE_BAD_HASH             an HCRYPTHASH that is not live or is another
//                            provider's, and any hash argument to CryptEncrypt
//                            and CryptDecrypt (no hash-while-encrypting here)
//   NTE_BAD_KEY              an HCRYPTKEY that is not live
//   NTE_BAD_UID              a hash or key whose provider has been released
//   NTE_BAD_ALGID            an algorithm other than those above
//   NTE_BAD_FLAGS            an unknown flag, or a key length the provider
//                            does not allow
//   NTE_BAD_TYPE             an unknown CryptGetHashParam parameter
//   NTE_BAD_HASH_STATE       data added to a hash whose value has been read
//                            or from which a key has been derived
//   ERROR_MORE_DATA          an output buffer too small (the size needed is
//                            stored)
//   CryptAcquireContextW also NTE_BAD_PROV_TYPE, NTE_PROV_TYPE_NOT_DEF,
//   NTE_PROV_TYPE_NO_MATCH, NTE_KEYSET_NOT_DEF, NTE_BAD_KEYSET,
//   NTE_BAD_KEYSET_PARAM, NTE_EXISTS and NTE_PROVIDER_DLL_FAIL (below).
// The last error is left alone when a call succeeds.
//
// RC4 comes from OpenSSL's legacy provider, MD5 and SHA-1 from its default
// provider, both loaded into a library context of the layer's own: the
// process-wide default context is never changed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/types.h"

using HCRYPTPROV = ULONG_PTR;
using HCRYPTHASH = ULONG_PTR;
using HCRYPTKEY = ULONG_PTR;
using ALG_ID = UINT;

// Provider types and names.
inline constexpr DWORD PROV_RSA_FULL = 1;
inline constexpr WCHAR MS_DEF_PROV_W[] = u"Microsoft Base Cryptographic Provider v1.0";
inline constexpr WCHAR MS_ENHANCED_PROV_W[] = u"Microsoft Enhanced Cryptographic Provider v1.0";

// CryptAcquireContextW flags.
inline constexpr DWORD CRYPT_VERIFYCONTEXT = 0xF0000000u;
inline constexpr DWORD CRYPT_NEWKEYSET = 0x00000008u;
inline constexpr DWORD CRYPT_MACHINE_KEYSET = 0x00000020u;

// Algorithms.
inline constexpr ALG_ID CALG_MD5 = 0x00008003u;
inline constexpr ALG_ID CALG_SHA1 = 0x00008004u;
inline constexpr ALG_ID CALG_SHA = CALG_SHA1;
inline constexpr ALG_ID CALG_RC4 = 0x00006801u;

// CryptGetHashParam parameters.
inline constexpr DWORD HP_ALGID = 0x0001;
inline constexpr DWORD HP_HASHVAL = 0x0002;
inline constexpr DWORD HP_HASHSIZE = 0x0004;

// CryptDeriveKey flags; the key length in bits goes in the upper 16 bits.
inline constexpr DWORD CRYPT_EXPORTABLE = 0x00000001u;
inline constexpr DWORD CRYPT_NO_SALT = 0x00000010u;

// Provider errors (HRESULTs, reported through SetLastError as DWORDs).
inline constexpr DWORD NTE_BAD_UID = 0x80090001u;
inline constexpr DWORD NTE_BAD_HASH = 0x80090002u;
inline constexpr DWORD NTE_BAD_KEY = 0x80090003u;
inline constexpr DWORD NTE_BAD_ALGID = 0x80090008u;
inline constexpr DWORD NTE_BAD_FLAGS = 0x80090009u;
inline constexpr DWORD NTE_BAD_TYPE = 0x8009000Au;
inline constexpr DWORD NTE_BAD_HASH_STATE = 0x8009000Cu;
inline constexpr DWORD NTE_NO_MEMORY = 0x8009000Eu;
inline constexpr DWORD NTE_EXISTS = 0x8009000Fu;
inline constexpr DWORD NTE_BAD_PROV_TYPE = 0x80090014u;
inline constexpr DWORD NTE_BAD_KEYSET = 0x80090016u;
inline constexpr DWORD NTE_PROV_TYPE_NOT_DEF = 0x80090017u;
inline constexpr DWORD NTE_KEYSET_NOT_DEF = 0x80090019u;
inline constexpr DWORD NTE_PROV_TYPE_NO_MATCH = 0x8009001Bu;
inline constexpr DWORD NTE_PROVIDER_DLL_FAIL = 0x8009001Du;
inline constexpr DWORD NTE_BAD_KEYSET_PARAM = 0x8009001Fu;
inline constexpr DWORD NTE_FAIL = 0x80090020u;

extern "C" {

// CryptAcquireContextW opens a context of `szProvider` (null: the base
// provider) of type `dwProvType` on key container `szContainer`.
//   CRYPT_VERIFYCONTEXT   no container (szContainer must be null, else
//                         NTE_BAD_FLAGS); nothing is stored
//   CRYPT_NEWKEYSET       creates the container; NTE_EXISTS when it exists
//   (neither)             opens an existing container; NTE_BAD_KEYSET when
//                         there is none
//   CRYPT_MACHINE_KEYSET  the machine's containers instead of the account's
// A type outside 1..999 is NTE_BAD_PROV_TYPE, another known type
// NTE_PROV_TYPE_NOT_DEF, an unknown provider name NTE_KEYSET_NOT_DEF, a known
// one of another type NTE_PROV_TYPE_NO_MATCH; a container name longer than
// MAX_PATH characters is NTE_BAD_KEYSET_PARAM. NTE_PROVIDER_DLL_FAIL when
// libcrypto's providers cannot be loaded.
BOOL WINAPI CryptAcquireContextW(HCRYPTPROV* phProv, LPCWSTR szContainer, LPCWSTR szProvider, DWORD dwProvType,
                                 DWORD dwFlags);

// CryptReleaseContext ends a context. Hashes and keys made with it stay
// handles until destroyed, but answer NTE_BAD_UID. Flags must be 0; with
// others the context is released all the same and the call reports
// NTE_BAD_FLAGS, as Windows does.
BOOL WINAPI CryptReleaseContext(HCRYPTPROV hProv, DWORD dwFlags);

// CryptCreateHash starts a CALG_MD5 or CALG_SHA1 hash. hKey and dwFlags must
// be 0 (NTE_BAD_KEY, NTE_BAD_FLAGS): these hashes take no key.
BOOL WINAPI CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey, DWORD dwFlags, HCRYPTHASH* phHash);

// CryptHashData adds dwDataLen bytes (pbData may be null when there are none).
// dwFlags must be 0.
BOOL WINAPI CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen, DWORD dwFlags);

// CryptGetHashParam reads HP_ALGID (a DWORD), HP_HASHSIZE (a DWORD) or
// HP_HASHVAL (16 bytes for MD5, 20 for SHA-1; reading it ends the hash).
// Two-call size protocol: with pbData null, *pdwDataLen receives the size and
// the call succeeds; with a smaller buffer, the size is stored and the call
// fails with ERROR_MORE_DATA. dwFlags must be 0.
BOOL WINAPI CryptGetHashParam(HCRYPTHASH hHash, DWORD dwParam, BYTE* pbData, DWORD* pdwDataLen, DWORD dwFlags);

BOOL WINAPI CryptDestroyHash(HCRYPTHASH hHash);

// CryptDeriveKey makes a CALG_RC4 key from the value of hBaseData (which it
// ends), as described at the top. Flags: CRYPT_EXPORTABLE, CRYPT_NO_SALT and
// the key length in the upper 16 bits.
BOOL WINAPI CryptDeriveKey(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTHASH hBaseData, DWORD dwFlags, HCRYPTKEY* phKey);

// CryptEncrypt encrypts *pdwDataLen bytes of pbData in place. With pbData null
// it stores the output size (the input's) and succeeds without encrypting; a
// dwBufLen below *pdwDataLen fails with ERROR_MORE_DATA. hHash must be 0 and
// dwFlags 0.
BOOL WINAPI CryptEncrypt(HCRYPTKEY hKey, HCRYPTHASH hHash, BOOL Final, DWORD dwFlags, BYTE* pbData, DWORD* pdwDataLen,
                         DWORD dwBufLen);

// CryptDecrypt decrypts *pdwDataLen bytes of pbData in place; the length is
// unchanged. hHash must be 0 and dwFlags 0.
BOOL WINAPI CryptDecrypt(HCRYPTKEY hKey, HCRYPTHASH hHash, BOOL Final, DWORD dwFlags, BYTE* pbData, DWORD* pdwDataLen);

BOOL WINAPI CryptDestroyKey(HCRYPTKEY hKey);

}  // extern "C"

namespace platform {

// Digests and the RC4 stream for the layer's and the modules' own code, on the
// same library context as the CryptoAPI calls.
//
// Md5 and Sha1 throw std::bad_alloc when libcrypto cannot allocate and
// std::runtime_error on any other libcrypto failure (none is expected: the
// default provider is built into libcrypto).
std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data);
std::array<std::uint8_t, 20> Sha1(std::span<const std::uint8_t> data);

// Rc4 returns `data` run through the RC4 stream keyed with `key` exactly as
// given (1 to 256 bytes; no salt is added). Throws std::invalid_argument for a
// key of another length and std::runtime_error when the legacy provider is not
// available.
std::vector<std::uint8_t> Rc4(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);

// The handles one CryptoAPI call sequence acquires, released on every path
// (key, hash, then the context), for code that acquires them in the usual
// order and may stop at any step.
struct CryptoHandles {
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  HCRYPTKEY key = 0;
  CryptoHandles() = default;
  CryptoHandles(const CryptoHandles&) = delete;
  CryptoHandles& operator=(const CryptoHandles&) = delete;
  ~CryptoHandles() {
    if (key) CryptDestroyKey(key);
    if (hash) CryptDestroyHash(hash);
    if (provider) CryptReleaseContext(provider, 0);
  }
};

}  // namespace platform
