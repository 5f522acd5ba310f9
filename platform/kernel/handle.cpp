#include "platform/kernel/handle.h"

#include <mutex>
#include <unordered_map>

#include "platform/base/last_error.h"

namespace platform {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  // Starts well away from the pseudo-handles (-1, -2) and from small integers
  // a caller might pass by mistake.
  std::uintptr_t next = 0x1000;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // outlives static destructors of other modules
  return *table;
}

}  // namespace

DWORD KernelObject::Wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  std::uintptr_t key = table.next;
  table.next += 4;
  table.objects.emplace(key, std::move(object));
  return reinterpret_cast<HANDLE>(key);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  auto& table = Table();
  {
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it != table.objects.end()) return it->second;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

}  // namespace platform

extern "C" BOOL WINAPI CloseHandle(HANDLE handle) {
  auto& table = platform::Table();
  std::shared_ptr<platform::KernelObject> object;
  {
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(it->second);
    table.objects.erase(it);
  }
  // Closing runs outside the table lock: it may block (a pipe flush) or wake a waiter.
  return object->Close();
}

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD timeout_ms) {
  auto object = platform::LookupHandle(handle);
  if (!object) return WAIT_FAILED;
  return object->Wait(timeout_ms);
}
