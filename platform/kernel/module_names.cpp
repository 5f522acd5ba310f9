#include "module_names.h"

#include <string>

#include "module_image.h"
#include "platform/base/unicode.h"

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

// The Windows libraries whose calls the system makes and the layer exports:
// each of these names stands for libplatform.so itself, so GetProcAddress on
// it finds the layer's own function of that name.
struct SystemLibrary {
  std::u16string_view base;
  std::u16string_view extension;
};
constexpr SystemLibrary kSystemLibraries[] = {
    {u"kernel32", u".dll"}, {u"advapi32", u".dll"}, {u"spoolss", u".dll"}, {u"winspool", u".drv"},
    {u"user32", u".dll"},   {u"gdi32", u".dll"},    {u"ole32", u".dll"},   {u"shell32", u".dll"},
    {u"wtsapi32", u".dll"}, {u"userenv", u".dll"},
};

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

bool IsSystemLibraryName(std::u16string_view name) {
  for (const SystemLibrary& library : kSystemLibraries) {
    if (name.size() < library.base.size()) continue;
    if (!EqualsIgnoringAsciiCase(name.substr(0, library.base.size()), library.base)) continue;
    std::u16string_view rest = name.substr(library.base.size());
    if (rest.empty() || EqualsIgnoringAsciiCase(rest, library.extension)) return true;
  }
  return false;
}

HMODULE LayerModule() {
  // Any address inside libplatform.so names its module; this function's own will do.
  return ModuleOfAddress(reinterpret_cast<const void*>(&LayerModule));
}

bool SameModuleFileName(const std::filesystem::path& a, const std::filesystem::path& b) {
  return EqualsIgnoringAsciiCase(FromPath(a.filename()), FromPath(b.filename()));
}

}  // namespace platform::internal
