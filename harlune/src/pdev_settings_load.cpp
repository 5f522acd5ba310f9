// The settings of a PDEV, step by step.
#include "pdev_settings_load.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "binding_edge_rules.h"
#include "blank_back_rules.h"
#include "driver_common/code_maps.h"
#include "driver_common/default_settings.h"
#include "driver_common/devmode_build.h"
#include "driver_common/devmode_merge.h"
#include "driver_common/devmode_validate.h"
#include "driver_common/driver_config.h"
#include "driver_common/measure.h"
#include "driver_common/option_rules.h"
#include "driver_common/paper_names.h"
#include "driver_common/printer_config.h"
#include "driver_common/printer_data.h"
#include "driver_common/printer_handle.h"
#include "platform/base/memory.h"
#include "print_port_rules.h"

namespace harlune {

namespace {

// The queue's settings with the user block from the authentication library,
// else the defaults.
DRVSETTINGS QueueSettings(PDEV& pdev) {
  DRVSETTINGS settings{};
  DRVSETTINGS* stored = driver_common::GetPrinterSettings(pdev.printer_name, pdev.printer);
  if (stored != nullptr) {
    settings = *stored;
    GlobalFree(stored);
  } else {
    driver_common::SetDefaultSettings(settings);
  }
  return settings;
}

// Step 3: duplex and binding by the remote-session mode.
void ApplyDuplexByRemoteSession(DRVDEVMODE& devmode) {
  if (driver_common::UseRemoteSessionMode(devmode.Blocks.UserInfo.RemoteSession)) {
    driver_common::ApplyRemoteDuplexRules(devmode);
    return;
  }
  devmode.dm.dmDuplex = DMDUP_SIMPLEX;
  driver_common::ApplyBookletTurn(devmode.Blocks);
}

// Step 5: the installed-option rules, the functions of the queue, and the
// profile's shift option.
void ApplyInstalledOptions(PDEV& pdev) {
  DRVSETTINGS& s = pdev.settings;
  caddow::ApplyDeviceOptionRules(s);
  DWORD optional_function = 0;
  const bool known = driver_common::GetOptionalFunction(pdev.printer, &optional_function) != FALSE;
  caddow::ApplyFunctionRules(s, known ? std::optional<DWORD>(optional_function) : std::nullopt);
  const int profile = driver_common::GetProfileIndex(pdev.printer);
  if (driver_common::GetMultiDeviceCount() > 0 && profile >= 0 &&
      driver_common::GetProfileUIFlag(profile, u"Shift") == FALSE) {
    s.Blocks.ShiftOutput = 0;
  }
  s.SourceIndex = std::clamp<LONG>(s.Blocks.PaperSource, 0, static_cast<LONG>(kSourceCount) - 1);
}

// Step 9: ports that do not take the layout features.
void SwitchLayoutOff(DRVBLOCKS& b) {
  b.Zoom = 1000;
  b.FitToPaper = 0;
  b.Nup = 0;
  b.NupBorder = 0;
  b.BookletPaper = 0;
}

// Step 10: the binding edge during a job.
void DecideEdge(PDEV& pdev, const DRVDEVMODE* devmode) {
  DRVJOBSTATE& job = JobState();
  DRVBLOCKS& b = pdev.settings.Blocks;
  BindingEdgeInputs in;
  in.edge = b.BindingEdge;
  in.orientation = devmode != nullptr ? devmode->dm.dmOrientation : b.Orientation;
  in.paper = devmode != nullptr ? devmode->dm.dmPaperSize : PaperTable[pdev.settings.PaperIndex].DmPaper;
  in.second_orientation = b.SecondOrientation;
  in.first_edge = job.first_page_binding_edge;
  in.first_orientation = job.first_page.dm_orientation;
  in.previous_orientation = job.previous_sheet.dm_orientation;
  in.previous_paper = job.previous_sheet.dm_paper_size;
  in.previous_edge = job.previous_sheet.binding_edge;
  in.sheet_sent = job.sheet_sent;
  in.job_page_count = job.job_page_count;
  in.duplex = b.Duplex != 0;
  in.plain_layout = b.BookletPaper == 0 && b.Nup == 0;
  const BindingEdgeOutcome out = DecideBindingEdge(in);
  CompositionState& c = pdev.page.composition;
  if (out.first_edge_set) {
    job.first_page_binding_edge = b.BindingEdge;
    c.first_page_binding_edge = b.BindingEdge;
  } else {
    c.first_page_binding_edge = job.first_page_binding_edge;
  }
  b.BindingEdge = out.edge;
  c.turn_sheet = out.turn_sheet;
  c.restore_edge = out.restore_edge;
}

// An image shift in 1/100 inch (margin unit 1) or 1/10 mm, as 1/10 mm
// limited to 300.
LONG ShiftMm10(LONG value, LONG unit) {
  const LONG mm10 = unit == 1 ? (value * 254 + 50) / 100 : value;
  return std::clamp<LONG>(mm10, 0, 300);
}

}  // namespace

SideShifts SideShiftsFor(LONG binding_edge, LONG front_px, LONG back_px) {
  // The binding margin moves each side away from the bound edge: top (0)
  // and bottom (3) move rows, left (1) and right (2) move columns, and the
  // back side moves the other way, so both sides keep the margin on the
  // same edge of the sheet.
  switch (binding_edge) {
    case 0: return {0, front_px, 0, -back_px};
    case 1: return {front_px, 0, -back_px, 0};
    case 2: return {-front_px, 0, back_px, 0};
    case 3: return {0, -front_px, 0, back_px};
    default: return {};
  }
}

namespace {

// Step 12: the composition state of the sheets.
void DeriveComposition(PDEV& pdev) {
  const DRVBLOCKS& b = pdev.settings.Blocks;
  CompositionState& c = pdev.page.composition;
  c.pages_per_sheet = PagesPerSheet(b.Nup);
  c.grid = GridFor(c.pages_per_sheet, pdev.settings.Landscape != 0);
  c.booklet = b.BookletPaper != 0;
  c.booklet_paper = b.BookletPaper;
  c.binding_position = b.BindingPosition;
  c.binding_edge = b.BindingEdge;
  c.page_order = PageOrderFor(b.NupOrder, c.booklet, b.BindingPosition);
  c.zoom = b.Zoom >= 250 && b.Zoom <= 4000 ? b.Zoom : 1000;
  c.duplex = b.Duplex != 0;
  c.border = b.NupBorder != 0;
  // The reverse flag takes its initial value with the sheet's geometry
  // (ComputeSheetGeometry): it depends on the sheet's paper row.
  c.back_side = false;
  c.computes_zoom = c.pages_per_sheet > 1 || (b.PaperSizeFlag != 0 ? b.FitToPaper != 0 : c.zoom == 1000);
}

}  // namespace

LONG OutputPaperCode(const DRVSETTINGS& settings, LONG document_code) {
  // Booklet paper choice k -> PJL paper index; 0 = the document's.
  static constexpr LONG kBookletCodes[] = {-1, 3, 12, 4, 11, 6, 0, 1, 2, 8, 9, 14, 13, 18, -1, 20, 21};
  const DRVBLOCKS& b = settings.Blocks;
  if (b.BookletPaper != 0) {
    if (b.BookletPaper > 0 && b.BookletPaper < static_cast<LONG>(std::size(kBookletCodes)) &&
        kBookletCodes[b.BookletPaper] != -1) {
      return kBookletCodes[b.BookletPaper];
    }
    return document_code;
  }
  if (b.PaperSizeFlag != 0 && b.PaperSize != -1) return b.PaperSize;
  return document_code;
}

void LoadPdevSettings(PDEV& pdev, DRVDEVMODE* devmode) {
  if (auto info = driver_common::ReadPrinterInfo2(pdev.printer)) {
    auto copy = [](WCHAR* field, LPCWSTR text) {
      if (text == nullptr) return;
      std::u16string_view view(text);
      const std::size_t n = std::min(view.size(), kQueueNameChars - 1);
      std::copy_n(view.data(), n, field);
      field[n] = u'\0';
    };
    copy(pdev.printer_name, info->get()->pPrinterName);
    copy(pdev.port_name, info->get()->pPortName);
  }
  // Steps 1 and 2: the country code goes with the DEVMODE; the queue's settings.
  pdev.settings = QueueSettings(pdev);
  // Steps 3 and 4: the caller's DEVMODE over them.
  if (devmode != nullptr) {
    ApplyDuplexByRemoteSession(*devmode);
    driver_common::SettingsFromDevMode(*devmode, pdev.settings);
    pdev.settings.PaperIndex = driver_common::CodeToIndex(driver_common::kCodeKindPaper, devmode->dm.dmPaperSize);
    pdev.settings.Landscape = devmode->dm.dmOrientation == DMORIENT_LANDSCAPE;
    pdev.settings.SourceIndex = driver_common::CodeToIndex(driver_common::kCodeKindSource, devmode->dm.dmDefaultSource);
  }
  ApplyInstalledOptions(pdev);
  // Step 6: a queue shared from a server takes the user from the printer data
  // unless the document asks for secure print.
  const std::u16string_view port(pdev.port_name);
  if (port.starts_with(u"\\\\") && pdev.settings.Blocks.UserInfo.SecurePrint == 0) {
    DRVSETTINGS stored = QueueSettings(pdev);
    pdev.settings.Blocks.UserInfo = stored.Blocks.UserInfo;
  }
  // Step 7: the paper names dmFormName takes.
  driver_common::LoadPaperNames();
  // Step 8: rows beyond the table.
  if (pdev.settings.PaperIndex < 0 || pdev.settings.PaperIndex > 15) {
    pdev.settings.PaperIndex = static_cast<LONG>(
        driver_common::GetPaperIndex(driver_common::IsUSMeasure() ? kOwnCodeLetter : kOwnCodeA4));
  }
  // Step 9.
  if (SwitchesLayoutOff(port)) SwitchLayoutOff(pdev.settings.Blocks);
  // Step 10.
  DecideEdge(pdev, devmode);
  // Step 11.
  pdev.page.document_paper_code = PaperTable[pdev.settings.PaperIndex].OwnCode;
  pdev.page.output_paper_code = OutputPaperCode(pdev.settings, pdev.page.document_paper_code);
  // Step 12.
  DeriveComposition(pdev);
}

void ComputeSheetGeometry(PDEV& pdev, LONG dpi) {
  const DRVJOBSTATE& job = JobState();
  const bool in_job = job.sheet_sent || job.job_page_count >= 1;
  CompositionState& c = pdev.page.composition;
  bool landscape = pdev.settings.Landscape != 0;
  LONG output_code = pdev.page.output_paper_code;
  if (in_job) {
    landscape = job.first_page.landscape;
    output_code = job.first_page.output_paper_code;
  }
  const bool sheet_landscape = (c.pages_per_sheet == 2 || c.pages_per_sheet == 8) ? !landscape : landscape;
  pdev.page.geometry = ComputePageGeometry(driver_common::GetPaperIndex(output_code), sheet_landscape, dpi);
  pdev.page.document =
      ComputePageGeometry(static_cast<std::size_t>(pdev.settings.PaperIndex), pdev.settings.Landscape != 0, dpi);
  pdev.page.page_number = job.sheet_sent && job.job_page_count > 0 ? job.job_page_count : 0;
  const LONG d = pdev.page.geometry.dpi;
  c.border_width_px = std::max<LONG>(1, d / 200);
  const DRVBLOCKS& b = pdev.settings.Blocks;
  auto px = [&](LONG mm10) { return (mm10 * d + 127) / 254; };
  const SideShifts shifts = SideShiftsFor(c.booklet ? -1 : c.binding_edge, px(ShiftMm10(b.FrontMargin, b.MarginUnit)),
                                          px(ShiftMm10(b.BackMargin, b.MarginUnit)));
  c.front_shift_x_px = shifts.front_x;
  c.front_shift_y_px = shifts.front_y;
  c.back_shift_x_px = shifts.back_x;
  c.back_shift_y_px = shifts.back_y;
  // A back side is turned by 180 degrees where the sheet's paper row and the
  // binding edge put it, unless the second orientation is not the page's.
  c.reverse = InitialReverse(pdev.page.geometry.rotate_flag, c.binding_edge, b.SecondOrientation,
                             pdev.devmode.dm.dmOrientation);
  pdev.sheet_size = {pdev.page.geometry.bitmap_width_px, pdev.page.geometry.bitmap_height_px};
  pdev.row_bytes = pdev.page.geometry.row_bytes;
}

}  // namespace harlune
