#include "registry_handles.h"

#include <mutex>
#include <unordered_map>

namespace platform::internal::registry {
namespace {

struct PredefinedEntry {
  HKEY handle;
  PredefinedKey key;
};
const PredefinedEntry kPredefinedKeys[] = {
    {HKEY_LOCAL_MACHINE, {kLocalMachineKey, false}},
    {HKEY_USERS, {kUsersKey, false}},
    {HKEY_CURRENT_USER, {kUsersKey, true}},
    {HKEY_CLASSES_ROOT, {kClassesRootKey, false}},
};

// The generic mapping of registry keys, as Windows applies it.
struct GenericRight {
  REGSAM generic;
  REGSAM specific;
};
constexpr GenericRight kGenericRights[] = {
    {0x80000000u, KEY_READ},        // GENERIC_READ
    {0x40000000u, KEY_WRITE},       // GENERIC_WRITE
    {0x20000000u, KEY_EXECUTE},     // GENERIC_EXECUTE
    {0x10000000u, KEY_ALL_ACCESS},  // GENERIC_ALL
    {0x02000000u, KEY_ALL_ACCESS},  // MAXIMUM_ALLOWED: nothing here holds a key back
};
// The key-specific rights and DELETE, READ_CONTROL, WRITE_DAC, WRITE_OWNER.
constexpr REGSAM kSpecificAndStandardRights = 0x000F003Fu;

// Far above the kernel handle table's range, and 4-aligned like it.
constexpr std::uintptr_t kFirstKeyHandle = 0x5247'0000'0000ull;

struct OpenKeyTable {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, OpenKey> keys;
  std::uintptr_t next = kFirstKeyHandle;
};

OpenKeyTable& Table() {
  static OpenKeyTable* table = new OpenKeyTable;  // outlives static destructors of other modules
  return *table;
}

}  // namespace

std::optional<PredefinedKey> FindPredefinedKey(HKEY handle) {
  for (const PredefinedEntry& entry : kPredefinedKeys) {
    if (entry.handle == handle) return entry.key;
  }
  return std::nullopt;
}

REGSAM GrantedAccess(REGSAM desired) {
  REGSAM granted = desired & kSpecificAndStandardRights;
  for (const GenericRight& right : kGenericRights) {
    if (desired & right.generic) granted |= right.specific;
  }
  return granted;
}

HKEY InsertOpenKey(OpenKey key) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  std::uintptr_t value = table.next;
  table.next += 4;
  table.keys.emplace(value, std::move(key));
  return reinterpret_cast<HKEY>(value);
}

std::optional<OpenKey> LookupOpenKey(HKEY handle) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.keys.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == table.keys.end()) return std::nullopt;
  return it->second;
}

bool EraseOpenKey(HKEY handle) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  return table.keys.erase(reinterpret_cast<std::uintptr_t>(handle)) > 0;
}

}  // namespace platform::internal::registry
