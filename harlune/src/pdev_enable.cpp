// DrvEnablePDEV, DrvCompletePDEV and DrvDisablePDEV: the PDEV of one device
// context, built from the caller's DEVMODE and the queue, and the device
// description GDI draws by.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "watch_thread.h"
#include "device_description.h"
#include "driver_common/default_settings.h"
#include "driver_common/devmode_build.h"
#include "driver_common/devmode_validate.h"
#include "driver_common/printer_data.h"
#include "driver_hooks.h"
#include "driver_lock.h"
#include "harlune_ini.h"
#include "pdev_registry.h"
#include "pdev_settings_load.h"
#include "platform/base/memory.h"
#include "platform/gdi/engine.h"
#include "print_port_rules.h"

namespace harlune {

namespace {

constexpr WORD kSmallestStandardPart = 220;

bool JobInProgress() {
  const DRVJOBSTATE& job = JobState();
  return job.sheet_sent || job.job_page_count >= 1;
}

// Rebuilds a DEVMODE that failed the check from the queue's settings (or the
// defaults), the standard part with the driver's device name.
void RebuildDevMode(DRVDEVMODE& devmode, HANDLE printer) {
  DRVSETTINGS settings{};
  DRVSETTINGS* stored = driver_common::GetPrinterDataFromRegistry(printer);
  if (stored != nullptr) {
    settings = *stored;
    GlobalFree(stored);
  } else {
    driver_common::SetDefaultSettings(settings);
  }
  driver_common::DevModeFromSettings(devmode, &settings);
  std::memset(devmode.dm.dmDeviceName, 0, sizeof devmode.dm.dmDeviceName);
  std::u16string_view name(driver_common::kDefaultDeviceName);
  std::copy(name.begin(), name.end(), devmode.dm.dmDeviceName);
}

// The private blocks a PDEV made during a job keeps of its own when it takes
// the job's first DEVMODE back (DEVMODE offsets 256, 272, 284, 336, 340).
void TakeFirstDevModeBlocks(DRVDEVMODE& devmode, const DRVDEVMODE& first) {
  const DRVBLOCKS own = devmode.Blocks;
  std::memcpy(reinterpret_cast<BYTE*>(&devmode) + sizeof(DEVMODEW), reinterpret_cast<const BYTE*>(&first) + sizeof(DEVMODEW),
              sizeof(DRVDEVMODE) - sizeof(DEVMODEW));
  devmode.Blocks.DocumentSize = own.DocumentSize;
  devmode.Blocks.PaperSource = own.PaperSource;
  devmode.Blocks.Orientation = own.Orientation;
  devmode.Blocks.SecondPaperCode = own.SecondPaperCode;
  devmode.Blocks.SecondOrientation = own.SecondOrientation;
}

// Steps 1 and 2: the caller's DEVMODE, checked (or rebuilt) into a full
// record, and the job's first DEVMODE. False when it is too small.
bool PrepareDevMode(const DEVMODEW* given, HANDLE printer, DRVDEVMODE& devmode) {
  if (given == nullptr) {
    RebuildDevMode(devmode, printer);
  } else {
    if (given->dmSize < kSmallestStandardPart || given->dmDriverExtra < kDriverExtraSize) return false;
    // Only the driver's own 220 + 4876 bytes are read, wherever dmSize says
    // more: a larger standard part is not searched for the private part.
    std::memcpy(&devmode, given, sizeof devmode);
    if (!driver_common::ValidateDevMode(devmode, driver_common::DevModeCheck::kRendering)) {
      RebuildDevMode(devmode, printer);
    }
  }
  DRVJOBSTATE& job = JobState();
  if (JobInProgress()) {
    if (job.has_first_devmode && job.first_devmode.Blocks.Nup != 0 && job.first_devmode.Blocks.Nup != devmode.Blocks.Nup) {
      TakeFirstDevModeBlocks(devmode, job.first_devmode);
    }
  } else {
    job.first_devmode = devmode;
    job.has_first_devmode = true;
  }
  return true;
}

// dmPrintQuality 200, 400 or 600 stays; anything else is 200. The Y
// resolution and the logical pixels follow.
void NormaliseResolution(DEVMODEW& dm) {
  if (dm.dmPrintQuality != 400 && dm.dmPrintQuality != 600) dm.dmPrintQuality = 200;
  dm.dmYResolution = dm.dmPrintQuality;
  dm.dmLogPixels = static_cast<WORD>(dm.dmPrintQuality);
}

// Step 6: the DEVMODE copy from the settings, the caller's DEVMODE, the
// geometry of both.
void FillRecords(PDEV& pdev, const DRVDEVMODE& devmode) {
  pdev.output_kind = kOutputKindFax;
  const DRVSETTINGS& s = pdev.settings;
  driver_common::DevModeFromSettings(pdev.page.devmode_copy, &s);
  driver_common::SetDevModePublic(pdev.page.devmode_copy, driver_common::kDefaultDeviceName, s.PaperIndex, s.SourceIndex,
                                  s.Landscape, s.Copies, s.Collate, s.ResolutionIndex, s.CodeAIndex, s.CodeBIndex,
                                  s.PrivateFlag);
  ComputeSheetGeometry(pdev, pdev.page.devmode_copy.dm.dmPrintQuality);
  pdev.devmode = devmode;
  NormaliseResolution(pdev.devmode.dm);
  ComputeSheetGeometry(pdev, pdev.devmode.dm.dmPrintQuality);
}

// Step 7: zoom, scaling and GDIINFO.
GDIINFO DescribePage(PDEV& pdev, LPCWSTR log_address) {
  CompositionState& c = pdev.page.composition;
  const DRVBLOCKS& b = pdev.settings.Blocks;
  const DRVJOBSTATE& job = JobState();
  JobProgress progress{job.start_doc_done, job.sheet_sent, job.job_page_count};
  const PortVerdict port =
      PrintsToPort(log_address != nullptr ? std::u16string_view(log_address) : std::u16string_view(), pdev.port_name, progress);
  pdev.prints_to_port = port.counts;
  if (!port.server_name.empty()) {
    const std::size_t n = std::min(port.server_name.size(), kQueueNameChars - 1);
    std::copy_n(port.server_name.data(), n, pdev.server_name);
    pdev.server_name[n] = u'\0';
  }
  const LONG zoom = c.computes_zoom ? ZoomOnSheet(pdev.page.document, pdev.page.geometry, c.grid, c.pages_per_sheet)
                                    : c.zoom;
  c.zoom = zoom;
  pdev.zoom = zoom;
  c.scaled = (pdev.prints_to_port && (b.Nup != 0 || zoom != 1000)) || b.PaintCaller != 0;
  pdev.keeps_page_buffer = c.scaled && c.pages_per_sheet > 1;
  pdev.surface24 = b.GraphicEnhanced != 0;
  DescriptionInputs in;
  in.document = &pdev.page.document;
  in.zoom = zoom;
  in.scaled = c.scaled;
  in.pages_per_sheet = c.pages_per_sheet;
  in.surface24 = pdev.surface24;
  in.print_quality = pdev.devmode.dm.dmPrintQuality;
  in.y_resolution = pdev.devmode.dm.dmYResolution;
  in.scale_percent = pdev.devmode.dm.dmScale;
  return BuildGdiInfo(in);
}

PDEV* EnablePdev(DEVMODEW* pdm, LPWSTR log_address, ULONG pattern_count, HSURF* patterns, ULONG caps_size,
                 ULONG* caps, ULONG devinfo_size, DEVINFO* devinfo, HANDLE printer) {
  auto devmode = std::make_unique<DRVDEVMODE>();
  if (!PrepareDevMode(pdm, printer, *devmode)) return nullptr;
  PDEV* pdev = NewPdev();
  if (pdev == nullptr) return nullptr;
  pdev->printer = printer;
  pdev->reg_entry = ReadRegEntrySettings();
  pdev->sheet_switches = ReadSheetSwitches();
  LoadPdevSettings(*pdev, devmode.get());
  FillRecords(*pdev, *devmode);
  const GDIINFO info = DescribePage(*pdev, log_address);
  if (caps != nullptr) std::memcpy(caps, &info, std::min<std::size_t>(caps_size, sizeof info));
  DEVINFO description = BuildDevInfo(pdev->surface24, pdev->devmode.dm.dmPrintQuality);
  if (pdev->surface24 && pdev->default_palette != nullptr) EngDeletePalette(pdev->default_palette);
  pdev->default_palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  description.hpalDefault = pdev->default_palette;
  if (devinfo != nullptr) std::memcpy(devinfo, &description, std::min<std::size_t>(devinfo_size, sizeof description));
  if (patterns != nullptr) std::fill_n(patterns, pattern_count, nullptr);
  // In an application process the watch thread waits for the spooler
  // side's call to show the send dialog.
  StartDlgRunThread(*pdev);
  return pdev;
}

}  // namespace

}  // namespace harlune

