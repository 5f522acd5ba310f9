// libFuzzer target: the print journal's reader over any records. The input
// is a journal's records without their CRCs (u16 type, u16 reserved, u32
// length, the payload; a length past the input is cut to it); the harness
// writes the journal header and each record with the CRC it needs, so that
// every mutation gets past the checksum into the field checks, the decoding
// of the payloads (compressed rows included) and the grammar.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gdi_journal_file.h"
#include "platform/base/unicode.h"

namespace {

using platform::gdi::internal::Crc32;

std::filesystem::path g_journal;

void PutLe(std::vector<BYTE>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

std::uint32_t GetLe(const std::uint8_t* at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint32_t{at[i]} << (8 * i);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "journal-fuzz-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) std::abort();
  g_journal = std::filesystem::path(folder) / "job.nvjl";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<BYTE> journal = {'N', 'V', 'J', 'L'};
  PutLe(journal, 1, 2);  // version
  PutLe(journal, 0, 2);  // flags
  std::size_t at = 0;
  while (size - at >= 8) {
    const std::size_t record_start = journal.size();
    const std::uint32_t length =
        static_cast<std::uint32_t>(std::min<std::size_t>(GetLe(data + at + 4, 4), size - at - 8));
    journal.insert(journal.end(), data + at, data + at + 4);  // type, reserved
    PutLe(journal, length, 4);
    journal.insert(journal.end(), data + at + 8, data + at + 8 + length);
    PutLe(journal, Crc32(std::span<const BYTE>(journal.data() + record_start, journal.size() - record_start)), 4);
    at += 8 + length;
  }
  {
    std::ofstream out(g_journal, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(journal.data()), static_cast<std::streamsize>(journal.size()));
    if (!out) std::abort();
  }
  std::size_t records = 0;
  (void)platform::gdi::internal::ReadJournal(platform::FromPath(g_journal), [&](platform::gdi::internal::JournalRecord&) {
    ++records;
    return TRUE;
  });
  if (records > size) std::abort();
  return 0;
}
