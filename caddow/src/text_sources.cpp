#include "text_sources.h"

#include <string>

#include "driver_common/driver_config.h"
#include "platform/kernel/module.h"

namespace caddow {
namespace {

LrcReaderState* g_language_file = nullptr;
HMODULE g_resource_library = nullptr;

}  // namespace

void OpenTextSources(HMODULE module) {
  OpenTextSourcesAt(MakeLrcPath(module, u""), driver_common::ModuleDirPath(u"Gorlet.dll"));
}

void OpenTextSourcesAt(std::u16string_view language_file, std::u16string_view resource_library) {
  CloseTextSources();
  if (!language_file.empty()) {
    std::u16string path(language_file);
    g_language_file = AllocateLrcReaderState();
    if (g_language_file != nullptr && !CLrcReader::LoadFile(g_language_file, path.c_str())) {
      ReleaseLrcReader(&g_language_file);
    }
  }
  if (g_language_file == nullptr && !resource_library.empty()) {
    std::u16string path(resource_library);
    g_resource_library = LoadLibraryW(path.c_str());
  }
}

void CloseTextSources() {
  if (g_resource_library != nullptr) {
    FreeLibrary(g_resource_library);
    g_resource_library = nullptr;
  }
  ReleaseLrcReader(&g_language_file);
}

LrcReaderState* LanguageFile() { return g_language_file; }
HMODULE ResourceLibrary() { return g_resource_library; }
bool HasTextSource() { return g_language_file != nullptr || g_resource_library != nullptr; }

}  // namespace caddow
