#include "platform/crypto.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"
#include "temp_machine_root.h"

extern char** environ;

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes FromHex(std::string_view hex) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : bytes) {
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 0xF]);
  }
  return hex;
}

// The helpers' digest of `data` as bytes.
Bytes DigestOf(ALG_ID algid, const Bytes& data) {
  if (algid == CALG_MD5) {
    auto digest = Md5(data);
    return Bytes(digest.begin(), digest.end());
  }
  auto digest = Sha1(data);
  return Bytes(digest.begin(), digest.end());
}

// A pattern that no key stream or zero-filled buffer resembles.
Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + 7) ^ (i >> 8));
  return bytes;
}

// Owners of the three handle kinds, released when the test is done with them.
template <typename Release>
class CryptHandle {
 public:
  CryptHandle() = default;
  ~CryptHandle() { Reset(); }
  CryptHandle(const CryptHandle&) = delete;
  CryptHandle& operator=(const CryptHandle&) = delete;
  CryptHandle(CryptHandle&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}

  ULONG_PTR* out() {
    Reset();
    return &handle_;
  }
  operator ULONG_PTR() const { return handle_; }
  ULONG_PTR release() { return std::exchange(handle_, 0); }
  void Reset() {
    if (handle_) Release{}(handle_);
    handle_ = 0;
  }

 private:
  ULONG_PTR handle_ = 0;
};
struct ReleaseProvider {
  void operator()(HCRYPTPROV handle) const { CryptReleaseContext(handle, 0); }
};
struct ReleaseHash {
  void operator()(HCRYPTHASH handle) const { CryptDestroyHash(handle); }
};
struct ReleaseKey {
  void operator()(HCRYPTKEY handle) const { CryptDestroyKey(handle); }
};
using Provider = CryptHandle<ReleaseProvider>;
using Hash = CryptHandle<ReleaseHash>;
using Key = CryptHandle<ReleaseKey>;

// A verify-only context of the named provider (null: the default one).
Provider AcquireVerify(LPCWSTR provider_name) {
  Provider provider;
  EXPECT_TRUE(CryptAcquireContextW(provider.out(), nullptr, provider_name, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
      << std::hex << GetLastError();
  return provider;
}

// A hash of `algid` fed with `pieces` one CryptHashData call each.
Hash HashPieces(HCRYPTPROV provider, ALG_ID algid, const std::vector<Bytes>& pieces) {
  Hash hash;
  EXPECT_TRUE(CryptCreateHash(provider, algid, 0, 0, hash.out())) << std::hex << GetLastError();
  for (const Bytes& piece : pieces) {
    EXPECT_TRUE(CryptHashData(hash, piece.data(), static_cast<DWORD>(piece.size()), 0)) << std::hex << GetLastError();
  }
  return hash;
}

// Reads HP_HASHVAL with the two-call protocol.
Bytes HashValue(HCRYPTHASH hash) {
  DWORD size = 0;
  EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, nullptr, &size, 0)) << std::hex << GetLastError();
  Bytes value(size);
  EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, value.data(), &size, 0)) << std::hex << GetLastError();
  value.resize(size);
  return value;
}

// A key derived by `provider` from the `algid` hash of `secret`.
Key DeriveFrom(HCRYPTPROV provider, ALG_ID algid, const Bytes& secret, DWORD flags) {
  Hash hash = HashPieces(provider, algid, {secret});
  Key key;
  EXPECT_TRUE(CryptDeriveKey(provider, CALG_RC4, hash, flags, key.out())) << std::hex << GetLastError();
  return key;
}

// Encrypts a copy of `data` in one call.
Bytes EncryptCopy(HCRYPTKEY key, Bytes data, BOOL final = TRUE) {
  DWORD length = static_cast<DWORD>(data.size());
  EXPECT_TRUE(CryptEncrypt(key, 0, final, 0, data.data(), &length, length)) << std::hex << GetLastError();
  EXPECT_EQ(length, data.size());
  return data;
}

Bytes DecryptCopy(HCRYPTKEY key, Bytes data, BOOL final = TRUE) {
  DWORD length = static_cast<DWORD>(data.size());
  EXPECT_TRUE(CryptDecrypt(key, 0, final, 0, data.data(), &length)) << std::hex << GetLastError();
  EXPECT_EQ(length, data.size());
  return data;
}

// ---- Digests ----

