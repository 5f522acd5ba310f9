// Dialog templates: the bytes of an RT_DIALOG resource read into a record.
//
// Both layouts Windows knows are read: DLGTEMPLATEEX (signature 0xFFFF,
// version 1; what the resource compiler writes) and the older DLGTEMPLATE.
// Positions and sizes are dialog units. Every length, count and text is
// checked against the bytes given before it is used.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace platform::user {

// A name that is a text or a number (0xFFFF followed by the number).
struct TextOrOrdinal {
  std::u16string text;
  WORD ordinal = 0;  // non-zero: the name is this number, text is empty
};

struct DialogItemTemplate {
  DWORD help_id = 0;
  DWORD ex_style = 0;
  DWORD style = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;  // DLGTEMPLATE items have a 16-bit id, extended to 32 bits
  // The class by name: the ordinals 0x80 to 0x85 are read as "Button",
  // "Edit", "Static", "ListBox", "ScrollBar" and "ComboBox".
  std::u16string class_name;
  TextOrOrdinal text;  // an ordinal text names a resource (an icon of a static)
  std::vector<BYTE> creation_data;
};

struct DialogTemplate {
  bool extended = false;
  DWORD help_id = 0;
  DWORD ex_style = 0;
  DWORD style = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  TextOrOrdinal menu;
  TextOrOrdinal window_class;
  std::u16string title;
  // Present with DS_SETFONT: point size, weight, italic, character set, face.
  bool has_font = false;
  WORD point_size = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::u16string typeface;
  std::vector<DialogItemTemplate> items;
};

// The class names of the ordinals 0x80 to 0x85, or nullopt for another number.
std::optional<std::u16string_view> ClassNameOfOrdinal(WORD ordinal);

// Reads a template; nullopt when the bytes are no well-formed template (too
// short for what they declare, an unterminated text, an unknown version).
std::optional<DialogTemplate> ReadDialogTemplate(std::span<const BYTE> bytes);

}  // namespace platform::user
