#include "model_discovery.h"

#include <string>
#include <string_view>

#include "driver_common/auth_bridges.h"
#include "driver_common/driver_config.h"
#include "driver_common/printer_config.h"
#include "driver_common/printer_handle.h"
#include "platform/base/unicode.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"
#include "sysdescr_reader.h"

namespace caddow {
namespace {

constexpr DWORD kAddressBytes = 256;
constexpr DWORD kPortChars = 256;

// The description of the queue's device matches a model of the list. Without
// an address the device is not asked.
bool HasExtendedFunctions(HANDLE printer, LPCWSTR printer_name) {
  WCHAR address[kAddressBytes / sizeof(WCHAR)] = {};
  if (!driver_common::QueryPrinterAddress(printer_name, address, kAddressBytes)) return false;
  // The library may fill the buffer to its end: the address ends at the
  // buffer's end at the latest.
  address[std::size(address) - 1] = u'\0';
  WCHAR description[kSysDescrChars] = {};
  if (!ReadSysDescr(printer, address, description)) return false;
  return driver_common::IsModelInList(description) != FALSE;
}

}  // namespace

void DiscoverModel(HANDLE printer) {
  auto info = driver_common::ReadPrinterInfo2(printer);
  if (!info || info->get()->pPortName == nullptr || info->get()->pPortName[0] == u'\0') return;
  const std::u16string port(info->get()->pPortName);

  WCHAR configured[kPortChars] = {};
  if (driver_common::GetConfiguredPort(printer, configured) && port == platform::WideView(configured)) return;

  const std::u16string printer_name(info->get()->pPrinterName != nullptr ? info->get()->pPrinterName : u"");
  DWORD optional_function = HasExtendedFunctions(printer, printer_name.c_str()) ? 1 : 0;

  SetPrinterDataW(printer, const_cast<LPWSTR>(u"ConfiguratedPort"), REG_SZ,
                  reinterpret_cast<LPBYTE>(const_cast<char16_t*>(port.c_str())),
                  static_cast<DWORD>((port.size() + 1) * sizeof(WCHAR)));
  SetPrinterDataW(printer, const_cast<LPWSTR>(u"OptionalFunction"), REG_DWORD,
                  reinterpret_cast<LPBYTE>(&optional_function), sizeof(optional_function));
}

}  // namespace caddow
