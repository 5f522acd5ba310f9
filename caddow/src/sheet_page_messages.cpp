#include "sheet_page_messages.h"

#include "context_help.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "preview_panels.h"

namespace caddow {

INT_PTR SheetPageMessage(const SheetPageKind& kind, HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  SheetContext* context = PageContext(page);
  if (context == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      kind.on_command(page, *context, LOWORD(wparam), HIWORD(wparam));
      if (kind.has_preview) RedrawPreview(page, *context);
      return TRUE;
    case WM_DRAWITEM:
      if (!kind.has_preview) return FALSE;
      return DrawPreviewItem(page, *context, *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      switch (header->code) {
        case PSN_SETACTIVE:
          kind.show_values(page, *context);
          if (kind.has_preview) RedrawPreview(page, *context);
          return AnswerPage(page, 0);
        case PSN_APPLY:
          kind.apply(*context);
          return AnswerPage(page, PSNRET_NOERROR);
        case PSN_RESET:
          return AnswerPage(page, 0);
        case PSN_HELP:
          PageHelp(page, kind.help_topic, kHelpButton, 0);
          return AnswerPage(page, 0);
      }
      return FALSE;
    }
    case WM_HELP:
      PageHelp(page, 0, kHelpWmHelp, lparam);
      return TRUE;
    case WM_CONTEXTMENU:
      PageHelp(page, wparam, kHelpContextMenu, lparam);
      return TRUE;
    case WM_DESTROY:
      if (kind.help_on_destroy) PageHelp(page, 0, kHelpPageDestroyed, 0);
      if (kind.has_preview) FreePreview(page, *context);
      DestroyTooltips(page, context);
      return FALSE;
  }
  return FALSE;
}

}  // namespace caddow
