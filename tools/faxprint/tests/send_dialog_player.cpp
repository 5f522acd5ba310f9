// Plays the send-dialog program's side of the job pipe, byte for byte as the
// program writes it, for whole jobs through faxprint. It stands in for the
// program in the driver folder behind a script that names its part:
//
//   send_dialog_player ROLE ARGV_FILE [the program's own arguments...]
//
// It first writes the arguments it was given (NUL-separated) to ARGV_FILE,
// then, by ROLE:
//   send    the chosen destinations: "Ok\r\n", the block's byte count and
//           "\r\n", then the fax parameter block in writes of at most 4096
//           bytes, as the Send button does;
//   cancel  "Cancel", as the Cancel button does;
//   silent  nothing: the program ends as if it had been closed at once.
// After send and cancel the main frame's close writes "Cancel" once more,
// when the job pipe can still be opened within its 1000 ms.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "brimlet/fax_block.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/named_pipe.h"

namespace {

constexpr char16_t kLocalJobPipe[] = u"\\\\.\\pipe\\norvanesvc";
constexpr DWORD kPipeWaitMs = 1000;
constexpr std::size_t kWritePiece = 4096;

// What the user chose in the dialog.
constexpr char16_t kFaxNumber[] = u"0312345678";
constexpr char16_t kFaxName[] = u"Tanaka";
constexpr char16_t kMailTo[] = u"alice@example.com";
constexpr char16_t kSubject[] = u"Quarterly report";
constexpr char16_t kBody[] = u"Please find the figures attached.";

struct Options {
  std::u16string server;
  unsigned pipe_name_local_id = 0;
};

// "/srv=" and "/cpl=" of the send-dialog command line.
Options ReadOptions(const std::vector<std::string>& args) {
  Options options;
  for (const std::string& arg : args) {
    if (arg.starts_with("/srv=")) options.server = platform::Utf8ToUtf16(arg.substr(5));
    if (arg.starts_with("/cpl=")) options.pipe_name_local_id = static_cast<unsigned>(std::stoul("0" + arg.substr(5)));
  }
  return options;
}

// The job pipe's name: on the print server that /srv= names when it begins
// with two backslashes and /cpl= is 0, else on this machine.
std::u16string JobPipeName(const Options& options) {
  if (options.server.starts_with(u"\\\\") && options.pipe_name_local_id == 0) {
    return options.server + std::u16string(kLocalJobPipe).substr(3);
  }
  return kLocalJobPipe;
}

// The program's open of the job pipe: one wait of 1000 ms, then the open.
HANDLE OpenJobPipe(const std::u16string& name) {
  if (!WaitNamedPipeW(name.c_str(), kPipeWaitMs)) return INVALID_HANDLE_VALUE;
  return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// The user takes a moment before pressing a button: the spooler side
// serves the job pipe only once it has heard "RUN OK".
HANDLE OpenJobPipeWhenServed(const std::u16string& name) {
  for (int attempt = 0; attempt < 3000; ++attempt) {
    HANDLE pipe = OpenJobPipe(name);
    if (pipe != INVALID_HANDLE_VALUE) return pipe;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return INVALID_HANDLE_VALUE;
}

bool Write(HANDLE pipe, std::string_view bytes) {
  DWORD written = 0;
  return WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

// The Send button's two passes over the same calls: the first counts, the
// second fills the buffer made in between.
DWORD BuildBlock(FaxPool* pool) {
  // Report "Off" (1), TIFF-S (1), no cover page (id -1).
  DWORD total = SetPjlCmdFAX(pool, 1, 1, FALSE, -1, kSubject, kBody);
  __TAG_ADDRESSTABLE fax{};
  std::u16string_view(u"********").copy(fax.ID, 8);
  std::u16string_view(kFaxNumber).copy(fax.Address, 40);
  std::u16string_view(kFaxName).copy(fax.Name, 30);
  __TAG_ADDRESSTABLE to{};
  std::u16string_view(u"********").copy(to.ID, 8);
  std::u16string_view(kMailTo).copy(to.Address, 50);
  LONG index = 0;
  total += SetPjlCmdFAXParam(pool, FAXPARAM_FAX, &fax, 1, &index, FAXPARAM_FIRST_CALL | FAXPARAM_LAST_CALL, FALSE);
  index = 0;
  total += SetPjlCmdFAXParam(pool, FAXPARAM_TO, &to, 1, &index, FAXPARAM_FIRST_CALL | FAXPARAM_LAST_CALL, FALSE);
  return total;
}

bool Send(HANDLE pipe) {
  FaxPool pool{};
  CreatePjlCmdFAXBuffer(&pool, BuildBlock(&pool));
  const DWORD size = BuildBlock(&pool);
  bool sent = Write(pipe, "Ok\r\n") && Write(pipe, std::to_string(size) + "\r\n");
  for (DWORD at = 0; sent && at < size;) {
    const DWORD piece = std::min<DWORD>(static_cast<DWORD>(kWritePiece), size - at);
    sent = Write(pipe, std::string_view(reinterpret_cast<const char*>(pool.lpData) + at, piece));
    at += piece;
  }
  FreePjlCmdFAXBuffer(&pool);
  return sent;
}

void WriteArgs(const std::filesystem::path& file, const std::vector<std::string>& args) {
  const std::filesystem::path part = file.string() + ".tmp";
  {
    std::ofstream out(part, std::ios::binary);
    for (const std::string& arg : args) out << arg << '\0';
  }
  std::filesystem::rename(part, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: send_dialog_player send|cancel|silent ARGV_FILE [ARG...]\n");
    return 2;
  }
  const std::string role = argv[1];
  const std::vector<std::string> args(argv + 3, argv + argc);
  WriteArgs(argv[2], args);
  if (role == "silent") return 0;
  const std::u16string name = JobPipeName(ReadOptions(args));
  HANDLE pipe = OpenJobPipeWhenServed(name);
  if (pipe == INVALID_HANDLE_VALUE) return 1;
  const bool written = role == "send" ? Send(pipe) : Write(pipe, "Cancel");
  CloseHandle(pipe);
  // The main frame's close.
  HANDLE again = OpenJobPipe(name);
  if (again != INVALID_HANDLE_VALUE) {
    Write(again, "Cancel");
    CloseHandle(again);
  }
  return written ? 0 : 1;
}
