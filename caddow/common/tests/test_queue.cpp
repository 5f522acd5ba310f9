#include "test_queue.h"

#include "platform/spooler/spooler.h"

namespace driver_common::test {

HANDLE AddTestQueue(std::u16string name, std::u16string port) {
  std::u16string driver_name = u"Test Fax Driver";
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = driver_name.data();
  driver.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
  driver.pDriverPath = const_cast<LPWSTR>(u"Harlune.so");
  driver.pConfigFile = const_cast<LPWSTR>(u"NoConfig.so");
  driver.pDataFile = const_cast<LPWSTR>(u"Vantor.ini");
  AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver));
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver_name.data();
  info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
  info.pDatatype = const_cast<LPWSTR>(u"RAW");
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

}  // namespace driver_common::test
