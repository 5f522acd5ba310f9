// The sheet hand-off to the page-image library.
#include "send_page_image.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include <strings.h>

#include "blank_back_rules.h"
#include "brimlet/brimlet.h"
#include "driver_common/password_field.h"
#include "job_cancel.h"
#include "nup_frames.h"
#include "platform/base/memory.h"

namespace harlune {

namespace {

constexpr SHORT kLandscape = 2;
static_assert(sizeof(PreviousSheetSnapshot::record) == kPageRecordHeadSize);

// Where the clear password sits in a record head.
constexpr std::size_t kPasswordOffset = sizeof(PageInfo) + offsetof(PageHeader, UserPassword);
constexpr std::size_t kPasswordBytes = sizeof(PageHeader::UserPassword);
static_assert(kPasswordOffset + kPasswordBytes <= kPageRecordHeadSize);

using RecordHead = std::array<BYTE, kPageRecordHeadSize>;

void WipePassword(std::span<BYTE> head) { SecureZeroMemory(head.data() + kPasswordOffset, kPasswordBytes); }

// The user's password, decrypted for one record.
std::optional<std::u16string> OpenUserPassword(const PDEV& pdev) {
  const DRVUSERINFO& user = pdev.settings.Blocks.UserInfo;
  const WCHAR* name = user.User.UserName;
  const std::size_t n = std::find(name, name + std::size(user.User.UserName), WCHAR{0}) - name;
  return driver_common::OpenPasswordField(std::u16string_view(name, n),
                                          std::span<const WCHAR>(user.Password, std::size(user.Password)));
}

// The page-image library takes the record by a non-const pointer; it reads
// the bytes and does not keep them.
bool HandOver(PDEV& pdev) {
  const DWORD taken = XChgImage(pdev.output.bytes().data(), static_cast<DWORD>(pdev.output.size()));
  if (pdev.output.size() >= kPageRecordHeadSize) WipePassword(pdev.output.bytes());
  pdev.output.Clear();
  if (taken != 0) return true;
  CancelPdevJob(pdev);
  return false;
}

void CountOnePageMore(PDEV& pdev) {
  JobState().job_page_count += 1;
  pdev.page.page_number += 1;
}

// A blank sheet of the previous sheet's size, with its record.
bool SendBlankSheet(PDEV& pdev, const PageRecordInputs& current) {
  const PreviousSheetSnapshot& prev = pdev.page.previous_sheet;
  OutputBuffer& out = pdev.output;
  out.Clear();
  LONG width = prev.width_px;
  LONG height = prev.height_px;
  bool ok = true;
  RecordHead head{};
  if (prev.has_record) {
    std::memcpy(head.data(), prev.record, head.size());
  } else {
    width = current.width_px;
    height = current.height_px;
    head = BuildPageRecordHead(current);
  }
  // The kept record carries no password; the blank sheet's gets it back.
  std::optional<std::u16string> password = OpenUserPassword(pdev);
  if (password) {
    const std::size_t units = std::min(password->size(), kPasswordBytes / sizeof(WCHAR) - 1);
    std::memcpy(head.data() + kPasswordOffset, password->data(), units * sizeof(WCHAR));
    driver_common::WipeText(*password);
  }
  ok = out.Append(head);
  WipePassword(head);
  ok = ok && AppendBmpHeader(out, width, height);
  ok = ok && !out.AppendFilled(static_cast<std::size_t>(PageStrideBytes(width)) * static_cast<std::size_t>(height), 0xFF)
                  .empty();
  if (!ok) {
    out.Clear();
    return false;
  }
  return HandOver(pdev);
}

// Step 2: the blank page in front of what would be a back side.
bool BlankPageBeforeBackSide(PDEV& pdev, const PageRecordInputs& inputs) {
  const CompositionState& c = pdev.page.composition;
  BlankBeforeInputs in;
  in.booklet = c.booklet;
  in.pages_per_sheet = c.pages_per_sheet;
  in.duplex = c.duplex;
  in.page_number = pdev.page.page_number;
  in.paper_changed = pdev.devmode.dm.dmPaperSize != pdev.page.previous_sheet.dm_paper_size;
  in.cover_sheet = pdev.settings.Blocks.CoverSheet != 0;
  in.no_blank_paper_out_mode = pdev.sheet_switches.no_blank_paper_out_mode;
  const BlankBefore blank = BlankBeforeBackSide(in);
  if (blank == BlankBefore::kNone) return true;
  CountOnePageMore(pdev);
  if (blank == BlankBefore::kSend && !SendBlankSheet(pdev, inputs)) return false;
  if (!pdev.page.composition.turn_sheet) {
    pdev.page.composition.back_side = false;
    pdev.page.composition.reverse = false;
  }
  return true;
}

// Step 4: how a landscape page on a back side is turned.
void ApplyLandscapeBackSide(PDEV& pdev) {
  CompositionState& c = pdev.page.composition;
  const PreviousSheetSnapshot& prev = pdev.page.previous_sheet;
  LandscapeBackInputs in;
  in.page_number = pdev.page.page_number;
  in.booklet = c.booklet;
  in.pages_per_sheet = c.pages_per_sheet;
  in.duplex = c.duplex;
  in.same_paper = pdev.devmode.dm.dmPaperSize == prev.dm_paper_size;
  in.previous_landscape = prev.dm_orientation == kLandscape;
  in.previous_binding_edge = prev.binding_edge;
  in.landscape = pdev.devmode.dm.dmOrientation == kLandscape;
  in.binding_edge = c.binding_edge;
  in.landscape_backside_reverse = pdev.sheet_switches.landscape_backside_reverse;
  const LandscapeBackChange change = LandscapeBackSideRule(in);
  if (change.sets_reverse) c.reverse = change.reverse;
  if (change.turn_sheet) c.turn_sheet = true;
}

void RememberSheet(PDEV& pdev, const SheetView& sheet, const RecordHead& head) {
  PreviousSheetSnapshot& prev = pdev.page.previous_sheet;
  prev.dm_paper_size = pdev.devmode.dm.dmPaperSize;
  prev.dm_orientation = pdev.devmode.dm.dmOrientation;
  prev.binding_edge = pdev.page.composition.binding_edge;
  prev.width_px = sheet.width_px;
  prev.height_px = sheet.height_px;
  prev.stride_bytes = sheet.stride_bytes;
  std::memcpy(prev.record, head.data(), head.size());
  WipePassword(std::span<BYTE>(prev.record, sizeof(prev.record)));
  prev.has_record = true;
  JobState().previous_sheet = prev;
}

RowPlacement PlacementOf(const PDEV& pdev) {
  const CompositionState& c = pdev.page.composition;
  RowPlacement p;
  p.turned = c.back_side ? c.reverse : c.turn_sheet;
  p.shift_x_px = c.back_side ? c.back_shift_x_px : c.front_shift_x_px;
  p.shift_y_px = c.back_side ? c.back_shift_y_px : c.front_shift_y_px;
  p.raster_offset_rows = pdev.page.geometry.raster_offset_y_px;
  p.raster_offset_px = pdev.page.geometry.raster_offset_x_px;
  return p;
}

// Step 3 with the password: decrypted only for the record, wiped after.
RecordHead BuildHead(const PDEV& pdev, PageRecordInputs inputs) {
  std::optional<std::u16string> password = OpenUserPassword(pdev);
  if (password) inputs.user_password = *password;
  auto head = BuildPageRecordHead(inputs);
  if (password) driver_common::WipeText(*password);
  return head;
}

// Step 6: the job's binding edge comes back after a sheet that changed it.
void RestoreEdge(PDEV& pdev) {
  CompositionState& c = pdev.page.composition;
  if (!c.restore_edge) return;
  c.restore_edge = false;
  const LONG second = pdev.settings.Blocks.SecondOrientation;
  const SHORT orientation = pdev.devmode.dm.dmOrientation;
  c.binding_edge = RestoredBindingEdge(c.first_page_binding_edge, second, orientation);
  c.reverse = InitialReverse(pdev.page.geometry.rotate_flag, c.binding_edge, second, orientation);
}

}  // namespace

SheetView SheetOfPdev(const PDEV& pdev) {
  const LONG width = pdev.sheet_size.cx;
  const LONG height = pdev.sheet_size.cy;
  const LONG stride = pdev.row_bytes;
  if (pdev.page_bitmap == nullptr || width <= 0 || height <= 0 || stride <= 0) return SheetView{width, height, stride, {}};
  return SheetView{width, height, stride,
                   std::span<const BYTE>(pdev.page_bitmap, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height))};
}

