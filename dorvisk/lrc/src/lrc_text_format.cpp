// The decoration of a text: its access key marked or added as a suffix, then
// the space, "..." and ":" its flags ask for.
//
//   text (up to NUL, or for kind 5 up to its first TAB)   rest (kind 5: TAB...)
//   |  copied, "&" before the first key character    |(&K)| |...|:|  copied  |
//
// The decorations add at most 9 characters ("(&K)", " ", "...", ":"; a mark
// inside the text takes the place of the suffix), so text size plus 18 bytes
// always holds the result and its NUL.
#include <span>

#include "lrc/lrc_reader.h"
#include "lrc_text_format.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/base/wide_string.h"

namespace lrc_internal {
namespace {

inline constexpr std::size_t kDecorationBytes = 18;

// Appends to a fixed block and never past its last character, which stays the NUL.
class TextOut {
 public:
  explicit TextOut(std::span<WCHAR> block) : block_(block) {}
  void Put(WCHAR c) {
    if (used_ + 1 < block_.size()) block_[used_++] = c;
  }
  void Put(std::u16string_view text) {
    for (WCHAR c : text) Put(c);
  }

 private:
  std::span<WCHAR> block_;
  std::size_t used_ = 0;
};

WCHAR UpperOf(WCHAR c) { return static_cast<WCHAR>(platform::ToUpperCase(c)); }
WCHAR LowerOf(WCHAR c) { return static_cast<WCHAR>(platform::ToLowerCase(c)); }

}  // namespace

WCHAR* FormatRecord(const Record& record) {
  const std::size_t bytes = std::size_t{record.text_size} + kDecorationBytes;
  auto* block = static_cast<WCHAR*>(LocalAlloc(LPTR, bytes));
  if (block == nullptr) {
    SetLastError(ERROR_OUTOFMEMORY);
    return nullptr;
  }

  // 1. The key, in both cases unless it only ever goes into the suffix.
  WCHAR upper = 0;
  WCHAR lower = 0;
  bool mark = false;
  if ((record.flags & kLrcHasAccessKey) != 0 && record.key != 0) {
    upper = UpperOf(record.key);
    if ((record.flags & kLrcKeyAsSuffix) == 0) {
      lower = LowerOf(record.key);
      mark = true;
    }
  }
  std::size_t stop = record.length;
  if (record.kind == kLrcKindTabbed) {
    for (std::size_t i = 0; i < record.length; ++i) {
      if (record.At(i) == u'\t') {
        stop = i;
        break;
      }
    }
  }

  // 2. A text with its own "&" gets no other marker; an upper-case
  // occurrence of the key is preferred to a lower-case one.
  for (std::size_t i = 0; i < stop; ++i) {
    const WCHAR c = record.At(i);
    if (c == u'&') {
      upper = lower = 0;
      mark = false;
    } else if (c == upper) {
      lower = 0;
    }
  }

  // 3. The text before the stop point, the marker before the first key character.
  TextOut out(std::span<WCHAR>(block, bytes / sizeof(WCHAR)));
  for (std::size_t i = 0; i < stop; ++i) {
    const WCHAR c = record.At(i);
    if (mark && (c == upper || c == lower)) {
      out.Put(u'&');
      upper = lower = 0;
      mark = false;
    }
    out.Put(c);
  }
  // 4. A key not marked inside the text goes behind it.
  if (upper != 0) {
    out.Put(u"(&");
    out.Put(upper);
    out.Put(u')');
  }
  // 5. The decorations, in this order.
  if ((record.flags & kLrcAppendSpace) != 0) out.Put(u' ');
  if ((record.flags & kLrcAppendEllipsis) != 0) out.Put(u"...");
  if ((record.flags & kLrcAppendColon) != 0) out.Put(u':');
  // 6. The rest unchanged; the block is zero-filled, so the NUL is there.
  for (std::size_t i = stop; i < record.length; ++i) out.Put(record.At(i));
  return block;
}

}  // namespace lrc_internal

WCHAR* FormatLrcText(const BYTE* record) {
  const lrc_internal::Bytes bytes = lrc_internal::RecordBytes(record);
  const auto read = lrc_internal::ReadRecord(bytes, 0, nullptr);
  if (!read) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return lrc_internal::FormatRecord(*read);
}
