// Fuzzes the XML reader with whatever a device might answer: the bytes are
// parsed into a document, and a tree that parses is searched and written
// back, so the searches and the writer see every shape the reader accepts.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "codec_binding.h"
#include "platform/base/unicode.h"
#include "qel_cmd.h"

namespace {

const char* const kTags[] = {"RESPONSE", "RESULT", "COUNT", "ADDRESS", "ID", "NAME", "USER", "COVERPAGE", nullptr};

trennic::CodecLibrary g_codec;
std::filesystem::path g_machine_root;

void RemoveMachineRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(g_machine_root, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A machine root of the fuzzer's own (code page 932), gone when it ends.
  std::string root = (std::filesystem::temp_directory_path() / "trennic-fuzz-XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) ::abort();
  g_machine_root = root;
  ::setenv("NORVANE_ROOT", root.c_str(), 1);
  ::atexit(RemoveMachineRoot);
  if (!trennic::LoadCodecLibrary(platform::FromPath(FUZZ_CODEC_FOLDER), g_codec)) ::abort();
  trennic::UseCodec(&g_codec.entry);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  CQelCmd* document = CQelCmd::Create(kTags);
  if (document == nullptr) return 0;
  if (document->ParseBuffer(data, static_cast<DWORD>(size))) {
    for (CXmlNode* node = document->FindFirst(-1); node != nullptr; node = document->FindNext(-1)) {
    }
    if (document->BuildXmlBody()) {
      BYTE piece[257];
      DWORD count = 0;
      while (document->ReadBody(piece, sizeof(piece), count) && count > 0) {
      }
    }
  }
  delete document;
  return 0;
}
