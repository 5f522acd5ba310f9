// The messages the sheet pages answer alike once they are open: commands
// (and the preview redrawn after them), the preview's owner drawing, the
// sheet's notifications and the page's help. Each page gives what differs.
#pragma once

#include "platform/base/types.h"
#include "sheet_pages.h"

namespace caddow {

struct SheetPageKind {
  void (*on_command)(HWND page, SheetContext& context, int id, int code);
  void (*show_values)(HWND page, SheetContext& context);  // on PSN_SETACTIVE
  void (*apply)(SheetContext& context);                    // on PSN_APPLY
  WPARAM help_topic;                                       // for the Help button
  bool help_on_destroy;  // whether the page tells the help it is destroyed
  bool has_preview;      // the document pages draw the settings preview
};

INT_PTR SheetPageMessage(const SheetPageKind& kind, HWND page, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace caddow
