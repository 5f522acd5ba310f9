#include "module_state.h"

namespace caddow {
namespace {

HMODULE g_module = nullptr;
CRITICAL_SECTION g_lock;
bool g_lock_ready = false;

}  // namespace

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
