// Engine devices (HDEV): what the engine knows of one enabled PDEV.
//
// The driver host makes a device before DrvEnablePDEV and deletes it after
// DrvDisablePDEV; surfaces associated with it carry its HDEV and DHPDEV, and
// EngCheckAbort reads its abort flag.
#pragma once

#include <atomic>
#include <memory>

#include "platform/gdi/ddi_types.h"

namespace platform::gdi::internal {

struct Device {
  std::atomic<DHPDEV> pdev{nullptr};
  std::atomic<bool> aborting{false};
};

HDEV CreateDevice();
void DeleteDevice(HDEV device);
std::shared_ptr<Device> FindDevice(HDEV device);

}  // namespace platform::gdi::internal
