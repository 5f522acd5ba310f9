#include "crypto_objects.h"

#include <unordered_map>
#include <variant>

namespace platform::internal::crypto {
namespace {

using AnyObject = std::variant<std::shared_ptr<ProviderObject>, std::shared_ptr<HashObject>, std::shared_ptr<KeyObject>>;

struct ObjectTable {
  std::mutex lock;
  std::unordered_map<ULONG_PTR, AnyObject> objects;
  // Away from 0 (the "no handle" value callers pass for hHash and hKey) and
  // from small integers passed by mistake.
  ULONG_PTR next = 0x10000;
};

ObjectTable& Table() {
  static ObjectTable* table = new ObjectTable;  // outlives static destructors of other modules
  return *table;
}

ULONG_PTR Insert(AnyObject object) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  ULONG_PTR handle = table.next;
  table.next += 8;
  table.objects.emplace(handle, std::move(object));
  return handle;
}

}  // namespace

const std::vector<std::uint8_t>& HashObject::Value() {
  if (!value) value = digest.Finish();
  return *value;
}

ULONG_PTR InsertObject(std::shared_ptr<ProviderObject> object) { return Insert(std::move(object)); }
ULONG_PTR InsertObject(std::shared_ptr<HashObject> object) { return Insert(std::move(object)); }
ULONG_PTR InsertObject(std::shared_ptr<KeyObject> object) { return Insert(std::move(object)); }

template <typename T>
std::shared_ptr<T> FindObject(ULONG_PTR handle) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.objects.find(handle);
  if (it == table.objects.end()) return nullptr;
  auto* object = std::get_if<std::shared_ptr<T>>(&it->second);
  return object ? *object : nullptr;
}

template <typename T>
std::shared_ptr<T> TakeObject(ULONG_PTR handle) {
  auto& table = Table();
  std::shared_ptr<T> taken;
  {
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(handle);
    if (it == table.objects.end()) return nullptr;
    auto* object = std::get_if<std::shared_ptr<T>>(&it->second);
    if (!object) return nullptr;
    taken = std::move(*object);
    table.objects.erase(it);
  }
  return taken;
}

template std::shared_ptr<ProviderObject> FindObject<ProviderObject>(ULONG_PTR);
template std::shared_ptr<HashObject> FindObject<HashObject>(ULONG_PTR);
template std::shared_ptr<KeyObject> FindObject<KeyObject>(ULONG_PTR);
template std::shared_ptr<ProviderObject> TakeObject<ProviderObject>(ULONG_PTR);
template std::shared_ptr<HashObject> TakeObject<HashObject>(ULONG_PTR);
template std::shared_ptr<KeyObject> TakeObject<KeyObject>(ULONG_PTR);

}  // namespace platform::internal::crypto
