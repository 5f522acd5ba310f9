// Engine devices and the abort check.
#include "gdi_device.h"

#include "gdi_object_table.h"
#include "platform/gdi/engine.h"

namespace platform::gdi::internal {
namespace {

using DeviceTable = HandleTable<Device>;

DeviceTable& Devices() {
  static DeviceTable* table = new DeviceTable(0x5000);
  return *table;
}

}  // namespace

HDEV CreateDevice() { return reinterpret_cast<HDEV>(Devices().Insert(std::make_shared<Device>())); }

void DeleteDevice(HDEV device) { Devices().Remove(reinterpret_cast<std::uintptr_t>(device)); }

std::shared_ptr<Device> FindDevice(HDEV device) { return Devices().Find(reinterpret_cast<std::uintptr_t>(device)); }

}  // namespace platform::gdi::internal

extern "C" BOOL WINAPI EngCheckAbort(SURFOBJ* pso) {
  if (!pso) return FALSE;
  auto device = platform::gdi::internal::FindDevice(pso->hdev);
  return device && device->aborting.load() ? TRUE : FALSE;
}