// RFC 1321 appendix A.5 and FIPS 180 (SHA-1 examples), with the empty
// message of SHA-1 for the boundary.
struct DigestCase {
  ALG_ID algid;
  const char* text;
  std::size_t repeat;
  const char* hex;
};
constexpr DigestCase kDigestCases[] = {
    {CALG_MD5, "", 1, "d41d8cd98f00b204e9800998ecf8427e"},
    {CALG_MD5, "a", 1, "0cc175b9c0f1b6a831c399e269772661"},
    {CALG_MD5, "abc", 1, "900150983cd24fb0d6963f7d28e17f72"},
    {CALG_MD5, "message digest", 1, "f96b697d7cb7938d525a2f31aaf161d0"},
    {CALG_MD5, "abcdefghijklmnopqrstuvwxyz", 1, "c3fcd3d76192e4007dfb496cca67e13b"},
    {CALG_MD5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 1,
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {CALG_MD5, "1234567890", 8, "57edf4a22be3c955ac49da2e2107b67a"},
    {CALG_SHA1, "", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {CALG_SHA1, "abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {CALG_SHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {CALG_SHA1, "a", 1000000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
};

Bytes Repeated(const DigestCase& c) {
  Bytes message;
  for (std::size_t i = 0; i < c.repeat; ++i) message.insert(message.end(), c.text, c.text + std::strlen(c.text));
  return message;
}

// The message cut into pieces of `piece` bytes (one empty piece for an empty message).
std::vector<Bytes> Pieces(const Bytes& message, std::size_t piece) {
  std::vector<Bytes> pieces;
  for (std::size_t at = 0; at < message.size(); at += piece) {
    pieces.emplace_back(message.begin() + static_cast<std::ptrdiff_t>(at),
                        message.begin() + static_cast<std::ptrdiff_t>(std::min(message.size(), at + piece)));
  }
  if (pieces.empty()) pieces.emplace_back();
  return pieces;
}

TEST(Crypto, DigestsMatchTheStandardsTestVectors) {
  platform::testing::TempMachineRoot root;
  for (LPCWSTR provider_name : {static_cast<LPCWSTR>(nullptr), MS_ENHANCED_PROV_W}) {
    Provider provider = AcquireVerify(provider_name);
    for (const DigestCase& c : kDigestCases) {
      SCOPED_TRACE(std::string(c.text).substr(0, 20) + " x" + std::to_string(c.repeat));
      Bytes message = Repeated(c);
      std::string helper =
          c.algid == CALG_MD5 ? ToHex(Md5(message)) : ToHex(Sha1(message));
      EXPECT_EQ(helper, c.hex);
      // One call, and pieces that straddle the 64-byte blocks in several ways.
      for (std::size_t piece : {message.size() + 1, std::size_t{1}, std::size_t{7}, std::size_t{63},
                                std::size_t{64}, std::size_t{65}}) {
        if (c.repeat > 1000 && piece < 63) continue;  // a million one-byte calls add nothing
        SCOPED_TRACE("piece " + std::to_string(piece));
        Hash hash = HashPieces(provider, c.algid, Pieces(message, piece));
        EXPECT_EQ(ToHex(HashValue(hash)), c.hex);
      }
    }
  }
}

TEST(Crypto, HashParametersFollowTheTwoCallSizeProtocol) {
  platform::testing::TempMachineRoot root;
  Provider provider = AcquireVerify(nullptr);
  struct Case {
    ALG_ID algid;
    DWORD param;
    Bytes expected;
  };
  const Bytes abc = BytesOf("abc");
  const Case cases[] = {
      {CALG_MD5, HP_ALGID, {0x03, 0x80, 0x00, 0x00}},
      {CALG_MD5, HP_HASHSIZE, {16, 0, 0, 0}},
      {CALG_MD5, HP_HASHVAL, FromHex("900150983cd24fb0d6963f7d28e17f72")},
      {CALG_SHA1, HP_ALGID, {0x04, 0x80, 0x00, 0x00}},
      {CALG_SHA1, HP_HASHSIZE, {20, 0, 0, 0}},
      {CALG_SHA1, HP_HASHVAL, FromHex("a9993e364706816aba3e25717850c26c9cd0d89d")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("algid " + std::to_string(c.algid) + " param " + std::to_string(c.param));
    Hash hash = HashPieces(provider, c.algid, {abc});
    const DWORD size = static_cast<DWORD>(c.expected.size());

    // A query names the size.
    DWORD length = 0;
    ASSERT_TRUE(CryptGetHashParam(hash, c.param, nullptr, &length, 0));
    EXPECT_EQ(length, size);

    // A buffer one byte short gets the size and ERROR_MORE_DATA, and nothing written.
    Bytes buffer(size + 8, 0xEE);
    length = size - 1;
    EXPECT_FALSE(CryptGetHashParam(hash, c.param, buffer.data(), &length, 0));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(length, size);
    EXPECT_EQ(buffer, Bytes(size + 8, 0xEE));

    // A larger buffer gets the value and its exact size.
    length = static_cast<DWORD>(buffer.size());
    ASSERT_TRUE(CryptGetHashParam(hash, c.param, buffer.data(), &length, 0));
    EXPECT_EQ(length, size);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + size), c.expected);
    EXPECT_EQ(buffer[size], 0xEE);
  }
}

TEST(Crypto, HashTakesNoDataOnceItsValueIsReadOrAKeyDerived) {
  platform::testing::TempMachineRoot root;
  Provider provider = AcquireVerify(nullptr);
  const Bytes more = BytesOf("more");

  // Learning the size does not end the hash; reading the value does.
  Hash read = HashPieces(provider, CALG_MD5, {BytesOf("ab")});
  DWORD size = 0;
  ASSERT_TRUE(CryptGetHashParam(read, HP_HASHVAL, nullptr, &size, 0));
  ASSERT_TRUE(CryptHashData(read, reinterpret_cast<const BYTE*>("c"), 1, 0));
  Bytes value = HashValue(read);
  EXPECT_EQ(ToHex(value), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_FALSE(CryptHashData(read, more.data(), static_cast<DWORD>(more.size()), 0));
  EXPECT_EQ(GetLastError(), NTE_BAD_HASH_STATE);
  EXPECT_EQ(HashValue(read), value);  // the value stays readable, unchanged

  // Deriving a key ends it too, and the value is the one the key came from.
  Hash derived = HashPieces(provider, CALG_SHA1, {BytesOf("abc")});
  Key key;
  ASSERT_TRUE(CryptDeriveKey(provider, CALG_RC4, derived, 0, key.out()));
  EXPECT_FALSE(CryptHashData(derived, more.data(), static_cast<DWORD>(more.size()), 0));
  EXPECT_EQ(GetLastError(), NTE_BAD_HASH_STATE);
  EXPECT_EQ(ToHex(HashValue(derived)), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// ---- RC4 ----

// RFC 6229: the key stream (RC4 of zeros) at offsets 0 and 16.
TEST(Crypto, Rc4HelperMatchesTheRfc6229KeyStreams) {
  platform::testing::TempMachineRoot root;
  struct Case {
    const char* key;
    const char* stream;
  };
  constexpr Case kCases[] = {
      {"0102030405", "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
      {"0102030405060708090a0b0c0d0e0f10", "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ToHex(Rc4(FromHex(c.key), Bytes(32, 0))), c.stream);
    // XOR with the same stream: a second pass gives the data back.
    Bytes data = Pattern(300);
    EXPECT_EQ(Rc4(FromHex(c.key), Rc4(FromHex(c.key), data)), data);
  }
}

TEST(Crypto, Rc4HelperTakesKeysOfOneTo256Bytes) {
  platform::testing::TempMachineRoot root;
  const Bytes data = Pattern(10);
  EXPECT_THROW(Rc4({}, data), std::invalid_argument);
  EXPECT_THROW(Rc4(Bytes(257, 1), data), std::invalid_argument);
  EXPECT_EQ(Rc4(Bytes(1, 1), data).size(), data.size());
  // A 256-byte key is used whole: changing its last byte changes the stream.
  Bytes key(256, 1);
  Bytes first = Rc4(key, Bytes(16, 0));
  key.back() = 2;
  EXPECT_NE(Rc4(key, Bytes(16, 0)), first);
}

// The bytes that key RC4: CryptDeriveKey takes the first key-length bytes of
// the hash, and a 40-bit key without CRYPT_NO_SALT adds eleven zero bytes.
struct DeriveCase {
  const char* name;
  LPCWSTR provider;
  ALG_ID algid;
  DWORD flags;
  std::size_t hash_bytes;
  std::size_t zero_salt_bytes;
};
constexpr DeriveCase kDeriveCases[] = {
    {"base default", nullptr, CALG_MD5, 0, 5, 11},
    {"base exportable", MS_DEF_PROV_W, CALG_MD5, CRYPT_EXPORTABLE, 5, 11},
    {"base no salt", nullptr, CALG_MD5, CRYPT_NO_SALT, 5, 0},
    {"base 40 bits given", nullptr, CALG_MD5, 40u << 16, 5, 11},
    {"base from SHA-1", nullptr, CALG_SHA1, 0, 5, 11},
    {"base 48 bits", nullptr, CALG_MD5, 48u << 16, 6, 0},
    {"base 56 bits", nullptr, CALG_MD5, 56u << 16, 7, 0},
    {"enhanced default", MS_ENHANCED_PROV_W, CALG_SHA1, 0, 16, 0},
    {"enhanced 128 no salt", MS_ENHANCED_PROV_W, CALG_SHA1, 0x00800000u, 16, 0},
    {"enhanced from MD5", MS_ENHANCED_PROV_W, CALG_MD5, 0, 16, 0},
    {"enhanced 40 bits", MS_ENHANCED_PROV_W, CALG_SHA1, 40u << 16, 5, 11},
    {"enhanced 40 bits no salt", MS_ENHANCED_PROV_W, CALG_SHA1, (40u << 16) | CRYPT_NO_SALT, 5, 0},
    {"enhanced 64 bits", MS_ENHANCED_PROV_W, CALG_SHA1, 64u << 16, 8, 0},
};

TEST(Crypto, DerivedKeyIsTheHashPrefixWithZeroSaltForFortyBits) {
  platform::testing::TempMachineRoot root;
  const Bytes secret = BytesOf("key text of the system");
  const Bytes plain = Pattern(100);
  for (const DeriveCase& c : kDeriveCases) {
    SCOPED_TRACE(c.name);
    Provider provider = AcquireVerify(c.provider);
    Key key = DeriveFrom(provider, c.algid, secret, c.flags);
    Bytes hash = DigestOf(c.algid, secret);
    Bytes expected_key(hash.begin(), hash.begin() + static_cast<std::ptrdiff_t>(c.hash_bytes));
    expected_key.resize(c.hash_bytes + c.zero_salt_bytes, 0);
    EXPECT_EQ(EncryptCopy(key, plain), Rc4(expected_key, plain));
  }
}

TEST(Crypto, KeyLengthsAndFlagsTheProviderDoesNotAllowFailWithBadFlags) {
  platform::testing::TempMachineRoot root;
  struct Case {
    LPCWSTR provider;
    DWORD flags;
  };
  const Case cases[] = {
      {nullptr, 32u << 16},  {nullptr, 36u << 16},           {nullptr, 64u << 16},
      {nullptr, 128u << 16}, {MS_ENHANCED_PROV_W, 32u << 16}, {MS_ENHANCED_PROV_W, 44u << 16},
      {MS_ENHANCED_PROV_W, 136u << 16}, {MS_ENHANCED_PROV_W, 160u << 16},
      {nullptr, 0x4},        // CRYPT_CREATE_SALT: no random salt here
      {nullptr, 0x2},        // CRYPT_USER_PROTECTED
      {MS_ENHANCED_PROV_W, 0x00800000u | 0x8},  // CRYPT_UPDATE_KEY
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags >> 16) + " bits, flags " + std::to_string(c.flags & 0xFFFF) +
                 (c.provider ? " enhanced" : " base"));
    Provider provider = AcquireVerify(c.provider);
    Hash hash = HashPieces(provider, CALG_SHA1, {BytesOf("secret")});
    HCRYPTKEY key = 0x5A5A;
    EXPECT_FALSE(CryptDeriveKey(provider, CALG_RC4, hash, c.flags, &key));
    EXPECT_EQ(GetLastError(), NTE_BAD_FLAGS);
    EXPECT_EQ(key, 0x5A5Au);
  }
}

TEST(Crypto, InPlaceEncryptThenDecryptIsTheIdentity) {
  platform::testing::TempMachineRoot root;
  for (LPCWSTR provider_name : {static_cast<LPCWSTR>(nullptr), MS_ENHANCED_PROV_W}) {
    Provider provider = AcquireVerify(provider_name);
    Key key = DeriveFrom(provider, CALG_SHA1, BytesOf("pass phrase"), 0);
    for (std::size_t size : {0, 1, 15, 16, 17, 1000, 65537}) {
      SCOPED_TRACE(size);
      const Bytes plain = Pattern(size);
      Bytes data = plain;
      DWORD length = static_cast<DWORD>(data.size());
      ASSERT_TRUE(CryptEncrypt(key, 0, TRUE, 0, data.data(), &length, length));
      EXPECT_EQ(length, size);
      if (size >= 16) {
        EXPECT_NE(data, plain);
      }
      ASSERT_TRUE(CryptDecrypt(key, 0, TRUE, 0, data.data(), &length));
      EXPECT_EQ(length, size);
      EXPECT_EQ(data, plain);
    }
  }
}

TEST(Crypto, FinalRestartsTheStreamAndCallsWithoutItContinueIt) {
  platform::testing::TempMachineRoot root;
  Provider provider = AcquireVerify(MS_ENHANCED_PROV_W);
  const Bytes secret = BytesOf("pass phrase");
  const Bytes first = Pattern(40);
  const Bytes second = BytesOf("a second message, encrypted on its own");

  // Two messages, Final each: each is what a fresh key makes of it.
  Key key = DeriveFrom(provider, CALG_SHA1, secret, 0);
  Bytes first_out = EncryptCopy(key, first);
  Bytes second_out = EncryptCopy(key, second);
  Key fresh = DeriveFrom(provider, CALG_SHA1, secret, 0);
  EXPECT_EQ(first_out, EncryptCopy(fresh, first));
  EXPECT_EQ(second_out, EncryptCopy(fresh, second));
  EXPECT_EQ(DecryptCopy(key, second_out), second);  // decryption restarts alike

  // One message in pieces, Final on the last only: the one-call result, for
  // every way of cutting it, in both directions.
  const Bytes message = Pattern(1000);
  const Bytes whole = EncryptCopy(key, message);
  for (std::size_t piece : {1, 3, 16, 255, 999}) {
    SCOPED_TRACE(piece);
    Bytes data = message;
    for (std::size_t at = 0; at < data.size(); at += piece) {
      DWORD length = static_cast<DWORD>(std::min(piece, data.size() - at));
      BOOL final = at + length == data.size();
      ASSERT_TRUE(CryptEncrypt(key, 0, final, 0, data.data() + at, &length, length));
    }
    EXPECT_EQ(data, whole);
    for (std::size_t at = 0; at < data.size(); at += piece) {
      DWORD length = static_cast<DWORD>(std::min(piece, data.size() - at));
      BOOL final = at + length == data.size();
      ASSERT_TRUE(CryptDecrypt(key, 0, final, 0, data.data() + at, &length));
    }
    EXPECT_EQ(data, message);
  }
}

TEST(Crypto, EncryptFollowsTheSizeProtocol) {
  platform::testing::TempMachineRoot root;
  Provider provider = AcquireVerify(nullptr);
  Key key = DeriveFrom(provider, CALG_MD5, BytesOf("key"), 0);
  const Bytes plain = Pattern(64);

  // A query: the output is as long as the input.
  DWORD length = 64;
  ASSERT_TRUE(CryptEncrypt(key, 0, TRUE, 0, nullptr, &length, 0));
  EXPECT_EQ(length, 64u);

  // A buffer declared too short: ERROR_MORE_DATA with the size, data untouched.
  Bytes data = plain;
  length = 64;
  EXPECT_FALSE(CryptEncrypt(key, 0, TRUE, 0, data.data(), &length, 63));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(length, 64u);
  EXPECT_EQ(data, plain);

  // Neither advanced the stream: a full call now is a fresh key's result; a
  // larger buffer changes nothing.
  length = 64;
  ASSERT_TRUE(CryptEncrypt(key, 0, TRUE, 0, data.data(), &length, 1000));
  EXPECT_EQ(length, 64u);
  Key fresh = DeriveFrom(provider, CALG_MD5, BytesOf("key"), 0);
  EXPECT_EQ(data, EncryptCopy(fresh, plain));
}

// ---- Errors ----

// Live and dead handles of each kind for the error table.
struct Handles {
  Provider provider = AcquireVerify(nullptr);
  Provider other = AcquireVerify(MS_ENHANCED_PROV_W);
  Hash hash = HashPieces(provider, CALG_MD5, {BytesOf("x")});
  Hash other_hash = HashPieces(other, CALG_MD5, {BytesOf("x")});
  Key key = DeriveFrom(provider, CALG_MD5, BytesOf("y"), 0);
  HCRYPTPROV dead_provider = Dead<Provider>(AcquireVerify(nullptr));
  HCRYPTHASH dead_hash = Dead<Hash>(HashPieces(provider, CALG_SHA1, {}));
  HCRYPTKEY dead_key = Dead<Key>(DeriveFrom(provider, CALG_SHA1, BytesOf("z"), 0));

  template <typename T>
  static ULONG_PTR Dead(T&& live) {
    ULONG_PTR value = live;
    live.Reset();
    return value;
  }
};

TEST(Crypto, CallsFailWithTheWindowsErrorCodes) {
  platform::testing::TempMachineRoot root;
  Handles h;
  HCRYPTPROV out = 0;
  BYTE buffer[64] = {};
  DWORD length = 8;
  const std::u16string long_name(MAX_PATH + 1, u'n');
  struct Case {
    const char* name;
    std::function<BOOL()> call;
    DWORD error;
  };
  const Case cases[] = {
      {"acquire: no out pointer", [&] { return CryptAcquireContextW(nullptr, nullptr, nullptr, PROV_RSA_FULL,
                                                                    CRYPT_VERIFYCONTEXT); }, ERROR_INVALID_PARAMETER},
      {"acquire: unknown flag", [&] { return CryptAcquireContextW(&out, nullptr, nullptr, PROV_RSA_FULL,
                                                                  CRYPT_VERIFYCONTEXT | 0x100); }, NTE_BAD_FLAGS},
      {"acquire: part of verify-context", [&] { return CryptAcquireContextW(&out, nullptr, nullptr, PROV_RSA_FULL,
                                                                            0x10000000); }, NTE_BAD_FLAGS},
      {"acquire: verify-context with a name", [&] { return CryptAcquireContextW(&out, u"box", nullptr, PROV_RSA_FULL,
                                                                                CRYPT_VERIFYCONTEXT); }, NTE_BAD_FLAGS},
      {"acquire: verify-context creating", [&] { return CryptAcquireContextW(&out, nullptr, nullptr, PROV_RSA_FULL,
                                                  CRYPT_VERIFYCONTEXT | CRYPT_NEWKEYSET); }, NTE_BAD_FLAGS},
      {"acquire: type 0", [&] { return CryptAcquireContextW(&out, nullptr, nullptr, 0, CRYPT_VERIFYCONTEXT); },
       NTE_BAD_PROV_TYPE},
      {"acquire: type 1000", [&] { return CryptAcquireContextW(&out, nullptr, nullptr, 1000, CRYPT_VERIFYCONTEXT); },
       NTE_BAD_PROV_TYPE},
      {"acquire: type without provider", [&] { return CryptAcquireContextW(&out, nullptr, nullptr, 24,
                                                                           CRYPT_VERIFYCONTEXT); },
       NTE_PROV_TYPE_NOT_DEF},
      {"acquire: provider of another type", [&] { return CryptAcquireContextW(&out, nullptr, MS_DEF_PROV_W, 24,
                                                                              CRYPT_VERIFYCONTEXT); },
       NTE_PROV_TYPE_NO_MATCH},
      {"acquire: unknown provider", [&] { return CryptAcquireContextW(&out, nullptr, u"Norvane Provider",
                                                                      PROV_RSA_FULL, CRYPT_VERIFYCONTEXT); },
       NTE_KEYSET_NOT_DEF},
      {"acquire: container name too long", [&] { return CryptAcquireContextW(&out, long_name.c_str(), nullptr,
                                                                             PROV_RSA_FULL, CRYPT_NEWKEYSET); },
       NTE_BAD_KEYSET_PARAM},
      {"release: dead", [&] { return CryptReleaseContext(h.dead_provider, 0); }, ERROR_INVALID_HANDLE},
      {"release: zero", [&] { return CryptReleaseContext(0, 0); }, ERROR_INVALID_HANDLE},
      {"release: a hash", [&] { return CryptReleaseContext(h.hash, 0); }, ERROR_INVALID_HANDLE},
      {"create hash: dead provider", [&] { return CryptCreateHash(h.dead_provider, CALG_MD5, 0, 0, &out); },
       ERROR_INVALID_HANDLE},
      {"create hash: a key as provider", [&] { return CryptCreateHash(h.key, CALG_MD5, 0, 0, &out); },
       ERROR_INVALID_HANDLE},
      {"create hash: RC4", [&] { return CryptCreateHash(h.provider, CALG_RC4, 0, 0, &out); }, NTE_BAD_ALGID},
      {"create hash: MD2", [&] { return CryptCreateHash(h.provider, 0x8001, 0, 0, &out); }, NTE_BAD_ALGID},
      {"create hash: with a key", [&] { return CryptCreateHash(h.provider, CALG_MD5, h.key, 0, &out); },
       NTE_BAD_KEY},
      {"create hash: flags", [&] { return CryptCreateHash(h.provider, CALG_MD5, 0, 1, &out); }, NTE_BAD_FLAGS},
      {"create hash: no out pointer", [&] { return CryptCreateHash(h.provider, CALG_MD5, 0, 0, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"hash data: dead", [&] { return CryptHashData(h.dead_hash, buffer, 1, 0); }, NTE_BAD_HASH},
      {"hash data: a key", [&] { return CryptHashData(h.key, buffer, 1, 0); }, NTE_BAD_HASH},
      {"hash data: no data", [&] { return CryptHashData(h.hash, nullptr, 1, 0); }, ERROR_INVALID_PARAMETER},
      {"hash data: flags", [&] { return CryptHashData(h.hash, buffer, 1, 1); }, NTE_BAD_FLAGS},
      {"hash param: dead", [&] { return CryptGetHashParam(h.dead_hash, HP_HASHVAL, nullptr, &length, 0); },
       NTE_BAD_HASH},
      {"hash param: unknown", [&] { return CryptGetHashParam(h.hash, 3, nullptr, &length, 0); }, NTE_BAD_TYPE},
      {"hash param: no length", [&] { return CryptGetHashParam(h.hash, HP_HASHVAL, buffer, nullptr, 0); },
       ERROR_INVALID_PARAMETER},
      {"hash param: flags", [&] { return CryptGetHashParam(h.hash, HP_HASHVAL, nullptr, &length, 1); },
       NTE_BAD_FLAGS},
      {"destroy hash: dead", [&] { return CryptDestroyHash(h.dead_hash); }, NTE_BAD_HASH},
      {"destroy hash: a key", [&] { return CryptDestroyHash(h.key); }, NTE_BAD_HASH},
      {"derive: dead provider", [&] { return CryptDeriveKey(h.dead_provider, CALG_RC4, h.hash, 0, &out); },
       ERROR_INVALID_HANDLE},
      {"derive: not RC4", [&] { return CryptDeriveKey(h.provider, CALG_MD5, h.hash, 0, &out); }, NTE_BAD_ALGID},
      {"derive: dead hash", [&] { return CryptDeriveKey(h.provider, CALG_RC4, h.dead_hash, 0, &out); },
       NTE_BAD_HASH},
      {"derive: another context's hash", [&] { return CryptDeriveKey(h.provider, CALG_RC4, h.other_hash, 0,
                                                                     &out); }, NTE_BAD_HASH},
      {"derive: no out pointer", [&] { return CryptDeriveKey(h.provider, CALG_RC4, h.hash, 0, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"encrypt: dead key", [&] { return CryptEncrypt(h.dead_key, 0, TRUE, 0, buffer, &length, 64); }, NTE_BAD_KEY},
      {"encrypt: a hash", [&] { return CryptEncrypt(h.hash, 0, TRUE, 0, buffer, &length, 64); }, NTE_BAD_KEY},
      {"encrypt: with a hash", [&] { return CryptEncrypt(h.key, h.hash, TRUE, 0, buffer, &length, 64); },
       NTE_BAD_HASH},
      {"encrypt: flags", [&] { return CryptEncrypt(h.key, 0, TRUE, 0x40, buffer, &length, 64); }, NTE_BAD_FLAGS},
      {"encrypt: no length", [&] { return CryptEncrypt(h.key, 0, TRUE, 0, buffer, nullptr, 64); },
       ERROR_INVALID_PARAMETER},
      {"decrypt: dead key", [&] { return CryptDecrypt(h.dead_key, 0, TRUE, 0, buffer, &length); }, NTE_BAD_KEY},
      {"decrypt: with a hash", [&] { return CryptDecrypt(h.key, h.hash, TRUE, 0, buffer, &length); },
       NTE_BAD_HASH},
      {"decrypt: flags", [&] { return CryptDecrypt(h.key, 0, TRUE, 0x40, buffer, &length); }, NTE_BAD_FLAGS},
      {"decrypt: no data", [&] { return CryptDecrypt(h.key, 0, TRUE, 0, nullptr, &length); },
       ERROR_INVALID_PARAMETER},
      {"decrypt: no length", [&] { return CryptDecrypt(h.key, 0, TRUE, 0, buffer, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"destroy key: dead", [&] { return CryptDestroyKey(h.dead_key); }, NTE_BAD_KEY},
      {"destroy key: a provider", [&] { return CryptDestroyKey(h.provider); }, NTE_BAD_KEY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0xDEAD);
    length = 8;
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), c.error) << std::hex << GetLastError();
  }
  // None of the failures took a handle down with it.
  EXPECT_EQ(ToHex(HashValue(h.hash)), "9dd4e461268c8034f5c8564e155c67a6");
  EXPECT_EQ(DecryptCopy(h.key, EncryptCopy(h.key, Pattern(20))), Pattern(20));
}

TEST(Crypto, HashesAndKeysOfAReleasedContextAnswerBadUid) {
  platform::testing::TempMachineRoot root;
  Provider provider = AcquireVerify(nullptr);
  Hash hash = HashPieces(provider, CALG_MD5, {BytesOf("x")});
  Hash derived = HashPieces(provider, CALG_MD5, {BytesOf("y")});
  Key key;
  ASSERT_TRUE(CryptDeriveKey(provider, CALG_RC4, derived, 0, key.out()));
  ASSERT_TRUE(CryptReleaseContext(provider.release(), 0));

  BYTE data[4] = {1, 2, 3, 4};
  DWORD length = 4;
  EXPECT_FALSE(CryptHashData(hash, data, 4, 0));
  EXPECT_EQ(GetLastError(), NTE_BAD_UID);
  EXPECT_FALSE(CryptGetHashParam(hash, HP_HASHVAL, nullptr, &length, 0));
  EXPECT_EQ(GetLastError(), NTE_BAD_UID);
  EXPECT_FALSE(CryptEncrypt(key, 0, TRUE, 0, data, &length, 4));
  EXPECT_EQ(GetLastError(), NTE_BAD_UID);
  EXPECT_EQ(data[0], 1);

  // Destroying still reports the lost context, but the handle is gone afterwards.
  EXPECT_FALSE(CryptDestroyHash(hash));
  EXPECT_EQ(GetLastError(), NTE_BAD_UID);
  EXPECT_FALSE(CryptDestroyHash(hash.release()));
  EXPECT_EQ(GetLastError(), NTE_BAD_HASH);
  EXPECT_FALSE(CryptDestroyKey(key));
  EXPECT_EQ(GetLastError(), NTE_BAD_UID);
  EXPECT_FALSE(CryptDestroyKey(key.release()));
  EXPECT_EQ(GetLastError(), NTE_BAD_KEY);
}

TEST(Crypto, ReleaseWithFlagsReportsThemButReleases) {
  platform::testing::TempMachineRoot root;
  Provider provider = AcquireVerify(nullptr);
  HCRYPTPROV handle = provider.release();
  EXPECT_FALSE(CryptReleaseContext(handle, 1));
  EXPECT_EQ(GetLastError(), NTE_BAD_FLAGS);
  HCRYPTHASH hash = 0;
  EXPECT_FALSE(CryptCreateHash(handle, CALG_MD5, 0, 0, &hash));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Crypto, SuccessfulCallsLeaveTheLastErrorAlone) {
  platform::testing::TempMachineRoot root;
  SetLastError(1234);
  Provider provider;
  ASSERT_TRUE(CryptAcquireContextW(provider.out(), u"box", nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET));
  Key key = DeriveFrom(provider, CALG_MD5, BytesOf("key"), 0);
  Bytes data = DecryptCopy(key, EncryptCopy(key, Pattern(10)));
  EXPECT_TRUE(CryptDestroyKey(key.release()));
  EXPECT_TRUE(CryptReleaseContext(provider.release(), 0));
  EXPECT_EQ(GetLastError(), 1234u);
}

TEST(Crypto, HandlesServeSeveralThreadsAtOnce) {
  platform::testing::TempMachineRoot root;
  const Bytes plain = Pattern(256);
  const Bytes digest = DigestOf(CALG_SHA1, BytesOf("t"));
  const Bytes expected = Rc4(std::span(digest).first(16), plain);
  std::vector<int> good(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        HCRYPTPROV provider = 0;
        HCRYPTHASH hash = 0;
        HCRYPTKEY key = 0;
        Bytes data = plain;
        DWORD length = static_cast<DWORD>(data.size());
        bool ok = CryptAcquireContextW(&provider, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
                  CryptCreateHash(provider, CALG_SHA1, 0, 0, &hash) &&
                  CryptHashData(hash, reinterpret_cast<const BYTE*>("t"), 1, 0) &&
                  CryptDeriveKey(provider, CALG_RC4, hash, 0x00800000, &key) &&
                  CryptEncrypt(key, 0, TRUE, 0, data.data(), &length, length) && CryptDestroyKey(key) &&
                  CryptDestroyHash(hash) && CryptReleaseContext(provider, 0);
        if (ok && data == expected) ++good[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(good, std::vector<int>(4, 50));
}

// The layer loads the legacy provider into a context of its own: the
// process-wide default context still has no RC4 afterwards. libcrypto is
// reached through the symbols libplatform.so brought into the process.
TEST(Crypto, DefaultLibraryContextGetsNoRc4) {
  platform::testing::TempMachineRoot root;
  auto fetch = reinterpret_cast<decltype(&EVP_CIPHER_fetch)>(dlsym(RTLD_DEFAULT, "EVP_CIPHER_fetch"));
  auto free_cipher = reinterpret_cast<decltype(&EVP_CIPHER_free)>(dlsym(RTLD_DEFAULT, "EVP_CIPHER_free"));
  ASSERT_NE(fetch, nullptr);
  ASSERT_NE(free_cipher, nullptr);
  auto default_has_rc4 = [&] {
    EVP_CIPHER* cipher = fetch(nullptr, "RC4", nullptr);
    free_cipher(cipher);
    return cipher != nullptr;
  };
  if (default_has_rc4()) GTEST_SKIP() << "this machine's OpenSSL configuration loads the legacy provider itself";

  Provider provider = AcquireVerify(nullptr);
  Key key = DeriveFrom(provider, CALG_MD5, BytesOf("key"), 0);
  EXPECT_EQ(EncryptCopy(key, Pattern(8)).size(), 8u);
  EXPECT_EQ(Rc4(Bytes{1, 2, 3}, Pattern(8)).size(), 8u);
  EXPECT_FALSE(default_has_rc4());
}

// ---- Key containers ----

// Opens (flags without CRYPT_NEWKEYSET) or creates a container; the last error
// on failure, ERROR_SUCCESS on success.
DWORD AcquireContainer(LPCWSTR name, LPCWSTR provider_name, DWORD flags) {
  Provider provider;
  if (CryptAcquireContextW(provider.out(), name, provider_name, PROV_RSA_FULL, flags)) return ERROR_SUCCESS;
  return GetLastError();
}

TEST(CryptoContainer, NamedContainerOpensOnlyOnceCreated) {
  platform::testing::TempMachineRoot root;
  struct Case {
    LPCWSTR container;
    LPCWSTR same_but_case;
    LPCWSTR provider;
    DWORD store;
  };
  constexpr Case kCases[] = {
      {u"Account Base", u"ACCOUNT base", nullptr, 0},
      {u"Account Enhanced", u"account ENHANCED", MS_ENHANCED_PROV_W, 0},
      {u"Machine Base", u"MACHINE base", MS_DEF_PROV_W, CRYPT_MACHINE_KEYSET},
      {u"Machine Enhanced", u"machine enhanced", MS_ENHANCED_PROV_W, CRYPT_MACHINE_KEYSET},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.container));
    const std::u16string longer = std::u16string(c.container) + u" 2";
    EXPECT_EQ(AcquireContainer(c.container, c.provider, c.store), NTE_BAD_KEYSET);
    EXPECT_EQ(AcquireContainer(c.container, c.provider, c.store | CRYPT_NEWKEYSET), ERROR_SUCCESS);
    EXPECT_EQ(AcquireContainer(c.container, c.provider, c.store | CRYPT_NEWKEYSET), NTE_EXISTS);
    EXPECT_EQ(AcquireContainer(c.container, c.provider, c.store), ERROR_SUCCESS);
    EXPECT_EQ(AcquireContainer(c.same_but_case, c.provider, c.store), ERROR_SUCCESS);  // A-Z case ignored
    EXPECT_EQ(AcquireContainer(c.same_but_case, c.provider, c.store | CRYPT_NEWKEYSET), NTE_EXISTS);
    EXPECT_EQ(AcquireContainer(longer.c_str(), c.provider, c.store), NTE_BAD_KEYSET);
    // A container belongs to the store, not to one provider of the type.
    LPCWSTR other_provider = c.provider == MS_ENHANCED_PROV_W ? MS_DEF_PROV_W : MS_ENHANCED_PROV_W;
    EXPECT_EQ(AcquireContainer(c.container, other_provider, c.store), ERROR_SUCCESS);
  }
}

TEST(CryptoContainer, MachineAndAccountStoresAreApart) {
  platform::testing::TempMachineRoot root;
  ASSERT_EQ(AcquireContainer(u"only machine", nullptr, CRYPT_MACHINE_KEYSET | CRYPT_NEWKEYSET), ERROR_SUCCESS);
  EXPECT_EQ(AcquireContainer(u"only machine", nullptr, 0), NTE_BAD_KEYSET);
  ASSERT_EQ(AcquireContainer(u"only account", nullptr, CRYPT_NEWKEYSET), ERROR_SUCCESS);
  EXPECT_EQ(AcquireContainer(u"only account", nullptr, CRYPT_MACHINE_KEYSET), NTE_BAD_KEYSET);
}

TEST(CryptoContainer, DefaultContainerIsNamedForTheCallingAccount) {
  platform::testing::TempMachineRoot root;
  const std::u16string user = CurrentAccountName();
  EXPECT_EQ(AcquireContainer(nullptr, MS_ENHANCED_PROV_W, 0), NTE_BAD_KEYSET);
  ASSERT_EQ(AcquireContainer(nullptr, MS_ENHANCED_PROV_W, CRYPT_NEWKEYSET), ERROR_SUCCESS);
  EXPECT_EQ(AcquireContainer(u"", MS_ENHANCED_PROV_W, 0), ERROR_SUCCESS);
  EXPECT_EQ(AcquireContainer(user.c_str(), MS_ENHANCED_PROV_W, CRYPT_NEWKEYSET), NTE_EXISTS);

  // The system account has a store and a default container of its own.
  SetLocalSystemAccount(true);
  EXPECT_EQ(AcquireContainer(nullptr, MS_ENHANCED_PROV_W, 0), NTE_BAD_KEYSET);
  EXPECT_EQ(AcquireContainer(user.c_str(), MS_ENHANCED_PROV_W, 0), NTE_BAD_KEYSET);
  EXPECT_EQ(AcquireContainer(nullptr, MS_ENHANCED_PROV_W, CRYPT_NEWKEYSET), ERROR_SUCCESS);
  EXPECT_EQ(AcquireContainer(u"SYSTEM", MS_ENHANCED_PROV_W, 0), ERROR_SUCCESS);
  SetLocalSystemAccount(false);
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(CryptoContainer, RecordsArePrivateFilesOfTheMachineRoot) {
  std::filesystem::path first_root;
  {
    platform::testing::TempMachineRoot root;
    ::umask(0022);
    ASSERT_EQ(AcquireContainer(u"box", nullptr, CRYPT_NEWKEYSET), ERROR_SUCCESS);
    ASSERT_EQ(AcquireContainer(u"box", nullptr, CRYPT_MACHINE_KEYSET | CRYPT_NEWKEYSET), ERROR_SUCCESS);
    const std::filesystem::path crypto = root.path() / "crypto";
    const std::filesystem::path account = crypto / "users" / ToPath(CurrentUserHiveName());
    for (const auto& folder : {crypto, crypto / "machine", crypto / "users", account}) {
      SCOPED_TRACE(folder.string());
      EXPECT_EQ(ModeOf(folder), 0700u);
    }
    for (const auto& folder : {crypto / "machine", account}) {
      std::vector<std::filesystem::path> records;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) records.push_back(entry.path());
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(ModeOf(records[0]), 0600u);
      EXPECT_EQ(records[0].filename().string().size(), 40u);  // SHA-1 in hex
    }
  }
  // Another machine root is another machine: the container is not there.
  platform::testing::TempMachineRoot other;
  EXPECT_EQ(AcquireContainer(u"box", nullptr, 0), NTE_BAD_KEYSET);
}

TEST(CryptoContainer, PlantedLinkInPlaceOfTheStoreIsRefused) {
  platform::testing::TempMachineRoot root;
  const std::filesystem::path elsewhere = root.path() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, root.path() / "crypto");
  EXPECT_EQ(AcquireContainer(u"box", nullptr, CRYPT_NEWKEYSET), ERROR_ACCESS_DENIED);
  EXPECT_EQ(AcquireContainer(u"box", nullptr, 0), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST(CryptoContainer, VerifyContextTouchesNoStorage) {
  platform::testing::TempMachineRoot root;
  EXPECT_EQ(AcquireContainer(nullptr, nullptr, CRYPT_MACHINE_KEYSET | CRYPT_VERIFYCONTEXT), ERROR_SUCCESS);
  EXPECT_EQ(AcquireContainer(nullptr, MS_ENHANCED_PROV_W, CRYPT_VERIFYCONTEXT), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(root.path() / "crypto"));
}

TEST(CryptoContainer, OneOfSeveralProcessesCreatingAContainerWins) {
  platform::testing::TempMachineRoot root;
  constexpr int kChildren = 6;
  std::vector<pid_t> children;
  for (int i = 0; i < kChildren; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      DWORD error = AcquireContainer(u"contested", nullptr, CRYPT_NEWKEYSET);
      ::_exit(error == ERROR_SUCCESS ? 0 : error == NTE_EXISTS ? 1 : 2);
    }
    children.push_back(pid);
  }
  int created = 0;
  int refused = 0;
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    created += WEXITSTATUS(status) == 0;
    refused += WEXITSTATUS(status) == 1;
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(refused, kChildren - 1);
  EXPECT_EQ(AcquireContainer(u"contested", nullptr, 0), ERROR_SUCCESS);
}

// ---- The real openssl program as the peer ----

// Runs `openssl` with `args`; its exit status, or nullopt when it cannot be started.
std::optional<int> RunOpenssl(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"openssl"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "openssl", nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// OpenSSL 3's enc with RC4 from its legacy provider; -K takes the whole
// 16-byte key (a shorter one would be zero-padded, so only 16-byte keys are
// compared this way).
std::optional<int> OpensslRc4(bool decrypt, std::span<const std::uint8_t> key, const std::filesystem::path& in,
                              const std::filesystem::path& out) {
  std::vector<std::string> args = {"enc", decrypt ? "-d" : "-e", "-rc4", "-K", ToHex(key), "-nosalt",
                                   "-provider", "legacy", "-provider", "default",
                                   "-in", in.string(), "-out", out.string()};
  return RunOpenssl(args);
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The system's two uses, call for call, with the RC4 key openssl is given:
//   the RC4 helper       default provider, machine verify-only context, MD5 of
//                        the key text, exportable key of the default length:
//                        key = MD5[0..5) ++ 11 zero bytes
//   the settings file    enhanced provider, default container (created when
//                        missing), SHA-1 of the pass phrase, 128 bits, no salt:
//                        key = SHA1[0..16)
struct SystemUse {
  const char* name;
  LPCWSTR provider;
  bool default_container;
  ALG_ID algid;
  DWORD derive_flags;
};
constexpr SystemUse kSystemUses[] = {
    {"RC4 helper", nullptr, false, CALG_MD5, CRYPT_EXPORTABLE},
    {"settings file", MS_ENHANCED_PROV_W, true, CALG_SHA1, 0x00800000u},
};

Provider AcquireAsTheSystemDoes(const SystemUse& use) {
  Provider provider;
  if (!use.default_container) {
    if (!CryptAcquireContextW(provider.out(), nullptr, use.provider, PROV_RSA_FULL,
                              CRYPT_MACHINE_KEYSET | CRYPT_VERIFYCONTEXT)) {
      EXPECT_TRUE(CryptAcquireContextW(provider.out(), nullptr, use.provider, PROV_RSA_FULL, CRYPT_NEWKEYSET));
    }
  } else if (!CryptAcquireContextW(provider.out(), nullptr, use.provider, PROV_RSA_FULL, 0)) {
    EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET);
    EXPECT_TRUE(CryptAcquireContextW(provider.out(), nullptr, use.provider, PROV_RSA_FULL, CRYPT_NEWKEYSET));
  }
  return provider;
}

Bytes OpensslKeyFor(const SystemUse& use, const Bytes& secret) {
  Bytes key = DigestOf(use.algid, secret);
  if (use.algid == CALG_MD5) std::fill(key.begin() + 5, key.end(), 0);
  key.resize(16);
  return key;
}

TEST(CryptoPeer, OpensslDecryptsWhatTheSystemsCallsEncryptAndTheReverse) {
  platform::testing::TempMachineRoot root;
  const Bytes secret = BytesOf("Norvane key text");
  const Bytes plain = Pattern(5000);
  const std::filesystem::path plain_file = root.path() / "plain.bin";
  const std::filesystem::path cipher_file = root.path() / "cipher.bin";
  const std::filesystem::path result_file = root.path() / "result.bin";
  for (const SystemUse& use : kSystemUses) {
    SCOPED_TRACE(use.name);
    Provider provider = AcquireAsTheSystemDoes(use);
    Key key = DeriveFrom(provider, use.algid, secret, use.derive_flags);
    const Bytes openssl_key = OpensslKeyFor(use, secret);

    // Ours encrypts, openssl decrypts.
    WriteFile(cipher_file, EncryptCopy(key, plain));
    std::optional<int> status = OpensslRc4(true, openssl_key, cipher_file, result_file);
    if (!status) GTEST_SKIP() << "the openssl program is not installed";
    ASSERT_EQ(*status, 0);
    EXPECT_EQ(ReadFile(result_file), plain);

    // Openssl encrypts, ours decrypts.
    WriteFile(plain_file, plain);
    ASSERT_EQ(OpensslRc4(false, openssl_key, plain_file, cipher_file), 0);
    Bytes cipher = ReadFile(cipher_file);
    EXPECT_NE(cipher, plain);
    EXPECT_EQ(DecryptCopy(key, cipher), plain);
  }
}

// The RC4 helper's stream is independently RC4: openssl agrees with
// platform::Rc4 for a 16-byte key.
TEST(CryptoPeer, OpensslAgreesWithTheRc4Helper) {
  platform::testing::TempMachineRoot root;
  const Bytes key = FromHex("00112233445566778899aabbccddeeff");
  const Bytes plain = Pattern(777);
  const std::filesystem::path plain_file = root.path() / "plain.bin";
  const std::filesystem::path cipher_file = root.path() / "cipher.bin";
  WriteFile(plain_file, plain);
  std::optional<int> status = OpensslRc4(false, key, plain_file, cipher_file);
  if (!status) GTEST_SKIP() << "the openssl program is not installed";
  ASSERT_EQ(*status, 0);
  EXPECT_EQ(ReadFile(cipher_file), Rc4(key, plain));
}

}  // namespace
}  // namespace platform
