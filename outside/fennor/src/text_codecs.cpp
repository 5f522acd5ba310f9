// The byte-to-byte text codecs: XML entities, HTML form encoding, Base64.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base64.h"
#include "entry_points.h"
#include "export_boundary.h"

namespace fennor {
namespace {

struct Entity {
  char character;
  std::string_view name;  // between '&' and ';'
};
constexpr std::array<Entity, 5> kEntities = {{
    {'&', "amp"},
    {'<', "lt"},
    {'>', "gt"},
    {'"', "quot"},
    {'\'', "apos"},
}};

void AppendUtf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code_point >> 6));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code_point >> 12));
    out.push_back(static_cast<char>(0x80 | (code_point >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code_point >> 18));
    out.push_back(static_cast<char>(0x80 | (code_point >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// The code point of a character reference body ("#65", "#x41"): only a
// Unicode scalar value other than NUL, which XML does not allow either.
std::optional<std::uint32_t> CharacterReference(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  int base = 10;
  std::size_t at = 1;
  if (body[1] == 'x' || body[1] == 'X') {
    base = 16;
    at = 2;
  }
  if (at == body.size()) return std::nullopt;
  std::uint32_t value = 0;
  for (; at < body.size(); ++at) {
    const int digit = DigitValue(body[at], base);
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    if (value > 0x10FFFF) return std::nullopt;
  }
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

// The longest entity or reference body worth looking for: "#x10FFFF" with room
// for leading zeros.
constexpr std::size_t kLongestBody = 16;

std::string XmlDecode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t at = 0; at < in.size(); ++at) {
    if (in[at] == '&') {
      const std::size_t end = in.find(';', at + 1);
      if (end != std::string_view::npos && end - at - 1 <= kLongestBody) {
        const std::string_view body = in.substr(at + 1, end - at - 1);
        bool decoded = false;
        for (const Entity& entity : kEntities) {
          if (body == entity.name) {
            out.push_back(entity.character);
            decoded = true;
            break;
          }
        }
        if (!decoded) {
          if (auto code_point = CharacterReference(body)) {
            AppendUtf8(out, *code_point);
            decoded = true;
          }
        }
        if (decoded) {
          at = end;
          continue;
        }
      }
    }
    // Anything that is not a known entity or a valid reference stands as written.
    out.push_back(in[at]);
  }
  return out;
}

std::string XmlEncode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char c : in) {
    bool escaped = false;
    for (const Entity& entity : kEntities) {
      if (c == entity.character) {
        out.push_back('&');
        out.append(entity.name);
        out.push_back(';');
        escaped = true;
        break;
      }
    }
    if (!escaped) out.push_back(c);
  }
  return out;
}

bool KeptInForm(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

std::string UrlEncode(std::string_view in) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(in.size());
  for (char c : in) {
    const auto byte = static_cast<unsigned char>(c);
    if (KeptInForm(byte)) {
      out.push_back(c);
    } else if (byte == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

// One byte codec as an entry point.
template <typename Codec>
int RunTextCodec(const char* in, int in_length, char** out, int* out_length, Codec codec) noexcept {
  return RunCodec(out, out_length, [&](std::string& result) {
    const auto input = InputView(in, in_length);
    if (!input) return FENNOR_ERROR;
    result = codec(*input);
    return FENNOR_SUCCESS;
  });
}

}  // namespace
}  // namespace fennor

extern "C" int QelXMLDecode(const char* in, int in_length, char** out, int* out_length) {
  return fennor::RunTextCodec(in, in_length, out, out_length, fennor::XmlDecode);
}

extern "C" int QelXMLEncode(const char* in, int in_length, char** out, int* out_length) {
  return fennor::RunTextCodec(in, in_length, out, out_length, fennor::XmlEncode);
}

extern "C" int QelURLEncode(const char* in, int in_length, char** out, int* out_length) {
  return fennor::RunTextCodec(in, in_length, out, out_length, fennor::UrlEncode);
}

extern "C" int QelBase64Encode(const char* in, int in_length, char** out, int* out_length) {
  return fennor::RunTextCodec(in, in_length, out, out_length, fennor::Base64Encode);
}
