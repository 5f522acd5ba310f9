#include "spooler_handles.h"

#include <unordered_map>

#include "platform/base/last_error.h"

namespace platform::internal::spooler {
namespace {

// Handle values start high and step by 8, so that no small integer, null or
// INVALID_HANDLE_VALUE is ever one.
constexpr std::uintptr_t kFirstHandle = 0x5F000000;
constexpr std::uintptr_t kHandleStep = 8;

struct HandleTable {
  std::mutex lock;
  std::uintptr_t next = kFirstHandle;
  std::unordered_map<std::uintptr_t, std::shared_ptr<PrinterHandle>> handles;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // outlives every static destructor
  return *table;
}

std::shared_ptr<PrinterHandle> Invalid() {
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

}  // namespace

HANDLE InsertPrinterHandle(std::shared_ptr<PrinterHandle> handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  std::uintptr_t value = table.next;
  table.next += kHandleStep;
  table.handles.emplace(value, std::move(handle));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<PrinterHandle> LookupPrinterHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == table.handles.end()) return Invalid();
  return it->second;
}

std::shared_ptr<PrinterHandle> RemovePrinterHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == table.handles.end()) return Invalid();
  auto object = std::move(it->second);
  table.handles.erase(it);
  return object;
}

std::shared_ptr<PrinterHandle> LookupQueueHandle(HANDLE handle) {
  auto object = LookupPrinterHandle(handle);
  if (object && object->kind != NameKind::kPrinter) return Invalid();
  return object;
}

}  // namespace platform::internal::spooler
