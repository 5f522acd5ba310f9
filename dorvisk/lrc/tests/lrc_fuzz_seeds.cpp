// Writes the seed files of the loader's fuzz target into the folder given:
// good files of every shape the layout allows, built by the tests' builder.
#include <cstdio>
#include <filesystem>

#include "lrc_file_builder.h"
#include "platform/user/display_fonts.h"

namespace {

using lrc_test::FileSpec;
using lrc_test::RecordSpec;

// Covers the formatter's paths: a kind-5 text cut at its TAB, and a text with its own "&". It also
// has six padding bytes behind a key, and "bAnana", where the marker goes to the upper-case "A"
// and not to the lower-case "a"s.
FileSpec Decorations() {
  FileSpec file;
  file.sections.push_back(lrc_test::StringTable({
      {.id = 1, .text = u"File", .flags = 0x01, .key = u'f'},
      {.id = 2, .text = u"Open\tCtrl+O", .flags = 0x05, .key = u'o', .kind = 5},
      {.id = 3, .text = u"Save", .flags = 0x11, .key = u'S'},
      {.id = 4, .text = u"A&bout", .flags = 0x01, .key = u'b'},
      {.id = 5, .text = u"Name", .flags = 0x0F, .key = u'q', .extra_padding = 6},
      {.id = 9, .text = u"bAnana", .flags = 0x01, .key = u'a'},
  }));
  return file;
}

// Version bytes all 255 give the longest version text. The Russian table sits between two other
// sections and carries three bytes of header padding.
FileSpec CyrillicBehindTwoSections() {
  FileSpec file;
  file.version = {255, 255, 255, 255};
  file.sections.push_back(lrc_test::OtherSection(8, 5));
  lrc_test::SectionSpec table = lrc_test::StringTable({{.id = 3, .text = u"Файл", .flags = 0x01, .key = u'ф'}},
                                                      RUSSIAN_CHARSET);
  table.header_padding = 3;
  file.sections.push_back(table);
  file.sections.push_back(lrc_test::OtherSection(2, 1));
  return file;
}

}  // namespace

// Exits with 2 unless exactly one folder is given; header_only.lrc is a bare 152-byte header with
// no sections.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lrc_fuzz_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  lrc_test::WriteLrcFile(folder / "good.lrc", lrc_test::BuildLrc(lrc_test::GoodFile()));
  lrc_test::WriteLrcFile(folder / "header_only.lrc", lrc_test::BuildLrc(FileSpec{}));
  lrc_test::WriteLrcFile(folder / "decorations.lrc", lrc_test::BuildLrc(Decorations()));
  lrc_test::WriteLrcFile(folder / "cyrillic.lrc", lrc_test::BuildLrc(CyrillicBehindTwoSections()));
  return 0;
}
