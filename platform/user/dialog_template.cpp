// Reading dialog templates (DLGTEMPLATEEX and DLGTEMPLATE) through a
// bounded reader.
#include "platform/user/dialog_template.h"

#include <array>

#include "platform/base/record.h"
#include "platform/user/control_styles.h"
#include "resource_layouts.h"

namespace platform::user {
namespace {

constexpr std::array<std::u16string_view, 6> kOrdinalClasses{u"Button",  u"Edit",      u"Static",
                                                             u"ListBox", u"ScrollBar", u"ComboBox"};
constexpr WORD kFirstOrdinalClass = 0x0080;

// A template stays well inside this; anything larger is damage.
constexpr std::size_t kLongestText = 4096;

bool ReadText(ByteReader& reader, std::u16string& text) {
  text.clear();
  for (;;) {
    WORD unit = reader.U16();
    if (!reader.ok() || text.size() > kLongestText) return false;
    if (unit == 0) return true;
    text.push_back(static_cast<char16_t>(unit));
  }
}

// sz_Or_Ord: 0 (none), 0xFFFF and a number, or a text.
bool ReadTextOrOrdinal(ByteReader& reader, TextOrOrdinal& value) {
  value = TextOrOrdinal{};
  std::size_t start = reader.offset();
  WORD first = reader.U16();
  if (!reader.ok()) return false;
  if (first == 0) return true;
  if (first == 0xFFFF) {
    value.ordinal = reader.U16();
    return reader.ok();
  }
  reader.Seek(start);
  return ReadText(reader, value.text);
}

bool AlignReader(ByteReader& reader) { return reader.Seek(internal::AlignTo4(reader.offset())); }

bool ReadItem(ByteReader& reader, bool extended, DialogItemTemplate& item) {
  if (!AlignReader(reader)) return false;
  if (extended) {
    item.help_id = reader.U32();
    item.ex_style = reader.U32();
    item.style = reader.U32();
  } else {
    item.style = reader.U32();
    item.ex_style = reader.U32();
  }
  item.x = reader.I16();
  item.y = reader.I16();
  item.cx = reader.I16();
  item.cy = reader.I16();
  item.id = extended ? reader.U32() : reader.U16();
  TextOrOrdinal window_class;
  if (!reader.ok() || !ReadTextOrOrdinal(reader, window_class) || !ReadTextOrOrdinal(reader, item.text)) return false;
  if (window_class.ordinal) {
    auto name = ClassNameOfOrdinal(window_class.ordinal);
    if (!name) return false;
    item.class_name = *name;
  } else {
    item.class_name = window_class.text;
  }
  WORD extra = reader.U16();
  auto data = reader.Span(extra);
  if (!reader.ok()) return false;
  item.creation_data.assign(data.begin(), data.end());
  return true;
}

}  // namespace

std::optional<std::u16string_view> ClassNameOfOrdinal(WORD ordinal) {
  if (ordinal < kFirstOrdinalClass || ordinal >= kFirstOrdinalClass + kOrdinalClasses.size()) return std::nullopt;
  return kOrdinalClasses[ordinal - kFirstOrdinalClass];
}

std::optional<DialogTemplate> ReadDialogTemplate(std::span<const BYTE> bytes) {
  ByteReader reader(bytes);
  DialogTemplate dialog;
  WORD version = reader.U16();
  WORD signature = reader.U16();
  if (!reader.ok()) return std::nullopt;
  dialog.extended = signature == internal::kDialogExSignature;
  WORD items = 0;
  if (dialog.extended) {
    if (version != internal::kDialogExVersion) return std::nullopt;
    dialog.help_id = reader.U32();
    dialog.ex_style = reader.U32();
    dialog.style = reader.U32();
  } else {
    reader.Seek(0);
    dialog.style = reader.U32();
    dialog.ex_style = reader.U32();
  }
  items = reader.U16();
  dialog.x = reader.I16();
  dialog.y = reader.I16();
  dialog.cx = reader.I16();
  dialog.cy = reader.I16();
  if (!reader.ok() || !ReadTextOrOrdinal(reader, dialog.menu) || !ReadTextOrOrdinal(reader, dialog.window_class) ||
      !ReadText(reader, dialog.title)) {
    return std::nullopt;
  }
  if (dialog.style & DS_SETFONT) {
    dialog.has_font = true;
    dialog.point_size = reader.U16();
    if (dialog.extended) {
      dialog.weight = reader.U16();
      dialog.italic = reader.U8();
      dialog.charset = reader.U8();
    }
    if (!reader.ok() || !ReadText(reader, dialog.typeface)) return std::nullopt;
  }
  dialog.items.resize(items);
  for (DialogItemTemplate& item : dialog.items) {
    if (!ReadItem(reader, dialog.extended, item)) return std::nullopt;
  }
  return dialog;
}

}  // namespace platform::user
