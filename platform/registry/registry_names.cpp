#include "registry_names.h"

#include "platform/base/last_error.h"

namespace platform::internal::registry {

Blob EncodeName(std::u16string_view name) {
  Blob bytes;
  bytes.reserve(name.size() * 2);
  for (char16_t c : name) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  return bytes;
}

Blob FoldName(std::u16string_view name) {
  Blob bytes;
  bytes.reserve(name.size() * 2);
  for (char16_t c : name) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    bytes.push_back(static_cast<BYTE>(c >> 8));
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
  }
  return bytes;
}

std::u16string DecodeName(std::span<const BYTE> bytes) {
  std::u16string name;
  name.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    name.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return name;
}

LONG SplitKeyPath(std::u16string_view path, std::vector<std::u16string_view>& components) {
  components.clear();
  if (path.empty()) return ERROR_SUCCESS;
  // Windows NT answers a subkey that starts at the root with a bad path name.
  if (path.front() == u'\\') return ERROR_BAD_PATHNAME;
  if (path.back() == u'\\') path.remove_suffix(1);

  while (true) {
    std::size_t end = path.find(u'\\');
    std::u16string_view name = path.substr(0, end);
    // "a\\\\b" names a key called "" below "a", and no key may have an empty name.
    if (name.empty() || name.size() > kMaxKeyNameChars) return ERROR_INVALID_PARAMETER;
    if (components.size() == kMaxPathDepth) return ERROR_INVALID_PARAMETER;
    components.push_back(name);
    if (end == std::u16string_view::npos) return ERROR_SUCCESS;
    path.remove_prefix(end + 1);
  }
}

}  // namespace platform::internal::registry