using harlune::PDEV;

extern "C" DHPDEV WINAPI DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                                       ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV /*hdev*/,
                                       LPWSTR /*pwszDeviceName*/, HANDLE hDriver) {
  try {
    harlune::ScopedDriverLock lock;
    return reinterpret_cast<DHPDEV>(
        harlune::EnablePdev(pdm, pwszLogAddress, cPat, phsurfPatterns, cjCaps, pdevcaps, cjDevInfo, pdi, hDriver));
  } catch (...) {
    return nullptr;
  }
}

extern "C" void WINAPI DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  harlune::ScopedDriverLock lock;
  if (PDEV* pdev = harlune::PdevOfHandle(dhpdev)) pdev->engine_device = hdev;
}

extern "C" void WINAPI DrvDisablePDEV(DHPDEV dhpdev) {
  harlune::ScopedDriverLock lock;
  PDEV* pdev = harlune::PdevOfHandle(dhpdev);
  if (pdev == nullptr) return;
  if (pdev->default_palette != nullptr) EngDeletePalette(pdev->default_palette);
  // A surface GDI never disabled leaves its buffers; a handed-over page
  // buffer belongs to the PDEV that took it.
  if (pdev->surface != nullptr) EngDeleteSurface(pdev->surface);
  if (pdev->page_bitmap != nullptr && !pdev->page_buffer_handed_over) LocalFree(pdev->page_bitmap);
  if (pdev->stroke_mask != nullptr) LocalFree(pdev->stroke_mask);
  harlune::FreePdev(pdev);
}
