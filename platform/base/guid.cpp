// GUIDs: CoCreateGuid from getrandom, and the registry text form both ways.
#include "platform/base/guid.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// The text form as a pattern: each 'X' is one hex digit, every other
// character stands for itself. Writing and reading both walk it, so the two
// directions cannot disagree on where a digit or a dash goes.
constexpr std::u16string_view kPattern = u"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
static_assert(kPattern.size() + 1 == kGuidStringSize);

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// The 16 bytes in the order the text shows them: Data1, Data2 and Data3 most
// significant byte first, then Data4 as it is.
using DisplayBytes = std::array<BYTE, 16>;

DisplayBytes ToDisplayBytes(const GUID& guid) {
  DisplayBytes bytes{};
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(guid.Data1 >> (24 - 8 * i));
  bytes[4] = static_cast<BYTE>(guid.Data2 >> 8);
  bytes[5] = static_cast<BYTE>(guid.Data2);
  bytes[6] = static_cast<BYTE>(guid.Data3 >> 8);
  bytes[7] = static_cast<BYTE>(guid.Data3);
  std::memcpy(&bytes[8], guid.Data4, sizeof(guid.Data4));
  return bytes;
}

GUID FromDisplayBytes(const DisplayBytes& bytes) {
  GUID guid{};
  for (int i = 0; i < 4; ++i) guid.Data1 = (guid.Data1 << 8) | bytes[i];
  guid.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
  guid.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
  std::memcpy(guid.Data4, &bytes[8], sizeof(guid.Data4));
  return guid;
}

// The value of one hex digit of either case, or -1.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Reads the text form; false at the first character that does not fit the
// pattern. A terminator never fits one, so the walk stops on it and no
// character after it is read.
bool ParseGuidText(LPCOLESTR text, GUID& out) {
  DisplayBytes bytes{};
  std::size_t digit = 0;  // hex digits read so far; two make a byte
  for (std::size_t i = 0; i < kPattern.size(); ++i) {
    const char16_t c = text[i];
    if (kPattern[i] != u'X') {
      if (c != kPattern[i]) return false;
      continue;
    }
    const int value = HexValue(c);
    if (value < 0) return false;
    bytes[digit / 2] = static_cast<BYTE>((bytes[digit / 2] << 4) | value);
    ++digit;
  }
  if (text[kPattern.size()] != 0) return false;
  out = FromDisplayBytes(bytes);
  return true;
}

// Fills `buffer` from the kernel's random source, which getrandom never lets
// return data before it is seeded. False when it fails for good.
bool FillRandom(void* buffer, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t filled = 0;
  while (filled < size) {
    ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" {

HRESULT WINAPI CoCreateGuid(GUID* pguid) {
  if (!pguid) return E_INVALIDARG;
  GUID guid{};
  if (!FillRandom(&guid, sizeof(guid))) return E_FAIL;
  // RFC 4122: version 4 (random) in the top nibble of Data3, variant 10xx in
  // the top bits of Data4[0].
  guid.Data3 = static_cast<WORD>((guid.Data3 & 0x0FFF) | 0x4000);
  guid.Data4[0] = static_cast<BYTE>((guid.Data4[0] & 0x3F) | 0x80);
  *pguid = guid;
  return S_OK;
}

int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  if (!lpsz || cchMax < kGuidStringSize) return 0;
  const DisplayBytes bytes = ToDisplayBytes(rguid);
  std::size_t digit = 0;
  for (std::size_t i = 0; i < kPattern.size(); ++i) {
    if (kPattern[i] != u'X') {
      lpsz[i] = kPattern[i];
      continue;
    }
    const BYTE byte = bytes[digit / 2];
    lpsz[i] = kHexDigits[(digit % 2 == 0) ? (byte >> 4) : (byte & 0x0F)];
    ++digit;
  }
  lpsz[kPattern.size()] = 0;
  return kGuidStringSize;
}

HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (!pclsid) return E_INVALIDARG;
  *pclsid = GUID{};
  if (!lpsz) return S_OK;
  GUID parsed{};
  if (!ParseGuidText(lpsz, parsed)) return CO_E_CLASSSTRING;
  *pclsid = parsed;
  return S_OK;
}

}  // extern "C"
