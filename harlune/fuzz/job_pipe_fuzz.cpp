// libFuzzer target: the job pipe's message reader over any bytes a program
// on the other end could write. The input's first byte chooses the message
// the job waits for (bit 0: the job-type dialog's choice, else the send
// dialog's fax parameters); the rest is what arrives, read through a file
// of those bytes, which gives the reader's reads the same bytes a pipe
// would (the reader frames by lines and lengths, never by reads). A block
// or choice is handed on only when taken, and then as the format allows.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fax_block_check.h"
#include "job_pipe_server.h"
#include "platform/base/unicode.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"

namespace {

std::filesystem::path g_message;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "job-pipe-fuzz-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) std::abort();
  ::setenv("NORVANE_ROOT", folder.c_str(), 1);
  g_message = std::filesystem::path(folder) / "message.bin";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  {
    std::ofstream out(g_message, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    if (!out) std::abort();
  }
  const std::u16string path = platform::FromPath(g_message);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::abort();
  if (data[0] & 1) {
    harlune::JobTypeChoice choice{-1, -1};
    if (harlune::ReadJobTypeMessage(file, choice) == harlune::JobPipeRead::kTaken) {
      if (choice.job_type < 0 || choice.job_type > 3 || choice.submit_doc_list < 0 || choice.submit_doc_list > 1) {
        std::abort();
      }
    } else if (choice.job_type != -1 || choice.submit_doc_list != -1) {
      std::abort();
    }
  } else {
    std::vector<BYTE> block;
    if (harlune::ReadFaxBlockMessage(file, block) == harlune::JobPipeRead::kTaken) {
      if (block.empty() || block.size() > harlune::kMaxFaxBlockBytes || block.size() > size) std::abort();
      if (!harlune::IsAcceptableFaxBlock(block)) std::abort();
    }
  }
  CloseHandle(file);
  return 0;
}
