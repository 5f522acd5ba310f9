// Writing resources in Windows' byte layouts.
#include "resource_writer.h"

#include <algorithm>
#include <map>

#include "image_files.h"
#include "platform/base/record.h"
#include "platform/user/version.h"
#include "resource_layouts.h"

namespace rescomp {
namespace {

using platform::ByteWriter;
namespace layout = platform::user::internal;

void WriteText(ByteWriter& out, std::u16string_view text) {
  for (char16_t unit : text) out.U16(unit);
  out.U16(0);
}

void PadTo4(ByteWriter& out) { out.Zeros(layout::AlignTo4(out.size()) - out.size()); }

// RT_STRING: sixteen counted strings a block.
void WriteStrings(const ResourceScript& script, std::vector<CompiledResource>& out) {
  std::map<WORD, std::vector<const StringResource*>> blocks;
  for (const StringResource& string : script.strings) blocks[layout::StringBlockOf(string.id)].push_back(&string);
  for (const auto& [block, strings] : blocks) {
    ByteWriter bytes;
    for (UINT slot = 0; slot < layout::kStringsPerBlock; ++slot) {
      auto found = std::find_if(strings.begin(), strings.end(),
                                [slot](const StringResource* s) { return s->id % layout::kStringsPerBlock == slot; });
      std::u16string_view text = found == strings.end() ? std::u16string_view{} : std::u16string_view((*found)->text);
      bytes.U16(static_cast<WORD>(text.size()));
      for (char16_t unit : text) bytes.U16(unit);
    }
    out.push_back(CompiledResource{layout::kRtString, Name{block, {}}, bytes.Take()});
  }
}

// sz_Or_Ord: none (0), 0xFFFF and a number, or a text.
void WriteTextOrOrdinal(ByteWriter& out, WORD ordinal, std::u16string_view text) {
  if (ordinal) {
    out.U16(0xFFFF);
    out.U16(ordinal);
  } else {
    WriteText(out, text);
  }
}

// RT_DIALOG: DLGTEMPLATEEX.
std::vector<BYTE> DialogTemplate(const DialogResource& dialog) {
  ByteWriter out;
  out.U16(layout::kDialogExVersion);
  out.U16(layout::kDialogExSignature);
  out.U32(0);  // help id
  out.U32(dialog.ex_style);
  out.U32(dialog.style);
  out.U16(static_cast<WORD>(dialog.controls.size()));
  out.I16(dialog.x);
  out.I16(dialog.y);
  out.I16(dialog.cx);
  out.I16(dialog.cy);
  if (dialog.menu) {
    WriteTextOrOrdinal(out, dialog.menu->id, dialog.menu->text);
  } else {
    out.U16(0);
  }
  WriteText(out, dialog.window_class);  // an empty one is a single 0: none
  WriteText(out, dialog.caption);
  if (dialog.has_font) {
    out.U16(dialog.point_size);
    out.U16(dialog.weight);
    out.U8(dialog.italic);
    out.U8(dialog.charset);
    WriteText(out, dialog.face);
  }
  for (const ControlItem& control : dialog.controls) {
    PadTo4(out);
    out.U32(0);  // help id
    out.U32(control.ex_style);
    out.U32(control.style);
    out.I16(control.x);
    out.I16(control.y);
    out.I16(control.cx);
    out.I16(control.cy);
    out.U32(control.id);
    WriteTextOrOrdinal(out, control.class_ordinal, control.class_name);
    WriteTextOrOrdinal(out, control.text_ordinal, control.text);
    out.U16(0);  // no creation data
  }
  return out.Take();
}

// A VS_VERSIONINFO node: its length covers itself and its children, the
// padding after its last child excluded.
struct VersionNode {
  std::u16string key;
  WORD type = layout::kVersionText;
  std::vector<BYTE> value;
  WORD value_length = 0;  // characters for text, bytes otherwise
  std::vector<VersionNode> children;
};

std::vector<BYTE> WriteNode(const VersionNode& node) {
  ByteWriter out;
  out.U16(0);  // length, set below
  out.U16(node.value_length);
  out.U16(node.type);
  WriteText(out, node.key);
  PadTo4(out);
  out.Bytes(node.value.data(), node.value.size());
  for (const VersionNode& child : node.children) {
    PadTo4(out);
    std::vector<BYTE> bytes = WriteNode(child);
    out.Bytes(bytes.data(), bytes.size());
  }
  std::vector<BYTE> bytes = out.Take();
  WORD length = static_cast<WORD>(bytes.size());
  bytes[0] = static_cast<BYTE>(length & 0xFF);
  bytes[1] = static_cast<BYTE>(length >> 8);
  return bytes;
}

VersionNode TextNode(std::u16string key, std::u16string_view text) {
  VersionNode node{std::move(key), layout::kVersionText, {}, static_cast<WORD>(text.size() + 1), {}};
  for (char16_t unit : text) {
    node.value.push_back(static_cast<BYTE>(unit & 0xFF));
    node.value.push_back(static_cast<BYTE>(unit >> 8));
  }
  node.value.push_back(0);
  node.value.push_back(0);
  return node;
}

std::vector<BYTE> VersionBlock(const VersionResource& version) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  fixed.dwFileVersionMS = version.file_ms;
  fixed.dwFileVersionLS = version.file_ls;
  auto product = version.product.value_or(std::make_pair(version.file_ms, version.file_ls));
  fixed.dwProductVersionMS = product.first;
  fixed.dwProductVersionLS = product.second;
  fixed.dwFileFlagsMask = version.flags_mask;
  fixed.dwFileFlags = version.flags;
  fixed.dwFileOS = version.os;
  fixed.dwFileType = version.type;
  fixed.dwFileSubtype = version.subtype;

