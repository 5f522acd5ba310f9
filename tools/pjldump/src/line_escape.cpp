// EscapeLineText: a line's bytes made printable, one output line per line.
//
// The escaping can be read back without doubt: a backslash is always doubled,
// so "\x1B" in the output is the byte 0x1B and "\\x1B" four text characters.
// Well-formed UTF-8 stays readable (document names are often not ASCII); C1
// controls, which are well-formed but move a terminal, are escaped like C0.
#include <string>
#include <string_view>

#include "pjldump/pjl_parser.h"
#include "platform/base/unicode.h"

namespace pjldump {
namespace {

struct NamedEscape {
  char byte;
  std::string_view text;
};
constexpr NamedEscape kNamedEscapes[] = {
    {'\\', "\\\\"},
    {'\t', "\\t"},
    {'\r', "\\r"},
    {'\n', "\\n"},
};

// Length of the UTF-8 sequence a lead byte announces; 1 for anything else.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

void AppendHexEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0x0F]);
}

}  // namespace

std::string EscapeLineText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      const NamedEscape* named = nullptr;
      for (const auto& entry : kNamedEscapes) {
        if (entry.byte == bytes[i]) named = &entry;
      }
      if (named) {
        out += named->text;
      } else if (byte < 0x20 || byte == 0x7F) {
        AppendHexEscape(out, byte);
      } else {
        out.push_back(bytes[i]);
      }
      ++i;
      continue;
    }
    // A multi-byte character is kept when the platform's strict decoder takes
    // it whole and it is not a C1 control (U+0080..U+009F).
    const std::string_view sequence = bytes.substr(i, SequenceLength(byte));
    const auto decoded = sequence.size() > 1 ? platform::Utf8ToUtf16Strict(sequence) : std::nullopt;
    if (decoded && !decoded->empty() && !((*decoded)[0] >= 0x80 && (*decoded)[0] <= 0x9F)) {
      out += sequence;
      i += sequence.size();
    } else {
      AppendHexEscape(out, byte);
      ++i;
    }
  }
  return out;
}

}  // namespace pjldump
