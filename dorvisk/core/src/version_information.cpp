/*
 * Reads a file's version resource into an owned byte block and answers queries against it. The
 * first translation pair picks the language and code page used to build string lookup paths.
 * Dotted version text is reduced to a major/minor word. GetStringValue gives null until Read has
 * succeeded.
 */
#include "dorvisk/version_information.h"

#include <string>
#include <string_view>

#include "platform/base/format.h"
#include "platform/user/version.h"

CVersionInformation::~CVersionInformation() {
  m_block.clear();
  m_wLanguage = 0;
  m_wCodePage = 0;
}

BOOL CVersionInformation::Read(LPCWSTR file_name) {
  // Cleared first, so a failed read leaves no block from an earlier file behind.
  m_block.clear();
  m_wLanguage = m_wCodePage = 0;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(file_name, &handle);
  if (size == 0) return FALSE;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(file_name, handle, size, block.data())) return FALSE;
  m_block = std::move(block);
  void* value = nullptr;
  UINT length = 0;
  // The first pair is two little-endian words, language then code page. Without a pair, both stay
  // 0 and the read still succeeds.
  if (VerQueryValueW(m_block.data(), u"\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
    const auto* pair = static_cast<const BYTE*>(value);
    m_wLanguage = static_cast<WORD>(pair[0] | (pair[1] << 8));
    m_wCodePage = static_cast<WORD>(pair[2] | (pair[3] << 8));
  }
  return TRUE;
}

LPCWSTR CVersionInformation::GetStringValue(LPCWSTR key) const {
  if (m_block.empty() || key == nullptr) return nullptr;
  // For example, language 0x0409, code page 0x04B0 and the key FileVersion give
  // \StringFileInfo\040904B0\FileVersion.
  const std::u16string path =
      platform::FormatWide(u"\\StringFileInfo\\%04X%04X\\", static_cast<int>(m_wLanguage),
                           static_cast<int>(m_wCodePage)) +
      std::u16string(key);
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(m_block.data(), path.c_str(), &value, &length) || length == 0) return nullptr;
  // Points into m_block, so it is valid only until the next Read or the object's end.
  return static_cast<LPCWSTR>(value);
}

WORD CVersionInformation::GetMajorMinor() const {
  const LPCWSTR text = GetFileVersionText();
  return text ? MajorMinorOfVersionText(text) : 0;
}

WORD MajorMinorOfVersionText(LPCWSTR version) {
  if (version == nullptr) return 0;
  std::u16string_view text(version);
  if (text.size() > 63) text = text.substr(0, 63);
  // The numbers between the dots, read in base 16 as far as they are hex
  // digits; only the first two count.
  unsigned parts[2] = {0, 0};
  std::size_t part = 0;
  unsigned value = 0;
  // Worked examples: "1.2b x" gives parts 0x01 and 0x2B, because the space stops the second
  // number, so the result is 0x012B. "1.100" gives 0x0100, since only the low 8 bits of each part
  // are kept. "7" gives 0x0700.
  for (std::size_t i = 0; i <= text.size() && part < 2; ++i) {
    if (i == text.size() || text[i] == u'.') {
      parts[part++] = value & 0xFF;
      value = 0;
      continue;
    }
    const char16_t c = text[i];
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    // A number ends at its first character that is no hex digit.
    if (digit < 0) value |= 0x80000000u;
    if (!(value & 0x80000000u)) value = (value * 16 + static_cast<unsigned>(digit)) & 0xFFFFu;
  }
  return static_cast<WORD>((parts[0] << 8) | parts[1]);
}
