#include "classlib/archive.h"

#include <cstdint>
#include <vector>

#include "platform/base/code_page.h"

IMPLEMENT_DYNAMIC(CArchiveException, CException)

void AfxThrowArchiveException(int cause, LPCWSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}

namespace {

constexpr BYTE kByteEscape = 0xFF;
constexpr WORD kUnicodeTag = 0xFFFE;
constexpr WORD kWordEscape = 0xFFFF;

template <typename T>
void PutLittleEndian(BYTE* out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<BYTE>(static_cast<std::uint64_t>(value) >> (8 * i));
}

template <typename T>
T GetLittleEndian(const BYTE* in) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return static_cast<T>(value);
}

}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int /*nBufSize*/, void* /*lpBuf*/) : m_pFile(pFile), m_nMode(nMode & 1) {
  if (pFile == nullptr) AfxThrowInvalidArgException();
}

void CArchive::CheckMode(UINT wanted) const {
  if (m_pFile == nullptr) AfxThrowArchiveException(CArchiveException::genericException);
  if (m_nMode != wanted)
    AfxThrowArchiveException(wanted == load ? CArchiveException::writeOnly : CArchiveException::readOnly);
}

ULONGLONG CArchive::BytesLeft() const {
  const ULONGLONG length = m_pFile->GetLength();
  const ULONGLONG position = m_pFile->GetPosition();
  return position < length ? length - position : 0;
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  CheckMode(store);
  if (nMax) m_pFile->Write(lpBuf, nMax);
}

void CArchive::ReadExactly(void* lpBuf, UINT nMax) {
  CheckMode(load);
  if (nMax == 0) return;
  if (BytesLeft() < nMax || m_pFile->Read(lpBuf, nMax) != nMax) {
    AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath().GetString());
  }
}

CArchive& CArchive::operator<<(int value) {
  BYTE bytes[4];
  PutLittleEndian<std::uint32_t>(bytes, static_cast<std::uint32_t>(value));
  Write(bytes, sizeof bytes);
  return *this;
}

CArchive& CArchive::operator>>(int& value) {
  BYTE bytes[4];
  ReadExactly(bytes, sizeof bytes);
  value = static_cast<int>(GetLittleEndian<std::uint32_t>(bytes));
  return *this;
}

CArchive& CArchive::operator<<(const CStringW& value) {
  const std::uint32_t length = static_cast<std::uint32_t>(value.GetLength());
  // Tag and length: at most FF FE FF, FF FF FF, and four bytes.
  BYTE head[10];
  std::size_t used = 0;
  head[used++] = kByteEscape;
  PutLittleEndian<WORD>(head + used, kUnicodeTag);
  used += 2;
  if (length < kByteEscape) {
    head[used++] = static_cast<BYTE>(length);
  } else {
    head[used++] = kByteEscape;
    if (length < kUnicodeTag) {
      PutLittleEndian<WORD>(head + used, static_cast<WORD>(length));
      used += 2;
    } else {
      PutLittleEndian<WORD>(head + used, kWordEscape);
      PutLittleEndian<std::uint32_t>(head + used + 2, length);
      used += 6;
    }
  }
  Write(head, static_cast<UINT>(used));
  std::vector<BYTE> characters(std::size_t{length} * 2);
  for (std::uint32_t i = 0; i < length; ++i) PutLittleEndian<WORD>(characters.data() + 2 * i, value.GetString()[i]);
  Write(characters.data(), static_cast<UINT>(characters.size()));
  return *this;
}

CArchive& CArchive::operator>>(CStringW& value) {
  // The length as MFC reads it: escapes lead to wider counts, and the tag
  // FF FE says the characters are wide and the count follows once more.
  bool wide = false;
  std::uint64_t length = 0;
  for (;;) {
    BYTE small = 0;
    ReadExactly(&small, 1);
    if (small < kByteEscape) {
      length = small;
      break;
    }
    BYTE word_bytes[2];
    ReadExactly(word_bytes, 2);
    const WORD word = GetLittleEndian<WORD>(word_bytes);
    if (word == kUnicodeTag) {
      if (wide) AfxThrowArchiveException(CArchiveException::genericException);
      wide = true;
      continue;
    }
    if (word < kUnicodeTag) {
      length = word;
      break;
    }
    BYTE dword_bytes[4];
    ReadExactly(dword_bytes, 4);
    length = GetLittleEndian<std::uint32_t>(dword_bytes);
    break;
  }
  const std::uint64_t bytes = wide ? length * 2 : length;
  if (bytes > BytesLeft()) AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath().GetString());
  std::vector<BYTE> data(static_cast<std::size_t>(bytes));
  ReadExactly(data.data(), static_cast<UINT>(bytes));
  if (wide) {
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = GetLittleEndian<WORD>(data.data() + 2 * i);
    value = CStringW(text.data(), static_cast<int>(text.size()));
    return *this;
  }
  if (bytes == 0) {
    value.Empty();
    return *this;
  }
  const int chars =
      MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCCH>(data.data()), static_cast<int>(bytes), nullptr, 0);
  if (chars <= 0) AfxThrowArchiveException(CArchiveException::genericException);
  std::u16string text(static_cast<std::size_t>(chars), u'\0');
  MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCCH>(data.data()), static_cast<int>(bytes), text.data(), chars);
  value = CStringW(text.data(), chars);
  return *this;
}
