// The PDEV: the driver's record of one printer device context, from
// DrvEnablePDEV to DrvDisablePDEV. GDI hands it back as dhpdev in every
// SURFOBJ; ValidatePdev (pdev_registry.h) finds it again.
#pragma once

#include <cstddef>

#include "caddow/settings_records.h"
#include "job_state.h"
#include "output_buffer.h"
#include "page_geometry.h"
#include "page_layout.h"
#include "platform/base/types.h"
#include "platform/gdi/winddi.h"
#include "platform/spooler/devmode.h"

namespace harlune {

inline constexpr DWORD kTagSlot = 0x746F6C53;  // "Slot"
inline constexpr DWORD kTagPhct = 0x54434850;  // "PHCT"
inline constexpr DWORD kTagPdev = 0x56454450;  // "PDEV"
inline constexpr DWORD kTagSdev = 0x56454453;  // "SDEV"

inline constexpr DWORD kPdevAbortFlag = 0x80000000u;  // flags bit 31: GDI aborts the job
inline constexpr DWORD kOutputKindFax = 1;            // the sheets are fax pages

inline constexpr std::size_t kDocumentNameChars = 512;
inline constexpr std::size_t kQueueNameChars = 260;

// The N-up and duplex state of the sheets (page composition).
struct CompositionState {
  int pages_per_sheet = 1;
  NupGrid grid{1, 1};
  PageOrder page_order = PageOrder::kRows;
  LONG zoom = 1000;              // per mille, 250..4000
  bool computes_zoom = false;    // the PDEV computes the zoom (N-up or fit), rather than taking it
  bool scaled = false;           // GDIINFO describes the scaled page
  bool duplex = false;
  bool border = false;           // the N-up frame around each page
  bool booklet = false;
  LONG booklet_paper = 0;
  LONG binding_position = 0;
  LONG binding_edge = 0;
  LONG first_page_binding_edge = 0;  // F of the binding-edge rules
  bool back_side = false;        // the next sheet is a back side
  bool reverse = false;          // a back side is turned by 180 degrees
  bool turn_sheet = false;       // this front side is turned by 180 degrees
  bool restore_edge = false;     // the next sheet restores the job's binding edge
  LONG front_shift_x_px = 0;     // binding margins of each side
  LONG front_shift_y_px = 0;
  LONG back_shift_x_px = 0;
  LONG back_shift_y_px = 0;
  LONG border_width_px = 1;
  LONG kept_portrait_y0 = -1;    // centring kept for the job when orientations mix (-1: not yet)
};

// The page geometry record: the measurements, the page and band counters,
// the job and the DEVMODE copy rebuilt from the settings, between two tags.
struct PageRecordState {
  DWORD tag_open = kTagPdev;
  PageGeometry geometry;         // of the sheet
  PageGeometry document;         // of the document's page (the logical page GDI draws)
  int page_number = 0;           // pages started through this PDEV, carried over ResetDC
  bool page_started = false;
  bool sheet_pending = false;    // a sheet is drawn and not yet handed over
  bool band_armed = false;       // the band counter: a sheet may be handed over
  bool page_drawn = false;       // a drawing hook has drawn on the current page
  DWORD job_id = 0;
  DRVDEVMODE devmode_copy{};     // the settings as a DEVMODE, standard part rebuilt
  CompositionState composition;
  FirstPageSnapshot first_page;
  PreviousSheetSnapshot previous_sheet;
  LONG output_paper_code = 0;    // the PJL paper index of the sheets
  LONG document_paper_code = 0;
  LONG paper_source_tray = 0;    // tray number of the current page's source
  DWORD tag_close = kTagPdev;
};

// Vantor.ini [RegEntry] values the drawing hooks read.
struct RegEntrySettings {
  WORD brush_color_reduction_method = 0;
  WORD brush_color_reduction_threshold = 0;
  DWORD graphic_enhance_mode_transparent = 0;
  DWORD graphic_enhance_mode_rop = 0xCCCC;
};

// Vantor.ini values the sheet hand-off reads, loaded with the settings.
struct SheetSwitches {
  LONG no_blank_paper_out_mode = 0;         // [Paper] NoBlankPaperOutMode
  bool landscape_backside_reverse = false;  // [LandscapeBacksideReverse] Enable
  LONG slow_speed_ui = 0;                   // [UI] SlowSpeed
  LONG driver_nup_send = 0;                 // [RegEntry] DriverNupPJLCommandSend
  LONG printer_rotate_send = 0;             // [RegEntry] PrinterRotatePJLCommandSend
};

struct PDEV {
  DWORD tag_slot = kTagSlot;
  DWORD tag_phct = kTagPhct;
  DWORD size = 0;                // sizeof(PDEV) once filled
  DWORD flags = 0;
  DWORD output_kind = kOutputKindFax;

  HANDLE printer = nullptr;      // hDriver of DrvEnablePDEV
  HDEV engine_device = nullptr;  // DrvCompletePDEV
  HSURF surface = nullptr;
  BYTE* page_bitmap = nullptr;   // the sheet bits, twice the bitmap size
  BYTE* stroke_mask = nullptr;   // the path hooks' 1-bit mask, the bitmap size

  DRVSETTINGS settings{};
  DWORD copy_count = 1;          // SETCOPYCOUNT; copies are carried by the settings

  PageRecordState page;

  DRVDEVMODE devmode{};          // the caller's DEVMODE, standard and private part

  LONG zoom = 1000;              // per mille, as GDIINFO was built
  bool surface24 = false;        // the graphic enhanced mode: a 24-bit surface
  bool prints_to_port = false;   // the device context counts as printing to the queue's port
  bool keeps_page_buffer = false;// more than one page a sheet: the buffer outlives a surface

  HBITMAP temp_bitmap = nullptr; // DrvResetPDEV and the path hooks
  SURFOBJ* temp_surface = nullptr;
  SIZEL sheet_size{};
  LONG row_bytes = 0;
  bool page_buffer_handed_over = false;

  WCHAR server_name[kQueueNameChars] = {};
  WCHAR printer_name[kQueueNameChars] = {};
  WCHAR port_name[kQueueNameChars] = {};
  WCHAR document_name[kDocumentNameChars + 1] = {};

  RegEntrySettings reg_entry;
  SheetSwitches sheet_switches;  // loaded with the settings; read by SendPageImage

  HPALETTE default_palette = nullptr;
  SURFOBJ* last_surface = nullptr;

  DWORD tag_phct_end = kTagPhct;
  DWORD tag_sdev = kTagSdev;

  OutputBuffer output;           // the page record while a sheet is handed over

  WORD brush_count = 0;          // DrvRealizeBrush numbers this PDEV's brushes 1, 2, ... (0 is skipped)

  // The path hooks' move of the surface origin into the page's cell: bytes
  // from the page buffer to the moved first scan line (0: not moved).
  std::ptrdiff_t surface_origin_offset = 0;
  // DrvTextOut's two colours (0x00BBGGRR) for the glyphs of one call.
  ULONG text_foreground = 0;
  ULONG text_background = 0xFFFFFF;
};

}  // namespace harlune
