// Opening the driver's sheets for a queue (driver_sheets.h).
#include "driver_setup/driver_sheets.h"

#include <cstring>
#include <memory>

#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/propsheet/compstui.h"
#include "platform/propsheet/driver_ui.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/spooler.h"

namespace driver_setup {
namespace {

// An open printer that closes itself.
class OpenQueue {
 public:
  OpenQueue(std::u16string_view queue, ACCESS_MASK access) : name_(queue) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (!OpenPrinterW(name_.data(), &handle_, &defaults)) handle_ = nullptr;
  }
  ~OpenQueue() {
    if (handle_) ClosePrinter(handle_);
  }
  OpenQueue(const OpenQueue&) = delete;
  OpenQueue& operator=(const OpenQueue&) = delete;
  HANDLE get() const { return handle_; }
  LPWSTR name() { return name_.data(); }

 private:
  std::u16string name_;
  HANDLE handle_ = nullptr;
};

// The queue's configuration plug-in, loaded for as long as this lives.
class ConfigPlugin {
 public:
  explicit ConfigPlugin(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W)) return;
    std::vector<std::uint64_t> buffer((needed + 7) / 8);
    if (!GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) return;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    if (info->pConfigFile) module_ = LoadLibraryW(info->pConfigFile);
  }
  ~ConfigPlugin() {
    if (module_) FreeLibrary(module_);
  }
  ConfigPlugin(const ConfigPlugin&) = delete;
  ConfigPlugin& operator=(const ConfigPlugin&) = delete;
  PFNPROPSHEETUI Entry(const char* name) const {
    return module_ ? reinterpret_cast<PFNPROPSHEETUI>(GetProcAddress(module_, name)) : nullptr;
  }

 private:
  HMODULE module_ = nullptr;
};

std::string Describe(std::u16string_view queue, const char* what) {
  return "the queue " + platform::Utf16ToUtf8(queue) + " " + what + " (error " + std::to_string(GetLastError()) + ")";
}

SheetOutcome OutcomeOf(LONG answer, std::u16string_view queue, std::string& error) {
  if (answer == CPSUI_OK) return SheetOutcome::kApplied;
  if (answer == CPSUI_CANCEL) return SheetOutcome::kCancelled;
  error = Describe(queue, "cannot show its sheet");
  return SheetOutcome::kFailed;
}

}  // namespace

SheetOutcome RunDocumentSheet(std::u16string_view queue, std::vector<BYTE>& devmode, bool user_defaults,
                              std::string& error) {
  OpenQueue printer(queue, PRINTER_ALL_ACCESS);
  if (!printer.get()) {
    error = Describe(queue, "cannot be opened");
    return SheetOutcome::kFailed;
  }
  ConfigPlugin plugin(printer.get());
  PFNPROPSHEETUI entry = plugin.Entry("DrvDocumentPropertySheets");
  if (!entry) {
    error = Describe(queue, "has no document sheet");
    return SheetOutcome::kFailed;
  }
  // The size the driver's DEVMODE needs, then the sheet on a copy of the
  // caller's record.
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer.get();
  header.pszPrinterName = printer.name();
  const LONG needed = entry(nullptr, reinterpret_cast<LPARAM>(&header));
  if (needed <= 0 || devmode.size() < sizeof(DEVMODEW) ||
      devmode.size() < static_cast<std::size_t>(needed)) {
    error = Describe(queue, "takes no DEVMODE of this size");
    return SheetOutcome::kFailed;
  }
  std::vector<BYTE> in = devmode;
  std::vector<BYTE> out(devmode.size(), 0);
  header.pdmIn = reinterpret_cast<DEVMODEW*>(in.data());
  header.pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
  header.cbOut = static_cast<DWORD>(out.size());
  header.fMode = DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER | (user_defaults ? DM_USER_DEFAULT : 0);
  DWORD result = 0;
  const LONG answer = CommonPropertySheetUIW(nullptr, entry, reinterpret_cast<LPARAM>(&header), &result);
  const SheetOutcome outcome = OutcomeOf(answer, queue, error);
  if (outcome == SheetOutcome::kApplied) devmode = std::move(out);
  return outcome;
}

