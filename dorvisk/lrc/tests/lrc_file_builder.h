// Builds language-file images from records, for the tests and the fuzz
// target's seeds. Every size, count and mask is computed from what is given,
// unless a test writes a value of its own in its place to damage the file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lrc/lrc_reader.h"

namespace lrc_test {

struct RecordSpec {
  DWORD id = 0;
  std::u16string text = {};
  BYTE flags = 0;
  char16_t key = 0;
  WORD kind = 0;
  // Damage: the text written without its NUL; bytes of extra data behind
  // the key; sizes written in place of the true ones.
  bool terminated = true;
  WORD extra_padding = 0;
  std::optional<WORD> extra_size = std::nullopt;
  std::optional<WORD> text_size = std::nullopt;
};

struct SectionSpec {
  DWORD type = kLrcStringSection;
  // The string table's fields and records.
  DWORD char_set = 0;
  DWORD format = kLrcStringFormat;
  std::vector<RecordSpec> records = {};
  std::optional<DWORD> record_count = std::nullopt;
  // The data of a section of another type.
  std::vector<BYTE> data = {};
  // Bytes of the section header beyond its fields; bytes appended to the
  // data (counted in the data size); sizes written in place of the true ones.
  DWORD header_padding = 0;
  std::vector<BYTE> data_tail = {};
  std::optional<DWORD> header_size = std::nullopt;
  std::optional<DWORD> data_size = std::nullopt;
};

struct FileSpec {
  std::array<BYTE, 4> version = {1, 0, 3, 12};
  std::array<char, 4> magic = {'K', 'V', 'L', 'X'};
  std::vector<SectionSpec> sections = {};
  // Bytes behind the sections, counted in the body size.
  std::vector<BYTE> body_tail = {};
  std::optional<DWORD> header_size = std::nullopt;
  std::optional<DWORD> body_size = std::nullopt;
  std::optional<DWORD> mask = std::nullopt;
};

std::vector<BYTE> BuildLrc(const FileSpec& file);
// The true sizes of what `file` and `section` hold.
DWORD BodySizeOf(const FileSpec& file);
DWORD DataSizeOf(const SectionSpec& section);

// A string table in `char_set` holding `records`.
SectionSpec StringTable(std::vector<RecordSpec> records, DWORD char_set = 0);
// A section of another type, with `data_size` bytes of data.
SectionSpec OtherSection(DWORD type, std::size_t data_size = 8);

// A good file: a section of type 4, then a Western string table of three
// records with unsorted ids (20, 10, 30).
FileSpec GoodFile();

void WriteLrcFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes);

}  // namespace lrc_test
