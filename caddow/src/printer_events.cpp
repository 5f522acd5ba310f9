// DrvPrinterEvent: the spooler tells the plug-in that a queue was added,
// connected, refreshed, changed or deleted, and the plug-in keeps the queue's
// printer data in step.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "brimlet/utilities.h"
#include "driver_common/default_settings.h"
#include "driver_common/driver_config.h"
#include "driver_common/printer_config.h"
#include "driver_common/printer_data.h"
#include "driver_common/printer_handle.h"
#include "platform/base/format.h"
#include "platform/base/memory.h"
#include "platform/base/profile.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "platform/registry.h"
#include "platform/spooler/printer_driver.h"
#include "platform/spooler/spooler.h"
#include "model_discovery.h"
#include "printer_events.h"
#include "printer_store.h"
#include "queue_deletion.h"

namespace caddow {
namespace {

constexpr std::size_t kPrinterNameLimit = 256;
constexpr std::u16string_view kLocalSpoolerSuffix = u",LocalsplOnly";
constexpr DWORD kPrinterNameValueBytes = 514;
constexpr DWORD kSettingsValueBytes = 50;
constexpr DWORD kGenericAll = 0x10000000;
constexpr DWORD kObjectPrinter = 1;

// The printer name as the events use it: at most 256 characters, cut at the
// local spooler's suffix.
std::u16string EventPrinterName(LPCWSTR name) {
  if (name == nullptr) return {};
  std::u16string_view text(name);
  text = text.substr(0, std::min(text.size(), kPrinterNameLimit));
  if (std::size_t cut = text.find(kLocalSpoolerSuffix); cut != std::u16string_view::npos) text = text.substr(0, cut);
  return std::u16string(text);
}

// A text value written as a fixed number of bytes, padded with zeros.
void WriteFixedText(HANDLE printer, LPCWSTR value_name, std::u16string_view text, DWORD byte_count) {
  std::u16string padded(byte_count / sizeof(WCHAR), u'\0');
  std::copy_n(text.begin(), std::min(text.size(), padded.size() - 1), padded.begin());
  SetPrinterDataW(printer, const_cast<LPWSTR>(value_name), REG_SZ, reinterpret_cast<LPBYTE>(padded.data()),
                  byte_count);
}

void WritePrinterNameValue(HANDLE printer, const std::u16string& name) {
  WriteFixedText(printer, u"PrinterName_DrvPrinterEvent", name, kPrinterNameValueBytes);
}

bool PrinterDataExists(HANDLE printer, LPCWSTR name) {
  DWORD type = 0;
  DWORD needed = 0;
  DWORD status = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, nullptr, 0, &needed);
  return status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
}

// The queue's initialization, from `first_step` (1 or 2) on.
void InitializeQueue(const std::u16string& name, ACCESS_MASK access, int first_step) {
  driver_common::ScopedPrinter printer(name.c_str(), access);
  if (!printer.is_open()) return;
  HANDLE handle = printer.get();

  if (first_step <= 1) {
    DRVSETTINGS* settings = driver_common::GetPrinterSettings(name.c_str(), handle);
    DRVSETTINGS defaults;
    const DRVSETTINGS* record = settings;
    if (record == nullptr) {
      driver_common::SetDefaultSettings(defaults);
      record = &defaults;
    }
    SetPrinterDataBlob(handle, record, sizeof(DRVSETTINGS), static_cast<int>(driver_common::BlobKind::kPrinterData));
    if (settings != nullptr) GlobalFree(settings);
  }

  std::u16string settings_file = platform::FormatWide(u"%x.PKA", GetTickCount());
  WriteFixedText(handle, u"Settings", settings_file, kSettingsValueBytes);
  WritePrinterNameValue(handle, name);

  if (driver_common::ReadPrinterInfo2(handle)) {
    if (!PrinterDataExists(handle, u"Is_x86x64OS")) {
      DWORD kind = driver_common::GetOSKind();
      SetPrinterDataW(handle, const_cast<LPWSTR>(u"Is_x86x64OS"), REG_DWORD, reinterpret_cast<LPBYTE>(&kind),
                      sizeof(kind));
    }
    WritePrinterNameValue(handle, name);
    ModSec(name.c_str(), u"EVERYONE", kGenericAll, kObjectPrinter);
  }

  WCHAR ini[MAX_PATH] = {};
  driver_common::GetModuleDirPath(u"Vantor.ini", ini);
  int default_profile = static_cast<int>(GetPrivateProfileIntW(u"MultiDevice", u"Default", 0, ini));
  driver_common::SetProfileIndex(handle, default_profile > 0 ? default_profile - 1 : -1);

  DiscoverModel(handle);
}

// The cache refresh runs as the spooler itself, through spoolss's own calls.
BOOL RefreshQueueCache(const std::u16string& name) {
  HMODULE spoolss = LoadLibraryW(u"spoolss.dll");
  if (spoolss == nullptr) return FALSE;
  using RevertProc = HANDLE (*)();
  using ImpersonateProc = BOOL (*)(HANDLE);
  auto revert = reinterpret_cast<RevertProc>(GetProcAddress(spoolss, "RevertToPrinterSelf"));
  auto impersonate = reinterpret_cast<ImpersonateProc>(GetProcAddress(spoolss, "ImpersonatePrinterClient"));
  if (revert == nullptr || impersonate == nullptr) {
    FreeLibrary(spoolss);
    return FALSE;
  }
  HANDLE token = revert();
  InitializeQueue(name, 0, 2);
  impersonate(token);
  FreeLibrary(spoolss);
  EnsurePrinterGUID(name.c_str());
  return TRUE;
}

void RecordPrinterName(const std::u16string& name) {
  driver_common::ScopedPrinter printer(name.c_str(), PRINTER_ALL_ACCESS);
  if (!printer.is_open() || !driver_common::ReadPrinterInfo2(printer.get())) return;
  WritePrinterNameValue(printer.get(), name);
}

}  // namespace

BOOL HandlePrinterEvent(LPCWSTR printer_name, INT event) {
  std::u16string name = EventPrinterName(printer_name);
  switch (event) {
    case PRINTER_EVENT_ADD_CONNECTION:
      EnsurePrinterGUID(name.c_str());
      return TRUE;
    case PRINTER_EVENT_INITIALIZE:
      InitializeQueue(name, PRINTER_ALL_ACCESS, 1);
      EnsurePrinterGUID(name.c_str());
      return TRUE;
    case PRINTER_EVENT_DELETE:
      return DeleteQueue(name);
    case PRINTER_EVENT_CACHE_REFRESH:
      return RefreshQueueCache(name);
    case PRINTER_EVENT_ATTRIBUTES_CHANGED:
    case PRINTER_EVENT_CONFIGURATION_UPDATE:
      RecordPrinterName(name);
      return TRUE;
    default:
      return TRUE;
  }
}

}  // namespace caddow

extern "C" __attribute__((visibility("default"))) BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent,
                                                                        DWORD /*Flags*/, LPARAM /*lParam*/) {
  return caddow::HandlePrinterEvent(pPrinterName, DriverEvent);
}
