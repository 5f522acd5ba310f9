// libFuzzer target: one sheet's page record (the 702-byte prefix of
// PageInfo, PageHeader and BMP header, then the rows) as the page-image
// library takes it: every length, size and setting the record gives is
// checked before it is used, so any bytes end as a page in the stream or a
// refusal, never a read or write outside the record. The inputs are the
// sheets of one long job, as a renderer hands them over (the job's 100 MiB
// buffer is made once); each starts with InitializeImage, which drops a
// page left open and goes on with the job.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "brimlet/brimlet.h"

namespace {

std::size_t g_streamed = 0;

void Discard(HANDLE, LPVOID, DWORD size) { g_streamed += size; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The library's temporary files and settings: a machine root of the
  // fuzzer's own.
  std::string root = (std::filesystem::temp_directory_path() / "page-record-fuzz-XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) std::abort();
  ::setenv("NORVANE_ROOT", root.c_str(), 1);
  if (!InitializeImage(u"fuzz", Discard, nullptr)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The library may not rely on more bytes than it was given.
  std::vector<BYTE> record(data, data + size);
  if (!InitializeImage(u"fuzz", Discard, nullptr)) std::abort();
  (void)XChgImage(record.empty() ? nullptr : record.data(), static_cast<DWORD>(record.size()));
  return 0;
}