std::vector<BYTE> QueueDefaultDevMode(std::u16string_view queue, std::string& error) {
  OpenQueue printer(queue, 0);
  DWORD needed = 0;
  GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
  std::vector<std::uint64_t> buffer((needed + 7) / 8 + 1);
  if (!printer.get() || needed < sizeof(PRINTER_INFO_2W) ||
      !GetPrinterW(printer.get(), 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) {
    error = Describe(queue, "cannot be read");
    return {};
  }
  const DEVMODEW* stored = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode;
  if (stored) {
    const auto* bytes = reinterpret_cast<const BYTE*>(stored);
    return std::vector<BYTE>(bytes, bytes + stored->dmSize + stored->dmDriverExtra);
  }
  // A queue without a default DEVMODE takes the driver's (DocumentProperties
  // with an output buffer only).
  ConfigPlugin plugin(printer.get());
  PFNPROPSHEETUI entry = plugin.Entry("DrvDocumentPropertySheets");
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer.get();
  header.pszPrinterName = printer.name();
  const LONG size = entry ? entry(nullptr, reinterpret_cast<LPARAM>(&header)) : 0;
  if (size <= 0) {
    error = Describe(queue, "has no document settings");
    return {};
  }
  std::vector<BYTE> devmode(static_cast<std::size_t>(size), 0);
  header.pdmOut = reinterpret_cast<DEVMODEW*>(devmode.data());
  header.cbOut = static_cast<DWORD>(devmode.size());
  header.fMode = DM_OUT_BUFFER;
  if (entry(nullptr, reinterpret_cast<LPARAM>(&header)) <= 0) {
    error = Describe(queue, "gives no default DEVMODE");
    return {};
  }
  return devmode;
}

SheetOutcome RunDocumentDefaultsSheet(std::u16string_view queue, std::string& error) {
  std::vector<BYTE> devmode = QueueDefaultDevMode(queue, error);
  if (devmode.empty()) return SheetOutcome::kFailed;
  const SheetOutcome outcome = RunDocumentSheet(queue, devmode, true, error);
  if (outcome != SheetOutcome::kApplied) return outcome;
  // The applied settings become the queue's default DEVMODE.
  OpenQueue printer(queue, PRINTER_ALL_ACCESS);
  DWORD needed = 0;
  GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
  std::vector<std::uint64_t> buffer((needed + 7) / 8 + 1);
  if (!printer.get() || needed < sizeof(PRINTER_INFO_2W) ||
      !GetPrinterW(printer.get(), 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) {
    error = Describe(queue, "cannot be read");
    return SheetOutcome::kFailed;
  }
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  info->pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  if (!SetPrinterW(printer.get(), 2, reinterpret_cast<LPBYTE>(info), 0)) {
    error = Describe(queue, "does not take the new default DEVMODE");
    return SheetOutcome::kFailed;
  }
  return SheetOutcome::kApplied;
}

SheetOutcome RunDeviceSheet(std::u16string_view queue, std::string& error) {
  OpenQueue printer(queue, PRINTER_ALL_ACCESS);
  if (!printer.get()) {
    error = Describe(queue, "cannot be opened");
    return SheetOutcome::kFailed;
  }
  ConfigPlugin plugin(printer.get());
  PFNPROPSHEETUI entry = plugin.Entry("DrvDevicePropertySheets");
  if (!entry) {
    error = Describe(queue, "has no device sheet");
    return SheetOutcome::kFailed;
  }
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer.get();
  header.pszPrinterName = printer.name();
  const LONG answer = CommonPropertySheetUIW(nullptr, entry, reinterpret_cast<LPARAM>(&header), nullptr);
  return OutcomeOf(answer, queue, error);
}

}  // namespace driver_setup
