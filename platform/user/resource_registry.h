// The registered resource tables of the loaded modules, and finding an
// entry in them.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/base/types.h"
#include "platform/user/resource_table.h"

namespace platform::user::internal {

// The entry of a module (NULL: the main program) with that name and type
// (as FindResourceW takes them), or the resource error code.
struct FoundResource {
  const ResourceEntry* entry = nullptr;
  DWORD error = 0;
};
FoundResource FindModuleResource(HMODULE module, LPCWSTR name, LPCWSTR type);

// The first entry of a type that a module has, by number.
const ResourceEntry* FirstResourceOfType(HMODULE module, WORD type);

// Whether a pointer is an entry of a registered table.
bool IsRegisteredEntry(const ResourceEntry* entry);

// The modules that have registered tables, each once.
std::vector<HMODULE> ModulesWithResources();

// Called when a table is taken back (its module unloads), so that caches
// keyed by its entries let go of them.
void ForgetIconsOfTable(std::span<const ResourceEntry> entries);

}  // namespace platform::user::internal
