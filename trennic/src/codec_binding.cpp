#include "codec_binding.h"

#include <string>

#include "module_log.h"
#include "platform/base/last_error.h"
#include "platform/base/path.h"
#include "platform/kernel/module.h"
#include "source_units.h"

namespace trennic {
namespace {

constexpr char16_t kCodecFileName[] = u"Fennor.dll";
constexpr char kCodecName[] = "Fennor.dll";

template <class Proc>
bool Bind(HMODULE module, const char* name, Proc& proc) {
  proc = reinterpret_cast<Proc>(GetProcAddress(module, name));
  return proc != nullptr;
}

}  // namespace

BOOL LoadCodecLibrary(std::u16string_view module_folder, CodecLibrary& library) {
  library = CodecLibrary{};
  // A folder path is native and wide: the ANSI loader takes only ASCII names.
  HMODULE module = nullptr;
  if (!module_folder.empty()) module = LoadLibraryW(platform::AppendPath(module_folder, kCodecFileName).c_str());
  if (module == nullptr) module = LoadLibraryW(kCodecFileName);
  if (module == nullptr) {
    LogSystemError(GetLastError(), __LINE__, kUnitHttpXml, kCodecName);
    return FALSE;
  }
  CodecEntryPoints& entry = library.entry;
  const char* missing = nullptr;
  if (!Bind(module, kCodecEntryNames[0], entry.xml_decode)) missing = kCodecEntryNames[0];
  else if (!Bind(module, kCodecEntryNames[1], entry.xml_encode)) missing = kCodecEntryNames[1];
  else if (!Bind(module, kCodecEntryNames[2], entry.url_encode)) missing = kCodecEntryNames[2];
  else if (!Bind(module, kCodecEntryNames[3], entry.base64_encode)) missing = kCodecEntryNames[3];
  else if (!Bind(module, kCodecEntryNames[4], entry.encrypt_with_date)) missing = kCodecEntryNames[4];
  else if (!Bind(module, kCodecEntryNames[5], entry.utf8_to_mbcs)) missing = kCodecEntryNames[5];
  else if (!Bind(module, kCodecEntryNames[6], entry.mbcs_to_utf8)) missing = kCodecEntryNames[6];
  else if (!Bind(module, kCodecEntryNames[7], entry.codec_free)) missing = kCodecEntryNames[7];
  if (missing != nullptr) {
    LogSystemError(GetLastError(), __LINE__, kUnitHttpXml, missing);
    FreeLibrary(module);
    library = CodecLibrary{};
    return FALSE;
  }
  library.module = module;
  return TRUE;
}

void FreeCodecLibrary(CodecLibrary& library) {
  if (library.module != nullptr) FreeLibrary(library.module);
  library = CodecLibrary{};
}

}  // namespace trennic
