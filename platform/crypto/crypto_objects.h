// The CryptoAPI objects behind HCRYPTPROV, HCRYPTHASH and HCRYPTKEY, and the
// table that hands out their handles.
//
// A handle is a table key, never reused while the process runs, so a stale
// or made-up handle is told apart from a live one instead of being
// dereferenced, and a handle of one kind never passes for another. The table
// holds shared owners: a call that found an object keeps it alive while
// another thread destroys the handle.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "crypto_digest.h"
#include "crypto_providers.h"
#include "crypto_rc4.h"
#include "platform/crypto.h"

namespace platform::internal::crypto {

// An acquired context. Released contexts stay reachable from their hashes
// and keys, which then answer NTE_BAD_UID.
struct ProviderObject {
  explicit ProviderObject(const ProviderInfo& provider) : info(provider) {}
  const ProviderInfo& info;
  std::atomic<bool> released{false};
};

// A hash: running until its value is read or a key is derived from it, then
// finished with its value kept.
struct HashObject {
  HashObject(std::shared_ptr<ProviderObject> owner, ALG_ID id, DigestKind digest_kind)
      : provider(std::move(owner)), algid(id), kind(digest_kind), digest(digest_kind) {}
  const std::shared_ptr<ProviderObject> provider;
  const ALG_ID algid;
  const DigestKind kind;
  std::mutex lock;  // guards what follows
  Digest digest;
  std::optional<std::vector<std::uint8_t>> value;  // set once finished

  // The value, finishing the hash on first use. Call with `lock` held.
  const std::vector<std::uint8_t>& Value();
};

// An RC4 session key and its stream position.
struct KeyObject {
  KeyObject(std::shared_ptr<ProviderObject> owner, std::span<const std::uint8_t> key_bytes, DWORD key_bits,
            DWORD key_flags)
      : provider(std::move(owner)), bits(key_bits), flags(key_flags), stream(key_bytes) {}
  const std::shared_ptr<ProviderObject> provider;
  const DWORD bits;
  const DWORD flags;  // CRYPT_EXPORTABLE, CRYPT_NO_SALT as derived
  std::mutex lock;    // guards the stream
  Rc4Stream stream;
};

// Puts an object into the table and returns its new handle.
ULONG_PTR InsertObject(std::shared_ptr<ProviderObject> object);
ULONG_PTR InsertObject(std::shared_ptr<HashObject> object);
ULONG_PTR InsertObject(std::shared_ptr<KeyObject> object);

// The object of kind T behind a live handle, or null.
template <typename T>
std::shared_ptr<T> FindObject(ULONG_PTR handle);

// Takes the object of kind T out of the table: the handle is dead afterwards.
// Null when the handle is not a live one of that kind.
template <typename T>
std::shared_ptr<T> TakeObject(ULONG_PTR handle);

}  // namespace platform::internal::crypto