  VersionNode root{u"VS_VERSION_INFO", layout::kVersionBinary, {}, sizeof(fixed), {}};
  const BYTE* fixed_bytes = reinterpret_cast<const BYTE*>(&fixed);
  root.value.assign(fixed_bytes, fixed_bytes + sizeof(fixed));
  if (!version.tables.empty()) {
    VersionNode strings{u"StringFileInfo", layout::kVersionText, {}, 0, {}};
    for (const VersionTable& table : version.tables) {
      VersionNode node{table.key, layout::kVersionText, {}, 0, {}};
      for (const auto& [key, value] : table.values) node.children.push_back(TextNode(key, value));
      strings.children.push_back(std::move(node));
    }
    root.children.push_back(std::move(strings));
  }
  if (!version.translations.empty()) {
    VersionNode translation{u"Translation", layout::kVersionBinary, {}, 0, {}};
    for (auto [language, code_page] : version.translations) {
      for (WORD word : {language, code_page}) {
        translation.value.push_back(static_cast<BYTE>(word & 0xFF));
        translation.value.push_back(static_cast<BYTE>(word >> 8));
      }
    }
    translation.value_length = static_cast<WORD>(translation.value.size());
    VersionNode var{u"VarFileInfo", layout::kVersionText, {}, 0, {}};
    var.children.push_back(std::move(translation));
    root.children.push_back(std::move(var));
  }
  return WriteNode(root);
}

}  // namespace

std::vector<CompiledResource> CompileResources(ResourceScript& script) {
  std::vector<CompiledResource> out;
  WriteStrings(script, out);
  for (const DialogResource& dialog : script.dialogs) {
    out.push_back(CompiledResource{layout::kRtDialog, dialog.name, DialogTemplate(dialog)});
  }
  for (const ImageResource& bitmap : script.bitmaps) {
    script.inputs.push_back(std::filesystem::absolute(bitmap.file));
    out.push_back(CompiledResource{layout::kRtBitmap, bitmap.name, ReadBitmapFile(bitmap.file, bitmap.where)});
  }
  // Icon images are numbered across the module, from 1.
  WORD next_image = 1;
  for (const ImageResource& icon : script.icons) {
    script.inputs.push_back(std::filesystem::absolute(icon.file));
    std::vector<IconImage> images = ReadIconFile(icon.file, icon.where);
    ByteWriter directory;
    directory.U16(0);
    directory.U16(1);
    directory.U16(static_cast<WORD>(images.size()));
    for (IconImage& image : images) {
      WORD id = next_image++;
      directory.U8(image.width);
      directory.U8(image.height);
      directory.U8(image.colours);
      directory.U8(0);
      directory.U16(image.planes);
      directory.U16(image.bits);
      directory.U32(static_cast<DWORD>(image.dib.size()));
      directory.U16(id);
      out.push_back(CompiledResource{layout::kRtIcon, Name{id, {}}, std::move(image.dib)});
    }
    out.push_back(CompiledResource{layout::kRtGroupIcon, icon.name, directory.Take()});
  }
  if (script.version) out.push_back(CompiledResource{layout::kRtVersion, Name{1, {}}, VersionBlock(*script.version)});
  return out;
}

}  // namespace rescomp
