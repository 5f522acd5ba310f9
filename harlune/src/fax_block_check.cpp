#include "fax_block_check.h"

#include <string_view>

namespace harlune {

namespace {

// Length of the UTF-8 sequence at `text[i]`, or 0 when it is not a valid one.
std::size_t Utf8SequenceLength(std::span<const BYTE> text, std::size_t i) {
  const BYTE lead = text[i];
  std::size_t length;
  char32_t cp;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((text[i + k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (text[i + k] & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// True when the bytes from `at` on begin with one of the line starts.
bool BeginsFaxBlockLine(std::span<const BYTE> block, std::size_t at) {
  const std::string_view rest(reinterpret_cast<const char*>(block.data()) + at, block.size() - at);
  for (std::string_view start : kFaxBlockLineStarts) {
    if (rest.starts_with(start)) return true;
  }
  return false;
}

}  // namespace

bool IsAcceptableFaxBlock(std::span<const BYTE> block) {
  if (block.empty()) return false;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < block.size();) {
    if (i == line_start && !BeginsFaxBlockLine(block, i)) return false;
    const BYTE byte = block[i];
    if (byte == '\r') {
      if (i + 1 >= block.size() || block[i + 1] != '\n') return false;
      i += 2;
      line_start = i;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) return false;
    const std::size_t length = Utf8SequenceLength(block, i);
    if (length == 0) return false;
    i += length;
  }
  return line_start == block.size();  // the last line ends with "\r\n"
}

}  // namespace harlune
