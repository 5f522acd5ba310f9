// The page record of one sheet: PageInfo and PageHeader from the PDEV's
// settings, the BMP header, and the sheet's rows placed for their side.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "brimlet/page_record.h"
#include "caddow/settings_records.h"
#include "output_buffer.h"
#include "platform/base/types.h"

namespace harlune {

inline constexpr std::size_t kPageRecordHeadSize = sizeof(PageInfo) + sizeof(PageHeader);  // 640

// What a sheet's record is made of beside the settings themselves.
struct PageRecordInputs {
  const DRVSETTINGS* settings = nullptr;
  LONG width_px = 0;         // the sheet surface
  LONG height_px = 0;
  LONG stride_bytes = 0;     // the sheet bitmap's row bytes
  LONG dpi = 200;
  bool landscape = false;    // of this page, or of the job's first page when N > 1
  bool rotate_flag = false;  // the paper row's rotate flag (likewise)
  LONG output_paper_code = 0;
  LONG first_page_paper_code = 0;
  int pages_per_sheet = 1;
  bool booklet = false;
  LONG binding_edge = 0;
  LONG tray = 0;             // tray number of the page's paper source
  LONG copies = 1;           // dmCopies
  LONG collate = 0;
  int page_number = 1;
  // Vantor.ini switches.
  LONG no_blank_paper_out_mode = 0;  // [Paper] NoBlankPaperOutMode
  LONG slow_speed_ui = 0;            // [UI] SlowSpeed
  LONG driver_nup_send = 0;          // [RegEntry] DriverNupPJLCommandSend
  LONG printer_rotate_send = 0;      // [RegEntry] PrinterRotatePJLCommandSend
  // The device user's password in the clear: the caller decrypts it just
  // before and wipes it just after.
  std::u16string_view user_password;
};

// BuildPageRecordHead fills the 640 bytes of PageInfo and PageHeader; every
// field it does not name stays 0.
std::array<BYTE, kPageRecordHeadSize> BuildPageRecordHead(const PageRecordInputs& in);

// DuplexBindingFor: 1 (short edge) when a landscape page binds on edge 1 or
// 2, or a portrait page on edge 0 or 3; else 0 (long edge).
SHORT DuplexBindingFor(bool landscape, LONG binding_edge);

// AppendBmpHeader appends the 62-byte BMP header of a width x height sheet.
bool AppendBmpHeader(OutputBuffer& out, LONG width_px, LONG height_px);

// The 1-bit sheet as drawn: top row first, 1 = white.
struct SheetView {
  LONG width_px;
  LONG height_px;
  LONG stride_bytes;
  std::span<const BYTE> bits;
};

// How the rows of one side are placed on the output page.
struct RowPlacement {
  bool turned = false;         // turned by 180 degrees
  LONG shift_x_px = 0;         // the side's binding margin, x
  LONG shift_y_px = 0;         // and y (negated by the writer when turned)
  LONG raster_offset_rows = 0; // f: white rows at top and bottom
  LONG raster_offset_px = 0;   // e: white pixels at left and right
};

// AppendPageRows appends the sheet's rows at ((width + 31) / 32) x 4 bytes
// each, top first, with the side's turn and shifts applied; false when the
// memory cannot be had or the view is smaller than it says.
bool AppendPageRows(OutputBuffer& out, const SheetView& sheet, const RowPlacement& placement);

}  // namespace harlune
