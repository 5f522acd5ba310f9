#include "platform/base/path.h"

namespace platform {
namespace {

bool IsSeparator(char16_t c, PathKind kind) { return c == u'/' || (kind == PathKind::kData && c == u'\\'); }

std::size_t LastSeparator(std::u16string_view path, PathKind kind) {
  return kind == PathKind::kData ? path.find_last_of(u"/\\") : path.rfind(u'/');
}

// Where the extension of the file name starts (its last '.'), or npos.
std::size_t ExtensionStart(std::u16string_view path, PathKind kind) {
  std::size_t dot = path.rfind(u'.');
  std::size_t sep = LastSeparator(path, kind);
  if (dot == std::u16string_view::npos) return dot;
  if (sep != std::u16string_view::npos && dot < sep) return std::u16string_view::npos;
  return dot;
}

}  // namespace

PathSplit SplitPath(std::u16string_view path, PathKind kind) {
  std::size_t sep = LastSeparator(path, kind);
  if (sep == std::u16string_view::npos) return {{}, path};
  // A folder that is only the root keeps its separator, so it still names the root.
  std::u16string_view folder = sep == 0 ? path.substr(0, 1) : path.substr(0, sep);
  return {folder, path.substr(sep + 1)};
}

std::u16string AppendPath(std::u16string_view folder, std::u16string_view name, PathKind kind) {
  if (folder.empty()) return std::u16string(name);
  char16_t separator = u'/';
  if (kind == PathKind::kData) {
    std::size_t last = folder.find_last_of(u"/\\");
    separator = last == std::u16string_view::npos ? u'\\' : folder[last];
  }
  while (!folder.empty() && IsSeparator(folder.back(), kind)) folder.remove_suffix(1);
  while (!name.empty() && IsSeparator(name.front(), kind)) name.remove_prefix(1);
  std::u16string joined;
  joined.reserve(folder.size() + 1 + name.size());
  joined.append(folder);
  joined.push_back(separator);
  joined.append(name);
  return joined;
}

std::u16string_view StripExtension(std::u16string_view path, PathKind kind) {
  std::size_t dot = ExtensionStart(path, kind);
  return dot == std::u16string_view::npos ? path : path.substr(0, dot);
}

std::u16string_view FileNameWithoutExtension(std::u16string_view path, PathKind kind) {
  return StripExtension(SplitPath(path, kind).file_name, kind);
}

}  // namespace platform
