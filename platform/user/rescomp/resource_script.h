// A module's resources as its resource text states them (README.md), and the
// compiled resources made of them.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/types.h"

namespace rescomp {

// A fault in a resource text, with where it is.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A resource's name: a number, or a text (number 0).
struct Name {
  WORD id = 0;
  std::u16string text;
  bool operator==(const Name&) const = default;
};

struct StringResource {
  UINT id = 0;
  std::u16string text;
};

struct ControlItem {
  DWORD id = 0;
  std::u16string class_name;  // when class_ordinal is 0
  WORD class_ordinal = 0;
  std::u16string text;  // when text_ordinal is 0
  WORD text_ordinal = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
};

struct DialogResource {
  Name name;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  std::u16string caption;
  bool has_font = false;
  WORD point_size = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::u16string face;
  std::u16string window_class;
  std::optional<Name> menu;
  std::vector<ControlItem> controls;
};

struct ImageResource {
  Name name;
  std::filesystem::path file;
  std::string where;  // "file:line", for faults in the image
};

struct VersionTable {
  std::u16string key;  // language and code page, "041104B0"
  std::vector<std::pair<std::u16string, std::u16string>> values;
};

struct VersionResource {
  DWORD file_ms = 0, file_ls = 0;
  std::optional<std::pair<DWORD, DWORD>> product;
  DWORD flags_mask = 0x3F;
  DWORD flags = 0;
  DWORD os = 0x00040004;  // VOS_NT_WINDOWS32
  DWORD type = 0;
  DWORD subtype = 0;
  std::vector<VersionTable> tables;
  std::vector<std::pair<WORD, WORD>> translations;
};

struct ResourceScript {
  std::vector<StringResource> strings;
  std::vector<DialogResource> dialogs;
  std::vector<ImageResource> bitmaps;
  std::vector<ImageResource> icons;
  std::optional<VersionResource> version;
  std::vector<std::filesystem::path> inputs;  // every file read, for the build's dependencies
};

// One resource in its Windows byte layout.
struct CompiledResource {
  WORD type = 0;
  Name name;
  std::vector<BYTE> bytes;
};

}  // namespace rescomp
