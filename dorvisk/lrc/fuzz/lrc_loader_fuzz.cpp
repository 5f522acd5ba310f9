// Fuzzes the language-file loader with whatever a driver folder might hold:
// the bytes are written to a file and loaded, and a file that loads has its
// texts looked up (each decorated) and its version text made, so the lookup
// and the decoration see every shape the checks let through.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "lrc/lrc_reader.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"
#include "platform/user/display_fonts.h"

namespace {

std::filesystem::path g_folder;
std::u16string g_file;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "lrc-fuzz-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) ::abort();
  g_folder = folder;
  g_file = platform::FromPath(g_folder / "Caddow.lrc");
  ::atexit(RemoveFolder);
  // Fonts for Western and Cyrillic texts, the same on every machine and
  // without fontconfig's cost on every input.
  platform::testing::DisplayFontsForTesting fonts;
  fonts.fonts = {{u"Western Sans", {"en", "ru"}}, {u"Symbol Face", {}, true}};
  platform::testing::SetDisplayFontsForTesting(fonts);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  {
    std::ofstream out(platform::ToPath(g_file), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) ::abort();
  }
  LrcReaderState* state = AllocateLrcReaderState();
  if (state == nullptr) ::abort();
  if (CLrcReader::LoadFile(state, g_file.c_str())) {
    // The seeds' ids are small; the fuzzer finds the rest from them.
    for (UINT id = 0; id < 32; ++id) {
      if (id == 16) state->ui_lookup = 1;
      LocalFree(CLrcReader::FindString(state, id));
    }
    LocalFree(CLrcReader::FindString(state, 0xFFFFFFFFu));
    LocalFree(LrcVersionText(state));
  } else if (state->owned_buffer != nullptr || state->string_table != nullptr) {
    ::abort();  // a refused file leaves nothing behind
  }
  ReleaseLrcReader(&state);
  return 0;
}
