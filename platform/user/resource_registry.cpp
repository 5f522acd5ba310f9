// The registered resource tables, and FindResourceW and its companions.
#include "resource_registry.h"

#include <algorithm>
#include <mutex>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/module.h"
#include "platform/user/resource.h"

namespace platform::user::internal {
namespace {

struct Table {
  HMODULE module;
  std::span<const ResourceEntry> entries;
};

// The tables of every loaded module. Its lock is taken with no other lock
// held and calls nothing while held: modules register from their static
// constructors, inside the dynamic loader.
struct Registry {
  std::mutex lock;
  std::vector<Table> tables;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // modules unregister after static destructors
  return *registry;
}

// A name or type as FindResourceW takes it: a number, "#n", or a text.
struct ResourceName {
  WORD id = 0;
  std::u16string_view text;
};

std::optional<ResourceName> ParseName(LPCWSTR name) {
  if (!name) return std::nullopt;
  if (IS_INTRESOURCE(name)) return ResourceName{LOWORD(reinterpret_cast<ULONG_PTR>(name)), {}};
  std::u16string_view text = WideView(name);
  if (text.size() > 1 && text[0] == u'#') {
    unsigned value = 0;
    for (char16_t c : text.substr(1)) {
      if (c < u'0' || c > u'9' || value > 0xFFFF) return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - u'0');
    }
    if (value == 0 || value > 0xFFFF) return std::nullopt;
    return ResourceName{static_cast<WORD>(value), {}};
  }
  return ResourceName{0, text};
}

bool Matches(const ResourceName& wanted, WORD id, const WCHAR* text) {
  if (wanted.id) return !text && id == wanted.id;
  return text && EqualsIgnoreCase(WideView(text), wanted.text);
}

}  // namespace

FoundResource FindModuleResource(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!module) module = GetModuleHandleW(nullptr);
  std::optional<ResourceName> wanted_name = ParseName(name);
  std::optional<ResourceName> wanted_type = ParseName(type);
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  bool module_found = false;
  bool type_found = false;
  for (const Table& table : registry.tables) {
    if (table.module != module) continue;
    module_found = true;
    for (const ResourceEntry& entry : table.entries) {
      if (!wanted_type || !Matches(*wanted_type, entry.type_id, entry.type_name)) continue;
      type_found = true;
      if (wanted_name && Matches(*wanted_name, entry.name_id, entry.name)) return FoundResource{&entry, 0};
    }
  }
  if (!module_found) return FoundResource{nullptr, ERROR_RESOURCE_DATA_NOT_FOUND};
  if (!type_found) return FoundResource{nullptr, ERROR_RESOURCE_TYPE_NOT_FOUND};
  return FoundResource{nullptr, ERROR_RESOURCE_NAME_NOT_FOUND};
}

const ResourceEntry* FirstResourceOfType(HMODULE module, WORD type) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  for (const Table& table : registry.tables) {
    if (table.module != module) continue;
    for (const ResourceEntry& entry : table.entries) {
      if (!entry.type_name && entry.type_id == type) return &entry;
    }
  }
  return nullptr;
}

bool IsRegisteredEntry(const ResourceEntry* entry) {
  if (!entry) return false;
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  return std::any_of(registry.tables.begin(), registry.tables.end(), [entry](const Table& table) {
    return entry >= table.entries.data() && entry < table.entries.data() + table.entries.size();
  });
}

std::vector<HMODULE> ModulesWithResources() {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  std::vector<HMODULE> modules;
  for (const Table& table : registry.tables) {
    if (std::find(modules.begin(), modules.end(), table.module) == modules.end()) modules.push_back(table.module);
  }
  return modules;
}

}  // namespace platform::user::internal

namespace platform::user {

void RegisterModuleResources(std::span<const ResourceEntry> entries) {
  // The module is found before the lock is taken: the loader answers it.
  HMODULE module = GetModuleOfAddress(entries.data());
  if (!module || entries.empty()) return;
  auto& registry = internal::TheRegistry();
  std::lock_guard guard(registry.lock);
  registry.tables.push_back(internal::Table{module, entries});
}

void UnregisterModuleResources(std::span<const ResourceEntry> entries) {
  {
    auto& registry = internal::TheRegistry();
    std::lock_guard guard(registry.lock);
    std::erase_if(registry.tables,
                  [&entries](const internal::Table& table) { return table.entries.data() == entries.data(); });
  }
  internal::ForgetIconsOfTable(entries);
}

}  // namespace platform::user

using platform::user::ResourceEntry;
using platform::user::internal::FindModuleResource;
using platform::user::internal::IsRegisteredEntry;

extern "C" HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  auto found = FindModuleResource(hModule, lpName, lpType);
  if (!found.entry) {
    SetLastError(found.error);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(found.entry));
}

extern "C" DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
  const auto* entry = reinterpret_cast<const ResourceEntry*>(hResInfo);
  if (!IsRegisteredEntry(entry)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return entry->size;
}

extern "C" HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) {
  const auto* entry = reinterpret_cast<const ResourceEntry*>(hResInfo);
  if (!IsRegisteredEntry(entry)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<BYTE*>(entry->data);
}

extern "C" LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

extern "C" BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }
