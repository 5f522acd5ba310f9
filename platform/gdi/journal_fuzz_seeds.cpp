// Writes the journal reader's fuzz seeds into the folder it is given: a
// journal of one page (a document, a page, a bitmap, a run of text, the
// page's end, a reset and the end) recorded by the journal's own writer,
// as the fuzz target takes it: its records without the file header and
// without their CRCs.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "gdi_journal_file.h"
#include "platform/base/unicode.h"

namespace {

using platform::gdi::internal::JournalFileWriter;
using platform::gdi::internal::JournalRecord;
using platform::gdi::internal::RecordType;

bool Record(const std::filesystem::path& journal) {
  auto writer = JournalFileWriter::Create(platform::FromPath(journal));
  if (!writer) return false;
  JournalRecord document;
  document.type = RecordType::kDocument;
  document.document_name = u"Seed page";
  JournalRecord page;
  page.type = RecordType::kPage;
  page.page_size = {1728, 2292};
  platform::gdi::BitmapDraw bitmap;
  bitmap.destination = {100, 200, 132, 216};
  bitmap.source = platform::gdi::Bitmap::Blank(BMF_1BPP, 16, 8, {0x000000, 0xFFFFFF});
  for (std::size_t i = 0; i < bitmap.source.bits.size(); ++i) bitmap.source.bits[i] = static_cast<BYTE>(i * 37);
  JournalRecord text;
  text.type = RecordType::kText;
  text.text.face = u"DejaVu Sans";
  text.text.size_px = 40;
  text.text.origin = {120, 400};
  text.text.text = u"Fax cover";
  JournalRecord end_page;
  end_page.type = RecordType::kEndPage;
  JournalRecord reset;
  reset.type = RecordType::kReset;
  JournalRecord end;
  end.type = RecordType::kEnd;
  return writer->Append(document) && writer->Append(page) && writer->AppendBitmap(bitmap) && writer->Append(text) &&
         writer->Append(end_page) && writer->Append(reset) && writer->Append(end) && writer->Commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const std::filesystem::path journal = folder / "recorded.nvjl";
  if (!Record(journal)) return 1;
  std::ifstream in(journal, std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(journal);
  // Header of 8 bytes; each record: 8 bytes of header, the payload, 4 of CRC.
  std::vector<std::uint8_t> seed;
  for (std::size_t at = 8; at + 8 <= file.size();) {
    const std::size_t length = file[at + 4] | (file[at + 5] << 8) | (file[at + 6] << 16) | (std::size_t{file[at + 7]} << 24);
    if (at + 8 + length + 4 > file.size()) return 1;
    seed.insert(seed.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    at += 8 + length + 4;
  }
  std::ofstream out(folder / "one-page.records", std::ios::binary);
  out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
  return out ? 0 : 1;
}
