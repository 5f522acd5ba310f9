// The table a module's compiled resources are registered with. The resource
// compiler (platform/user/rescomp) writes a source file holding the entries
// and one ResourceRegistration; compiled into a module, it registers the
// table when the module is loaded and takes it back when it is unloaded, and
// FindResourceW finds the table by the module the entries live in. Modules
// never write these by hand.
#pragma once

#include <cstddef>
#include <span>

#include "platform/base/record.h"
#include "platform/base/types.h"

namespace platform::user {

// One resource. A type or name given as text has its text pointer set (the
// number is then 0); one given as a number has a null text pointer. Read by
// libplatform_user.so from the module's own memory, so its layout is fixed.
struct ResourceEntry {
  const WCHAR* type_name;
  const WCHAR* name;
  const BYTE* data;
  DWORD size;
  WORD type_id;
  WORD name_id;
};
NORVANE_RECORD_SIZE(ResourceEntry, 32);
NORVANE_RECORD_OFFSET(ResourceEntry, data, 16);
NORVANE_RECORD_OFFSET(ResourceEntry, size, 24);
NORVANE_RECORD_OFFSET(ResourceEntry, type_id, 28);
NORVANE_RECORD_OFFSET(ResourceEntry, name_id, 30);

// Registers the entries of one table for the module that holds them (a module
// may register several tables), and takes them back.
void RegisterModuleResources(std::span<const ResourceEntry> entries);
void UnregisterModuleResources(std::span<const ResourceEntry> entries);

// The registration a compiled table carries: a static object of the module.
class ResourceRegistration {
 public:
  explicit ResourceRegistration(std::span<const ResourceEntry> entries) : entries_(entries) {
    RegisterModuleResources(entries_);
  }
  ~ResourceRegistration() { UnregisterModuleResources(entries_); }
  ResourceRegistration(const ResourceRegistration&) = delete;
  ResourceRegistration& operator=(const ResourceRegistration&) = delete;

 private:
  std::span<const ResourceEntry> entries_;
};

}  // namespace platform::user
