// Version information: GetFileVersionInfoSizeW, GetFileVersionInfoW and
// VerQueryValueW.
#include "platform/user/version.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/base/last_error.h"
#include "platform/base/record.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/module.h"
#include "platform/user/window_types.h"
#include "resource_layouts.h"
#include "resource_registry.h"

using namespace platform::user::internal;

namespace {

// The version resource of the loaded module that `file` is, or the error.
struct VersionBlock {
  const platform::user::ResourceEntry* entry = nullptr;
  DWORD error = 0;
};

VersionBlock VersionOfFile(LPCWSTR file) {
  if (!file || !*file) return VersionBlock{nullptr, ERROR_INVALID_PARAMETER};
  std::filesystem::path path = platform::ToPath(file);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return VersionBlock{nullptr, ERROR_FILE_NOT_FOUND};
  for (HMODULE module : ModulesWithResources()) {
    std::u16string name(4096, u'\0');
    DWORD length = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0 || length >= name.size()) continue;
    name.resize(length);
    if (!std::filesystem::equivalent(path, platform::ToPath(name), error)) continue;
    const auto* entry = FirstResourceOfType(module, kRtVersion);
    return entry ? VersionBlock{entry, 0} : VersionBlock{nullptr, ERROR_RESOURCE_TYPE_NOT_FOUND};
  }
  return VersionBlock{nullptr, ERROR_RESOURCE_TYPE_NOT_FOUND};
}

// One node of the block: where its value and its children lie, all offsets
// from the start of the block.
struct Node {
  std::u16string key;
  WORD type = 0;
  std::size_t value_offset = 0;
  std::size_t value_bytes = 0;
  WORD value_length = 0;  // as stored: characters for text, bytes otherwise
  std::size_t children_offset = 0;
  std::size_t end = 0;
};

std::optional<Node> ReadNode(std::span<const BYTE> block, std::size_t offset, std::size_t limit) {
  platform::ByteReader reader(block.first(limit));
  if (!reader.Seek(offset)) return std::nullopt;
  Node node;
  WORD length = reader.U16();
  node.value_length = reader.U16();
  node.type = reader.U16();
  if (!reader.ok() || length < 6 || offset + length > limit) return std::nullopt;
  node.end = offset + length;
  for (;;) {
    WORD unit = reader.U16();
    if (!reader.ok() || reader.offset() > node.end) return std::nullopt;
    if (unit == 0) break;
    node.key.push_back(static_cast<char16_t>(unit));
  }
  node.value_offset = AlignTo4(reader.offset());
  node.value_bytes = node.type == kVersionText ? std::size_t{node.value_length} * 2 : node.value_length;
  if (node.value_offset + node.value_bytes > node.end) {
    if (node.value_bytes != 0) return std::nullopt;
    node.value_offset = node.end;
  }
  node.children_offset = AlignTo4(node.value_offset + node.value_bytes);
  return node;
}

}  // namespace

extern "C" DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  VersionBlock version = VersionOfFile(lptstrFilename);
  if (!version.entry) {
    SetLastError(version.error);
    return 0;
  }
  return version.entry->size;
}

extern "C" BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  if (!lpData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  VersionBlock version = VersionOfFile(lptstrFilename);
  if (!version.entry) {
    SetLastError(version.error);
    return FALSE;
  }
  if (dwLen < version.entry->size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpData, version.entry->data, version.entry->size);
  return TRUE;
}

extern "C" BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
  if (puLen) *puLen = 0;
  if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen) return FALSE;
  // The root's length bounds every read.
  WORD root_length = 0;
  std::memcpy(&root_length, pBlock, sizeof(root_length));
  std::span<const BYTE> block(static_cast<const BYTE*>(pBlock), root_length);
  std::optional<Node> node = ReadNode(block, 0, block.size());
  if (!node) return FALSE;

  std::u16string_view path = platform::WideView(lpSubBlock);
  while (!path.empty()) {
    std::size_t separator = path.find(u'\\');
    std::u16string_view key = path.substr(0, separator);
    path = separator == std::u16string_view::npos ? std::u16string_view{} : path.substr(separator + 1);
    if (key.empty()) continue;
    std::optional<Node> match;
    for (std::size_t offset = node->children_offset; offset < node->end;) {
      std::optional<Node> child = ReadNode(block, offset, node->end);
      if (!child) return FALSE;
      if (platform::EqualsIgnoreCase(child->key, key)) {
        match = child;
        break;
      }
      offset = AlignTo4(child->end);
    }
    if (!match) return FALSE;
    node = match;
  }
  if (node->value_bytes == 0) return FALSE;
  *lplpBuffer = const_cast<BYTE*>(block.data() + node->value_offset);
  *puLen = node->value_length;
  return TRUE;
}
