// The plug-in's module-wide state: its module handle and its one lock.
//
// The lock is created at process attach and deleted at detach. It is held by
// the PrinterGUID write, by the document-properties entry and by the
// Permission write; printer events take no lock of their own otherwise.
#pragma once

#include "platform/base/types.h"
#include "platform/kernel/sync.h"

namespace caddow {

HMODULE ModuleHandle();
void SetModuleHandle(HMODULE module);

void InitializeModuleLock();
void DeleteModuleLock();

class ModuleLockGuard {
 public:
  ModuleLockGuard();
  ~ModuleLockGuard();
  ModuleLockGuard(const ModuleLockGuard&) = delete;
  ModuleLockGuard& operator=(const ModuleLockGuard&) = delete;
};

}  // namespace caddow