SheetView SheetOfSurface(const SURFOBJ& surface) {
  const LONG width = surface.sizlBitmap.cx;
  const LONG height = surface.sizlBitmap.cy;
  const LONG stride = surface.lDelta;
  if (surface.pvScan0 == nullptr || surface.iBitmapFormat != BMF_1BPP || width <= 0 || height <= 0 || stride <= 0) {
    return SheetView{width, height, stride, {}};
  }
  return SheetView{width, height, stride,
                   std::span<const BYTE>(static_cast<const BYTE*>(surface.pvScan0),
                                         static_cast<std::size_t>(stride) * static_cast<std::size_t>(height))};
}

PageRecordInputs RecordInputsOf(const PDEV& pdev, const SheetView& sheet) {
  const CompositionState& c = pdev.page.composition;
  const bool nup = c.pages_per_sheet > 1;
  PageRecordInputs in;
  in.settings = &pdev.settings;
  in.width_px = sheet.width_px;
  in.height_px = sheet.height_px;
  in.stride_bytes = sheet.stride_bytes;
  in.dpi = pdev.page.geometry.dpi;
  in.landscape = nup ? pdev.page.first_page.landscape : pdev.page.document.landscape;
  in.rotate_flag = nup ? pdev.page.first_page.rotate_flag : pdev.page.document.rotate_flag;
  in.output_paper_code = pdev.page.output_paper_code;
  in.first_page_paper_code = pdev.page.first_page.output_paper_code;
  in.pages_per_sheet = c.pages_per_sheet;
  in.booklet = c.booklet;
  in.binding_edge = c.binding_edge;
  in.tray = pdev.page.paper_source_tray;
  in.copies = pdev.devmode.dm.dmCopies;
  in.collate = pdev.settings.Collate;
  in.page_number = pdev.page.page_number;
  in.no_blank_paper_out_mode = pdev.sheet_switches.no_blank_paper_out_mode;
  in.slow_speed_ui = pdev.sheet_switches.slow_speed_ui;
  in.driver_nup_send = pdev.sheet_switches.driver_nup_send;
  in.printer_rotate_send = pdev.sheet_switches.printer_rotate_send;
  return in;
}

