// The handle table: a map from handle values to objects under one lock.
#include "handle_table.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform::inet {
namespace {

class HandleTable {
 public:
  HINTERNET Add(const std::shared_ptr<InternetObject>& object) {
    std::lock_guard hold(lock_);
    // Values look like pointers but are counted, so a closed handle's value
    // never comes back for another object.
    next_value_ += kValueStep;
    const auto handle = reinterpret_cast<HINTERNET>(next_value_);
    objects_[next_value_] = object;
    return handle;
  }

  std::shared_ptr<InternetObject> Find(HINTERNET handle) {
    std::lock_guard hold(lock_);
    auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == objects_.end() ? nullptr : found->second;
  }

  std::shared_ptr<InternetObject> Remove(HINTERNET handle) {
    std::lock_guard hold(lock_);
    auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == objects_.end()) return nullptr;
    auto object = std::move(found->second);
    objects_.erase(found);
    return object;
  }

 private:
  static constexpr std::uintptr_t kValueStep = 0x10;
  std::mutex lock_;
  std::uintptr_t next_value_ = 0x1000;
  std::unordered_map<std::uintptr_t, std::shared_ptr<InternetObject>> objects_;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // never destroyed: handles may outlive static destruction
  return *table;
}

void CloseObject(const std::shared_ptr<InternetObject>& object) {
  for (const auto& child : object->TakeChildren()) {
    if (Table().Remove(child->handle())) CloseObject(child);
  }
  object->OnClosed();
  HINTERNET handle = object->handle();
  object->Notify(INTERNET_STATUS_HANDLE_CLOSING, &handle, sizeof handle);
}

}  // namespace

HINTERNET OpenHandle(const std::shared_ptr<InternetObject>& object, InternetObject* parent) {
  const HINTERNET handle = Table().Add(object);
  object->set_handle(handle);
  if (parent && !parent->AddChild(object)) {
    Table().Remove(handle);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return handle;
}

std::shared_ptr<InternetObject> FindHandle(HINTERNET handle) { return Table().Find(handle); }

bool CloseHandleTree(HINTERNET handle) {
  auto object = Table().Remove(handle);
  if (!object) return false;
  CloseObject(object);
  return true;
}

}  // namespace platform::inet
