/*
 * Edits a queue's stored default DEVMODE. It opens the queue with full access and reads its
 * level-2 info, which must hold a record exactly the size of DRVDEVMODE (dmSize plus
 * dmDriverExtra). It copies that record, lets the caller change the copy and writes the info back
 * with SetPrinterW.
 */
#include "queue_devmode.h"

#include <gtest/gtest.h>

#include <cstring>

#include "driver_common/printer_handle.h"
#include "platform/spooler/spooler.h"

namespace faxprint::testing {

void ChangeQueueDevMode(LPCWSTR queue, const std::function<void(DRVDEVMODE&)>& change) {
  driver_common::ScopedPrinter printer(queue, PRINTER_ALL_ACCESS);
  ASSERT_TRUE(printer.is_open());
  auto info = driver_common::ReadPrinterInfo2(printer.get());
  ASSERT_TRUE(info && info->get()->pDevMode != nullptr);
  const DEVMODEW* stored = info->get()->pDevMode;
  ASSERT_EQ(std::size_t{stored->dmSize} + stored->dmDriverExtra, sizeof(DRVDEVMODE));
  DRVDEVMODE devmode;
  std::memcpy(&devmode, stored, sizeof devmode);
  change(devmode);
  info->get()->pDevMode = &devmode.dm;
  info->get()->pSecurityDescriptor = nullptr;  // keep the queue's access rights
  ASSERT_TRUE(SetPrinterW(printer.get(), 2, reinterpret_cast<LPBYTE>(info->get()), 0));
}

}  // namespace faxprint::testing
