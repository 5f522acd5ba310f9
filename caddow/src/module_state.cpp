#include "module_state.h"

#include <mutex>

#include "driver_common/printer_handle.h"
#include "platform/base/unicode.h"

namespace caddow {
namespace {

HMODULE g_module = nullptr;
CRITICAL_SECTION g_lock;
bool g_lock_ready = false;

std::mutex g_names_guard;
QueueNames g_names;

std::u16string NameText(LPCWSTR text) { return std::u16string(platform::WideView(text)); }

}  // namespace

bool KeepQueueNames(HANDLE printer) {
  QueueNames names;
  auto info = driver_common::ReadPrinterInfo2(printer);
  if (info) {
    names.driver = NameText(info->info().pDriverName);
    names.port = NameText(info->info().pPortName);
    names.printer = NameText(info->info().pPrinterName);
  }
  std::lock_guard<std::mutex> hold(g_names_guard);
  g_names = std::move(names);
  return info.has_value();
}

QueueNames KeptQueueNames() {
  std::lock_guard<std::mutex> hold(g_names_guard);
  return g_names;
}

HMODULE ModuleHandle() { return g_module; }
void SetModuleHandle(HMODULE module) { g_module = module; }

void InitializeModuleLock() {
  if (g_lock_ready) return;
  InitializeCriticalSection(&g_lock);
  g_lock_ready = true;
}

void DeleteModuleLock() {
  if (!g_lock_ready) return;
  DeleteCriticalSection(&g_lock);
  g_lock_ready = false;
}

// Code that runs before attach or after detach (a test that calls an entry
// directly) runs unlocked rather than on a lock that does not exist.
ModuleLockGuard::ModuleLockGuard() {
  if (g_lock_ready) EnterCriticalSection(&g_lock);
}

ModuleLockGuard::~ModuleLockGuard() {
  if (g_lock_ready) LeaveCriticalSection(&g_lock);
}

}  // namespace caddow