BOOL SendPageImage(PDEV& pdev, const SheetView& sheet) {
  OutputBuffer& out = pdev.output;
  out.Clear();
  if (JobState().job_cancelled || sheet.bits.empty()) return FALSE;

  if (!BlankPageBeforeBackSide(pdev, RecordInputsOf(pdev, sheet))) return FALSE;

  RecordHead head = BuildHead(pdev, RecordInputsOf(pdev, sheet));
  ApplyLandscapeBackSide(pdev);
  RememberSheet(pdev, sheet, head);

  // The frames go into the sheet itself, which is handed over and then
  // cleared for the next sheet.
  DrawNupFrames(pdev, std::span<BYTE>(const_cast<BYTE*>(sheet.bits.data()), sheet.bits.size()), sheet.width_px,
                sheet.height_px, sheet.stride_bytes);
  const bool built = out.Append(head) && AppendBmpHeader(out, sheet.width_px, sheet.height_px) &&
                     AppendPageRows(out, sheet, PlacementOf(pdev));
  WipePassword(head);
  pdev.page.composition.turn_sheet = false;
  if (!built) {
    out.Clear();
    return FALSE;
  }

  RestoreEdge(pdev);
  return HandOver(pdev) ? TRUE : FALSE;
}

}  // namespace harlune
