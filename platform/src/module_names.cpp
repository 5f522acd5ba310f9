#include "module_names.h"

#include <string>

#include "platform/unicode.h"

namespace platform::internal {
namespace {

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// Windows extensions and what stands for them here. "." is a name that ends
// in a dot, which on Windows means "no extension, do not add .dll".
struct ExtensionMapping {
  std::u16string_view windows;
  std::u16string_view here;
};
constexpr ExtensionMapping kExtensions[] = {
    {u".dll", u".so"},
    {u".exe", u""},
    {u".", u""},
};
constexpr std::u16string_view kDefaultExtension = u".so";

}  // namespace

std::optional<ModuleFileName> MapModuleFileName(std::u16string_view name) {
  std::size_t slash = name.rfind(u'/');
  std::size_t file_start = slash == std::u16string_view::npos ? 0 : slash + 1;
  std::u16string_view file = name.substr(file_start);
  if (file.empty()) return std::nullopt;

  std::u16string mapped(name);
  std::size_t dot = file.rfind(u'.');
  if (dot == std::u16string_view::npos) {
    mapped += kDefaultExtension;
  } else {
    std::u16string_view extension = file.substr(dot);
    for (const ExtensionMapping& mapping : kExtensions) {
      if (EqualsIgnoringAsciiCase(extension, mapping.windows)) {
        mapped.replace(file_start + dot, extension.size(), mapping.here);
        break;
      }
    }
  }
  if (mapped.size() == file_start) return std::nullopt;  // "x/.exe" names no file
  return ModuleFileName{ToPath(mapped), slash != std::u16string_view::npos};
}

bool SameModuleFileName(const std::filesystem::path& a, const std::filesystem::path& b) {
  return EqualsIgnoringAsciiCase(FromPath(a.filename()), FromPath(b.filename()));
}

}  // namespace platform::internal
