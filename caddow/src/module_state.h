// The plug-in's module-wide state: its module handle, its one lock, and the
// names of the queue it last answered for.
//
// The lock is created at process attach and deleted at detach. It is held by
// the PrinterGUID write, by the document-properties entry and by the
// Permission write; printer events take no lock of their own otherwise.
#pragma once

#include <string>

#include "platform/base/types.h"
#include "platform/kernel/sync.h"

namespace caddow {

// The driver, port and printer names of a queue, as PRINTER_INFO_2 gives them.
struct QueueNames {
  std::u16string driver;
  std::u16string port;
  std::u16string printer;
};

// KeepQueueNames reads PRINTER_INFO_2 of `printer` and keeps its names for
// the module (the capability query and the property sheets do so before they
// answer). False, with the kept names emptied, when it cannot be read: the
// names of another queue are never left behind. The entries that keep names
// run without the module's lock, so the names have a guard of their own.
bool KeepQueueNames(HANDLE printer);
QueueNames KeptQueueNames();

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
