// The messages the Paper and FAX pages answer alike once they are open:
// commands and the preview redrawn after them, the preview's owner drawing,
// the sheet's notifications and the page's help.
#pragma once

#include "platform/base/types.h"
#include "sheet_pages.h"

namespace caddow {

struct DocumentPage {
  void (*on_command)(HWND page, SheetContext& context, int id, int code);
  void (*show_values)(HWND page, SheetContext& context);  // on PSN_SETACTIVE
  WPARAM help_topic;                                       // for the Help button
  bool help_on_destroy;  // whether the page tells the help it is destroyed
};

INT_PTR DocumentPageMessage(const DocumentPage& kind, HWND page, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace caddow
