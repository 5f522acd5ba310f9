// LoadStringW: a string of a module's string table.
#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/record.h"
#include "platform/user/resource.h"
#include "resource_layouts.h"
#include "resource_registry.h"

using namespace platform::user::internal;

namespace {

// The string's units inside its block, or nullopt when the block does not
// hold it (an empty slot, or a block too short for what it says).
std::optional<std::span<const WCHAR>> StringInBlock(const platform::user::ResourceEntry& block, UINT id) {
  platform::ByteReader reader(block.data, block.size);
  const UINT slot = id % kStringsPerBlock;
  for (UINT index = 0;; ++index) {
    WORD count = reader.U16();
    if (!reader.ok()) return std::nullopt;
    if (index == slot) {
      auto units = reader.Span(std::size_t{count} * sizeof(WCHAR));
      if (!reader.ok() || count == 0) return std::nullopt;
      return std::span<const WCHAR>(reinterpret_cast<const WCHAR*>(units.data()), count);
    }
    if (!reader.Skip(std::size_t{count} * sizeof(WCHAR))) return std::nullopt;
  }
}

}  // namespace

extern "C" int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cchBufferMax > 0) lpBuffer[0] = 0;
  auto found = FindModuleResource(hInstance, MAKEINTRESOURCEW(StringBlockOf(uID)), MAKEINTRESOURCEW(kRtString));
  std::optional<std::span<const WCHAR>> text;
  if (found.entry) text = StringInBlock(*found.entry, uID);
  if (!text) {
    SetLastError(found.entry ? ERROR_RESOURCE_NAME_NOT_FOUND : found.error);
    return 0;
  }
  if (cchBufferMax == 0) {
    // The read-only form: a pointer to the units in the resource itself.
    *reinterpret_cast<LPCWSTR*>(lpBuffer) = text->data();
    return static_cast<int>(text->size());
  }
  if (cchBufferMax < 0) return 0;
  std::size_t count = std::min<std::size_t>(text->size(), static_cast<std::size_t>(cchBufferMax) - 1);
  std::copy_n(text->begin(), count, lpBuffer);
  lpBuffer[count] = 0;
  return static_cast<int>(count);
}
